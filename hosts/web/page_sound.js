// SPDX-License-Identifier: MIT
// The page's speaker: the tone changes that web_host.cpp stamps on the
// game's timeline, played by the same synthesiser as the window's sound
// and the WAV files. That synthesiser is a small wasm module of its own
// (speaker_synth.wasm) that runs in an audio worklet (speaker_worklet.js)
// at the audio context's rate; this side places each change on the audio
// clock and sends it there. Linked into the game's script as an emscripten
// library beside web_host.js, which starts it at the player's first
// gesture and says whether it may be heard (not while the game is held or
// the player has muted it). The audio clock stops while it may not be
// heard, and while the speaker is silent, the program's end included.

mergeInto(LibraryManager.library, {
  $ZubZabSound__deps: ['$ZubZabPage'],
  $ZubZabSound: {
    // From a tone change on the game's timeline to its sound: enough for a
    // busy page to have sent it before it is due. The audio thread renders
    // a device buffer (the context's base latency) at a time and takes a
    // message between two of them, so a change placed two buffers ahead is
    // rendered in time, with the page's own lateness in waking on top.
    // Where the browser does not say, as much as any device needs.
    LatencyBuffers: 2,
    PageLatenessMs: 8,
    LatencyMs: 50,
    // The page's clock and the audio clock drift apart slowly. The changes
    // keep one mapping between them, so that every note is as long as the
    // game timed it, while a change lands this far ahead of the audio
    // clock; beyond, the mapping starts afresh. So does the first change
    // after the audio clock has stood, in a silence that nobody hears: the
    // clock only stops in silences longer than any rest of a tune, so that
    // no phrase moves for it.
    MinLeadMs: 5,
    MaxLeadMs: 150,

    audio: null,      // null: not started; false: none to be had
    divisor: 0,       // the tone sounding now, for a late start of the sound
    heard: true,      // whether the speaker may be heard now

    // The worklet's script and the synthesiser's bytes, fetched as the page
    // starts with the rest of its build rather than at the first key, by
    // when the site may serve another build.
    files: null,

    open: function() {
      if (typeof AudioWorkletNode !== 'undefined') {
        ZubZabSound.files = Promise.all(['speaker_worklet.js', 'speaker_synth.wasm'].map(function(name) {
          return fetch(locateFile(name)).then(function(response) {
            if (!response.ok) throw new Error(name + ': ' + response.status);
            return response.arrayBuffer();
          });
        }));
        // Said when the sound starts.
        ZubZabSound.files.catch(function() {});
        // Asking after the devices wakes the browser's audio service, so
        // that the first gesture's audio context opens in a few ms rather
        // than a tenth of a second late, where the tune's first note waits
        // for it.
        if (navigator.mediaDevices && navigator.mediaDevices.enumerateDevices) {
          navigator.mediaDevices.enumerateDevices().catch(function() {});
        }
      }
      // The first gesture may start the sound: browsers allow no sooner.
      // A touch counts as one when it ends, a mouse button when pressed.
      ['pointerdown', 'pointerup', 'touchend', 'click'].forEach(function(name) {
        window.addEventListener(name, ZubZabSound.start, true);
      });
    },

    // Not heard, the audio clock stands; heard again, the tone sounding
    // goes on where it stood.
    setHeard: function(heard) {
      ZubZabSound.heard = heard;
      var audio = ZubZabSound.audio;
      if (!audio) return;
      if (!heard) {
        ZubZabSound.stop(audio);
      } else if (!audio.quiet) {
        ZubZabSound.resume(audio);
      }
    },

    // Starts the audio clock again, and then sends what waits for it.
    resume: function(audio) {
      if (audio.resuming || !ZubZabSound.heard) return;
      audio.resuming = true;
      audio.context.resume().then(function() {
        audio.resuming = false;
        audio.quiet = false;
        ZubZabSound.send(audio);
      }, ZubZabSound.fail);
    },

    fail: function(error) {
      var audio = ZubZabSound.audio;
      ZubZabSound.audio = false;
      if (audio) audio.context.close().catch(function() {});
      console.warn('zubzab: no sound (' + (error && error.message || error) + '); playing silently');
    },

    start: function() {
      var audio = ZubZabSound.audio;
      if (audio === false) return;
      if (audio) {
        // A context made before the page could play starts suspended.
        if (!audio.quiet && audio.context.state === 'suspended') ZubZabSound.resume(audio);
        return;
      }
      try {
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) throw new Error('this browser has no Web Audio');
        var context = new Context({latencyHint: 'interactive'});
        if (!context.audioWorklet) {
          context.close();
          throw new Error('this page has no audio worklets');
        }
        var buffer = context.baseLatency;
        ZubZabSound.audio = audio = {
          context: context, node: null,
          latencyMs: buffer > 0 ? Math.min(ZubZabSound.LatencyMs, ZubZabSound.LatencyBuffers * buffer * 1000 +
                                                                 ZubZabSound.PageLatenessMs)
                                : ZubZabSound.LatencyMs,
          waiting: [],      // changes not sent yet: [divisor, page ms]
          origin: null,     // the mapping: {ms, frame}
          lastFrame: 0,
          serial: 0,
          quiet: false,     // stopped for silence, until the next change
          resuming: false,
        };
        ZubZabSound.setHeard(ZubZabSound.heard);
        if (ZubZabSound.divisor !== 0) audio.waiting.push([ZubZabSound.divisor, ZubZabPage.now()]);
        ZubZabSound.load(audio).catch(ZubZabSound.fail);
      } catch (e) {
        ZubZabSound.fail(e);
      }
    },

    load: function(audio) {
      var script = null;
      return ZubZabSound.files.then(function(files) {
        script = URL.createObjectURL(new Blob([files[0]], {type: 'text/javascript'}));
        return audio.context.audioWorklet.addModule(script).then(function() { return files[1]; });
      }).then(function(wasm) {
        URL.revokeObjectURL(script);
        var node = new AudioWorkletNode(audio.context, 'zubzab-speaker', {
          numberOfInputs: 0,
          numberOfOutputs: 1,
          outputChannelCount: [1],
          processorOptions: {wasm: wasm},
        });
        node.port.onmessage = function(event) { ZubZabSound.heardQuiet(audio, event.data.quiet); };
        node.connect(audio.context.destination);
        audio.node = node;
        ZubZabSound.send(audio);
      });
    },

    tone: function(divisor, atMs) {
      ZubZabSound.divisor = divisor;
      var audio = ZubZabSound.audio;
      if (!audio) return;
      // What is not heard is not kept: the tone sounding when the speaker
      // is heard again starts then.
      if (!ZubZabSound.heard) audio.waiting = [];
      audio.waiting.push([divisor, atMs]);
      ZubZabSound.send(audio);
    },

    // Sends the waiting changes once the worklet runs and the audio clock
    // moves; a clock stopped for silence starts again first. (One stopped
    // by the browser, or while the speaker may not be heard, starts with
    // the next gesture, or when it may be heard again.)
    send: function(audio) {
      if (!audio.node || audio.waiting.length === 0) return;
      var context = audio.context;
      if (context.state !== 'running') {
        if (audio.quiet) ZubZabSound.resume(audio);
        return;
      }
      var tones = audio.waiting.map(function(change) {
        return [ZubZabSound.frameOf(audio, change[1]), change[0]];
      });
      audio.waiting = [];
      audio.serial += 1;
      audio.node.port.postMessage({serial: audio.serial, tones: tones});
    },

    // The audio clock's frame for a moment of the page's clock, plus the
    // latency; never before a change already placed.
    frameOf: function(audio, atMs) {
      var context = audio.context;
      var perMs = context.sampleRate / 1000;
      var now = context.currentTime * context.sampleRate;
      var fresh = Math.round(now + Math.max(atMs - ZubZabPage.now() + audio.latencyMs, audio.latencyMs / 2) * perMs);
      var frame = audio.origin === null ? fresh : audio.origin.frame + Math.round((atMs - audio.origin.ms) * perMs);
      var lead = (frame - now) / perMs;
      if (audio.origin === null || lead < ZubZabSound.MinLeadMs || lead > ZubZabSound.MaxLeadMs) {
        audio.origin = {ms: atMs, frame: fresh};
        frame = fresh;
      }
      frame = Math.max(frame, audio.lastFrame);
      audio.lastFrame = frame;
      return frame;
    },

    // The worklet has been silent since the batch `serial`: unless a change
    // came meanwhile, the audio clock stops until the next one.
    heardQuiet: function(audio, serial) {
      if (serial !== audio.serial || audio.waiting.length > 0 || audio.context.state !== 'running') return;
      audio.quiet = true;
      ZubZabSound.stop(audio);
    },

    // The audio clock stands from here, while the page's runs on: the
    // mapping between them starts afresh with the next change.
    stop: function(audio) {
      audio.origin = null;
      audio.context.suspend();
    },
  },

  zubzab_page_tone__deps: ['$ZubZabSound'],
  zubzab_page_tone: function(divisor, atMs) { ZubZabSound.tone(divisor, atMs); },
});
