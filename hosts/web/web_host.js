// SPDX-License-Identifier: MIT
// The page's side of the web host (web_host.cpp): the clock, the waits,
// the browser's events and the picture (the speaker is page_sound.js). The
// player's pause is the game's side's: the page hands it the Pause key, the
// loss of the keyboard and every key, and holds its clock and sound while
// the game's side says the game is paused. Linked into
// the game's script as an emscripten library; the page (index.html) hands
// in its canvas and hears of the program's start and end through the
// module's settings: canvas, muted, onProgramStart(), onProgramEnd(status),
// onToggleFullScreen(), onPauseChange(paused), onPictureDrawn(box, image).
// It gets pressKey(name), restart(), pause() and setMuted(on) on the module
// in return, and for recordings recording() (the session's keys as a key
// file) and watch(text, oneGame) ("" when the next run replays that key file, else
// why not); for level packs levels(text) ("" when the runs from the next
// on play that pack, else its errors; null: the ten), levelsName() and
// builtInLevels() (the text of the ten), for the level editor
// levelPicture(text, level) ({errors, levels, rgba}), and playOneGameFrom(level) ("" when
// the next run is one game from that level of the pack, 1 first, which
// ends the program when it ends; else why not) and endRun() (the run that
// plays ends at once, as if its program had ended). Other scripts of the page hear of the module and its runs
// through events on the window whose detail is the module: zubzab-open
// (before the first run), zubzab-programstart, zubzab-programend and
// zubzab-recordingfull (the session's recording has stopped at its bound).

