// The page's side of the web host (web_host.cpp): the clock, the waits,
// the keyboard and the picture (the speaker is page_sound.js). Linked into
// the game's script as an emscripten library; the page (index.html) hands
// in its canvas and hears of the program's start and end through the
// module's settings:
// canvas, onProgramStart(), onProgramEnd(status), onToggleFullScreen().
// It gets pressKey(name), restart() and setMuted(muted) on the module in
// return, and for recordings recording() (the session's keys as a key
// file) and watch(text) ("" when the next run replays that key file, else
// why not). Other scripts of the page hear of the module and its runs
// through events on the window whose detail is the module: zubzab-open
// (before the first run), zubzab-programstart and zubzab-programend.

mergeInto(LibraryManager.library, {
  // The numbers shared with the C++ (wake bits, key flags, the cursor's
  // blink) are ZubZabBridge's, which the build writes from its headers.
  $ZubZabPage__deps: ['$Asyncify', '$ZubZabBridge', '$ZubZabSound', 'malloc', 'free'],
  $ZubZabPage: {
    hiddenSince: null,
    hiddenTotal: 0,
    waiting: null,
    channel: null,
    context2d: null,
    shownSerial: 0,
    shownCursor: false,
    drawPending: false,
    blinkTimer: null,

    // The page's clock: performance.now() with the time the page was
    // hidden left out, so that a hidden page's game stands still.
    now: function() {
      var t = performance.now();
      var hidden = ZubZabPage.hiddenSince === null ? 0 : t - ZubZabPage.hiddenSince;
      return t - ZubZabPage.hiddenTotal - hidden;
    },

    open: function() {
      // A yield that waits for nothing: a message to ourselves comes back
      // at once, where a timer would be clamped to 4 ms.
      ZubZabPage.channel = new MessageChannel();
      ZubZabPage.channel.port1.onmessage = ZubZabPage.check;
      document.addEventListener('visibilitychange', ZubZabPage.visibilityChanged);
      window.addEventListener('keydown', ZubZabPage.keyDown);
      ZubZabSound.open();
      if (document.hidden) ZubZabPage.hiddenSince = performance.now();
      Module['pressKey'] = function(name) {
        ZubZabSound.start();
        var flags = ZubZabPage.callWithStrings(_zubzab_web_named_key, [String(name)]);
        if (flags & ZubZabBridge.KeyTaken) ZubZabPage.wake(ZubZabBridge.WakeOnKey);
      };
      Module['restart'] = function() { ZubZabPage.wake(ZubZabBridge.WakeOnRestart); };
      Module['recording'] = function() { return UTF8ToString(_zubzab_web_recording()); };
      Module['watch'] = ZubZabPage.watch;
      Module['maxKeyFileBytes'] = ZubZabBridge.MaxKeyFileBytes;
      ZubZabPage.announce('zubzab-open');
    },

    announce: function(name) {
      window.dispatchEvent(new CustomEvent(name, {detail: Module}));
    },

    // A key file may be far larger than the stack: it goes on the heap.
    watch: function(text) {
      text = String(text);
      var size = lengthBytesUTF8(text) + 1;
      var pointer = _malloc(size);
      if (!pointer) return 'it is too large to be watched here';
      try {
        stringToUTF8(text, pointer, size);
        return UTF8ToString(_zubzab_web_watch(pointer));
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

    schedule: function() {
      var w = ZubZabPage.waiting;
      if (w.timer !== null) clearTimeout(w.timer);
      w.timer = setTimeout(ZubZabPage.check, w.deadline - ZubZabPage.now());
    },

    // Ends the wait once its time has come, unless the page is hidden:
    // then the game stands still until it is shown again.
    check: function() {
      var w = ZubZabPage.waiting;
      if (!w || document.hidden) return;
      if (w.deadline === Infinity) return;
      // Timers count whole milliseconds; less than one left is on time.
      if (w.deadline - ZubZabPage.now() >= 1) {
        ZubZabPage.schedule();
        return;
      }
      ZubZabPage.finish();
    },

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
      var t = performance.now();
      if (document.hidden) {
        if (ZubZabPage.hiddenSince === null) ZubZabPage.hiddenSince = t;
        ZubZabSound.pageShown(false);
        return;
      }
      if (ZubZabPage.hiddenSince !== null) {
        ZubZabPage.hiddenTotal += t - ZubZabPage.hiddenSince;
        ZubZabPage.hiddenSince = null;
      }
      ZubZabSound.pageShown(true);
      if (ZubZabPage.waiting) ZubZabPage.check();
      ZubZabPage.requestDraw();
    },

    keyDown: function(event) {
      ZubZabSound.start();
      if (event.isComposing) return;
      var bridge = ZubZabBridge;
      var modifiers = (event.ctrlKey ? bridge.ModifierCtrl : 0) | (event.altKey ? bridge.ModifierAlt : 0) |
          (event.getModifierState && event.getModifierState('AltGraph') ? bridge.ModifierAltGraph : 0) |
          (event.metaKey ? bridge.ModifierMeta : 0) | (event.repeat ? bridge.ModifierRepeat : 0);
      var flags = ZubZabPage.callWithStrings(_zubzab_web_key, [event.code || '', event.key || ''], modifiers);
      if (flags & ZubZabBridge.KeyKeepFromPage) event.preventDefault();
      if ((flags & ZubZabBridge.KeyToggleFullScreen) && Module['onToggleFullScreen']) Module['onToggleFullScreen']();
      if (flags & ZubZabBridge.KeyTaken) ZubZabPage.wake(ZubZabBridge.WakeOnKey);
    },

    // A new frame, or the cursor's blink, asks for the next display frame;
    // a page with nothing new to show asks for none.
    requestDraw: function() {
      if (ZubZabPage.drawPending) return;
      ZubZabPage.drawPending = true;
      requestAnimationFrame(ZubZabPage.draw);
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
      }
      var image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
      ZubZabPage.context2d.putImageData(image, 0, 0);
      ZubZabPage.shownSerial = serial;
      ZubZabPage.shownCursor = cursor;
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

  zubzab_page_program_ended__deps: ['$ZubZabPage'],
  zubzab_page_program_ended: function(status) {
    if (Module['onProgramEnd']) Module['onProgramEnd'](status);
    ZubZabPage.announce('zubzab-programend');
  },
});
