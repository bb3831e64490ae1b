// SPDX-License-Identifier: MIT
// The level check's worker (check.js): an instance of the game's own
// program (zubzab.js) that runs no main, only the search of one level
// (page_check.cpp), and tells the page how far it has come. One check a
// worker: the page makes one for each and ends it after.
'use strict';

importScripts('zubzab.js');

onmessage = function (event) {
  var job = event.data;
  ZubZab({
    noInitialRun: true,
    onCheckProgress: function (fraction) { postMessage({progress: fraction}); },
  }).then(function (game) {
    var bytes = new TextEncoder().encode(job.text);
    var at = game._zubzab_check_pack_buffer(bytes.length);
    if (!at) {
      postMessage({result: {cleared: false, recording: null, message: 'The pack is too large to be checked here.'}});
      return;
    }
    game.HEAPU8.set(bytes, at);
    var cleared = game._zubzab_check_level(job.level) === 1;
    postMessage({result: {
      cleared: cleared,
      recording: cleared ? game.UTF8ToString(game._zubzab_check_recording()) : null,
      message: game.UTF8ToString(game._zubzab_check_message()),
    }});
  }, function (error) {
    postMessage({result: {cleared: false, recording: null, message: 'The check could not start: ' + error}});
  });
};
