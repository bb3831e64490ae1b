// SPDX-License-Identifier: MIT
// The picture's size and place on the page. The PC's monitor showed every
// mode at 4:3; a game pixel of the 320x200 picture is 5 wide to 6 high.
// Where the space allows it, every game pixel is the same whole number of
// the screen's own pixels (sx by sy, sx even so that the 640-column text
// screen gets sx/2 by sy and the same box), with the shape within a few
// per cent of 4:3, and the canvas is placed on whole device pixels and
// shown with hard edges. Where it does not, the page does as the window
// does: by whole numbers with hard edges, then smoothly to 4:3, in one
// canvas (page_canvas.js); else the game's canvas itself, or for the
// smooth sizes a second canvas that it is enlarged into.
'use strict';

var ZubZabScreenFit = (function () {
  var PictureHeight = ZubZabConstants.GraphicsHeight;
  var GraphicsWidth = ZubZabConstants.GraphicsWidth;
  var PixelShape = 4 * PictureHeight / (3 * GraphicsWidth);  // width to height of one game pixel at 4:3
  var ShapeTolerance = 0.05;     // a whole-number scale may be this far from 4:3
  var WholeAtLeast = 0.75;       // of the largest 4:3 picture, or enlarged smoothly

  // The largest whole-number scale that fits `width` x `height` device
  // pixels: {sx, sy} for the graphics screen, or null.
  function wholeScale(width, height) {
    for (var sy = Math.floor(height / PictureHeight); sy >= 1; --sy) {
      var sx = 2 * Math.round(sy * PixelShape / 2);
      if (sx < 2 || Math.abs(sx / sy / PixelShape - 1) > ShapeTolerance) continue;
      if (sx * GraphicsWidth <= width) return {sx: sx, sy: sy};
    }
    return null;
  }

  // The picture for `width` x `height` device pixels: its size in device
  // pixels, and whether it is whole (sx, sy) or smooth.
  function choose(width, height) {
    var smoothWidth = Math.min(width, Math.floor(height * 4 / 3));
    var smoothHeight = Math.min(height, Math.floor(smoothWidth * 3 / 4));
    smoothWidth = Math.floor(smoothHeight * 4 / 3);
    var whole = wholeScale(width, height);
    if (whole && whole.sy * PictureHeight >= WholeAtLeast * smoothHeight) {
      return {whole: true, sx: whole.sx, sy: whole.sy, width: whole.sx * GraphicsWidth, height: whole.sy * PictureHeight};
    }
    return {whole: false, width: Math.max(4, smoothWidth), height: Math.max(3, smoothHeight)};
  }

  function ScreenFit(stage, screen, view) {
    var fit = null;
    var viewContext = null;
    var sharp = ZubZabSharpCanvas(view);
    stage.dataset.canvas = sharp ? 'webgl2' : '2d';

    // The smooth picture's canvas: the game's picture enlarged by whole
    // numbers with hard edges, never more than the picture on the page.
    function prescale() {
      var px = Math.max(1, Math.floor(fit.width / screen.width));
      var py = Math.max(1, Math.floor(fit.height / screen.height));
      if (view.width !== screen.width * px || view.height !== screen.height * py) {
        view.width = screen.width * px;
        view.height = screen.height * py;
        viewContext = view.getContext('2d');
      }
      viewContext.imageSmoothingEnabled = false;
      return {px: px, py: py};
    }

    function drawn(box, image) {
      if (!fit) return;
      if (sharp) {
        sharp.show(image, box);
        return;
      }
      if (fit.whole) return;
      var scale = prescale();
      viewContext.drawImage(screen, box.x, box.y, box.width, box.height,
                            box.x * scale.px, box.y * scale.py, box.width * scale.px, box.height * scale.py);
    }

    // The canvas is laid out at its size in device pixels, counted as CSS
    // pixels, and scaled down by the density with a transform: layout
    // rounds lengths and places to its own units (a 64th of a CSS pixel),
    // which a third or an eighth of one is not, but a transform does not
    // round. It is placed from the corner of the viewport, which is on a
    // whole device pixel wherever the stage is.
    function place(canvas, box, dpr) {
      var offset = function (start, space, size) {
        return Math.round(start * dpr + (Math.floor(space * dpr) - size) / 2) / dpr;
      };
      canvas.style.width = fit.width + 'px';
      canvas.style.height = fit.height + 'px';
      canvas.style.transform = 'translate(' + offset(box.left, box.width, fit.width) + 'px, ' +
          offset(box.top, box.height, fit.height) + 'px) scale(' + 1 / dpr + ')';
    }

    function refit() {
      var box = stage.getBoundingClientRect();
      var dpr = window.devicePixelRatio || 1;
      fit = choose(Math.floor(box.width * dpr), Math.floor(box.height * dpr));
      var shown = sharp || !fit.whole ? view : screen;
      screen.hidden = shown !== screen;
      view.hidden = shown !== view;
      place(shown, box, dpr);
      stage.dataset.scale = fit.whole ? fit.sx + 'x' + fit.sy : 'smooth';
      if (sharp) {
        view.width = fit.width;
        view.height = fit.height;
        sharp.show(screen);
      } else if (!fit.whole) {
        drawn({x: 0, y: 0, width: screen.width, height: screen.height});
      }
    }

    new ResizeObserver(refit).observe(stage);
    // The picture is placed from the viewport: a stage that moves without
    // changing its size moves it too.
    window.addEventListener('resize', refit);
    document.addEventListener('fullscreenchange', refit);
    // A move to a screen of another density changes no CSS size.
    (function followDensity() {
      var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      query.addEventListener('change', function () {
        refit();
        followDensity();
      }, {once: true});
    })();
    refit();

    // A box of the game's canvas has changed (all of it when the canvas
    // changed its size, from text to graphics and back).
    return {drawn: drawn};
  }

  ScreenFit.choose = choose;
  return ScreenFit;
})();
