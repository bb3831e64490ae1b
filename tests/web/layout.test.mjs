// SPDX-License-Identifier: MIT
// The page on every kind of screen, in headless chromium: phones upright
// and turned (with a notch's safe-area insets), laptops with and without a
// touch screen, a desktop. Each is looked at as laid out (the picture's
// size and place, the keys' places) and in the browser's own screenshot
// (every game column and row the same number of device pixels).
//
//   node --test layout.test.mjs     (ZUBZAB_WEB_SITE, ZUBZAB_SIM, ZUBZAB_CHROMIUM as for browser.test.mjs;
//                                    ZUBZAB_WEB_SHOTS: a folder to keep the screenshots in)

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, describe, it } from 'node:test';

import { browserFixture } from './lib/browser_fixture.mjs';
import { openGamePage, sleep, waitForPicture, withoutWebGL2, withWebGL2 } from './lib/game_page.mjs';
import { checkerboardAlong, measureGamePixels, pageLayout, paintCheckerboard } from './lib/layout.mjs';

const shotFolder = process.env.ZUBZAB_WEB_SHOTS || null;

const phone = (width, height, deviceScaleFactor) => ({ width, height, deviceScaleFactor, isMobile: true, hasTouch: true });
const Screens = [
  { name: 'phone 360x640', viewport: phone(360, 640, 2), kind: 'upright' },
  { name: 'phone 412x915', viewport: phone(412, 915, 2.625), kind: 'upright' },
  { name: 'phone turned 640x360', viewport: phone(640, 360, 2), kind: 'turned' },
  { name: 'short window 640x360', viewport: { width: 640, height: 360 }, kind: 'desk' },
  { name: 'phone turned 844x390 with a notch', viewport: phone(844, 390, 3), kind: 'turned',
    insets: { top: 0, left: 47, right: 47, bottom: 21 } },
  { name: 'laptop 1366x768', viewport: { width: 1366, height: 768 }, kind: 'desk' },
  { name: 'touch laptop 1366x768', viewport: { width: 1366, height: 768, hasTouch: true }, kind: 'desk' },
  { name: 'desktop 1920x1080', viewport: { width: 1920, height: 1080 }, kind: 'desk' },
  { name: 'phone 390x844', viewport: phone(390, 844, 3), kind: 'upright' },
  { name: 'small phone turned 667x375', viewport: phone(667, 375, 2), kind: 'turned' },
  { name: 'tablet 820x1180', viewport: { width: 820, height: 1180, deviceScaleFactor: 2, hasTouch: true }, kind: 'tablet' },
  { name: 'laptop 1280x800 at 125 %', viewport: { width: 1024, height: 640, deviceScaleFactor: 1.25 }, kind: 'desk' },
  // A page zoomed to 200 % is laid out as a screen of half the CSS pixels at twice the density.
  { name: 'laptop 1280x800 zoomed to 200 %', viewport: { width: 640, height: 400, deviceScaleFactor: 2 }, kind: 'desk' },
  { name: 'screen 3840x2160 at 200 %', viewport: { width: 1920, height: 1080, deviceScaleFactor: 2 }, kind: 'desk' },
];

// Big enough for a thumb: on a touch screen, and where the page is short
// (a zoomed page is).
const ThumbPx = 44;
const forThumbs = (screen, layout) => layout.input === 'touch' || screen.viewport.hasTouch || layout.viewport.height <= 520;

const fixture = browserFixture('layout', {
  setUp: () => { if (shotFolder) fs.mkdirSync(shotFolder, { recursive: true }); },
});
const { shots } = fixture;

async function openOn(screen) {
  return openGamePage(fixture.chromium.browser, fixture.site.url, {
    viewport: screen.viewport,
    beforeLoad: async (page) => {
      if (!screen.insets) return;
      const session = await page.createCDPSession();
      await session.send('Emulation.setSafeAreaInsetsOverride', { insets: screen.insets });
    },
  });
}

const within = (inner, outer) => inner.left >= outer.left - 0.5 && inner.top >= outer.top - 0.5 &&
  inner.right <= outer.right + 0.5 && inner.bottom <= outer.bottom + 0.5;
const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
const describeBox = (b) => `${b.width.toFixed(1)}x${b.height.toFixed(1)} at ${b.left.toFixed(1)},${b.top.toFixed(1)}`;

