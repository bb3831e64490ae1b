// SPDX-License-Identifier: MIT
// The page around the game: the picture's place (screen_fit.js), full
// screen, the sound switch, the text screens for screen readers, the
// on-screen keys while the player touches,
// game controllers (gamepads.js), the title while paused, and the offer to
// play again when the program has ended. The game itself (zubzab.js) draws
// on the canvas, takes the keyboard and plays the speaker.
'use strict';

(function () {
  var root = document.documentElement;
  var play = document.getElementById('play');
  var screen = document.getElementById('screen');
  var end = document.getElementById('end');
  var again = document.getElementById('again');
  var problem = document.getElementById('problem');
  var loading = document.getElementById('loading');
  var full = document.getElementById('full');
  var mute = document.getElementById('mute');
  var spoken = document.getElementById('spoken');
  var soundNote = document.getElementById('sound-note');
  var update = document.getElementById('update');
  var MutedSetting = 'zubzab.muted';
  var ReadAfterMs = 250;

  var fit = ZubZabScreenFit(document.getElementById('stage'), screen, document.getElementById('view'));

  // Full screen shows the player's part only: the picture and the keys.
  var canFillScreen = !!(play.requestFullscreen && document.fullscreenEnabled);
  full.hidden = !canFillScreen;
  function toggleFullScreen() {
    if (!canFillScreen) return;
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else {
      play.requestFullscreen({navigationUI: 'hide'}).catch(function () {});
    }
  }

  function showProblem(text) {
    problem.textContent = text;
    problem.hidden = false;
  }

  // A short screen has no room under the picture for the hint: it goes up
  // beside the page's buttons. Turned, the buttons and the hint go to the
  // top of columns beside the picture instead, where the keys are or where
  // that leaves the picture at least as large as a strip above it would.
  var header = document.querySelector('header');
  var tools = document.getElementById('tools');
  var below = document.getElementById('below');
  var shortScreen = window.matchMedia('(max-height: 520px)');
  var shortAndTurned = window.matchMedia('(orientation: landscape) and (max-height: 520px)');
  var ColumnsBeside = 2 * (96 + 4) + 8;  // index.html's .beside columns, gaps and padding
  var ThumbStrip = 44;
  function pictureHeightBeside() {
    return Math.min(window.innerHeight, (window.innerWidth - ColumnsBeside) * 3 / 4) >=
        Math.min(window.innerHeight - ThumbStrip, window.innerWidth * 3 / 4);
  }
  function arrange() {
    Array.prototype.forEach.call(document.querySelectorAll('.hint'), function (hint) {
      if (shortScreen.matches) {
        header.insertBefore(hint, tools);
      } else {
        below.insertBefore(hint, end);
      }
    });
    root.classList.toggle('beside', shortAndTurned.matches && (root.dataset.input === 'touch' || pictureHeightBeside()));
  }
  window.addEventListener('resize', arrange);

  // How the player plays, which the page follows: the keyboard, the
  // on-screen keys (from the first touch on), or a controller. A phone
  // starts with the keys on the screen; anything with a mouse or a
  // keyboard starts without them.
  function setInput(kind) {
    if (root.dataset.input === kind) return;
    root.dataset.input = kind;
    arrange();
  }
  var phone = window.matchMedia('(pointer: coarse) and (hover: none)').matches &&
      Math.min(window.screen.width, window.screen.height) < 600;
  setInput(phone ? 'touch' : 'keys');
  arrange();
  window.addEventListener('pointerdown', function (event) {
    if (event.pointerType === 'touch' || event.pointerType === 'pen') setInput('touch');
  }, true);

  // Browsers play a page's sound through an audio worklet, and give a page
  // those only at a secure address; without them the game plays silently,
  // and the sound's button says so.
  function whyNoSound() {
    if (!window.isSecureContext) {
      return 'No sound here: the browser plays a page\'s sound only at an https:// address ' +
        '(or from this computer itself), and this page\'s address is not one. ' +
        'The game plays silently, and will not be kept for playing offline.';
    }
    if (!(window.AudioContext || window.webkitAudioContext) || typeof AudioWorkletNode === 'undefined') {
      return 'No sound: this browser cannot play the game\'s sound. The game plays silently.';
    }
    return null;
  }
  var noSound = whyNoSound();
  if (noSound) mute.title = noSound;

  // The sound switch, remembered for the next visit.
  function storedMuted() {
    try {
      return window.localStorage.getItem(MutedSetting) === '1';
    } catch (e) {
      return false;
    }
  }
  function setMuted(on) {
    mute.setAttribute('aria-pressed', on ? 'true' : 'false');
    mute.textContent = noSound ? 'No sound' : on ? 'Sound: off' : 'Sound: on';
    try {
      window.localStorage.setItem(MutedSetting, on ? '1' : '0');
    } catch (e) {
      // A page without storage forgets it.
    }
    if (game.setMuted) game.setMuted(on);
  }

  // The screen in words for screen readers: read a moment after the
  // picture changes (a screen is written a line at a time), spoken when it
  // differs. The closing notice stays until the next run.
  var readTimer = null;
  function readScreen() {
    readTimer = null;
    if (!game._zubzab_web_screen_text || root.classList.contains('ended')) return;
    var text = game.UTF8ToString(game._zubzab_web_screen_text());
    if (spoken.textContent !== text) spoken.textContent = text;
  }
  function readSoon() {
    if (readTimer === null) readTimer = setTimeout(readScreen, ReadAfterMs);
  }

  var game = {
    canvas: screen,
    muted: storedMuted(),
    onToggleFullScreen: toggleFullScreen,
    onProgramStart: function () {
      end.hidden = true;
      root.classList.remove('ended');
    },
    onProgramEnd: function () {
      // The level editor's runs end in the editor (levels.js).
      var editor = window.ZubZabLevels ? ZubZabLevels.runEnded() : '';
      if (editor === 'again') return;
      // The closing notice, while the program's screen is still there.
      if (readTimer !== null) clearTimeout(readTimer);
      readScreen();
      // The offer to play again is on the page, not in full screen.
      if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
      root.classList.add('ended');
      end.hidden = false;
      if (editor !== 'back') again.focus();
    },
    onPauseChange: function (paused) {
      document.title = paused ? 'ZubZab (paused)' : 'ZubZab';
    },
    onPictureDrawn: function (box, image) {
      if (!loading.hidden) loading.hidden = true;
      fit.drawn(box, image);
      readSoon();
      keep();
    },
    onAbort: function (what) {
      showProblem('The game stopped: ' + what);
    },
  };
  setMuted(game.muted);

  // The control of the page that has the keyboard's focus, if any.
  function focusedControl() {
    var element = document.activeElement;
    return element && element !== document.body && element.matches('button, input, a[href]') ? element : null;
  }

  // The page's own keys come before the game's; any other key means the
  // player is at the keyboard. Enter and Space on a focused button are the
  // button's (the browser presses it), and Esc leaves the page's controls
  // for the game: none of them is the game's.
  window.addEventListener('keydown', function (event) {
    if (event.defaultPrevented) return;
    if (event.ctrlKey && !event.altKey && event.code === 'KeyM') {
      event.preventDefault();
      if (!event.repeat) setMuted(mute.getAttribute('aria-pressed') !== 'true');
      return;
    }
    setInput('keys');
    var control = focusedControl();
    if (!control) return;
    var plain = !event.ctrlKey && !event.altKey && !event.metaKey;
    if (plain && (event.key === 'Enter' || event.key === ' ')) {
      event.stopPropagation();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      control.blur();
    }
  }, true);

  // A button pressed with the mouse or a finger gives the keys back to
  // the game; one pressed from the keyboard keeps the focus.
  function leaveIfPointed(event) {
    if (event.detail !== 0) event.currentTarget.blur();
  }
  full.addEventListener('click', function (event) {
    toggleFullScreen();
    leaveIfPointed(event);
  });
  mute.addEventListener('click', function (event) {
    if (noSound) {
      soundNote.textContent = noSound;
      soundNote.hidden = !soundNote.hidden;
    } else {
      setMuted(mute.getAttribute('aria-pressed') !== 'true');
    }
    leaveIfPointed(event);
  });
  again.addEventListener('click', function () {
    again.blur();
    game.restart();
  });

  // A key pressed by a finger or the mouse, on an on-screen key or on the
  // picture. The turning keys repeat while held, as a held key does on the
  // keyboard: after a pause, then often (the paddle turns again when it
  // has turned at a wall).
  var RepeatAfterMs = 500;
  var RepeatEveryMs = 1000 / 30;
  var held = null;  // {pointer, timer} of the key held down
  function letGo() {
    if (held === null) return;
    clearTimeout(held.timer);
    held = null;
  }
  function pressByPointer(event, name) {
    event.preventDefault();
    letGo();
    if (game.pressKey) game.pressKey(name);
    if (name !== 'left' && name !== 'right') return;
    var hold = held = {pointer: event.pointerId, timer: null};
    var repeat = function () {
      if (game.pressKey) game.pressKey(name);
      hold.timer = setTimeout(repeat, RepeatEveryMs);
    };
    hold.timer = setTimeout(repeat, RepeatAfterMs);
  }
  ['pointerup', 'pointercancel'].forEach(function (type) {
    window.addEventListener(type, function (event) {
      if (held !== null && event.pointerId === held.pointer) letGo();
    }, true);
  });
  window.addEventListener('blur', letGo);

  Array.prototype.forEach.call(document.querySelectorAll('#touch [data-key]'), function (button) {
    button.addEventListener('pointerdown', function (event) { pressByPointer(event, button.dataset.key); });
    // No long-press menu over a key held down.
    button.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  });

  // The picture itself is a key: a touch or a click on its left half is
  // the left arrow, on its right half the right arrow. Where the game
  // waits for any key, an arrow is one (and one that starts a game turns
  // the paddle too); in play it turns the paddle.
  var stage = document.getElementById('stage');
  stage.addEventListener('pointerdown', function (event) {
    if (event.button !== 0) return;
    var box = stage.getBoundingClientRect();
    pressByPointer(event, event.clientX < box.left + box.width / 2 ? 'left' : 'right');
  });
  stage.addEventListener('contextmenu', function (event) { event.preventDefault(); });

  // A controller plays from the first prompt to the closing notice, where
  // A or Start is "Play again".
  ZubZabGamepads(function (name) {
    setInput('pad');
    if (root.classList.contains('ended')) {
      if (name === 'enter') again.click();
      return;
    }
    if (game.pressKey) game.pressKey(name);
  });

  if (location.protocol === 'file:') {
    loading.hidden = true;
    showProblem('The game cannot start from a file on disk: it needs a web server. Serve this folder ' +
      'with scripts/web, or any static web server, and open the address it gives.');
    return;
  }
  if (typeof ZubZab !== 'function' || typeof WebAssembly !== 'object') {
    loading.hidden = true;
    showProblem('This browser cannot run the game (it needs WebAssembly).');
    return;
  }
  // A level pack's link (levels.js) is read before the game starts, which
  // then plays it from its first screen.
  var ready = window.ZubZabLevels ? ZubZabLevels.ready : Promise.resolve();
  ready.then(function () { return ZubZab(game); }).catch(function (error) {
    loading.hidden = true;
    showProblem('The game could not start: ' + error);
    keep();
  });

  // Kept for playing offline (sw.js), from the first picture on: by then
  // the page has fetched its files, and the worker takes its copy from the
  // browser's cache, so that a first visit downloads each file once. A
  // page that is already kept asks for the newest build at each visit;
  // offline, it plays what it has. A new build waits until the player
  // loads it, or until no page of this one is open, so that a game is
  // never cut short by it.
  function offerUpdate(registration) {
    var waiting = registration.waiting;
    if (!waiting || !navigator.serviceWorker.controller) return;
    update.hidden = false;
    document.getElementById('update-now').onclick = function () {
      waiting.addEventListener('statechange', function () {
        if (waiting.state === 'activated') location.reload();
      });
      waiting.postMessage('take-over');
    };
  }
  var kept = false;
  function keep() {
    if (kept || !('serviceWorker' in navigator) || !window.isSecureContext) return;
    kept = true;
    navigator.serviceWorker.register('sw.js').then(function (registration) {
      offerUpdate(registration);
      registration.addEventListener('updatefound', function () {
        var installing = registration.installing;
        installing.addEventListener('statechange', function () {
          if (installing.state === 'installed') offerUpdate(registration);
        });
      });
      if (registration.active) return registration.update().catch(function () {});
    }).catch(function (error) {
      console.warn('zubzab: not kept for offline play (' + error.message + ')');
    });
  }
})();
