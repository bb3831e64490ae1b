// SPDX-License-Identifier: MIT
// The level check of the page, loaded only when it is wanted: one level of
// a pack played by the search that zubzab-sim --check-levels plays, in a
// worker of its own (check_worker.js) that runs the game's program without
// its page, so that the page goes on playing and answering meanwhile.
//   ZubZabCheck.run(text, levelIndex, onProgress) answers a promise of
//   {cleared, recording, message}: whether the search cleared the level
//   (0 is the first), its clear as a key file that the page can watch (a
//   game that starts at that level, naming its pack) or null, and what
//   came of it in the checker's words. onProgress(fraction) hears how far
//   the search has come, from 0 to 1.
'use strict';

var ZubZabCheck = (function () {
  function notCleared(message) { return {cleared: false, recording: null, message: message}; }

  function run(text, levelIndex, onProgress) {
    var progress = typeof onProgress === 'function' ? onProgress : function () {};
    text = String(text);
    // The game takes the pack as one C string.
    if (text.indexOf('\0') >= 0) return Promise.resolve(notCleared('The pack holds a NUL byte, which no level pack does.'));
    if (typeof Worker !== 'function') return Promise.resolve(notCleared('This browser cannot check levels.'));
    return new Promise(function (resolve) {
      var worker = new Worker('check_worker.js');
      function end(result) {
        worker.terminate();
        progress(1);
        resolve(result);
      }
      worker.onmessage = function (event) {
        if (event.data.result) {
          end(event.data.result);
        } else {
          progress(event.data.progress);
        }
      };
      worker.onerror = function (event) {
        event.preventDefault();
        end(notCleared('The check stopped: ' + (event.message || 'its worker failed') + '.'));
      };
      worker.postMessage({text: text, level: Math.floor(Number(levelIndex)) + 1});
    });
  }

  return {run: run};
})();
