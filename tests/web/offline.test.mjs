// SPDX-License-Identifier: MIT
// The page as it is delivered, in headless chromium: it asks for the
// program beside its script and says it is loading until the first
// picture; kept for offline play (loaded once, the server taken away,
// loaded again, it plays; a new build served replaces the kept one whole);
// installable, with the game's own (make-icon's) icons. Builds of the site
// as a deploy makes them (lib/site_build.mjs): several builds at paths of
// one site keep their own copies, a copy missing a file is mended, a page
// plays its own build to the end while another is deployed, and scripts/web's
// own server brings any other build to the visitor. Without a web server,
// and at an address that is not secure, the page says what it lacks.
//
//   node --test offline.test.mjs    (ZUBZAB_WEB_SITE, ZUBZAB_SIM, ZUBZAB_CHROMIUM as for browser.test.mjs;
//                                    ZUBZAB_MAKE_ICON: make-icon, default build/make-icon)

import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { describe, it } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { browserFixture, siteFolder } from './lib/browser_fixture.mjs';
import { launchChromium } from './lib/chromium.mjs';
import { openGamePage, sleep, waitForPicture } from './lib/game_page.mjs';
import { readPng } from './lib/png.mjs';
import { siteBuild, workerFiles, workerStamp } from './lib/site_build.mjs';
import { serveSite } from './lib/site_server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const makeIcon = process.env.ZUBZAB_MAKE_ICON || path.resolve(here, '../../build/make-icon');

const fixture = browserFixture('offline', { serve: false });
const { shots } = fixture;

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

const repo = path.resolve(here, '../..');