function checkLayout(screen, layout) {
  const { viewport, insets, canvas } = layout;
  const safe = { left: insets.left, top: insets.top, right: viewport.width - insets.right, bottom: viewport.height - insets.bottom };
  assert.ok(layout.scroll.width <= viewport.width && layout.scroll.height <= viewport.height,
    `the page scrolls: ${JSON.stringify(layout.scroll)} in ${JSON.stringify(viewport)}`);
  assert.ok(canvas && within(canvas, safe), `the picture is not all in the safe area: ${canvas && describeBox(canvas)}`);
  assert.ok(Math.abs(canvas.width / canvas.height / (4 / 3) - 1) <= 0.05, `the picture is not 4:3: ${describeBox(canvas)}`);
  for (const { key, box } of layout.buttons) {
    assert.ok(box.width >= 44 && box.height >= 44, `the ${key} key is ${describeBox(box)}`);
    assert.ok(within(box, safe), `the ${key} key is outside the safe area: ${describeBox(box)}`);
    assert.ok(!overlaps(box, canvas), `the ${key} key covers the picture: ${describeBox(box)}`);
  }
  for (const { id, box } of layout.tools) {
    if (forThumbs(screen, layout)) {
      assert.ok(box.width >= ThumbPx && box.height >= ThumbPx, `the ${id} button is ${describeBox(box)}`);
    }
    assert.ok(within(box, safe), `the ${id} button is outside the safe area: ${describeBox(box)}`);
    assert.ok(!layout.buttons.some((b) => overlaps(b.box, box)), `the ${id} button covers a key`);
    assert.ok(!overlaps(box, canvas), `the ${id} button covers the picture: ${describeBox(box)}`);
  }
  // The hint is kept, in view, clear of the picture, the keys and the buttons.
  assert.equal(layout.hintBoxes.length, 1, `${layout.hintBoxes.length} hints shown`);
  for (const hint of layout.hintBoxes) {
    assert.ok(within(hint, safe), `the hint is outside the safe area: ${describeBox(hint)}`);
    assert.ok(!overlaps(hint, canvas), `the hint covers the picture: ${describeBox(hint)}`);
    for (const { key, box } of [...layout.buttons, ...layout.tools.map((t) => ({ key: t.id, box: t.box }))]) {
      assert.ok(!overlaps(hint, box), `the hint covers the ${key} button`);
    }
  }
  const keys = Object.fromEntries(layout.buttons.map((b) => [b.key, b.box]));
  if (screen.kind === 'upright') {
    assert.ok(canvas.width >= 0.97 * viewport.width, `upright, the picture is ${describeBox(canvas)} of ${viewport.width} px`);
    for (const { key, box } of layout.buttons) assert.ok(box.top >= canvas.bottom, `the ${key} key is not under the picture`);
  }
  if (screen.kind === 'turned') {
    assert.ok(canvas.height >= 0.8 * viewport.height, `turned, the picture is ${describeBox(canvas)} of ${viewport.height} px`);
    assert.ok(keys.left.right <= canvas.left && keys.right.left >= canvas.right, 'the turning keys are not beside the picture');
    assert.ok(keys.left.bottom > canvas.top && keys.left.top < canvas.bottom, 'the left key is not beside the picture');
  }
  if (screen.kind === 'upright' || screen.kind === 'turned') {
    assert.deepEqual(layout.buttons.map((b) => b.key).sort(), ['esc', 'left', 'n', 'right', 'space', 'y']);
    // Under the thumbs: the turning keys at the sides, the left one on the left.
    assert.ok(keys.left.right < viewport.width / 2 && keys.right.left > viewport.width / 2, 'the turning keys are not at the sides');
  }
}

