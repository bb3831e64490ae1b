// SPDX-License-Identifier: MIT
// Recordings in the page. The game records every session as the window
// does, in the same key files: "Save recording" downloads the session's
// as zubzab-YYYYMMDD-HHMMSS.keys, and "Watch a recording" plays a key file,
// chosen or dropped on the page, as zubzab --replay does, from the
// program's start. Both are in a small panel (panel.js) that the
// "Recordings" button opens. The game's module comes with its zubzab-open
// event.
'use strict';

(function () {
  var game = null;
  var running = false;
  var replayNext = false;  // the next run replays a key file
  // A recording chosen while a run plays waits here over a reload, to be
  // replayed from the program's start.
  var pendingKey = 'zubzab-watch';

  var style = document.createElement('style');
  style.textContent = 'body.dropping #stage { outline: 2px dashed #55ffff; outline-offset: 2px; }';
  document.head.appendChild(style);

  var toggle = document.createElement('button');
  toggle.id = 'recordings';
  toggle.type = 'button';
  toggle.innerHTML = '<span class="long">Recordings</span><span class="short" aria-hidden="true">&#9679;</span>';
  toggle.setAttribute('aria-label', 'Recordings');
  toggle.title = 'Save this session, or watch a key file (or drop one on the page)';
  var panel = document.createElement('div');
  panel.id = 'recording-panel';
  panel.setAttribute('role', 'group');
  panel.setAttribute('aria-label', 'Recordings');
  panel.innerHTML =
    '<div class="row">' +
    '<button id="save-recording" type="button" disabled>Save recording</button>' +
    '<button id="watch-recording" type="button" disabled>Watch a recording</button>' +
    '</div>' +
    '<input id="recording-file" type="file" accept=".keys,text/plain" hidden>' +
    '<p id="recording-note" class="note" role="status" hidden></p>';
  var shown = ZubZabPanel(toggle, panel);

  var save = document.getElementById('save-recording');
  var watch = document.getElementById('watch-recording');
  var picker = document.getElementById('recording-file');
  var note = document.getElementById('recording-note');

  function say(text, problem) { shown.say(note, text, problem); }

  function twoDigits(n) { return (n < 10 ? '0' : '') + n; }

  // zubzab-YYYYMMDD-HHMMSS.keys, by the player's clock.
  function fileName(when) {
    return 'zubzab-' + when.getFullYear() + twoDigits(when.getMonth() + 1) + twoDigits(when.getDate()) + '-' +
        twoDigits(when.getHours()) + twoDigits(when.getMinutes()) + twoDigits(when.getSeconds()) + '.keys';
  }

  function watchText(text, name) {
    // The game takes the file as one C string.
    var answer = text.indexOf('\0') >= 0 ? 'it holds a NUL byte, which no key file does' : game.watch(text);
    if (answer) {
      say(name + ' cannot be watched: ' + answer, true);
      return;
    }
    replayNext = true;
    if (!running) {
      say('Watching ' + name + '.');
      game.restart();
      return;
    }
    // A run is playing: the replay starts with a fresh program.
    try {
      sessionStorage.setItem(pendingKey, JSON.stringify({name: name, text: text}));
    } catch (e) {
      say(name + ' plays when this run of the program has ended.');
      return;
    }
    location.reload();
  }

  function open(file) {
    if (!game || !file) return;
    if (file.size > game.maxKeyFileBytes) {
      say(file.name + ' cannot be watched: it is larger than any key file (' + file.size + ' bytes)', true);
      return;
    }
    file.text().then(function (text) { watchText(text, file.name); }, function (error) {
      say(file.name + ' cannot be read: ' + error.message, true);
    });
  }

  shown.button(save, function () {
    if (game) ZubZabPanel.download(game.recording(), fileName(new Date()));
  });
  shown.button(watch, function () {
    picker.value = '';
    picker.click();
  });
  picker.addEventListener('change', function () { open(picker.files[0]); });

  function carriesFiles(event) {
    return event.dataTransfer && Array.prototype.indexOf.call(event.dataTransfer.types, 'Files') >= 0;
  }
  window.addEventListener('dragover', function (event) {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
    document.body.classList.add('dropping');
  });
  window.addEventListener('dragleave', function (event) {
    if (event.relatedTarget === null) document.body.classList.remove('dropping');
  });
  window.addEventListener('drop', function (event) {
    document.body.classList.remove('dropping');
    if (!carriesFiles(event)) return;
    event.preventDefault();
    dropped(event.dataTransfer.files[0]);
  });

  // A dropped file is a level pack (levels.js) when it is named so, or when
  // it is not named a key file and its first word past comments is
  // `pack`; otherwise a key file to watch.
  function dropped(file) {
    var levels = window.ZubZabLevels;
    if (!game || !file) return;
    if (!levels || /\.keys$/i.test(file.name)) {
      open(file);
    } else if (/\.pack$/i.test(file.name)) {
      levels.open(file);
    } else {
      file.slice(0, 4096).text().then(function (start) {
        if (levels.looksLikePack(start)) {
          levels.open(file);
        } else {
          open(file);
        }
      }, function (error) { say(file.name + ' cannot be read: ' + error.message, true); });
    }
  }

  window.addEventListener('zubzab-open', function (event) {
    game = event.detail;
    save.disabled = false;
    watch.disabled = false;
    var pending = null;
    try {
      pending = JSON.parse(sessionStorage.getItem(pendingKey));
      sessionStorage.removeItem(pendingKey);
    } catch (e) {
      pending = null;
    }
    if (!pending) return;
    var answer = game.watch(pending.text);
    replayNext = !answer;
    say(answer ? pending.name + ' cannot be watched: ' + answer : 'Watching ' + pending.name + '.', !!answer);
  });
  window.addEventListener('zubzab-programstart', function () {
    running = true;
    // What was said of a recording belongs to the run it was about.
    if (!replayNext) say('');
    replayNext = false;
  });
  window.addEventListener('zubzab-programend', function () { running = false; });
  // A key file holds so many keys and no more: the recording stops there,
  // and what it has is kept for "Save recording".
  window.addEventListener('zubzab-recordingfull', function () {
    say('The recording has stopped at ' + game.maxRecordedKeys + ' keys, the most a key file holds; ' +
      '"Save recording" saves them. The game plays on.');
    shown.show(true);
  });
})();
