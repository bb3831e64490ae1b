// SPDX-License-Identifier: MIT
// The page as it is delivered, in headless chromium: it asks for the
// program beside its script and says it is loading until the first
// picture; kept for offline play (loaded once, the server taken away,
// loaded again, it plays; a new build served replaces the kept one whole);
// installable, with the game's own (make-icon's) icons.
//
//   node --test offline.test.mjs    (ZUBZAB_WEB_SITE, ZUBZAB_SIM, ZUBZAB_CHROMIUM as for browser.test.mjs;
//                                    ZUBZAB_MAKE_ICON: make-icon, default build/make-icon)

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { browserFixture, siteFolder } from './lib/browser_fixture.mjs';
import { openGamePage, sleep, waitForPicture } from './lib/game_page.mjs';
import { readPng } from './lib/png.mjs';
import { serveSite } from './lib/site_server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const makeIcon = process.env.ZUBZAB_MAKE_ICON || path.resolve(here, '../../build/make-icon');

const fixture = browserFixture('offline', { serve: false });
const { shots } = fixture;

// Until the page is in the hands of its service worker.
async function waitForWorker(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
}

async function keptBuilds(page) {
  return page.evaluate(async () => (await caches.keys()).filter((name) => name.startsWith('zubzab-')));
}

describe('starting', () => {
  it('asks for the program at once, beside its script, and says it is loading until the first picture', { timeout: 30000 }, async () => {
    const site = await serveSite(siteFolder);
    const context = await fixture.chromium.browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.setViewport({ width: 1024, height: 768 });
      const asked = [];
      await page.setRequestInterception(true);
      page.on('request', (request) => {
        const name = new URL(request.url()).pathname;
        asked.push(name);
        // A slow program: the page meanwhile.
        if (name === '/zubzab.wasm') setTimeout(() => request.continue(), 1500);
        else request.continue();
      });
      await page.goto(site.url, { waitUntil: 'domcontentloaded' });
      await sleep(700);
      const loading = await page.evaluate(() => {
        const line = document.getElementById('loading');
        return { shown: !line.hidden && line.getBoundingClientRect().height > 0, text: line.textContent };
      });
      assert.deepEqual(loading, { shown: true, text: 'Loading the game\u2026' });
      // The program was asked for before the page's own scripts, not after
      // the game's script had run.
      assert.ok(asked.indexOf('/zubzab.wasm') >= 0 && asked.indexOf('/zubzab.wasm') < asked.indexOf('/page.js'),
        `asked in this order: ${asked.join(' ')}`);
      assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
      assert.equal(await page.evaluate(() => document.getElementById('loading').hidden), true);
      assert.equal(asked.filter((name) => name === '/zubzab.wasm').length, 1, 'the program was fetched twice');
    } finally {
      await context.close();
      await site.close();
    }
  });
});

describe('offline', () => {
  it('loaded once, plays without its server; a new build served replaces it whole', { timeout: 60000 }, async () => {
    const copy = path.join(fixture.work, 'site');
    fs.cpSync(siteFolder, copy, { recursive: true });
    let site = await serveSite(copy);
    const { port } = site;
    const context = await fixture.chromium.browser.createBrowserContext();
    try {
      const tab = await openGamePage(context, site.url, { viewport: { width: 1024, height: 768 } });
      const { page } = tab;
      assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
      await waitForWorker(page);
      const [first] = await keptBuilds(page);
      assert.ok(first, 'nothing kept');
      const servedBefore = site.requests.length;

      await site.close();
      // The page's own fetches to a server that has gone would fail; the
      // game's files must come from what was kept.
      tab.problems.length = 0;
      await page.reload({ waitUntil: 'load' });
      assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction offline');
      await page.keyboard.press('Space');
      assert.ok((await waitForPicture(page, shots.title, 5000)).equal, 'no title screen offline');
      // The browser's look for a new worker fails offline; nothing else may.
      assert.deepEqual(tab.problems.filter((p) => !/sw\.js/.test(p)), []);
      // The page by its own name too.
      await page.goto(`${site.url}index.html`, { waitUntil: 'load' });
      assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction offline at index.html');

      // A new build: other files, and so another stamp in its worker.
      const worker = path.join(copy, 'sw.js');
      fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/zubzab-[0-9a-f]+/, 'zubzab-0123456789abcdef'));
      const index = path.join(copy, 'index.html');
      fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<title>ZubZab</title>', '<title>ZubZab</title><meta name="build" content="2">'));
      site = await serveSite(copy, { port });
      tab.problems.length = 0;
      let build = null;
      for (let i = 0; i < 10 && build !== '2'; ++i) {
        await page.reload({ waitUntil: 'load' });
        await sleep(300);
        build = await page.evaluate(() => document.querySelector('meta[name="build"]')?.content ?? null);
      }
      assert.equal(build, '2', 'the new build never came');
      assert.deepEqual(await keptBuilds(page), ['zubzab-0123456789abcdef'], 'the old build is still kept');
      assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction from the new build');
      assert.ok(site.requests.length > 0 && servedBefore > 0);
      assert.deepEqual(tab.problems, []);
    } finally {
      await context.close();
      await site.close();
    }
  });
});

