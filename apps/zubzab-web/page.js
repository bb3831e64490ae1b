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

  // How the player plays, which the page follows: the keyboard, the
  // on-screen keys (from the first touch on), or a controller. A phone
  // starts with the keys on the screen; anything with a mouse or a
  // keyboard starts without them.
  function setInput(kind) {
    if (root.dataset.input !== kind) root.dataset.input = kind;
  }
  var phone = window.matchMedia('(pointer: coarse) and (hover: none)').matches &&
      Math.min(window.screen.width, window.screen.height) < 600;
  setInput(phone ? 'touch' : 'keys');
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

  // The text screens for screen readers: read a moment after the picture
  // changes (a screen is written a line at a time), spoken when it differs.
  var readTimer = null;
  function readScreen() {
    readTimer = null;
    if (!game._zubzab_web_screen_text) return;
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
      // The closing notice, while the program's screen is still there.
      if (readTimer !== null) clearTimeout(readTimer);
      readScreen();
      // The offer to play again is on the page, not in full screen.
      if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
      root.classList.add('ended');
      end.hidden = false;
      again.focus();
    },
    onPauseChange: function (paused) {
      document.title = paused ? 'ZubZab (paused)' : 'ZubZab';
    },
    onPictureDrawn: function (box) {
      if (!loading.hidden) loading.hidden = true;
      fit.drawn(box);
      readSoon();
      keep();
    },
    onAbort: function (what) {
      showProblem('The game stopped: ' + what);
    },
  };
  setMuted(game.muted);

  // The page's own keys come before the game's; any other key means the
  // player is at the keyboard.
  window.addEventListener('keydown', function (event) {
    if (event.ctrlKey && !event.altKey && event.code === 'KeyM') {
      event.preventDefault();
      if (!event.repeat) setMuted(mute.getAttribute('aria-pressed') !== 'true');
      return;
    }
    setInput('keys');
  }, true);

  full.addEventListener('click', function (event) {
    toggleFullScreen();
    event.currentTarget.blur();
  });
  mute.addEventListener('click', function (event) {
    if (noSound) {
      soundNote.textContent = noSound;
      soundNote.hidden = !soundNote.hidden;
    } else {
      setMuted(mute.getAttribute('aria-pressed') !== 'true');
    }
    event.currentTarget.blur();
  });
  again.addEventListener('click', function () {
    again.blur();
    game.restart();
  });

  Array.prototype.forEach.call(document.querySelectorAll('#touch [data-key]'), function (button) {
    button.addEventListener('pointerdown', function (event) {
      event.preventDefault();
      if (game.pressKey) game.pressKey(button.dataset.key);
    });
    // No long-press menu over a key held down.
    button.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  });

  ZubZabGamepads(function (name) {
    setInput('pad');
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
  ZubZab(game).catch(function (error) {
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
