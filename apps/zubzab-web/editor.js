// SPDX-License-Identifier: MIT
// The level editor, fetched the first time Levels' "Edit" is pressed: the
// level's picture as the game itself draws it (levelPicture) beside the
// pack's text, both live. The tools write operations into the text, by
// pointer or by keyboard (arrows move the cursor, Enter places); a text
// with errors shows them by line while the last good picture stays. The
// pack being edited is kept in localStorage.
'use strict';

var ZubZabEditor = (function () {
  var W = 320, H = 200, Key = 'zubzab-editor', Max = ZubZabConstants.MaxLevelPackBytes;
  var Fills = 'Empty Solid Line LtSlash Slash BkSlash LtBkSlash Hatch XHatch Interleave WideDot CloseDot'.split(' ');
  // Tools that take one point; the others take two (a disc: centre, rim).
  var OnePoint = {fill: 1, text: 1, gap: 1};
  function options(list) {
    return list.map(function (item) {
      var pair = item.split('=');
      return '<option value="' + pair[0] + '">' + (pair[1] || pair[0]) + '</option>';
    }).join('');
  }
  function select(id, label, list) { return '<label>' + label + ' <select id="ed-' + id + '">' + options(list) + '</select></label>'; }
  function buttons(list) { return options(list).replace(/<option value="([^"]*)">([^<]*)<\/option>/g, '<button type="button" id="ed-$1">$2</button>'); }

  var root = document.createElement('section');
  root.id = 'editor';
  root.setAttribute('aria-label', 'Level editor');
  root.innerHTML = '<style>#editor{position:fixed;inset:0;z-index:20;background:#101217;overflow:auto;padding:8px;' +
    'display:flex;flex-wrap:wrap;gap:8px;align-content:flex-start}#editor[hidden]{display:none}#editor .row{width:100%}' +
    '#ed-stage{position:relative;width:640px;max-width:100%;aspect-ratio:4/3}#ed-stage canvas{position:absolute;' +
    'width:100%;height:100%;image-rendering:pixelated}#ed-over{touch-action:none;cursor:crosshair}' +
    '#editor label{margin-right:6px;white-space:nowrap}#ed-text{flex:1 1 20em;min-height:30em;font:13px monospace}#ed-errors button{display:block;color:#f77}</style>' +
    '<div class="row">' + select('tool', 'Tool', ['line=Line', 'rectangle=Rectangle', 'bar=Bar', 'disc=Disc', 'fill=Fill',
      'text=Text', 'gap=Goal gap', 'obstacle=Moving obstacle', 'eraser=Eraser']) +
    select('colour', 'Colour', ['1=1 cyan', '2=2 magenta', '3=3 white', '0=0 black']) +
    select('fill', 'Fill', Fills.map(function (name) { return name + 'Fill'; })) +
    select('width', 'Line', ['ThickWidth=thick', 'NormWidth=thin']) +
    select('font', 'Font', ['SmallFont=small', 'DefaultFont=8x8', 'SansSerifFont=sans']) +
    select('size', 'Size', '4 1 2 3 5 6 7 8 9 10'.split(' ')) +
    ' <input id="ed-words" value="ZUB" maxlength="80" aria-label="Text to write"></div>' +
    '<div class="row">' + select('level', 'Level', []) + buttons(['add=Add', 'remove=Remove', 'up=Up', 'down=Down',
      'undo=Undo', 'redo=Redo', 'ten=The ten levels', 'open=Open', 'save=Save', 'share=Share', 'play=Play', 'check=Check', 'watch=Watch the clear', 'close=Close']) +
    '<input id="ed-file" type="file" accept=".pack,text/plain" hidden> <progress id="ed-progress" hidden></progress>' +
    '<input id="ed-link" type="text" readonly aria-label="Link to the pack" hidden>' +
    ' <span id="ed-at"></span></div><div id="ed-stage"><canvas id="ed-picture" width="320" height="200"></canvas>' +
    '<canvas id="ed-over" width="320" height="200" tabindex="0" aria-label="Picture: arrows move the cursor, ' +
    'Enter places"></canvas></div><textarea id="ed-text" spellcheck="false" aria-label="Level pack"></textarea>' +
    '<div class="row" id="ed-errors" role="status"></div>';
  root.hidden = true;
  document.body.appendChild(root);
  function $(id) { return document.getElementById('ed-' + id); }
  var area = $('text'), over = $('over'), shown = $('picture').getContext('2d'), pen = over.getContext('2d');
  var errors = $('errors'), game, text = '', level = 1, levels = 0, undone = [], redone = [];
  var cursor = {x: 160, y: 100}, anchor = null, clear = null;

  function say(message, problem) {
    errors.textContent = message;
    errors.style.color = problem ? '#f77' : '';
  }

  // The text `next` becomes the pack, kept, and drawn; the one before it
  // can be undone.
  function set(next, typed) {
    if (next === text) return;
    undone.push(text);
    redone = [];
    show(next, typed);
  }
  function show(next, typed) {
    text = next;
    if (!typed) area.value = text;
    try { localStorage.setItem(Key, text); } catch (e) { /* kept for this visit only */ }
    draw();
  }

  function draw() {
    // The game takes the text as one C string.
    var drawn = text.indexOf('\0') < 0 ? game.levelPicture(text, level) :
      {errors: 'the text holds a NUL byte, which no level pack does', levels: levels};
    if (drawn.levels !== levels || $('level').length !== levels) {
      levels = drawn.levels;
      $('level').innerHTML = options(Array.from({length: levels}, function (_, i) { return String(i + 1); }));
    }
    if (level > levels && levels) return pick(levels);
    $('level').value = level;
    errors.textContent = '';
    if (drawn.errors) {
      // Each error takes the text to its line.
      drawn.errors.split('\n').forEach(function (error) {
        var line = +(error.match(/^line (\d+)/) || [0, 0])[1], button = document.createElement('button');
        button.type = 'button';
        button.textContent = error;
        button.onclick = function () {
          var start = text.split('\n').slice(0, line - 1).join('\n').length + (line > 1);
          area.focus();
          area.setSelectionRange(start, start + text.slice(start).indexOf('\n') + 1);
        };
        errors.appendChild(button);
      });
    } else {
      shown.putImageData(new ImageData(new Uint8ClampedArray(drawn.rgba.buffer), W, H), 0, 0);
    }
    mark();
  }
  function pick(n) {
    level = Math.max(1, n);
    draw();
  }

  // The pack as its head and its levels, each a list of lines; a level's
  // first line is its `level`.
  function parts() {
    var all = [[]];
    text.replace(/\n$/, '').split('\n').forEach(function (line) {
      if (/^\s*level\s*(#.*)?$/.test(line)) all.push([]);
      all[all.length - 1].push(line);
    });
    return all;
  }
  function join(all) { return [].concat.apply([], all).join('\n') + '\n'; }

  // The last setting of `word` in the level being edited, or `start`.
  function inForce(lines, word, start) {
    for (var i = lines.length - 1; i >= 0; --i) {
      var words = lines[i].replace(/#.*/, '').trim().split(/\s+/);
      if (words[0] === word) return words.slice(1).join(' ');
      if (word === 'SetColor' && words[0] === 'CutGoalGap') return '0';
    }
    return start;
  }

  // Writes what the tool does from `a` to `b` at the end of the level.
  function place(a, b) {
    var all = parts(), lines = all[level], tool = $('tool').value, c = $('colour').value;
    if (!lines) return;
    var x = Math.min(a.x, b.x), y = Math.min(a.y, b.y), X = Math.max(a.x, b.x), Y = Math.max(a.y, b.y);
    function setting(word, value, start) {
      if (inForce(lines, word, start) !== value) lines.push(word + ' ' + value);
    }
    function colour() { setting('SetColor', c, '1'); }
    function line() { colour(); setting('SetLineStyle', 'SolidLn 0 ' + $('width').value, 'SolidLn 0 ThickWidth'); }
    function fill(colour) { setting('SetFillStyle', (colour === '0' ? 'SolidFill' : $('fill').value) + ' ' + colour); }
    var at = a.x + ' ' + a.y, box = x + ' ' + y + ' ' + X + ' ' + Y;
    if (tool === 'line') line(), lines.push('Line ' + at + ' ' + b.x + ' ' + b.y);
    if (tool === 'rectangle') line(), lines.push('Rectangle ' + box);
    if (tool === 'bar' || tool === 'eraser') fill(tool === 'bar' ? c : '0'), lines.push('Bar ' + box);
    if (tool === 'disc' || tool === 'fill') {
      var r = Math.round(Math.hypot(b.x - a.x, (b.y - a.y) * 1.2));
      if (tool === 'disc') colour(), lines.push('Circle ' + at + ' ' + r);
      fill(c);
      lines.push('FloodFill ' + at + ' ' + c);
    }
    if (tool === 'text') {
      var style = $('font').value + ' HorizDir ' + $('size').value, small = 'SmallFont HorizDir 4';
      colour();
      setting('SetTextStyle', style, small);
      lines.push('OutTextXY ' + at + ' "' + $('words').value.replace(/[^ -~]/g, '').replace(/[\\"]/g, '\\$&') + '"');
      setting('SetTextStyle', small, small);
    }
    if (tool === 'gap') lines.push('CutGoalGap ' + a.x);
    if (tool === 'obstacle') lines.push('Obstacle ' + a.y + ' ' + x + ' ' + X + ' ' + x + ' right');
    set(join(all));
  }

  // The cursor, and the shape that a second point would make.
  function mark() {
    pen.clearRect(0, 0, W, H);
    pen.fillStyle = pen.strokeStyle = '#ff0';
    pen.fillRect(cursor.x - 3, cursor.y, 7, 1);
    pen.fillRect(cursor.x, cursor.y - 3, 1, 7);
    if (anchor) pen.strokeRect(Math.min(anchor.x, cursor.x) + 0.5, Math.min(anchor.y, cursor.y) + 0.5,
      Math.abs(cursor.x - anchor.x), Math.abs(cursor.y - anchor.y));
    $('at').textContent = cursor.x + ', ' + cursor.y + (anchor ? ' from ' + anchor.x + ', ' + anchor.y : '');
  }
  function to(point) {
    cursor = point;
    mark();
  }
  // A point of the tool: the first of two waits for the second.
  function point(p) {
    if (!anchor && !OnePoint[$('tool').value]) return to(p), anchor = p, mark();
    var from = anchor || p;
    anchor = null;
    to(p);
    place(from, p);
  }
  function within(v, n) { return Math.max(0, Math.min(n - 1, v)); }
  function pointOf(event) {
    var box = over.getBoundingClientRect();
    return {x: within(Math.floor((event.clientX - box.left) * W / box.width), W),
      y: within(Math.floor((event.clientY - box.top) * H / box.height), H)};
  }
  over.onpointerdown = function (event) {
    over.setPointerCapture(event.pointerId);
    anchor = null;
    point(pointOf(event));
  };
  over.onpointermove = function (event) { if (anchor) to(pointOf(event)); };
  over.onpointerup = function (event) { if (anchor) point(pointOf(event)); };
  var Steps = {ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1]};
  over.onkeydown = function (event) {
    var step = Steps[event.key], by = event.shiftKey ? 10 : 1;
    if (step) to({x: within(cursor.x + step[0] * by, W), y: within(cursor.y + step[1] * by, H)});
    else if (event.key === 'Enter') point(cursor);
    else if (event.key === 'Escape' && anchor) anchor = null, mark();
    else return;
    event.preventDefault();
    event.stopPropagation();
  };
  // The game hears no key while the editor is open.
  root.onkeydown = function (event) {
    event.stopPropagation();
    if (event.key === 'Escape') close();
  };

  area.oninput = function () { set(area.value, true); };
  // A level chosen is shown in the text too.
  $('level').onchange = function () {
    pick(+$('level').value);
    var lines = text.split('\n'), seen = 0;
    for (var i = 0; i < lines.length; ++i) {
      if (/^\s*level\s*(#.*)?$/.test(lines[i]) && ++seen === level) break;
    }
    area.scrollTop = i * area.scrollHeight / lines.length;
  };
  function levelsDo(change) {
    var all = parts();
    if (all[level]) change(all);
    set(join(all));
    pick(level);
  }
  $('add').onclick = function () { levelsDo(function (all) { all.splice(++level, 0, ['level', 'CutGoalGap 160']); }); };
  $('remove').onclick = function () {
    levelsDo(function (all) { if (all.length > 2) all.splice(level, 1), level = Math.min(level, all.length - 1); });
  };
  function move(by) {
    levelsDo(function (all) {
      if (!all[level + by] || level + by < 1) return;
      all.splice(level + by, 0, all.splice(level, 1)[0]);
      level += by;
    });
  }
  $('up').onclick = function () { move(-1); };
  $('down').onclick = function () { move(1); };
  function back(from, to) {
    if (!from.length) return;
    to.push(text);
    show(from.pop());
  }
  $('undo').onclick = function () { back(undone, redone); };
  $('redo').onclick = function () { back(redone, undone); };
  $('ten').onclick = function () { set(game.builtInLevels()); pick(1); };
  $('save').onclick = function () {
    var name = (text.match(/^\s*pack\s+"([^"]*)"/m) || [0, 'level'])[1].toLowerCase().replace(/[^a-z0-9]+/g, '-');
    ZubZabPanel.download(text, (name.replace(/^-|-$/g, '') || 'levels') + '.pack');
  };
  function load(file) {
    if (!file) return;
    if (file.size > Max) {
      return say(file.name + ' is too large to be a level pack (' + file.size + ' bytes, at most ' + Max + ').', true);
    }
    file.text().then(function (read) {
      set(read);
      pick(1);
      if (!errors.firstChild) say('Opened ' + file.name + '.');
    }, function (error) { say(file.name + ' cannot be read: ' + error.message, true); });
  }
  $('open').onclick = function () { $('file').value = ''; $('file').click(); };
  $('file').onchange = function () { load($('file').files[0]); };
  root.ondragover = function (event) { event.preventDefault(); event.stopPropagation(); };
  root.ondrop = function (event) {
    event.preventDefault();
    event.stopPropagation();
    load(event.dataTransfer.files[0]);
  };
  function close() {
    root.hidden = true;
    var levelsButton = document.getElementById('levels');
    if (levelsButton) levelsButton.focus();
  }
  $('close').onclick = close;
  // Play and Check are the page's, where it has them.
  $('play').onclick = function () {
    root.hidden = true;
    ZubZabLevels.playFrom(text, level - 1, function () { root.hidden = false; over.focus(); });
  };
  $('check').onclick = function () {
    var bar = $('progress');
    bar.hidden = false;
    bar.value = 0;
    $('watch').hidden = true;
    ZubZabCheck.run(text, level - 1, function (fraction) { bar.value = fraction; }).then(function (found) {
      bar.hidden = true;
      say(found.message, !found.cleared);
      clear = found.recording ? {text: text, keys: found.recording} : null;
      $('watch').hidden = !clear;
    });
  };
  $('share').onclick = function () {
    ZubZabLevels.share(text, $('link'), say).then(function () { $('link').select(); });
  };
  // The clear the check found, played on the pack it was found on; the
  // Recordings panel saves it while it plays.
  $('watch').onclick = function () {
    root.hidden = true;
    ZubZabLevels.watchFrom(clear.text, clear.keys, function () { root.hidden = false; over.focus(); });
  };

  return {
    // Opens the editor on the pack kept from before, or else on `start`.
    open: function (module, start) {
      var kept = null;
      try { kept = localStorage.getItem(Key); } catch (e) { kept = null; }
      var first = !game;
      game = module;
      if (first) show(kept || start);
      game.pause();
      $('play').hidden = !(window.ZubZabLevels && ZubZabLevels.playFrom);
      $('check').hidden = !window.ZubZabCheck;
      $('watch').hidden = !clear;
      root.hidden = false;
      draw();
      over.focus();
    },
  };
})();