// What the page's worker keeps of the build with `stamp`: the files' names,
// or null where nothing of it is kept.
async function keptFiles(page, stamp) {
  return page.evaluate(async (stamp) => {
    const name = (await caches.keys()).find((kept) => kept.includes(stamp));
    if (!name) return null;
    const cache = await caches.open(name);
    return (await cache.keys()).map((request) => new URL(request.url).pathname.replace(/^.*\//, '')).filter(Boolean);
  }, stamp);
}

// Until the build in `folder` is kept whole.
async function waitForKept(page, folder, timeoutMs = 10000) {
  const stamp = workerStamp(folder);
  const files = workerFiles(folder);
  const until = Date.now() + timeoutMs;
  for (;;) {
    const kept = await keptFiles(page, stamp);
    if (kept && files.every((file) => kept.includes(file))) return;
    if (Date.now() > until) assert.fail(`build ${stamp} is not kept whole: ${kept}`);
    await sleep(100);
  }
}

async function keptStamps(page) {
  return page.evaluate(async () => (await caches.keys()).filter((name) => name.startsWith('zubzab')));
}

// Offline, the page still plays: the introduction, and a key for the title.
async function playsOffline(tab, url) {
  tab.problems.length = 0;
  await tab.page.bringToFront();
  await tab.page.goto(url, { waitUntil: 'load' });
  assert.ok((await waitForPicture(tab.page, shots.intro, 10000)).equal, `no introduction offline at ${url}: ${tab.problems}`);
  await tab.page.keyboard.press('Space');
  assert.ok((await waitForPicture(tab.page, shots.title, 5000)).equal, `no title screen offline at ${url}`);
  // The browser's look for a new worker fails offline; nothing else may.
  assert.deepEqual(tab.problems.filter((p) => !/sw\.js/.test(p)), []);
}

const buildMark = (build) => (text) => text.replace('<title>ZubZab</title>', `<title>ZubZab</title><meta name="build" content="${build}">`);
const pageBuild = (page) => page.evaluate(() => document.querySelector('meta[name="build"]')?.content ?? null);

describe('offline', () => {
  it('loaded once, plays without its server; a new build served is offered, and replaces it whole', { timeout: 60000 }, async () => {
    const copy = path.join(fixture.work, 'site');
    fs.cpSync(siteFolder, copy, { recursive: true });
    let site = await serveSite(copy);
    const { port } = site;
    const context = await fixture.chromium.browser.createBrowserContext();
    try {
      const tab = await openGamePage(context, site.url, { viewport: { width: 1024, height: 768 } });
      const { page } = tab;
      assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
      await waitForKept(page, copy);
      const first = workerStamp(copy);
      const servedBefore = site.requests.length;

      await site.close();
      // The page's own fetches to a server that has gone would fail; the
      // game's files must come from what was kept.
      await playsOffline(tab, site.url);
      // The level check too, loaded only now: its script, its worker and
      // the program in the worker.
      const checked = await page.evaluate(async (pack) => (await ZubZabLevels.loadCheck()).run(pack, 0),
        'pack "Offline"\nlevel\nCutGoalGap 160\n');
      assert.equal(checked.cleared, true, `the level check offline: ${checked.message}`);
      assert.deepEqual(tab.problems.filter((p) => !/sw\.js/.test(p)), []);
      // The page by its own name too.
      await page.goto(`${site.url}index.html`, { waitUntil: 'load' });
      assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction offline at index.html');

      // A new build: another page, and so another stamp in its worker. It
      // is offered, while the old one plays on.
      const second = siteBuild(siteFolder, path.join(fixture.work, 'second'), { 'index.html': buildMark('2') });
      fs.cpSync(path.join(fixture.work, 'second'), copy, { recursive: true });
      site = await serveSite(copy, { port });
      tab.problems.length = 0;
      await page.reload({ waitUntil: 'load' });
      await page.waitForSelector('#update:not([hidden])', { timeout: 10000 });
      assert.equal(await page.$eval('#update', (line) => line.textContent.trim()), 'A new version is ready. Load it');
      assert.equal(await pageBuild(page), null, 'the new build came before it was asked for');
      await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#update-now')]);
      assert.equal(await pageBuild(page), '2', 'the new build did not come');
      await waitForKept(page, copy);
      const kept = await keptStamps(page);
      assert.ok(kept.length === 1 && kept[0].includes(second), `kept: ${kept}`);
      assert.ok(!kept[0].includes(first));
      assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction from the new build');
      assert.ok(site.requests.length > 0 && servedBefore > 0);
      assert.deepEqual(tab.problems, []);
    } finally {
      await context.close();
      await site.close();
    }
  });

  it('keeps the builds at two paths of one site apart', { timeout: 60000 }, async () => {
    const root = path.join(fixture.work, 'paths');
    const builds = { a: siteBuild(siteFolder, path.join(root, 'a')), b: siteBuild(siteFolder, path.join(root, 'b'), { 'index.html': buildMark('b') }) };
    assert.notEqual(builds.a, builds.b);
    const site = await serveSite(root);
    const context = await fixture.chromium.browser.createBrowserContext();
    try {
      const tabs = {};
      for (const at of ['a', 'b']) {
        tabs[at] = await openGamePage(context, `${site.url}${at}/`, { viewport: { width: 1024, height: 768 } });
        assert.ok((await waitForPicture(tabs[at].page, shots.intro, 10000)).equal, `no introduction at /${at}/`);
        await waitForKept(tabs[at].page, path.join(root, at));
      }
      // The second build's worker has started; the first build's copy stays.
      await sleep(500);
      await site.close();
      for (const at of ['a', 'b']) {
        await playsOffline(tabs[at], `${site.url}${at}/`);
        assert.equal(await pageBuild(tabs[at].page), at === 'b' ? 'b' : null);
      }
      assert.equal((await keptStamps(tabs.a.page)).length, 2);
    } finally {
      await context.close();
      await site.close();
    }
  });

  it('mends a copy that lacks a file from the network', { timeout: 60000 }, async () => {
    const copy = path.join(fixture.work, 'mended');
    fs.cpSync(siteFolder, copy, { recursive: true });
    const stamp = workerStamp(copy);
    const site = await serveSite(copy);
    const context = await fixture.chromium.browser.createBrowserContext();
    try {
      const tab = await openGamePage(context, site.url, { viewport: { width: 1024, height: 768 } });
      await waitForKept(tab.page, copy);
      await tab.page.evaluate(async (stamp) => {
        const cache = await caches.open((await caches.keys()).find((name) => name.includes(stamp)));
        for (const request of await cache.keys()) if (request.url.endsWith('/zubzab.wasm')) await cache.delete(request);
      }, stamp);
      assert.ok(!(await keptFiles(tab.page, stamp)).includes('zubzab.wasm'));
      await tab.page.reload({ waitUntil: 'load' });
      await waitForKept(tab.page, copy);
      await site.close();
      await playsOffline(tab, site.url);
    } finally {
      await context.close();
      await site.close();
    }
  });

  it('gives a page its own build to the end, while another is deployed', { timeout: 60000 }, async () => {
    const copy = path.join(fixture.work, 'deployed');
    fs.cpSync(siteFolder, copy, { recursive: true });
    const site = await serveSite(copy);
    const context = await fixture.chromium.browser.createBrowserContext();
    try {
      const old = await openGamePage(context, site.url, { viewport: { width: 1024, height: 768 } });
      assert.ok((await waitForPicture(old.page, shots.intro, 10000)).equal, 'no introduction');
      await waitForKept(old.page, copy);
      // The next build's speaker goes by another name, and so its page and
      // its worklet play together, and with no other build's: a page that
      // gets the other build's worklet has no sound.
      const renamed = (text) => text.replace(/(["'])zubzab-speaker\1/, "'zubzab-speaker-2'");
      const next = path.join(fixture.work, 'next');
      siteBuild(siteFolder, next, { 'zubzab.js': renamed, 'speaker_worklet.js': renamed });
      fs.cpSync(next, copy, { recursive: true });
      await old.page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
      await waitForKept(old.page, copy);
      await sleep(500);
      // The first key in the open page, and in a second one opened after
      // the deploy: the sound starts with the page's own speaker.
      for (const opened of [false, true]) {
        const tab = opened ? await openGamePage(context, site.url, { viewport: { width: 1024, height: 768 } }) : old;
        assert.ok((await waitForPicture(tab.page, shots.intro, 10000)).equal, `no introduction: ${tab.problems}`);
        await tab.page.keyboard.press('Space');
        assert.ok((await waitForPicture(tab.page, shots.title, 5000)).equal, 'no title screen');
        await sleep(1000);
        assert.deepEqual(tab.messages.filter((m) => /no sound/.test(m.text)), []);
        assert.deepEqual(tab.problems, []);
      }
    } finally {
      await context.close();
      await site.close();
    }
  });
});

describe('without a web server', () => {
  it('says that it needs one', { timeout: 20000 }, async () => {
    const page = await fixture.chromium.browser.newPage();
    try {
      await page.goto(pathToFileURL(path.join(siteFolder, 'index.html')).href, { waitUntil: 'load' });
      await page.waitForSelector('#problem:not([hidden])', { timeout: 5000 });
      const said = await page.$eval('#problem', (line) => line.textContent);
      assert.match(said, /needs a web server/);
      assert.match(said, /scripts\/web/);
      assert.doesNotMatch(said, /fetch/i);
      assert.equal(await page.$eval('#loading', (line) => line.hidden), true);
    } finally {
      await page.close();
    }
  });
});

describe('at an address that is not secure', () => {
  it('plays silently, and the sound button says so and why', { timeout: 30000 }, async () => {
    // A name of the site's own for loopback: plain http there is not a
    // secure context, as on any host but this computer.
    const chromium = await launchChromium({ args: ['--host-resolver-rules=MAP zubzab.test 127.0.0.1'] });
    const site = await serveSite(siteFolder);
    try {
      const url = `http://zubzab.test:${site.port}/`;
      const tab = await openGamePage(chromium.browser, url, { viewport: { width: 1024, height: 768 } });
      const { page } = tab;
      assert.equal(await page.evaluate(() => window.isSecureContext), false);
      assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
      assert.equal(await page.$eval('#mute', (button) => button.textContent), 'No sound');
      const why = await page.$eval('#mute', (button) => button.title);
      assert.match(why, /https:\/\//);
      await page.click('#mute');
      assert.equal(await page.$eval('#sound-note', (line) => line.hidden ? null : line.textContent), why);
      await page.keyboard.press('Space');
      assert.ok((await waitForPicture(page, shots.title, 5000)).equal, 'no title screen');
      assert.deepEqual(tab.problems, []);
    } finally {
      await chromium.close();
      await site.close();
    }
  });
});

// scripts/web's own server, serving a copy of the site as its build folder;
// `bodies()` counts the files it sent whole (status 200), by path.
async function serveWithScript(buildDir) {
  const port = await new Promise((resolve) => {
    const probe = net.createServer().listen(0, '127.0.0.1', () => {
      const { port: free } = probe.address();
      probe.close(() => resolve(free));
    });
  });
  const server = spawn(path.join(repo, 'scripts/web'), ['--serve-only'], {
    env: { ...process.env, ZUBZAB_WEB_BUILD_DIR: buildDir, ZUBZAB_WEB_PORT: String(port) },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let log = '';
  server.stderr.on('data', (data) => { log += data; });
  await new Promise((resolve, reject) => {
    server.stdout.on('data', (data) => { if (/ZubZab is at/.test(data)) resolve(); });
    server.on('exit', (status) => reject(new Error(`scripts/web ended with status ${status}`)));
  });
  return {
    url: `http://127.0.0.1:${port}/`,
    bodies: () => {
      const sent = {};
      for (const [, name] of log.matchAll(/"GET (\S+) HTTP\/[\d.]+" 200 /g)) sent[name] = (sent[name] || 0) + 1;
      return sent;
    },
    close: () => new Promise((resolve) => {
      if (server.exitCode !== null) return resolve();
      server.on('exit', resolve);
      server.kill();
    }),
  };
}

describe("scripts/web's server", () => {
  // Another worker whose file time says nothing new: a build put back, or
  // one made in the same second (or unpacked from a zip).
  const cases = [
    { name: 'a build put back, with an older file time', shift: -3600 },
    { name: 'another build with the same file time', shift: 0 },
  ];
  it('sends each file once on a first visit, the copy kept included', { timeout: 60000 }, async () => {
    const buildDir = path.join(fixture.work, 'first-visit');
    const copy = path.join(buildDir, 'site');
    fs.cpSync(siteFolder, copy, { recursive: true });
    const server = await serveWithScript(buildDir);
    const context = await fixture.chromium.browser.createBrowserContext();
    try {
      const tab = await openGamePage(context, server.url, { viewport: { width: 1024, height: 768 } });
      assert.ok((await waitForPicture(tab.page, shots.intro, 10000)).equal, 'no introduction');
      await waitForKept(tab.page, copy);
      const sent = server.bodies();
      assert.deepEqual(Object.entries(sent).filter(([, count]) => count > 1), [], JSON.stringify(sent));
      // The page by its folder's address, as it was visited, and not again by its name.
      for (const file of workerFiles(copy)) assert.equal(sent[file === 'index.html' ? '/' : `/${file}`], 1, file);
      assert.equal(sent['/index.html'], undefined);
      assert.deepEqual(tab.problems, []);
    } finally {
      await context.close();
      await server.close();
    }
  });

  for (const { name, shift } of cases) {
    it(`brings ${name} to the visitor`, { timeout: 60000 }, async () => {
      const buildDir = path.join(fixture.work, `served-${shift}`);
      const copy = path.join(buildDir, 'site');
      fs.cpSync(siteFolder, copy, { recursive: true });
      const worker = path.join(copy, 'sw.js');
      const server = await serveWithScript(buildDir);
      const context = await fixture.chromium.browser.createBrowserContext();
      try {
        const tab = await openGamePage(context, server.url, { viewport: { width: 1024, height: 768 } });
        assert.ok((await waitForPicture(tab.page, shots.intro, 10000)).equal, 'no introduction');
        await waitForKept(tab.page, copy);
        const { mtime } = fs.statSync(worker);
        const before = workerStamp(copy);
        const after = before.split('').reverse().join('');
        fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(before, after));
        const time = new Date(mtime.getTime() + shift * 1000);
        fs.utimesSync(worker, time, time);
        await tab.page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update().catch(() => {}));
        await waitForKept(tab.page, copy);
      } finally {
        await context.close();
        await server.close();
      }
    });
  }
});

describe("the worker's stamp", () => {
  // The build itself, brought up to date after one file of the site has
  // changed, as an incremental build after a change to that file alone.
  it('is new whenever any one file of the site changes', { timeout: 300000 }, async (t) => {
    const buildDir = path.dirname(siteFolder);
    if (!fs.existsSync(path.join(buildDir, 'CMakeCache.txt'))) {
      t.skip(`the site in ${siteFolder} is not in a build folder`);
      return;
    }
    // File times are a clock tick coarse: each step comes a few ticks after
    // the last, so that the build sees which is newer.
    const build = async () => {
      await sleep(30);
      const run = spawnSync('cmake', ['--build', buildDir, '--target', 'zubzab-page'], { encoding: 'utf8' });
      assert.equal(run.status, 0, run.stdout + run.stderr);
      await sleep(30);
      return workerStamp(siteFolder);
    };
    const first = await build();
    // Newer than what it stamps, as a build that has just written it leaves it.
    const now = new Date();
    fs.utimesSync(path.join(siteFolder, 'sw.js'), now, now);
    await sleep(30);
    const files = workerFiles(siteFolder);
    const originals = new Map(files.map((file) => [file, fs.readFileSync(path.join(siteFolder, file))]));
    const stamps = new Map([[first, 'the build as it was']]);
    try {
      for (const file of files) {
        const changed = Buffer.from(originals.get(file));
        changed[changed.length - 1] ^= 1;
        fs.writeFileSync(path.join(siteFolder, file), changed);
        const stamp = await build();
        fs.writeFileSync(path.join(siteFolder, file), originals.get(file));
        assert.ok(!stamps.has(stamp), `with ${file} changed, the stamp is still that of ${stamps.get(stamp)}`);
        stamps.set(stamp, `${file} changed`);
        assert.equal(await build(), first, `${file} as it was, stamped again`);
      }
    } finally {
      for (const [file, content] of originals) fs.writeFileSync(path.join(siteFolder, file), content);
      await build();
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
