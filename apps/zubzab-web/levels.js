// SPDX-License-Identifier: MIT
// Level packs in the page (docs/levels.md), played as zubzab --levels plays
// them: "Open a pack" plays a pack file, chosen or dropped on the page
// (recording.js tells a pack from a key file), "The ten levels" goes back
// to the game's own, "Save" downloads the pack in force and "Share" makes
// a link to it: the page's address with #pack= and the pack's file,
// raw-deflated and in base64url without padding. Opening such a link
// plays its pack from the program's start. A pack chosen while a run plays
// starts a fresh program; the pack in force stays over reloads of the tab,
// so that a recording of it can be watched. The panel is panel.js's.
// The level editor plays its pack from a level with playFrom, whose one
// game ends back in the editor, and loads the level check (check.js) with
// loadCheck.
'use strict';

var ZubZabLevels = (function () {
  var LinkStart = '#pack=';
  var MaxLinkCharacters = 64 * 1024;
  // A pack file's bound, from the C++ (page_constants.js): a link is
  // decoded before the game is there to say it.
  var MaxPackBytes = ZubZabConstants.MaxLevelPackBytes;
  var inForceKey = 'zubzab-levels';

  var game = null;
  var running = false;
  var inForce = null;  // {text, from} of the pack chosen; null: the ten
  // The level editor's runs: the one asked for, which starts when the run
  // that plays has ended, and the one that plays, whose end goes back to
  // the editor: {onBack} each.
  var editorNext = null;
  var editorRun = null;
  var scripts = {};

  var toggle = document.createElement('button');
  toggle.id = 'levels';
  toggle.type = 'button';
  toggle.innerHTML = '<span class="long">Levels</span><span class="short" aria-hidden="true">&#9638;</span>';
  toggle.setAttribute('aria-label', 'Levels');
  toggle.title = 'Play a level pack (or drop one on the page), save it or share it as a link';
  var element = document.createElement('div');
  element.id = 'levels-panel';
  element.setAttribute('role', 'group');
  element.setAttribute('aria-label', 'Levels');
  element.innerHTML =
    '<p id="levels-playing" class="note"></p>' +
    '<div class="row">' +
    '<button id="open-pack" type="button" disabled>Open a pack</button>' +
    '<button id="builtin-pack" type="button" disabled>The ten levels</button>' +
    '<button id="save-pack" type="button" disabled>Save</button>' +
    '<button id="share-pack" type="button" disabled>Share</button>' +
    '<button id="edit-pack" type="button" disabled>Edit</button>' +
    '</div>' +
    '<input id="pack-file" type="file" accept=".pack,text/plain" hidden>' +
    '<input id="pack-link" type="text" readonly aria-label="Link to the pack" hidden>' +
    '<p id="levels-note" class="note" role="status" hidden></p>';
  var panel = ZubZabPanel(toggle, element);
  var playing = document.getElementById('levels-playing');
  var openButton = document.getElementById('open-pack');
  var builtIn = document.getElementById('builtin-pack');
  var saveButton = document.getElementById('save-pack');
  var shareButton = document.getElementById('share-pack');
  var editButton = document.getElementById('edit-pack');
  var picker = document.getElementById('pack-file');
  var linkField = document.getElementById('pack-link');
  var note = document.getElementById('levels-note');

  function say(text, problem) { panel.say(note, text, problem); }

  function packName() { return game.levelsName(); }

  // The pack in force, named on its button too.
  function showInForce() {
    var name = inForce ? packName() : '';
    playing.textContent = name ? 'Playing the level pack "' + name + '".' : 'Playing the ten levels of the game.';
    toggle.querySelector('.long').textContent = name ? 'Levels: ' + name : 'Levels';
    toggle.setAttribute('aria-label', name ? 'Levels: ' + name : 'Levels');
    builtIn.disabled = !inForce;
  }

  function remember() {
    try {
      if (inForce) {
        sessionStorage.setItem(inForceKey, JSON.stringify(inForce));
      } else {
        sessionStorage.removeItem(inForceKey);
      }
      return true;
    } catch (e) {
      return false;
    }
  }

  // The link's pack was the page's; another choice is not the link's.
  function forgetLink() {
    if (location.hash.indexOf(LinkStart) === 0) history.replaceState(null, '', location.pathname + location.search);
  }

  // The chosen levels play from the next run on; a run that plays makes
  // way for a fresh program.
  function startAnew(what) {
    if (!running) {
      say('Playing ' + what + '.');
      game.restart();
      return;
    }
    if (!remember()) {
      say(what + ' play when this run of the program has ended.');
      return;
    }
    location.reload();
  }

  // Answers whether the pack `text`, from `from`, now plays; if not, the
  // panel says why, and so does refused.
  var refused = '';
  function choose(text, from) {
    // The game takes the file as one C string.
    var answer = text.indexOf('\0') >= 0 ? 'it holds a NUL byte, which no level pack does' : game.levels(text);
    if (answer) {
      refused = from + ' cannot be played:\n' + answer;
      say(refused, true);
      return false;
    }
    inForce = {text: text, from: from};
    showInForce();
    return true;
  }

  function open(file) {
    if (!game || !file) return;
    if (file.size > game.maxLevelPackBytes) {
      say(file.name + ' cannot be played: it is larger than any level pack (' + file.size + ' bytes, at most ' +
        game.maxLevelPackBytes + ')', true);
      return;
    }
    file.text().then(function (text) {
      if (!choose(text, file.name)) return;
      forgetLink();
      remember();
      startAnew('the level pack "' + packName() + '" from ' + file.name);
    }, function (error) {
      say(file.name + ' cannot be read: ' + error.message, true);
    });
  }

  // Whether the start of a file reads as a pack: its first word past blank
  // lines and comments is `pack`.
  function looksLikePack(start) {
    var lines = start.replace(/^\uFEFF/, '').split('\n');
    for (var i = 0; i < lines.length; ++i) {
      var line = lines[i].trim();
      if (line === '' || line.charAt(0) === '#') continue;
      return /^pack(\s|"|$)/.test(line);
    }
    return false;
  }

  function inForceText() { return inForce ? inForce.text : game.builtInLevels(); }

  // hatches.pack for "Hatches": the name in letters, digits and dashes.
  function fileName() {
    var name = (inForce ? packName() : 'zubzab').toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-|-$/g, '');
    return (name || 'levels') + '.pack';
  }

  // Whatever a stream gives, up to `limit` bytes; past it, null.
  function readAll(stream, limit) {
    var reader = stream.getReader();
    var chunks = [];
    var total = 0;
    function next() {
      return reader.read().then(function (part) {
        if (part.done) {
          var whole = new Uint8Array(total);
          var at = 0;
          chunks.forEach(function (chunk) { whole.set(chunk, at); at += chunk.length; });
          return whole;
        }
        total += part.value.length;
        if (total > limit) {
          reader.cancel().catch(function () {});
          return null;
        }
        chunks.push(part.value);
        return next();
      });
    }
    return next();
  }

  function base64url(bytes) {
    var binary = '';
    for (var i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function linkTo(text) {
    var deflated = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    return readAll(deflated, Infinity).then(function (bytes) {
      return location.origin + location.pathname + location.search + LinkStart + base64url(bytes);
    });
  }

  // The pack of the page's link, as {text} or {problem} in the player's
  // words; null when the page has no such link.
  function packOfLink() {
    if (location.hash.indexOf(LinkStart) !== 0) return Promise.resolve(null);
    var data = location.hash.slice(LinkStart.length);
    var damaged = {problem: 'This link to a level pack is damaged: part of it is missing or was changed. ' +
      'Ask for the link again.'};
    if (data.length > MaxLinkCharacters) {
      return Promise.resolve({problem: 'This link is too long to be a link to a level pack (' + data.length +
        ' characters after #pack=, at most ' + MaxLinkCharacters + ').'});
    }
    if (!/^[A-Za-z0-9_-]*$/.test(data) || data.length % 4 === 1) return Promise.resolve(damaged);
    if (typeof DecompressionStream !== 'function') {
      return Promise.resolve({problem: 'This browser cannot open links to level packs.'});
    }
    var binary = atob(data.replace(/-/g, '+').replace(/_/g, '/'));
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    var inflated = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    return readAll(inflated, MaxPackBytes).then(function (whole) {
      if (whole === null) {
        return {problem: 'This link holds more than any level pack may (' + MaxPackBytes / 1024 + ' KB): ' +
          'it was not made from a pack.'};
      }
      try {
        return {text: new TextDecoder('utf-8', {fatal: true}).decode(whole)};
      } catch (e) {
        return {problem: 'This link does not hold a level pack: what it holds is not text.'};
      }
    }, function () { return damaged; });
  }
  // Decoded while the game loads, and waited for before it starts.
  var linked = packOfLink();

  panel.button(openButton, function () {
    picker.value = '';
    picker.click();
  });
  picker.addEventListener('change', function () { open(picker.files[0]); });
  panel.button(builtIn, function () {
    game.levels(null);
    inForce = null;
    forgetLink();
    remember();
    showInForce();
    startAnew('the ten levels of the game');
  });
  panel.button(saveButton, function () { ZubZabPanel.download(inForceText(), fileName()); });
  // The editor is a script of its own, loaded with the level check when
  // it is first wanted.
  panel.button(editButton, function () {
    Promise.all([load('editor.js'), loadCheck()]).then(function () {
      ZubZabEditor.open(game, inForceText());
    }, function (error) { say(error.message, true); });
  });
  // The link goes to the clipboard where the page may write there; it is
  // shown in any case, to be copied by hand.
  panel.button(shareButton, function () {
    share(inForceText(), linkField, say).then(function () {
      panel.show(true);
      linkField.select();
    });
  }, true);

  // The link to the pack `text` into `field`, and to the clipboard where
  // the page may write there; `tell(text, problem)` says which.
  function share(text, field, tell) {
    return linkTo(text).then(function (link) {
      field.value = link;
      field.hidden = false;
      var copied = navigator.clipboard && window.isSecureContext ? navigator.clipboard.writeText(link) :
          Promise.reject(new Error('no clipboard'));
      return copied.then(function () {
        tell('The link to the pack is copied (' + link.length + ' characters).');
      }, function () {
        tell('Copy the link to the pack from the field (' + link.length + ' characters).');
      });
    }, function (error) {
      tell('No link could be made: ' + error.message, true);
    });
  }

  // Heard before recording.js hears it (its script comes later), so that
  // a recording waiting to be watched is checked against the pack chosen
  // here.
  window.addEventListener('zubzab-open', function (event) {
    game = event.detail;
    [openButton, saveButton, shareButton, editButton].forEach(function (button) { button.disabled = false; });
    var stored = null;
    try {
      stored = JSON.parse(sessionStorage.getItem(inForceKey));
    } catch (e) {
      stored = null;
    }
    var link = linked.result;
    if (link && link.problem) say(link.problem + ' The game plays ' + (stored ? 'the pack it played before.' : 'its own ten levels.'), true);
    if (link && link.text !== undefined && choose(link.text, 'The link\'s level pack')) {
      remember();
      say('Playing the level pack "' + packName() + '" of the link.');
    } else if (stored && choose(stored.text, stored.from) && !link) {
      say('Playing the level pack "' + packName() + '" from ' + stored.from + '.');
    }
    showInForce();
  });
  window.addEventListener('zubzab-programstart', function () {
    running = true;
    editorRun = editorNext;
    editorNext = null;
  });

  // The level editor's "Play": the pack `text` from its level `levelIndex`
  // (0 is the first), one game in a fresh run of the program, in place of
  // the run that plays. When that game ends, won, lost or left with ESC,
  // onBack() is called instead of offering to play again. Answers "" when
  // it starts, else why not (the panel says it too).
  function playFrom(text, levelIndex, onBack) {
    return startEditorRun(text, onBack, 'played', function () {
      return game.playOneGameFrom(Math.floor(Number(levelIndex)) + 1);
    });
  }

  // The editor's "Watch the clear": the key file `recording` (a clear the
  // level check found) replayed on the pack `text`, one game, then onBack().
  function watchFrom(text, recording, onBack) {
    return startEditorRun(text, onBack, 'watched', function () { return game.watch(String(recording), true); });
  }

  // A run of the editor's pack, in place of the run that plays: `prepare`
  // says how the next run goes ("" when it can).
  function startEditorRun(text, onBack, verb, prepare) {
    if (!game) return 'The game has not loaded yet.';
    if (!choose(String(text), 'The level editor\'s pack')) return refused;
    showInForce();
    var answer = prepare();
    if (answer) {
      say('The level cannot be ' + verb + ': ' + answer, true);
      return answer;
    }
    forgetLink();
    remember();
    editorNext = {onBack: typeof onBack === 'function' ? onBack : function () {}};
    if (running) {
      game.endRun();
    } else {
      game.restart();
    }
    return '';
  }

  // The end of a run, heard before the page offers to play again: the
  // answer says what the page does then. 'again': the editor's next run
  // starts at once; 'back': the editor's game ended and its onBack was
  // called, and the page offers to play again without taking the keys;
  // '': as always.
  function runEnded() {
    running = false;
    var back = editorRun;
    editorRun = null;
    if (editorNext) {
      // The program is waiting for a restart once this has returned.
      setTimeout(function () { game.restart(); }, 0);
      return 'again';
    }
    if (!back) return '';
    back.onBack();
    return 'back';
  }

  // A script of the site, loaded once when it is first wanted: a promise
  // that it has run.
  function load(name) {
    if (!scripts[name]) {
      scripts[name] = new Promise(function (resolve, reject) {
        var script = document.createElement('script');
        script.src = name;
        script.onload = resolve;
        script.onerror = function () {
          delete scripts[name];
          script.remove();
          reject(new Error(name + ' could not be loaded'));
        };
        document.head.appendChild(script);
      });
    }
    return scripts[name];
  }

  // check.js, loaded when it is first wanted: a promise of ZubZabCheck.
  function loadCheck() {
    return load('check.js').then(function () { return window.ZubZabCheck; }, function () {
      throw new Error('the level check could not be loaded');
    });
  }

  return {
    open: open,
    looksLikePack: looksLikePack,
    playFrom: playFrom,
    watchFrom: watchFrom,
    share: share,
    runEnded: runEnded,
    loadCheck: loadCheck,
    // The game starts once the link's pack is known.
    ready: linked.then(function (result) { linked.result = result; }),
  };
})();