mergeInto(LibraryManager.library, {
  // The numbers shared with the C++ (wake bits, key flags, the cursor's
  // blink) are ZubZabBridge's, which the build writes from its headers.
  $ZubZabPage__deps: ['$Asyncify', '$ZubZabBridge', '$ZubZabSound', 'malloc', 'free'],
  $ZubZabPage: {
    // What holds the game still: the page hidden, or the player's pause
    // (which the game's side begins and ends). While anything holds it,
    // the page's clock stands and the speaker is silent.
    HeldHidden: 1,
    HeldPaused: 2,
    held: 0,
    heldSince: null,
    heldTotal: 0,
    muted: false,
    waiting: null,
    channel: null,
    context2d: null,
    shownSerial: 0,
    shownCursor: false,
    drawPending: false,
    frameRequested: false,
    blinkTimer: null,

    // The page's clock: performance.now() with the time the game was held
    // (hidden or paused) left out, so that a held game stands still and
    // its timeline never knows of it.
    now: function() {
      var t = performance.now();
      var held = ZubZabPage.heldSince === null ? 0 : t - ZubZabPage.heldSince;
      return t - ZubZabPage.heldTotal - held;
    },

    hold: function(reason, on) {
      var before = ZubZabPage.held;
      ZubZabPage.held = on ? before | reason : before & ~reason;
      var t = performance.now();
      if (before === 0 && ZubZabPage.held !== 0) ZubZabPage.heldSince = t;
      if (before !== 0 && ZubZabPage.held === 0) {
        ZubZabPage.heldTotal += t - ZubZabPage.heldSince;
        ZubZabPage.heldSince = null;
      }
      ZubZabPage.followSound();
      if ((before ^ ZubZabPage.held) & ZubZabPage.HeldPaused && Module['onPauseChange']) {
        Module['onPauseChange']((ZubZabPage.held & ZubZabPage.HeldPaused) !== 0);
      }
      if (ZubZabPage.held === 0) ZubZabPage.later(function() { if (ZubZabPage.waiting) ZubZabPage.check(); });
    },

    // The one thing the sound reads of the page's state: whether it may
    // be heard now (nothing holds the game and the player has not muted).
    soundWanted: function() { return ZubZabPage.held === 0 && !ZubZabPage.muted; },

    followSound: function() { ZubZabSound.setHeard(ZubZabPage.soundWanted()); },

    // The player's pause: the game's side decides what it does.
    pause: function() { _zubzab_web_pause(); },

    open: function() {
      // A yield that waits for nothing: a message to ourselves comes back
      // at once, where a timer would be clamped to 4 ms.
      ZubZabPage.channel = new MessageChannel();
      ZubZabPage.channel.port1.onmessage = ZubZabPage.check;
      document.addEventListener('visibilitychange', ZubZabPage.visibilityChanged);
      window.addEventListener('keydown', ZubZabPage.keyDown);
      // Switching away costs no ball, as in the window.
      window.addEventListener('blur', ZubZabPage.pause);
      ZubZabSound.open();
      ZubZabPage.muted = !!Module['muted'];
      ZubZabPage.followSound();
      if (document.hidden) ZubZabPage.hold(ZubZabPage.HeldHidden, true);
      Module['pressKey'] = function(name) {
        ZubZabSound.start();
        var flags = ZubZabPage.callWithStrings(_zubzab_web_named_key, [String(name)]);
        if (flags & ZubZabBridge.KeyAccepted) ZubZabPage.wake(ZubZabBridge.WakeOnKey);
      };
      Module['restart'] = function() { ZubZabPage.wake(ZubZabBridge.WakeOnRestart); };
      Module['pause'] = ZubZabPage.pause;
      Module['setMuted'] = function(on) {
        ZubZabPage.muted = !!on;
        ZubZabPage.followSound();
      };
      Module['recording'] = function() { return UTF8ToString(_zubzab_web_recording()); };
      Module['watch'] = function(text, oneGame) {
        return ZubZabPage.onHeap(function(at) { return _zubzab_web_watch(at, oneGame ? 1 : 0); }, text);
      };
      Module['levels'] = function(text) {
        return text === null ? UTF8ToString(_zubzab_web_levels(0)) : ZubZabPage.onHeap(_zubzab_web_levels, text);
      };
      Module['playOneGameFrom'] = function(level) { return UTF8ToString(_zubzab_web_one_game_from(level)); };
      Module['endRun'] = function() {
        // The run's wait ends at once; between runs there is none to end.
        if (_zubzab_web_end_run() && ZubZabPage.waiting) ZubZabPage.finish();
      };
      Module['levelsName'] = function() { return UTF8ToString(_zubzab_web_levels_name()); };
      Module['builtInLevels'] = function() { return UTF8ToString(_zubzab_web_builtin_levels()); };
      // The level editor's picture (apps/zubzab-web/level_picture.cpp).
      Module['levelPicture'] = function(text, level) {
        var errors = ZubZabPage.onHeap(function(at) { return _zubzab_web_level_picture(at, level); }, text);
        var at = _zubzab_web_level_picture_rgba();
        return {errors: errors, levels: _zubzab_web_level_picture_levels(),
          rgba: errors ? null : HEAPU8.slice(at, at + ZubZabBridge.ScreenWidth * ZubZabBridge.ScreenHeight * 4)};
      };
      Module['maxLevelPackBytes'] = ZubZabBridge.MaxLevelPackBytes;
      Module['maxKeyFileBytes'] = ZubZabBridge.MaxKeyFileBytes;
      Module['maxRecordedKeys'] = ZubZabBridge.MaxRecordedKeys;
      ZubZabPage.announce('zubzab-open');
    },

    announce: function(name) {
      window.dispatchEvent(new CustomEvent(name, {detail: Module}));
    },

    // A key file or a level pack may be far larger than the stack: it goes
    // on the heap, and `exported` answers in words.
    onHeap: function(exported, text) {
      text = String(text);
      var size = lengthBytesUTF8(text) + 1;
      var pointer = _malloc(size);
      if (!pointer) return 'it is too large to be read here';
      try {
        stringToUTF8(text, pointer, size);
        return UTF8ToString(exported(pointer));
      } finally {
        _free(pointer);
      }
    },

    // Calls the game's side with strings on its stack. Not ccall: while the
    // game is waiting, ccall takes any call for one that will wait too.
    callWithStrings: function(exported, strings, extra) {
      var stack = stackSave();
      try {
        var pointers = strings.map(function(text) {
          var size = lengthBytesUTF8(text) + 1;
          var pointer = stackAlloc(size);
          stringToUTF8(text, pointer, size);
          return pointer;
        });
        return exported.apply(null, pointers.concat(extra === undefined ? [] : [extra]));
      } finally {
        stackRestore(stack);
      }
    },

    wait: function(ms, wakeOn, wakeUp) {
      ZubZabPage.waiting = {
        deadline: ms < 0 ? Infinity : ZubZabPage.now() + ms,
        wakeOn: wakeOn,
        wakeUp: wakeUp,
        timer: null,
      };
      if (ms < 0) return;
      if (ms > 0) {
        ZubZabPage.schedule();
      } else {
        ZubZabPage.channel.port2.postMessage(0);
      }
    },

    // A wait that ends within the next two display frames ends in the
    // animation frame nearest its time, where its picture is drawn too:
    // the page wakes once a frame. Half a frame early or late keeps each
    // tone on the game's timeline (GameTimeline::StampTone). A longer
    // wait sleeps on a timer until it is that near.
    frameMs: 16,
    lastFrame: 0,
    schedule: function() {
      var w = ZubZabPage.waiting;
      clearTimeout(w.timer);
      var left = w.deadline - ZubZabPage.now();
      w.byFrame = left <= 34;
      w.timer = w.byFrame ? ZubZabPage.requestFrame() : setTimeout(ZubZabPage.check, left - 17);
    },

    // Ends the wait once its time has come, unless the game is held:
    // then it stands still until it is let go.
    check: function() {
      var w = ZubZabPage.waiting;
      if (!w || ZubZabPage.held !== 0) return;
      if (w.deadline === Infinity) return;
      // Timers count whole milliseconds; less than one left is on time.
      if (w.deadline - ZubZabPage.now() >= (w.byFrame ? ZubZabPage.frameMs / 2 : 1)) {
        ZubZabPage.schedule();
        return;
      }
      ZubZabPage.finish();
    },

    // A wait must never end inside a call from the game's side (the game
    // would go on inside it): what may end one runs once the call is back.
    later: function(then) { Promise.resolve().then(then); },

    wake: function(reason) {
      var w = ZubZabPage.waiting;
      if (w && (w.wakeOn & reason)) ZubZabPage.finish();
    },

    finish: function() {
      var w = ZubZabPage.waiting;
      ZubZabPage.waiting = null;
      if (w.timer !== null) clearTimeout(w.timer);
      w.wakeUp();
    },

    visibilityChanged: function() {
      ZubZabPage.hold(ZubZabPage.HeldHidden, document.hidden);
      if (!document.hidden) ZubZabPage.requestDraw();
    },

    keyDown: function(event) {
      ZubZabSound.start();
      if (event.isComposing || event.defaultPrevented) return;
      var bridge = ZubZabBridge;
      var modifiers = (event.ctrlKey ? bridge.ModifierCtrl : 0) | (event.altKey ? bridge.ModifierAlt : 0) |
          (event.getModifierState && event.getModifierState('AltGraph') ? bridge.ModifierAltGraph : 0) |
          (event.metaKey ? bridge.ModifierMeta : 0) | (event.repeat ? bridge.ModifierRepeat : 0);
      var flags = ZubZabPage.callWithStrings(_zubzab_web_key, [event.code || '', event.key || ''], modifiers);
      if (flags & ZubZabBridge.KeyKeepFromPage) event.preventDefault();
      if ((flags & ZubZabBridge.KeyToggleFullScreen) && Module['onToggleFullScreen']) Module['onToggleFullScreen']();
      if (flags & ZubZabBridge.KeyAccepted) ZubZabPage.wake(ZubZabBridge.WakeOnKey);
    },

    // A new frame, or the cursor's blink, asks for the next display frame;
    // a page with nothing new to show asks for none.
    requestDraw: function() {
      ZubZabPage.drawPending = true;
      ZubZabPage.requestFrame();
    },

    requestFrame: function() {
      if (ZubZabPage.frameRequested) return;
      ZubZabPage.frameRequested = true;
      requestAnimationFrame(ZubZabPage.frame);
    },

    // A display frame: the game's step if its wait ends by now, then the
    // newest picture. The next frame is asked for after both, once, if
    // either needs it (meanwhile one counts as asked for); a held game
    // waits for none.
    frame: function(t) {
      ZubZabPage.frameMs = Math.min(20, Math.max(4, t - ZubZabPage.lastFrame));
      ZubZabPage.lastFrame = t;
      var w = ZubZabPage.waiting;
      if (w && w.byFrame) ZubZabPage.check();
      if (ZubZabPage.drawPending) ZubZabPage.draw();
      ZubZabPage.frameRequested = false;
      w = ZubZabPage.waiting;
      if (ZubZabPage.drawPending || (w && w.byFrame && !ZubZabPage.held)) ZubZabPage.requestFrame();
    },

    // The newest frame on the canvas, when there is one it has not shown
    // (or the text cursor's blink moved on); at most once a display frame.
    draw: function() {
      ZubZabPage.drawPending = false;
      var serial = _zubzab_web_picture_serial();
      if (serial === 0) return;
      var text = _zubzab_web_picture_is_text() !== 0;
      var now = performance.now();
      var cursor = Math.floor(now / ZubZabBridge.BlinkHalfPeriodMs) % 2 === 0;
      if (text && ZubZabPage.blinkTimer === null) {
        var half = ZubZabBridge.BlinkHalfPeriodMs;
        ZubZabPage.blinkTimer = setTimeout(function() {
          ZubZabPage.blinkTimer = null;
          ZubZabPage.requestDraw();
        }, half - (now % half) + 1);
      }
      if (serial === ZubZabPage.shownSerial && (!text || cursor === ZubZabPage.shownCursor)) return;
      var canvas = Module['canvas'];
      var pixels = _zubzab_web_picture(cursor ? 1 : 0);
      var width = _zubzab_web_picture_width();
      var height = ZubZabBridge.ScreenHeight;
      if (canvas.width !== width || canvas.height !== height || !ZubZabPage.context2d) {
        canvas.width = width;
        canvas.height = height;
        ZubZabPage.context2d = canvas.getContext('2d');
        // A canvas made anew is blank: the whole picture goes on it.
        ZubZabPage.putBox(ZubZabPage.pictureImage(pixels, width, height), {x: 0, y: 0, width: width, height: height});
      } else {
        // Only what changed goes to the canvas (the game's side knows the
        // boxes): most frames of play move a ball and a paddle.
        var image = ZubZabPage.pictureImage(pixels, width, height);
        var count = _zubzab_web_picture_box_count();
        var at = _zubzab_web_picture_boxes() >> 2;
        for (var i = at; i < at + count * 4; i += 4) {
          ZubZabPage.putBox(image, {x: HEAP32[i], y: HEAP32[i + 1], width: HEAP32[i + 2], height: HEAP32[i + 3]});
        }
      }
      ZubZabPage.shownSerial = serial;
      ZubZabPage.shownCursor = cursor;
    },

    putBox: function(image, box) {
      ZubZabPage.context2d.putImageData(image, 0, 0, box.x, box.y, box.width, box.height);
      if (Module['onPictureDrawn']) Module['onPictureDrawn'](box, image);
    },

    // The game's picture as the canvas takes it, kept from frame to frame:
    // made anew only when the picture moves, changes its width, or the
    // game's memory grows (which replaces its buffer).
    picture: null,
    pictureImage: function(pixels, width, height) {
      var p = ZubZabPage.picture;
      if (!p || p.buffer !== HEAPU8.buffer || p.pixels !== pixels || p.width !== width) {
        p = ZubZabPage.picture = {
          buffer: HEAPU8.buffer,
          pixels: pixels,
          width: width,
          image: new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height),
        };
      }
      return p.image;
    },
  },

  zubzab_page_now__deps: ['$ZubZabPage'],
  zubzab_page_now: function() { return ZubZabPage.now(); },

  zubzab_page_wait__deps: ['$ZubZabPage'],
  zubzab_page_wait: function(ms, wakeOn) {
    return Asyncify.handleSleep(function(wakeUp) { ZubZabPage.wait(ms, wakeOn, wakeUp); });
  },

  zubzab_page_open__deps: ['$ZubZabPage'],
  zubzab_page_open: function() { ZubZabPage.open(); },

  zubzab_page_picture_changed__deps: ['$ZubZabPage'],
  zubzab_page_picture_changed: function() { ZubZabPage.requestDraw(); },

  zubzab_page_program_started__deps: ['$ZubZabPage'],
  zubzab_page_program_started: function() {
    if (Module['onProgramStart']) Module['onProgramStart']();
    ZubZabPage.announce('zubzab-programstart');
  },

  // The game's side began (1) or ended (0) the player's pause.
  zubzab_page_paused__deps: ['$ZubZabPage'],
  zubzab_page_paused: function(paused) {
    ZubZabPage.hold(ZubZabPage.HeldPaused, paused !== 0);
    // The game's side is running: its wait ends once this call is back.
    if (paused === 0) ZubZabPage.later(function() { ZubZabPage.wake(ZubZabBridge.WakeOnResume); });
  },

  zubzab_page_recording_full__deps: ['$ZubZabPage'],
  zubzab_page_recording_full: function() { ZubZabPage.announce('zubzab-recordingfull'); },

  zubzab_page_program_ended__deps: ['$ZubZabPage'],
  zubzab_page_program_ended: function(status) {
    if (Module['onProgramEnd']) Module['onProgramEnd'](status);
    ZubZabPage.announce('zubzab-programend');
  },
});
