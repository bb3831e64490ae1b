// SPDX-License-Identifier: MIT
// The page's small panels (Recordings, Levels): each opens over the page
// from its button beside the page's other tools, so that the picture keeps
// all of its room, and one at a time. The keyboard reaches them as it
// reaches the page's other controls: Tab goes from the button into its
// panel, Esc closes the panel wherever the focus is (and is not the
// game's), and a panel that closes with the focus in it gives the focus
// back to its button. Pressed from the keyboard (no pointer, no clicks
// counted), a button keeps the focus; with the mouse or a finger the keys
// go back to the game.
'use strict';

var ZubZabPanel = (function () {
  var panels = [];

  var style = document.createElement('style');
  style.textContent =
    '.tool-panel { position: fixed; z-index: 10; right: 12px; max-width: calc(100vw - 24px);' +
    ' box-sizing: border-box; padding: 8px; background: #181a20; border: 1px solid #3a3f4a; border-radius: 6px; }' +
    '.tool-panel[hidden] { display: none; }' +
    '.tool-panel .row { display: flex; gap: 8px; flex-wrap: wrap; }' +
    '.tool-panel .note { margin: 6px 0 0; max-width: 40em; white-space: pre-line; }' +
    '.tool-panel .note[hidden] { display: none; }' +
    '.tool-panel .note.problem { color: #ff7777; }' +
    // A narrow screen has room for a sign only.
    '.tool .short { display: none; }' +
    '@media (max-width: 480px) { .tool .long { display: none; } .tool .short { display: inline; } }';
  document.head.appendChild(style);

  function byKeyboard(event) { return event.detail === 0; }

  window.addEventListener('keydown', function (event) {
    if (event.key !== 'Escape') return;
    var shown = panels.filter(function (panel) { return panel.shown(); });
    if (!shown.length) return;
    event.preventDefault();
    event.stopPropagation();
    shown.forEach(function (panel) { panel.show(false); });
  }, true);

  // `toggle` opens and closes `element`; both go into the page's tools.
  return function (toggle, element) {
    var tools = document.getElementById('tools') || document.querySelector('header') || document.body;
    tools.appendChild(toggle);
    // Next to the buttons, so that Tab goes from the button into the panel.
    tools.parentNode.insertBefore(element, tools.nextSibling);
    toggle.classList.add('tool');
    element.classList.add('tool-panel');
    toggle.setAttribute('aria-expanded', 'false');
    toggle.setAttribute('aria-controls', element.id);
    element.hidden = true;

    var panel = {
      shown: function () { return !element.hidden; },
      show: function (shown) {
        if (shown) {
          panels.forEach(function (other) { if (other !== panel) other.show(false); });
          element.style.top = Math.round(toggle.getBoundingClientRect().bottom + 6) + 'px';
        }
        var focusInside = element.contains(document.activeElement);
        element.hidden = !shown;
        toggle.setAttribute('aria-expanded', String(shown));
        if (!shown && focusInside) toggle.focus();
      },
      // Writes `text` into the panel's `note` (empty: none); a problem
      // opens the panel to be read, other notes wait in it.
      say: function (note, text, problem) {
        note.textContent = text;
        note.classList.toggle('problem', !!problem);
        note.hidden = !text;
        if (problem) panel.show(true);
      },
      // A button of the panel: `action` after the panel has closed (or
      // with it open, when `staysOpen`).
      button: function (button, action, staysOpen) {
        button.addEventListener('click', function (event) {
          if (!byKeyboard(event)) button.blur();
          if (!staysOpen) panel.show(false);
          action(event);
        });
      },
    };
    toggle.addEventListener('click', function (event) {
      var keyboard = byKeyboard(event);
      if (!keyboard) toggle.blur();
      panel.show(element.hidden);
      if (keyboard && !element.hidden) {
        var first = element.querySelector('button:not([disabled])');
        if (first) first.focus();
      }
    });
    panels.push(panel);
    return panel;
  };
})();

// A text the player keeps, saved as the file `name` in the downloads.
ZubZabPanel.download = function (text, name) {
  var link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], {type: 'text/plain'}));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
};