describe('installable', () => {
  it('has a manifest for a full-screen game, either way up, with an id and its icons, one maskable', () => {
    const manifest = JSON.parse(fs.readFileSync(path.join(siteFolder, 'zubzab.webmanifest'), 'utf8'));
    assert.equal(manifest.name, 'ZubZab');
    assert.equal(typeof manifest.id, 'string');
    assert.ok(manifest.id.length > 0);
    assert.equal(manifest.display, 'fullscreen');
    // The page fits both ways: the installed game is held as the player likes.
    assert.equal(manifest.orientation, undefined);
    assert.ok(manifest.icons.some((icon) => icon.sizes === '512x512') && manifest.icons.some((icon) => icon.sizes === '192x192'));
    assert.ok(manifest.icons.some((icon) => icon.purpose.split(' ').includes('maskable')), 'no maskable icon');
    for (const icon of manifest.icons) {
      const png = readPng(path.join(siteFolder, icon.src));
      assert.equal(`${png.width}x${png.height}`, icon.sizes, icon.src);
    }
  });

  it("the icons are make-icon's, pixel for pixel", (t) => {
    if (!fs.existsSync(makeIcon)) {
      t.skip(`no make-icon at ${makeIcon} (the desktop build makes it)`);
      return;
    }
    for (const { name, args } of [
      { name: 'icon-192.png', args: ['192'] },
      { name: 'icon-512.png', args: ['512'] },
      { name: 'icon-maskable-512.png', args: ['--maskable', '512'] },
    ]) {
      const drawn = path.join(fixture.work, name);
      const run = spawnSync(makeIcon, [...args, drawn], { encoding: 'utf8' });
      assert.equal(run.status, 0, run.stderr);
      const expected = readPng(drawn);
      const kept = readPng(path.join(siteFolder, name));
      assert.deepEqual([kept.width, kept.height], [expected.width, expected.height]);
      assert.ok(kept.rgb.equals(expected.rgb), `${name} is not make-icon's (scripts/make-web-icons draws it again)`);
    }
  });

  it('the maskable icon keeps its drawing inside the circle that every mask holds', () => {
    const icon = readPng(path.join(siteFolder, 'icon-maskable-512.png'));
    const centre = icon.width / 2;
    let outside = 0;
    let [left, right] = [icon.width, -1];
    for (let y = 0; y < icon.height; ++y) {
      for (let x = 0; x < icon.width; ++x) {
        const o = (y * icon.width + x) * 3;
        if (icon.rgb[o] + icon.rgb[o + 1] + icon.rgb[o + 2] === 0) continue;
        if (Math.hypot(x + 0.5 - centre, y + 0.5 - centre) > 0.4 * icon.width) outside += 1;
        left = Math.min(left, x);
        right = Math.max(right, x);
      }
    }
    assert.equal(outside, 0, `${outside} pixels of the drawing outside the safe circle`);
    assert.ok(right - left + 1 >= icon.width / 2, `the drawing is small: ${right - left + 1} pixels across`);
  });
});