describe('the picture and the keys on every screen', () => {
  const seen = [];
  after(() => {
    // The table for the record: the picture's size and share, the keys' sizes.
    for (const row of seen) console.log(row);
  });

  for (const screen of Screens) {
    it(`fits ${screen.name}`, { timeout: 30000 }, async () => {
      const tab = await openOn(screen);
      try {
        const { page } = tab;
        assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
        const layout = await pageLayout(page);
        if (shotFolder) await page.screenshot({ path: path.join(shotFolder, `${screen.name.replace(/\W+/g, '-')}.png`) });
        // A tablet starts as a desk does: a keyboard is as likely.
        const touchFirst = screen.kind === 'upright' || screen.kind === 'turned';
        assert.equal(layout.input, touchFirst ? 'touch' : 'keys');
        checkLayout(screen, layout);
        const { canvas, viewport } = layout;
        const turn = layout.buttons.find((b) => b.key === 'left');
        seen.push(`# ${screen.name}: picture ${canvas.width.toFixed(1)}x${canvas.height.toFixed(1)} (${layout.scale}), ` +
          `${((canvas.width * canvas.height) / (viewport.width * viewport.height) * 100).toFixed(0)} % of the screen, ` +
          `${(canvas.height / viewport.height * 100).toFixed(0)} % of its height` +
          (turn ? `, turning keys ${turn.box.width.toFixed(0)}x${turn.box.height.toFixed(0)}` : '') +
          `, buttons ${layout.tools.map((t) => `${t.id} ${t.box.width.toFixed(0)}x${t.box.height.toFixed(0)}`).join(', ')}` +
          (layout.buttons.length > 0 ? `, smallest key ${Math.min(...layout.buttons.map((b) => b.box.width)).toFixed(0)}x` +
            `${Math.min(...layout.buttons.map((b) => b.box.height)).toFixed(0)}` : ''));
        if (screen.kind === 'desk') {
          assert.equal(layout.buttons.length, 0, 'touch keys before any touch');
          assert.ok(layout.canvas.height >= 0.85 * (viewport.height - 80), `the picture is small: ${describeBox(canvas)}`);
          // A short window keeps its height for the picture, and the hint
          // beside the buttons.
          assert.match(layout.hint.join(), /Shift\+K/);
        }
        if (screen.viewport.hasTouch) {
          // A touch brings the keys, a key press takes them away again.
          await page.touchscreen.tap(Math.round(canvas.left + 10), Math.round(canvas.top + 10));
          await sleep(200);
          const touched = await pageLayout(page);
          assert.equal(touched.input, 'touch');
          // A wide screen keeps the picture's size, with the keys beside it.
          checkLayout({ ...screen, kind: screen.kind === 'desk' ? 'wide' : screen.kind }, touched);
          assert.equal(touched.buttons.length, 6, 'no touch keys after a touch');
          if (screen.kind === 'desk') {
            assert.ok(touched.canvas.height >= 0.95 * canvas.height, `with the keys, the picture is ${describeBox(touched.canvas)}`);
            const keys = Object.fromEntries(touched.buttons.map((b) => [b.key, b.box]));
            assert.ok(keys.left.right <= touched.canvas.left && keys.right.left >= touched.canvas.right, 'the turning keys are not beside the picture');
          }
          await page.keyboard.press('Shift');
          await sleep(200);
          const typed = await pageLayout(page);
          assert.equal(typed.input, 'keys');
          assert.equal(typed.buttons.length, 0, 'the touch keys stay after a key press');
          assert.ok(typed.canvas.height >= canvas.height - 1, 'without the keys the picture did not grow back');
        }
        assert.deepEqual(tab.problems, []);
      } finally {
        await tab.page.close();
      }
    });
  }
});

