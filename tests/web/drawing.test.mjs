// SPDX-License-Identifier: MIT
// How the page draws, in headless chromium: only the boxes of the picture
// that changed go to the canvas, and nothing while nothing changes; the
// canvas stays the game's picture all the same (browser.test.mjs holds it
// up against zubzab-sim's).
//
//   node --test drawing.test.mjs    (ZUBZAB_WEB_SITE, ZUBZAB_SIM, ZUBZAB_CHROMIUM as for browser.test.mjs)

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { browserFixture } from './lib/browser_fixture.mjs';
import { openGamePage, sleep, waitForPicture } from './lib/game_page.mjs';

const fixture = browserFixture('drawing');
const { shots } = fixture;

// Every upload to the game's canvas: the part of the picture it writes.
async function recordUploads(page) {
  await page.evaluateOnNewDocument(() => {
    window.__uploads = [];
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (image, dx, dy, x = 0, y = 0, w = image.width, h = image.height) {
      if (this.canvas.id === 'screen') window.__uploads.push({ at: performance.now(), area: w * h, whole: image.width * image.height });
      return put.apply(this, arguments);
    };
  });
}
const takeUploads = (page) => page.evaluate(() => window.__uploads.splice(0));

describe('drawing', () => {
  it('uploads only what changed, and nothing while nothing does', { timeout: 30000 }, async () => {
    const tab = await openGamePage(fixture.chromium.browser, fixture.site.url, { viewport: { width: 1280, height: 800 }, beforeLoad: recordUploads });
    try {
      const { page } = tab;
      assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
      await page.keyboard.press('Space');
      assert.ok((await waitForPicture(page, shots.title, 5000)).equal, 'no title screen');
      await sleep(300);
      await takeUploads(page);
      // The title stands still while its tune plays.
      await sleep(1000);
      assert.deepEqual(await takeUploads(page), [], 'uploads while the title stood still');
      await page.keyboard.press('Enter');
      await sleep(2500);
      await takeUploads(page);
      await sleep(2000);
      const play = await takeUploads(page);
      const frames = new Set(play.map((u) => Math.round(u.at))).size;
      const share = play.reduce((a, u) => a + u.area / u.whole, 0) / Math.max(1, frames);
      assert.ok(frames > 20, `only ${frames} pictures in two seconds of play`);
      // A ball and a paddle move: a small part of the picture at each frame.
      assert.ok(share < 0.15, `each picture of play uploads ${(share * 100).toFixed(1)} % of the picture`);
      // Box by box, the canvas comes to the game's picture: back at the
      // title, it is zubzab-sim's title again.
      await page.keyboard.press('Escape');
      assert.ok((await waitForPicture(page, shots.title, 5000)).equal, 'the title came back other than it is');
      assert.deepEqual(tab.problems, []);
    } finally {
      await tab.page.close();
    }
  });
});
