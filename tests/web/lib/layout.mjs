// SPDX-License-Identifier: MIT
// Where the page puts things, as the player sees them: the picture (the
// canvas that is shown), the on-screen keys, the hints; and the widths of
// the game's columns and rows in the browser's own screenshot.
import { decodePng } from './png.mjs';

export async function pageLayout(page) {
  return page.evaluate(() => {
    const box = (element) => {
      if (!element || getComputedStyle(element).display === 'none') return null;
      const r = element.getBoundingClientRect();
      if (r.width === 0 && r.height === 0) return null;
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
    };
    const scroller = document.scrollingElement;
    const inset = (side) => {
      const probe = document.createElement('div');
      probe.style.cssText = `position:absolute;width:env(safe-area-inset-${side}, 0px)`;
      document.body.append(probe);
      const width = probe.getBoundingClientRect().width;
      probe.remove();
      return width;
    };
    return {
      viewport: { width: innerWidth, height: innerHeight },
      dpr: devicePixelRatio,
      insets: { top: inset('top'), right: inset('right'), bottom: inset('bottom'), left: inset('left') },
      scroll: { width: scroller.scrollWidth, height: scroller.scrollHeight },
      title: document.title,
      input: document.documentElement.dataset.input,
      scale: document.getElementById('stage').dataset.scale,
      canvas: box(document.querySelector('#screen:not([hidden]), #view:not([hidden])')),
      buttons: [...document.querySelectorAll('#touch [data-key]')].map((b) => ({ key: b.dataset.key, box: box(b) }))
        .filter((b) => b.box !== null),
      tools: [...document.querySelectorAll('#tools button')].map((b) => ({ id: b.id, box: box(b) })).filter((b) => b.box),
      hint: [...document.querySelectorAll('.hint')].filter((p) => getComputedStyle(p).display !== 'none').map((p) => p.textContent),
      hintBoxes: [...document.querySelectorAll('.hint')].map(box).filter((b) => b !== null),
    };
  });
}

const Colours = [[255, 0, 255], [0, 255, 0]];

// Paints the game's canvas with a checkerboard of its own pixels (the game
// draws over it again only where its picture changes), and lays the page
// out again, which shows all of the game's canvas anew.
export async function paintCheckerboard(page) {
  await page.evaluate((colours) => {
    const canvas = document.getElementById('screen');
    const context = canvas.getContext('2d');
    const image = context.createImageData(canvas.width, canvas.height);
    for (let y = 0; y < canvas.height; ++y) {
      for (let x = 0; x < canvas.width; ++x) {
        const c = colours[(x + y) & 1];
        image.data.set([c[0], c[1], c[2], 255], (y * canvas.width + x) * 4);
      }
    }
    context.putImageData(image, 0, 0);
    window.dispatchEvent(new Event('resize'));
  }, Colours);
}

// The runs of checkerboard colour along one line of the screenshot: the
// widths in device pixels of the game's columns (or rows) that it crosses.
function runsAlong(shot, at, horizontal) {
  const length = horizontal ? shot.width : shot.height;
  const colourAt = (i) => {
    const x = horizontal ? i : at;
    const y = horizontal ? at : i;
    const o = (y * shot.width + x) * 3;
    const rgb = [shot.rgb[o], shot.rgb[o + 1], shot.rgb[o + 2]];
    return Colours.findIndex((c) => c.every((v, k) => v === rgb[k]));
  };
  const colours = Array.from({ length }, (_, i) => colourAt(i));
  const first = colours.findIndex((c) => c >= 0);
  const last = colours.findLastIndex((c) => c >= 0);
  // Inside the picture, a pixel of neither colour is a blended edge.
  const runs = [];
  let blended = 0;
  for (let i = first; first >= 0 && i <= last; ++i) {
    if (colours[i] < 0) blended += 1;
    else if (i > first && colours[i] === colours[i - 1]) runs[runs.length - 1] += 1;
    else runs.push(1);
  }
  return { runs, blended };
}

// The screenshot of the whole page at the screen's own pixels (a clip
// would be resampled at a fractional density): the widths of the picture's
// columns along its middle row and the heights of its rows along its
// middle column, in device pixels.
export async function measureGamePixels(page, canvas, dpr) {
  const shot = decodePng(Buffer.from(await page.screenshot({ type: 'png' })));
  const middleRow = Math.floor((canvas.top + canvas.height / 2) * dpr);
  const middleColumn = Math.floor((canvas.left + canvas.width / 2) * dpr);
  const columns = runsAlong(shot, middleRow, true);
  const rows = runsAlong(shot, middleColumn, false);
  return { columns: columns.runs, rows: rows.runs, blended: { columns: columns.blended, rows: rows.blended }, shot };
}

// The checkerboard seen along the middle of one game row (or column) of
// the screenshot, at any scale: `start` and `size` are the picture's place
// and size in device pixels along the line, `count` the game's pixels
// across it. A device pixel more than one device pixel from the edge of
// its game pixel must be that game pixel's colour; one nearer may also be
// a blend of it and its neighbour across the edge, each channel between
// theirs. Returns the pure runs' widths, the blended pixels, the most of
// them side by side, and the pixels that are neither.
export function checkerboardAlong(shot, { horizontal, start, size, count, line, at }) {
  // `line`: the game row (or column) that the line runs along, `at` its
  // place in device pixels.
  const colourOf = (k) => Colours[(k + line) & 1];
  const runs = [];
  let blended = 0;
  let seam = 0;
  let widestSeam = 0;
  const wrong = [];
  let last = -1;
  for (let i = 0; i < size; ++i) {
    const x = horizontal ? start + i : at;
    const y = horizontal ? at : start + i;
    const o = (y * shot.width + x) * 3;
    const rgb = [shot.rgb[o], shot.rgb[o + 1], shot.rgb[o + 2]];
    const u = (i + 0.5) * count / size;
    const k = Math.min(count - 1, Math.floor(u));
    const own = colourOf(k);
    if (own.every((v, c) => v === rgb[c])) {
      if (last === k) runs[runs.length - 1] += 1;
      else runs.push(1);
      last = k;
      seam = 0;
      continue;
    }
    last = -1;
    widestSeam = Math.max(widestSeam, ++seam);
    const towards = u - k < 0.5 ? k - 1 : k + 1;
    const fromEdge = Math.min(u - k, k + 1 - u) * size / count;
    const other = colourOf(towards);
    const between = rgb.every((v, c) => v >= Math.min(own[c], other[c]) && v <= Math.max(own[c], other[c]));
    if (fromEdge <= 1 && towards >= 0 && towards < count && between) blended += 1;
    else wrong.push({ at: i, rgb, fromEdge: Number(fromEdge.toFixed(2)) });
  }
  return { runs, blended, widestSeam, wrong };
}
