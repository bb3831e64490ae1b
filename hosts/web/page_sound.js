// The page's speaker: the tone changes that web_host.cpp stamps on the
// game's timeline, played through Web Audio. Linked into the game's script
// as an emscripten library beside web_host.js, which starts it at the
// player's first gesture and tells it when the page is hidden. One master
// gain carries everything to the output: Module.setMuted(muted) turns it
// down and up.

mergeInto(LibraryManager.library, {
  $ZubZabSound: {
    // The timer chip's clock: a divisor d sounds at PitClockHz / d.
    PitClockHz: 1193182,
    // As the window's synthesiser: about a quarter of full scale, through
    // one gentle pole at 5 kHz, like a small speaker's cone.
    Level: 9000 / 32768,
    CutoffHz: 5000,
    // From a tone change on the game's timeline to its sound: enough for a
    // busy page to have scheduled it before it is due.
    LatencyMs: 50,
    // The audio clock and the page's drift apart slowly; the offset
    // between them follows by at most this per change, so that no note
    // changes its length audibly, and starts afresh after a jump.
    MaxSlewSeconds: 0.0001,
    MaxDriftSeconds: 0.2,

    audio: null,        // null: not started; false: none to be had
    divisor: 0,         // the tone sounding now, for a late start of the sound
    muted: false,

    open: function() {
      // The first gesture may start the sound: browsers allow no sooner.
      // A touch counts as one when it ends, a mouse button when pressed.
      ['pointerdown', 'pointerup', 'touchend', 'click'].forEach(function(name) {
        window.addEventListener(name, ZubZabSound.start, true);
      });
      Module['setMuted'] = ZubZabSound.setMuted;
    },

    setMuted: function(muted) {
      ZubZabSound.muted = !!muted;
      var audio = ZubZabSound.audio;
      if (audio) audio.master.gain.value = ZubZabSound.muted ? 0 : 1;
    },

    pageShown: function(shown) {
      var audio = ZubZabSound.audio;
      if (!audio) return;
      if (shown) audio.context.resume();
      else audio.context.suspend();
    },

    start: function() {
      var audio = ZubZabSound.audio;
      if (audio === false) return;
      if (audio) {
        if (audio.context.state === 'suspended' && !document.hidden) audio.context.resume();
        return;
      }
      try {
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) throw new Error('this browser has no Web Audio');
        var context = new Context({latencyHint: 'interactive'});
        var oscillator = context.createOscillator();
        oscillator.type = 'square';
        var gain = context.createGain();
        gain.gain.value = 0;
        var a = 1 - Math.exp(-2 * Math.PI * ZubZabSound.CutoffHz / context.sampleRate);
        var cone = context.createIIRFilter([a], [1, a - 1]);
        var master = context.createGain();
        master.gain.value = ZubZabSound.muted ? 0 : 1;
        oscillator.connect(gain);
        gain.connect(cone);
        cone.connect(master);
        master.connect(context.destination);
        oscillator.start();
        ZubZabSound.audio = {
          context: context, oscillator: oscillator, gain: gain, master: master,
          offset: null, lastScheduled: 0,
        };
        if (context.state === 'suspended' && !document.hidden) context.resume();
        ZubZabSound.tone(ZubZabSound.divisor, ZubZabPage.now());
      } catch (e) {
        ZubZabSound.audio = false;
        console.warn('zubzab: no sound (' + e.message + '); playing silently');
      }
    },

    // The audio clock's time for a moment of the page's clock, plus the
    // fixed latency; never in the past, never before a change already placed.
    audioTime: function(atMs) {
      var audio = ZubZabSound.audio;
      var context = audio.context;
      var measured = context.currentTime - ZubZabPage.now() / 1000;
      if (audio.offset === null || Math.abs(measured - audio.offset) > ZubZabSound.MaxDriftSeconds) {
        audio.offset = measured;
      } else {
        audio.offset += Math.max(-ZubZabSound.MaxSlewSeconds,
                                 Math.min(ZubZabSound.MaxSlewSeconds, measured - audio.offset));
      }
      var t = (atMs + ZubZabSound.LatencyMs) / 1000 + audio.offset;
      t = Math.max(t, context.currentTime, audio.lastScheduled);
      audio.lastScheduled = t;
      return t;
    },

    tone: function(divisor, atMs) {
      ZubZabSound.divisor = divisor;
      var audio = ZubZabSound.audio;
      if (!audio) return;
      var t = ZubZabSound.audioTime(atMs);
      var hz = divisor === 0 ? 0 : ZubZabSound.PitClockHz / divisor;
      // At or above half the sample rate a square wave cannot be drawn;
      // the speaker could not have been heard there either.
      if (hz > 0 && hz < audio.context.sampleRate / 2) {
        audio.oscillator.frequency.setValueAtTime(hz, t);
        audio.gain.gain.setValueAtTime(ZubZabSound.Level, t);
      } else {
        audio.gain.gain.setValueAtTime(0, t);
      }
    },
  },

  zubzab_page_tone__deps: ['$ZubZabSound'],
  zubzab_page_tone: function(divisor, atMs) { ZubZabSound.tone(divisor, atMs); },
});
