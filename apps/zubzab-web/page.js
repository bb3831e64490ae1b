// The page around the game: full screen, the on-screen keys of touch
// screens, and the offer to play again when the program has ended. The
// game itself (zubzab.js) draws on the canvas, takes the keyboard and
// plays the speaker.
'use strict';

(function () {
  var root = document.documentElement;
  var end = document.getElementById('end');
  var again = document.getElementById('again');
  var problem = document.getElementById('problem');

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else if (root.requestFullscreen) {
      root.requestFullscreen().catch(function () {});
    }
  }

  function showProblem(text) {
    problem.textContent = text;
    problem.hidden = false;
  }

  // Touch controls only where there is a touch screen to use them.
  var coarse = window.matchMedia('(any-pointer: coarse)');
  function followPointer() {
    root.classList.toggle('touch', coarse.matches || navigator.maxTouchPoints > 0);
  }
  followPointer();
  coarse.addEventListener('change', followPointer);

  var game = {
    canvas: document.getElementById('screen'),
    onToggleFullScreen: toggleFullScreen,
    onProgramStart: function () {
      end.hidden = true;
    },
    onProgramEnd: function () {
      end.hidden = false;
      again.focus();
    },
    onAbort: function (what) {
      showProblem('The game stopped: ' + what);
    },
  };

  document.getElementById('full').addEventListener('click', function (event) {
    toggleFullScreen();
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

  if (typeof ZubZab !== 'function' || typeof WebAssembly !== 'object') {
    showProblem('This browser cannot run the game (it needs WebAssembly).');
    return;
  }
  ZubZab(game).catch(function (error) {
    showProblem('The game could not start: ' + error);
  });
})();