describe('every game pixel the same whole number of device pixels', () => {
  const Densities = [
    { dpr: 1, viewport: { width: 1920, height: 1080, deviceScaleFactor: 1 } },
    { dpr: 2, viewport: { width: 1280, height: 800, deviceScaleFactor: 2 } },
    { dpr: 2.625, viewport: phone(915, 412, 2.625) },
    { dpr: 3, viewport: phone(844, 390, 3) },
  ];
  const table = [];
  after(() => { for (const row of table) console.log(row); });

  for (const { dpr, viewport } of Densities) {
    it(`at a density of ${dpr}`, { timeout: 30000 }, async () => {
      const tab = await openOn({ viewport });
      try {
        const { page } = tab;
        const sizes = {};
        for (const [mode, shot, width] of [['text', shots.intro, 640], ['graphics', shots.title, 320]]) {
          if (mode === 'graphics') await page.keyboard.press('Space');
          assert.ok((await waitForPicture(page, shot, 10000)).equal, `no ${mode} screen`);
          await paintCheckerboard(page);
          await sleep(100);
          const layout = await pageLayout(page);
          assert.match(layout.scale, /^\d+x\d+$/, `no whole-number scale at ${viewport.width}x${viewport.height}`);
          const { columns, rows, blended } = await measureGamePixels(page, layout.canvas, dpr);
          assert.equal(blended.columns, 0, `${blended.columns} blended pixels across the ${mode} picture`);
          assert.equal(columns.length, width, `${columns.length} columns seen in the ${mode} picture`);
          assert.equal(new Set(columns).size, 1, `uneven ${mode} columns: ${[...new Set(columns)]} device pixels`);
          sizes[mode] = { column: columns[0], box: [columns.reduce((a, b) => a + b, 0)] };
          // The text screen's cursor blinks over a few of its rows: its rows
          // are measured on the graphics screen, which stands still.
          if (mode === 'graphics') {
            assert.equal(blended.rows, 0, `${blended.rows} blended pixels down the picture`);
            assert.equal(rows.length, 200, `${rows.length} rows seen`);
            assert.equal(new Set(rows).size, 1, `uneven rows: ${[...new Set(rows)]} device pixels`);
            sizes[mode].row = rows[0];
            sizes[mode].box.push(rows.reduce((a, b) => a + b, 0));
          }
        }
        // Text and graphics fill the same box, at 4:3 within a few per cent.
        assert.equal(sizes.text.box[0], sizes.graphics.box[0]);
        const [w, h] = sizes.graphics.box;
        assert.ok(Math.abs(w / h / (4 / 3) - 1) <= 0.05, `${w}x${h} device pixels`);
        table.push(`# density ${dpr}, ${viewport.width}x${viewport.height}: graphics columns ${sizes.graphics.column}, ` +
          `text columns ${sizes.text.column}, rows ${sizes.graphics.row} device pixels; ${w}x${h} (${((w / h / (4 / 3) - 1) * 100).toFixed(1)} % from 4:3)`);
        assert.deepEqual(tab.problems, []);
      } finally {
        await tab.page.close();
      }
    });
  }

  const Sizes = [
    { name: 'where no whole number fits, 1366x768', viewport: { width: 1366, height: 768 }, whole: false },
    { name: 'where no whole number fits, 1280x800 at 125 %', viewport: { width: 1024, height: 640, deviceScaleFactor: 1.25 }, whole: false },
    { name: 'at a whole number, 1920x1080', viewport: { width: 1920, height: 1080 }, whole: true },
  ];
  for (const canvasKind of ['webgl2', '2d']) {
    for (const { name, viewport, whole } of Sizes) {
      it(`${name}, drawn with ${canvasKind === 'webgl2' ? 'WebGL2' : 'the 2D canvas alone'}: whole columns and rows, blended only at their edges`,
        { timeout: 30000 }, async () => {
          const tab = await openGamePage(fixture.chromium.browser, fixture.site.url,
            { viewport, beforeLoad: canvasKind === '2d' ? withoutWebGL2 : withWebGL2 });
          try {
            const { page } = tab;
            assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
            await page.keyboard.press('Space');
            assert.ok((await waitForPicture(page, shots.title, 10000)).equal, 'no title screen');
            assert.equal(await page.evaluate(() => document.getElementById('stage').dataset.canvas), canvasKind);
            await paintCheckerboard(page);
            await sleep(100);
            const layout = await pageLayout(page);
            assert.equal(/^\d+x\d+$/.test(layout.scale), whole, `scale ${layout.scale}`);
            const dpr = layout.dpr;
            const { shot } = await measureGamePixels(page, layout.canvas, dpr);
            const left = Math.round(layout.canvas.left * dpr), top = Math.round(layout.canvas.top * dpr);
            const width = Math.round(layout.canvas.width * dpr), height = Math.round(layout.canvas.height * dpr);
            const row = checkerboardAlong(shot, { horizontal: true, start: left, size: width, count: 320,
              line: 100, at: top + Math.floor(100.5 * height / 200) });
            const column = checkerboardAlong(shot, { horizontal: false, start: top, size: height, count: 200,
              line: 160, at: left + Math.floor(160.5 * width / 320) });
            for (const [along, seen, count] of [['columns', row, 320], ['rows', column, 200]]) {
              assert.deepEqual(seen.wrong.slice(0, 5), [], `${seen.wrong.length} pixels of the ${along} neither the game's nor a blend at an edge`);
              assert.equal(seen.runs.length, count, `${seen.runs.length} ${along} seen`);
              if (whole) {
                assert.equal(seen.blended, 0, `${seen.blended} blended pixels across the ${along}`);
                assert.equal(new Set(seen.runs).size, 1, `uneven ${along}: ${[...new Set(seen.runs)]}`);
              } else {
                // Smooth, not hard-edged at uneven widths; in one pass,
                // one device pixel at an edge, and two at most through
                // the browser's own smoothing of the second canvas.
                assert.ok(seen.blended > 0, `no blended pixels across the ${along}`);
                const widest = canvasKind === 'webgl2' ? 1 : 2;
                assert.ok(seen.widestSeam <= widest, `${seen.widestSeam} blended pixels side by side across the ${along}`);
              }
            }
            if (canvasKind === 'webgl2') {
              // One canvas of the picture's size in device pixels, the game's own hidden.
              const shown = await page.evaluate(() => ({ screen: document.getElementById('screen').hidden,
                view: document.getElementById('view').hidden, size: [document.getElementById('view').width, document.getElementById('view').height] }));
              assert.deepEqual(shown, { screen: true, view: false, size: [width, height] });
            }
            console.log(`# ${name}, ${canvasKind}: ${width}x${height} device pixels (${layout.scale}); columns ${[...new Set(row.runs)].sort()} ` +
              `device pixels wide and ${row.blended} blended (${row.widestSeam} side by side at most); ` +
              `rows ${[...new Set(column.runs)].sort()} high and ${column.blended} blended (${column.widestSeam})`);
            assert.deepEqual(tab.problems, []);
          } finally {
            await tab.page.close();
          }
        });
    }
  }

  it('where the CPU draws WebGL2, as here, draws with the 2D canvas', { timeout: 30000 }, async () => {
    const tab = await openGamePage(fixture.chromium.browser, fixture.site.url, { viewport: { width: 1366, height: 768 } });
    try {
      assert.ok((await waitForPicture(tab.page, shots.intro, 10000)).equal, 'no introduction');
      assert.equal(await tab.page.evaluate(() => document.getElementById('stage').dataset.canvas), '2d');
      assert.deepEqual(tab.problems, []);
    } finally {
      await tab.page.close();
    }
  });

  it('without WebGL2, where no whole number fits, enlarges by whole numbers into a second canvas and smooths the rest', { timeout: 30000 }, async () => {
    const tab = await openGamePage(fixture.chromium.browser, fixture.site.url, { viewport: { width: 1366, height: 768 }, beforeLoad: withoutWebGL2 });
    try {
      const { page } = tab;
      assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
      await page.keyboard.press('Space');
      assert.ok((await waitForPicture(page, shots.title, 10000)).equal, 'no title screen');
      // The hard-edged step holds the game's picture (the canvas that the
      // game draws on, which is zubzab-sim's), each pixel px by py.
      const view = await page.evaluate(() => {
        const read = (canvas) => {
          const copy = new OffscreenCanvas(canvas.width, canvas.height).getContext('2d');
          copy.drawImage(canvas, 0, 0);
          return new Uint32Array(copy.getImageData(0, 0, canvas.width, canvas.height).data.buffer);
        };
        const canvas = document.getElementById('view');
        const box = canvas.getBoundingClientRect();
        const game = read(document.getElementById('screen'));
        const big = read(canvas);
        const px = Math.floor(box.width * devicePixelRatio / 320);
        const py = Math.floor(box.height * devicePixelRatio / 200);
        let differing = 0;
        for (let y = 0; y < canvas.height; ++y) {
          for (let x = 0; x < canvas.width; ++x) {
            if (big[y * canvas.width + x] !== game[Math.floor(y / py) * 320 + Math.floor(x / px)]) differing += 1;
          }
        }
        return { hidden: canvas.hidden, width: canvas.width, height: canvas.height, px, py, differing };
      });
      assert.equal(view.hidden, false);
      assert.deepEqual([view.width, view.height], [320 * view.px, 200 * view.py], 'the hard-edged step is not the whole part of the scale');
      const differing = view.differing;
      assert.equal(differing, 0, 'the enlarged picture is not the game\'s');
    } finally {
      await tab.page.close();
    }
  });
});
