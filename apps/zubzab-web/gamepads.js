// SPDX-License-Identifier: MIT
// Game controllers, as the window reads them: a controller with the
// standard layout gives the game keys by the window's table (A and Start
// are Enter, B and Back are ESC, X is y, Y is n, the d-pad's and the left
// stick's left and right turn the paddle), which page_constants.js brings
// from the C++. The stick turns once it is
// pushed halfway, and turns again only after it has come back into its
// dead zone or gone the other way. Controllers come and go at any time;
// while one is connected the page looks at it in every display frame, and
// it notices one gone by its absence there.
'use strict';

var ZubZabGamepads = (function () {
  var Buttons = ZubZabConstants.GamepadButtons;
  // As the window's, in the stick's own range of -1 to 1.
  var StickDeadZone = ZubZabConstants.StickDeadZone / ZubZabConstants.StickRange;
  var StickPushed = ZubZabConstants.StickPushed / ZubZabConstants.StickRange;

  function stickSideAfter(before, x) {
    if (x <= -StickPushed) return 'left';
    if (x >= StickPushed) return 'right';
    if (x > -StickDeadZone && x < StickDeadZone) return 'centre';
    return before;
  }

  // `press(name)` gets each key by its script name.
  function Gamepads(press) {
    var pads = {};  // by index: the buttons held and the stick's side, as last seen
    var looking = false;

    function connected() {
      var list = navigator.getGamepads ? navigator.getGamepads() : [];
      return Array.prototype.filter.call(list || [], function (pad) {
        return pad && pad.connected && pad.mapping === 'standard';
      });
    }

    // What a controller holds now; a button held when it is first seen
    // was not pressed for the game.
    function stateOf(pad) {
      return {
        id: pad.id,
        held: pad.buttons.map(function (button) { return button.pressed; }),
        stick: stickSideAfter('centre', pad.axes[0] || 0),
      };
    }

    function look() {
      var seen = {};
      connected().forEach(function (pad) {
        seen[pad.index] = true;
        var before = pads[pad.index];
        var now = stateOf(pad);
        if (before && before.id === pad.id) {
          now.stick = stickSideAfter(before.stick, pad.axes[0] || 0);
          now.held.forEach(function (down, i) {
            if (down && !before.held[i] && Buttons[i]) press(Buttons[i]);
          });
          if (now.stick !== before.stick && now.stick !== 'centre') press(now.stick);
        }
        pads[pad.index] = now;
      });
      Object.keys(pads).forEach(function (index) { if (!seen[index]) delete pads[index]; });
      looking = Object.keys(pads).length > 0;
      if (looking) requestAnimationFrame(look);
    }

    function start() {
      if (!looking) {
        looking = true;
        requestAnimationFrame(look);
      }
    }
    window.addEventListener('gamepadconnected', start);
    if (connected().length > 0) start();
  }

  Gamepads.stickSideAfter = stickSideAfter;
  return Gamepads;
})();
