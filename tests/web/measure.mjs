// SPDX-License-Identifier: MIT
// Measures the web page in headless chromium, as a player meets it: the
// site's size, the time from opening the page to the introduction on the
// canvas, the CPU use of all of the browser's processes on the title and in
// play, the pace of a minute and more of play against the sum of its delays
// (from zubzab-sim's trace of the same games), and screenshots of a desktop
// and a phone; the first picture on throttled networks, the picture's size
// on seven screens, and play's CPU (with and without its sound) beside a
// bare 60 Hz canvas of the same size, alone and listening for controllers;
// the level editor's stroke to its picture beside a bare canvas's.
// Run by scripts/measure-web; not a test.
//
//   node measure.mjs OUT_DIR      (ZUBZAB_WEB_SITE, ZUBZAB_SIM, ZUBZAB_CHROMIUM as for the tests)
//   ZUBZAB_MEASURE=site,firstvisit,startup,network,layout,columns,screenshots,cpu,wakes,sidebyside,editor,pace
//                  the parts to run (default: all); ZUBZAB_MEASURE_ROUNDS: rounds side by side (default 3)

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

import { PredefinedNetworkConditions } from 'puppeteer-core';

import { launchChromium } from './lib/chromium.mjs';
import { checkerboardAlong, measureGamePixels, pageLayout, paintCheckerboard } from './lib/layout.mjs';
import { openGamePage, sleep, startWatching, stopWatching, takeSamples, waitForPicture, withoutWebGL2, withWebGL2 } from './lib/game_page.mjs';
import { findSim, gamesOf, paletteOf, simShot, simTrace } from './lib/sim.mjs';
import { serveSite } from './lib/site_server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const siteFolder = process.env.ZUBZAB_WEB_SITE || path.resolve(here, '../../build-web/site');
const out = process.argv[2];
if (!out) {
  console.error('usage: node measure.mjs OUT_DIR');
  process.exit(2);
}
fs.mkdirSync(out, { recursive: true });

const mean = (xs) => xs.reduce((a, b) => a + b, 0) / xs.length;
const sd = (xs) => Math.sqrt(xs.reduce((a, x) => a + (x - mean(xs)) ** 2, 0) / Math.max(1, xs.length - 1));
const spread = (xs, digits = 1, unit = '') =>
  `${mean(xs).toFixed(digits)}${unit} ± ${sd(xs).toFixed(digits)} (min ${Math.min(...xs).toFixed(digits)}, max ${Math.max(...xs).toFixed(digits)}, n=${xs.length})`;
const report = {};
const sections = (process.env.ZUBZAB_MEASURE || 'site,firstvisit,startup,network,layout,columns,screenshots,cpu,wakes,sidebyside,editor,pace').split(',');
const rounds = Number(process.env.ZUBZAB_MEASURE_ROUNDS || 3);
const wanted = (section) => sections.includes(section);
const say = (line) => console.log(line);

// --- CPU of the whole browser: its process and all below it -------------
const clockTicks = 100; // USER_HZ on Linux
// The CPU ticks of each of a process's threads, by the thread's name
// (numbers left out, so that a pool's threads count together).
function threadTicks(pid) {
  const threads = {};
  for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/task/${task}/stat`, 'utf8');
      const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')).replace(/[0-9]+/g, '#');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      threads[name] = (threads[name] || 0) + Number(fields[11]) + Number(fields[12]);
    } catch {
      // gone meanwhile
    }
  }
  return threads;
}
// Every process under `root`: its CPU ticks so far and its kind (browser,
// renderer, gpu-process, utility:<service>, ...).
function processTree(root) {
  const processes = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const command = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8');
      const type = (command.match(/--type=([a-z-]+)/) || [null, 'browser'])[1];
      const service = (command.match(/--utility-sub-type=([^\0 ]+)/) || [null, null])[1];
      processes.set(Number(entry), {
        parent: Number(fields[1]),
        ticks: Number(fields[11]) + Number(fields[12]), // utime, stime: all its threads
        kind: service ? `${type}:${service.replace(/\.mojom\..*/, '')}` : type,
        threads: threadTicks(entry),
      });
    } catch {
      // gone meanwhile
    }
  }
  const tree = new Map();
  const walk = (pid) => {
    if (processes.has(pid)) tree.set(pid, processes.get(pid));
    for (const [child, p] of processes) if (p.parent === pid) walk(child);
  };
  walk(root);
  return tree;
}
// The share of one core that all of them used over `seconds`, and by kind.
async function cpuShare(root, seconds) {
  const a = processTree(root);
  const t0 = performance.now();
  await sleep(seconds * 1000);
  const b = processTree(root);
  const wall = (performance.now() - t0) / 1000;
  const kinds = {};
  const threads = {};
  let total = 0;
  for (const [pid, p] of b) {
    const share = ((p.ticks - (a.get(pid)?.ticks ?? p.ticks)) / clockTicks / wall) * 100;
    kinds[p.kind] = (kinds[p.kind] || 0) + share;
    total += share;
    const before = a.get(pid)?.threads ?? p.threads;
    for (const [name, ticks] of Object.entries(p.threads)) {
      const key = `${p.kind}/${name}`;
      threads[key] = (threads[key] || 0) + ((ticks - (before[name] ?? ticks)) / clockTicks / wall) * 100;
    }
  }
  return { total, kinds, threads };
}
function cpuLine(name, shares) {
  const kinds = {};
  for (const share of shares) for (const [kind, value] of Object.entries(share.kinds)) (kinds[kind] ||= []).push(value);
  const parts = Object.entries(kinds).map(([kind, values]) => [kind, mean(values)]).filter(([, v]) => v >= 0.5)
    .sort((x, y) => y[1] - x[1]).map(([kind, v]) => `${kind} ${v.toFixed(1)}`);
  say(`   ${name}: ${spread(shares.map((s) => s.total))}`);
  say(`      by process: ${parts.join(', ')}`);
  const threads = {};
  for (const share of shares) for (const [name, value] of Object.entries(share.threads)) (threads[name] ||= []).push(value);
  const busiest = Object.entries(threads).map(([name, values]) => [name, values.reduce((a, b) => a + b, 0) / shares.length])
    .filter(([, v]) => v >= 0.3).sort((x, y) => y[1] - x[1]).map(([name, v]) => `${name} ${v.toFixed(1)}`);
  say(`      by thread: ${busiest.join(', ')}`);
}

// --- zubzab-sim: the same moments and the same games ------------------
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zubzab-measure-web-'));
const sim = findSim();
const shots = {
  intro: simShot(sim, work, 'intro', null, 500),
  title: simShot(sim, work, 'title', '100:space', 2000),
};
const palette = paletteOf(shots.title);
// Games without a key after Enter play the same in both; each starts from
// the way the paddle went at the end of the one before, so the order counts.
const GameCount = 10;
const GameEvery = 15000;
const enters = Array.from({ length: GameCount }, (_, k) => `${1000 + k * GameEvery}:enter`);
const simGames = gamesOf(simTrace(sim, work, ['100:space', ...enters].join(','), 1000 + GameCount * GameEvery));

const site = await serveSite(siteFolder);
const chromium = await launchChromium();
const browserPid = chromium.browser.process().pid;

// --- Play against a bare 60 Hz canvas of the same size, side by side --------
// The floor of any game in this browser: a canvas of the picture's size on
// the page, changed in every display frame, with nothing else. Rounds of
// the bare canvas, the game's title and the game's play, one after the
// other in the same browser, at two sizes.
// The page's own sound switch (Ctrl+M).
async function toggleMute(page) {
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyM');
  await page.keyboard.up('Control');
}
async function sideBySide() {
  say("== Play's CPU beside a bare 60 Hz canvas of the same size, % of one core, all of the browser's processes");
  report.sideBySide = {};
  for (const viewport of [{ width: 1280, height: 800 }, { width: 1920, height: 1080 }]) {
    const tab = await openGamePage(chromium.browser, site.url, { viewport });
    const { page } = tab;
    await waitForPicture(page, shots.intro, 10000);
    const { canvas, scale } = await pageLayout(page);
    await page.keyboard.press('Space');
    await waitForPicture(page, shots.title, 5000);
    const phases = { bare: [], bareListening: [], title: [], play: [], playMuted: [], playGL: [] };
    // The bare canvas alone, and with a listener for controllers as any
    // page with hot-plug needs one: the browser then polls for controllers
    // on a thread of its own.
    const measureBare = async (listening) => {
      const bare = await chromium.browser.newPage();
      await bare.setViewport(viewport);
      await bare.setContent(`<body style="margin:0;background:#101014"><canvas width="320" height="200"
        style="position:absolute;left:${canvas.left}px;top:${canvas.top}px;width:${canvas.width}px;height:${canvas.height}px;image-rendering:pixelated;background:#000"></canvas>
        <script>const c = document.querySelector('canvas').getContext('2d'); let x = 0;
        const frame = () => { c.fillStyle = '#000'; c.fillRect(x, 100, 1, 1); x = (x + 1) % 320; c.fillStyle = '#fff'; c.fillRect(x, 100, 1, 1); requestAnimationFrame(frame); };
        requestAnimationFrame(frame);
        ${listening ? "window.addEventListener('gamepadconnected', () => {}); navigator.getGamepads();" : ''}</script></body>`);
      await page.bringToFront();
      await bare.bringToFront();
      await sleep(1000);
      const share = await cpuShare(browserPid, 5);
      await bare.close();
      return share;
    };
    // The same play drawn with WebGL2 although the CPU draws it here (the
    // page would not), in a tab of its own: what the sharp canvas costs
    // without a graphics card.
    const measureGL = async () => {
      const other = await openGamePage(chromium.browser, site.url, { viewport, beforeLoad: withWebGL2 });
      await waitForPicture(other.page, shots.intro, 10000);
      await other.page.keyboard.press('Space');
      await waitForPicture(other.page, shots.title, 5000);
      await other.page.keyboard.press('Enter');
      await sleep(1500);
      const share = await cpuShare(browserPid, 5);
      await other.page.close();
      return share;
    };
    for (let round = 0; round < rounds; ++round) {
      phases.bare.push(await measureBare(false));
      phases.bareListening.push(await measureBare(true));
      await page.bringToFront();
      // Another tab in front took the focus, and so paused the game: a key
      // that only ends the pause.
      if ((await page.title()).includes('paused')) await page.keyboard.press('x');
      await sleep(1000);
      phases.title.push(await cpuShare(browserPid, 5));
      await page.keyboard.press('Enter');
      await sleep(1500); // the fanfare
      phases.play.push(await cpuShare(browserPid, 5));
      await page.keyboard.press('Escape');
      await waitForPicture(page, shots.title, 5000);
      // The same without the sound (muted, the audio clock stops): what
      // the speaker's share of play is.
      await toggleMute(page);
      await page.keyboard.press('Enter');
      await sleep(1500);
      phases.playMuted.push(await cpuShare(browserPid, 5));
      await page.keyboard.press('Escape');
      await waitForPicture(page, shots.title, 5000);
      await toggleMute(page);
      phases.playGL.push(await measureGL());
      await page.bringToFront();
      if ((await page.title()).includes('paused')) await page.keyboard.press('x');
    }
    const key = `${viewport.width}x${viewport.height}`;
    report.sideBySide[key] = { canvas: [canvas.width, canvas.height], scale, phases };
    say(`   ${key} (the picture ${canvas.width.toFixed(0)}x${canvas.height.toFixed(0)}, ${scale}):`);
    cpuLine('a bare 60 Hz canvas', phases.bare);
    cpuLine('the same, listening for controllers', phases.bareListening);
    cpuLine('the title, its tune playing', phases.title);
    cpuLine('play', phases.play);
    cpuLine('play, muted', phases.playMuted);
    cpuLine('play drawn with WebGL2 by the CPU', phases.playGL);
    const ratio = mean(phases.play.map((p) => p.total)) / mean(phases.bare.map((p) => p.total));
    const mutedRatio = mean(phases.playMuted.map((p) => p.total)) / mean(phases.bare.map((p) => p.total));
    const listeningRatio = mean(phases.bareListening.map((p) => p.total)) / mean(phases.bare.map((p) => p.total));
    const totals = (name) => phases[name].map((p) => p.total);
    const againstListening = mean(totals('play')) / mean(totals('bareListening'));
    // Each round's play against the same round's listening bare canvas.
    const perRound = phases.play.map((p, k) => p.total / phases.bareListening[k].total);
    const ratioGL = mean(totals('playGL')) / mean(totals('bareListening'));
    say(`      play / bare canvas: ${ratio.toFixed(2)}; muted: ${mutedRatio.toFixed(2)}; the bare canvas listening for controllers: ${listeningRatio.toFixed(2)}`);
    say(`      play / the bare canvas listening: ${againstListening.toFixed(2)} (by round ${spread(perRound, 2)}); ` +
      `with WebGL2 drawn by the CPU: ${ratioGL.toFixed(2)}`);
    await page.close();
  }
}

try {
  // --- The site ----------------------------------------------------------
  if (wanted('site')) {
  const files = fs.readdirSync(siteFolder).sort();
  const sizes = Object.fromEntries(files.map((f) => [f, fs.statSync(path.join(siteFolder, f)).size]));
  const total = Object.values(sizes).reduce((a, b) => a + b, 0);
  const gzipped = files.reduce((n, f) => n + zlib.gzipSync(fs.readFileSync(path.join(siteFolder, f)), { level: 9 }).length, 0);
  report.site = { files: sizes, total, gzipped };
  say(`== The site: ${total} bytes (${(total / 1024).toFixed(1)} KiB) uncompressed, ${gzipped} bytes gzipped`);
  for (const f of files) say(`   ${f}: ${sizes[f]} bytes`);
  }

  // --- What a first visit downloads ----------------------------------------
  // A fresh profile opens the page and stays until its service worker has
  // kept the site: every file that the server sent, by its size as sent
  // here (uncompressed) and as a server that compresses would send it.
  if (wanted('firstvisit')) {
    const context = await chromium.browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    const before = site.requests.length;
    await page.goto(site.url);
    await waitForPicture(page, shots.intro, 30000);
    await page.evaluate(() => navigator.serviceWorker && navigator.serviceWorker.ready);
    await sleep(3000);
    const sent = site.requests.slice(before).filter((r) => r.status === 200);
    const fileOf = (url) => path.join(siteFolder, decodeURIComponent(new URL(url, site.url).pathname).replace(/\/$/, '/index.html'));
    let raw = 0;
    let gzipped = 0;
    const counts = {};
    for (const r of sent) {
      const body = fs.readFileSync(fileOf(r.url));
      raw += body.length;
      gzipped += zlib.gzipSync(body, { level: 9 }).length;
      counts[r.url] = (counts[r.url] || 0) + 1;
    }
    const twice = Object.entries(counts).filter(([, n]) => n > 1).map(([u, n]) => `${u} ${n}x`);
    report.firstVisit = { requests: sent.length, raw, gzipped, twice };
    say(`== A first visit: ${sent.length} files sent, ${raw} bytes (${gzipped} gzipped); sent more than once: ${twice.join(', ') || 'none'}`);
    await context.close();
  }

  // --- From opening the page to the introduction on the canvas -----------
  // Each time in a fresh browser context (nothing cached, no worker), timed
  // in the page itself from the start of navigation to the first animation
  // frame that finds the introduction's text on the canvas, on loopback or
  // on a network throttled by the browser.
  const firstPictures = async (times, conditions) => {
    const startUps = [];
    for (let i = 0; i < times; ++i) {
      const context = await chromium.browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ width: 1280, height: 800 });
      if (conditions) await page.emulateNetworkConditions(conditions);
      await page.evaluateOnNewDocument(() => {
        const look = () => {
          const canvas = document.getElementById('screen');
          if (canvas && canvas.width === 640) {
            const copy = new OffscreenCanvas(640, 200).getContext('2d', { willReadFrequently: true });
            copy.drawImage(canvas, 0, 0);
            const row = copy.getImageData(0, 8, 640, 8).data; // the line "ZubZab version 1.0"
            for (let i = 0; i < row.length; i += 4) {
              if (row[i] === 255) {
                window.__introAt = performance.now();
                return;
              }
            }
          }
          requestAnimationFrame(look);
        };
        requestAnimationFrame(look);
      });
      await page.goto(site.url);
      const seen = await waitForPicture(page, shots.intro, 30000);
      const at = await page.evaluate(() => window.__introAt);
      const loading = await page.evaluate(() => performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? null);
      if (!seen.equal || at === undefined) throw new Error('the introduction did not come');
      if (i > 0 || conditions) startUps.push({ at, loading }); // the first start also warms up the browser itself
      await context.close();
    }
    return startUps;
  };
  if (wanted('startup')) {
    const startUps = (await firstPictures(12, null)).map((s) => s.at);
    report.startUp = startUps;
    say(`== From opening the page to the introduction on the canvas: ${spread(startUps, 1, ' ms')}`);
  }
  if (wanted('network')) {
    report.network = {};
    say('== The first picture on a throttled network (the browser driver\'s own conditions), 5 fresh loads each');
    for (const name of ['Fast 4G', 'Slow 4G']) {
      const runs = await firstPictures(5, PredefinedNetworkConditions[name]);
      report.network[name] = runs;
      say(`   ${name}: first picture ${spread(runs.map((r) => r.at), 0, ' ms')}; the loading line (first paint) ${spread(runs.map((r) => r.loading), 0, ' ms')}`);
    }
  }

  // --- The picture's size on seven screens ------------------------------------
  if (wanted('layout')) {
    const phone = (width, height, deviceScaleFactor) => ({ width, height, deviceScaleFactor, isMobile: true, hasTouch: true });
    say('== The picture on seven screens: CSS size (scale), share of the screen and of its height, the turning keys');
    report.layout = [];
    for (const [name, viewport, insets] of [
      ['360x640 phone', phone(360, 640, 2)], ['412x915 phone', phone(412, 915, 2.625)], ['640x360 phone turned', phone(640, 360, 2)],
      ['844x390 phone turned, notch', phone(844, 390, 3), { top: 0, left: 47, right: 47, bottom: 21 }],
      ['1366x768 laptop', { width: 1366, height: 768 }], ['1366x768 touch laptop', { width: 1366, height: 768, hasTouch: true }],
      ['1920x1080 desktop', { width: 1920, height: 1080 }],
    ]) {
      const tab = await openGamePage(chromium.browser, site.url, {
        viewport,
        beforeLoad: insets ? async (page) => (await page.createCDPSession()).send('Emulation.setSafeAreaInsetsOverride', { insets }) : undefined,
      });
      await waitForPicture(tab.page, shots.intro, 10000);
      const layout = await pageLayout(tab.page);
      const { canvas } = layout;
      const turn = layout.buttons.find((b) => b.key === 'left');
      const row = { name, canvas: [canvas.width, canvas.height], scale: layout.scale ?? null,
        screenShare: (canvas.width * canvas.height) / (viewport.width * viewport.height), heightShare: canvas.height / viewport.height,
        turnKey: turn ? [turn.box.width, turn.box.height] : null, keys: layout.buttons.length };
      report.layout.push(row);
      say(`   ${name}: ${canvas.width.toFixed(1)}x${canvas.height.toFixed(1)} (${row.scale ?? 'no scale'}), ${(row.screenShare * 100).toFixed(0)} % of the screen, ` +
        `${(row.heightShare * 100).toFixed(0)} % of its height; ${row.keys} keys${turn ? `, turning keys ${turn.box.width.toFixed(0)}x${turn.box.height.toFixed(0)}` : ''}`);
      await tab.page.close();
    }
  }

  // --- Columns and rows at eight screens ------------------------------------
  // The game's title painted over with a checkerboard of its own pixels,
  // and the browser's screenshot read along the middle of row 100 and of
  // column 160: the widths of the pure columns and rows in device pixels,
  // and the blended pixels between them (and the most side by side).
  if (wanted('columns')) {
    const phone = (width, height, deviceScaleFactor) => ({ width, height, deviceScaleFactor, isMobile: true, hasTouch: true });
    say('== Columns and rows at eight screens: pure widths in device pixels (how many of each), blended pixels (most side by side)');
    report.columns = [];
    const histogram = (runs) => Object.entries(runs.reduce((h, r) => ({ ...h, [r]: (h[r] || 0) + 1 }), {}))
      .map(([w, n]) => `${w}:${n}`).join(' ');
    for (const [name, viewport] of [
      ['390x844@3', phone(390, 844, 3)], ['844x390@3', phone(844, 390, 3)], ['667x375@2', phone(667, 375, 2)],
      ['820x1180@2', { width: 820, height: 1180, deviceScaleFactor: 2, hasTouch: true }], ['1366x768@1', { width: 1366, height: 768 }],
      ['1280x800@1.25', { width: 1024, height: 640, deviceScaleFactor: 1.25 }], ['1920x1080@1', { width: 1920, height: 1080 }],
      ['3840x2160@2', { width: 1920, height: 1080, deviceScaleFactor: 2 }],
    ]) {
      for (const kind of ['webgl2', '2d']) {
        const tab = await openGamePage(chromium.browser, site.url, { viewport, beforeLoad: kind === '2d' ? withoutWebGL2 : withWebGL2 });
        const { page } = tab;
        await waitForPicture(page, shots.intro, 10000);
        await page.keyboard.press('Space');
        await waitForPicture(page, shots.title, 5000);
        await paintCheckerboard(page);
        await sleep(200);
        const layout = await pageLayout(page);
        const dpr = layout.dpr;
        const { shot } = await measureGamePixels(page, layout.canvas, dpr);
        const left = Math.round(layout.canvas.left * dpr), top = Math.round(layout.canvas.top * dpr);
        const width = Math.round(layout.canvas.width * dpr), height = Math.round(layout.canvas.height * dpr);
        const row = checkerboardAlong(shot, { horizontal: true, start: left, size: width, count: 320, line: 100, at: top + Math.floor(100.5 * height / 200) });
        const column = checkerboardAlong(shot, { horizontal: false, start: top, size: height, count: 200, line: 160, at: left + Math.floor(160.5 * width / 320) });
        report.columns.push({ name, kind, size: [width, height], scale: layout.scale, row, column });
        say(`   ${name} ${kind}: ${width}x${height} (${layout.scale}); columns ${histogram(row.runs)}, ${row.blended} blended (${row.widestSeam}), ` +
          `${row.wrong.length} wrong; rows ${histogram(column.runs)}, ${column.blended} blended (${column.widestSeam}), ${column.wrong.length} wrong`);
        await page.close();
      }
    }
  }

  // --- Screenshots --------------------------------------------------------
  if (wanted('screenshots')) {
  for (const [name, viewport] of [
    ['desktop-1920x1080', { width: 1920, height: 1080 }],
    ['phone-360x640', { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true }],
  ]) {
    const tab = await openGamePage(chromium.browser, site.url, { viewport });
    await waitForPicture(tab.page, shots.intro, 10000);
    await tab.page.screenshot({ path: path.join(out, `${name}-introduction.png`) });
    if (viewport.hasTouch) {
      await (await tab.page.$('#touch [data-key="space"]')).tap();
    } else {
      await tab.page.keyboard.press('Space');
    }
    await waitForPicture(tab.page, shots.title, 5000);
    await tab.page.screenshot({ path: path.join(out, `${name}-title.png`) });
    await tab.page.close();
  }
  say(`== Screenshots in ${out}`);
  }

  // --- CPU on the title and in play --------------------------------------
  if (wanted('cpu')) {
  // For comparison: the same browser with an empty page.
  const empty = await chromium.browser.newPage();
  await empty.setViewport({ width: 1280, height: 800 });
  await empty.goto('about:blank');
  await sleep(500);
  const idle = [];
  for (let i = 0; i < 3; ++i) idle.push(await cpuShare(browserPid, 3));
  await empty.close();
  const tab = await openGamePage(chromium.browser, site.url, { viewport: { width: 1280, height: 800 } });
  const { page } = tab;
  await waitForPicture(page, shots.intro, 10000);
  const introduction = [];
  for (let i = 0; i < 3; ++i) introduction.push(await cpuShare(browserPid, 3));
  await page.keyboard.press('Space');
  await waitForPicture(page, shots.title, 5000);
  await sleep(500);
  const title = [];
  for (let i = 0; i < 6; ++i) title.push(await cpuShare(browserPid, 5));
  const play = [];
  for (let game = 0; game < 6; ++game) {
    await page.keyboard.press('Enter');
    await sleep(1500); // the fanfare
    play.push(await cpuShare(browserPid, 5));
    const back = await waitForPicture(page, shots.title, 15000);
    if (!back.equal) throw new Error('the game did not end by itself');
    await sleep(300);
  }
  report.cpu = { idle, introduction, title, play };
  say('== CPU of all of the browser\'s processes, in % of one core (headless, drawn without a GPU)');
  cpuLine('an empty page, for comparison, 3 s each', idle);
  cpuLine('the introduction (a text screen, its cursor blinking), 3 s each', introduction);
  cpuLine('the title waiting, its tune playing, 5 s each', title);
  cpuLine('play, 5 s each', play);
  await page.close();
  }

  // --- How often the page wakes in play ------------------------------------
  // Timer callbacks, animation frames and messages that run, counted in
  // the page over 5 s of play.
  if (wanted('wakes')) {
    const tab = await openGamePage(chromium.browser, site.url, {
      viewport: { width: 1280, height: 800 },
      beforeLoad: (page) => page.evaluateOnNewDocument(() => {
        const counts = window.__zubzabWakes = { timers: 0, frames: 0, messages: 0 };
        const setTimer = window.setTimeout;
        window.setTimeout = (f, ...rest) => setTimer((...a) => { counts.timers += 1; return f(...a); }, ...rest);
        const frame = window.requestAnimationFrame;
        window.requestAnimationFrame = (f) => frame((t) => { counts.frames += 1; return f(t); });
        const setter = Object.getOwnPropertyDescriptor(MessagePort.prototype, 'onmessage').set;
        Object.defineProperty(MessagePort.prototype, 'onmessage', {
          set(f) { setter.call(this, (e) => { counts.messages += 1; return f(e); }); },
        });
      }),
    });
    const { page } = tab;
    await waitForPicture(page, shots.intro, 10000);
    await page.keyboard.press('Space');
    await waitForPicture(page, shots.title, 5000);
    const runs = [];
    for (let game = 0; game < 3; ++game) {
      await page.keyboard.press('Enter');
      await sleep(1500);
      const a = await page.evaluate(() => ({ ...window.__zubzabWakes, t: performance.now() }));
      await sleep(5000);
      const b = await page.evaluate(() => ({ ...window.__zubzabWakes, t: performance.now() }));
      const per = (k) => (b[k] - a[k]) / ((b.t - a.t) / 1000);
      runs.push({ timers: per('timers'), frames: per('frames'), messages: per('messages') });
      await page.keyboard.press('Escape');
      await waitForPicture(page, shots.title, 5000);
    }
    report.wakes = runs;
    say(`== The page's wakes in play, a second: timers ${spread(runs.map((r) => r.timers))}, animation frames ` +
      `${spread(runs.map((r) => r.frames))}, messages ${spread(runs.map((r) => r.messages))}`);
    await page.close();
  }

  if (wanted('sidebyside')) await sideBySide();

  // --- The level editor: a stroke to its picture, and its size ----------
  // A rectangle stroked by pointer events on the editor's picture, from
  // the stroke's end through the game drawing the level to the picture on
  // its canvas, and to the next animation frame; beside it a bare canvas
  // of the same size stroking the same rectangle itself. Each stroke is
  // undone before the next, so that every one draws the same level.
  if (wanted('editor')) {
  const tab = await openGamePage(chromium.browser, site.url, { viewport: { width: 1280, height: 800 } });
  const { page } = tab;
  await waitForPicture(page, shots.intro, 10000);
  const heapBefore = await page.evaluate(() => performance.memory?.usedJSHeapSize ?? 0);
  await page.click('#levels');
  await page.click('#edit-pack');
  await page.waitForSelector('#editor:not([hidden])');
  const heapAfter = await page.evaluate(() => performance.memory?.usedJSHeapSize ?? 0);
  await page.select('#ed-tool', 'rectangle');
  const times = await page.evaluate(async (strokes) => {
    const over = document.getElementById('ed-over');
    const box = over.getBoundingClientRect();
    const at = (x, y) => ({ clientX: box.left + (x + 0.5) * box.width / 320, clientY: box.top + (y + 0.5) * box.height / 200, pointerId: 1, bubbles: true });
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now())));
    const bare = new OffscreenCanvas(320, 200).getContext('2d');
    const shown = document.createElement('canvas');
    shown.width = 320;
    shown.height = 200;
    document.body.appendChild(shown);
    const shownContext = shown.getContext('2d');
    const result = { editor: [], editorFrame: [], bare: [], bareFrame: [] };
    for (let i = 0; i < strokes; ++i) {
      const x = 20 + (i % 100), y = 20 + (i % 50);
      await frame();
      over.dispatchEvent(new PointerEvent('pointerdown', at(x, y)));
      let start = performance.now();
      over.dispatchEvent(new PointerEvent('pointerup', at(x + 100, y + 80)));
      result.editor.push(performance.now() - start);
      result.editorFrame.push((await frame()) - start);
      document.getElementById('ed-undo').click();
      await frame();
      start = performance.now();
      bare.strokeRect(x + 0.5, y + 0.5, 100, 80);
      shownContext.drawImage(bare.canvas, 0, 0);
      result.bare.push(performance.now() - start);
      result.bareFrame.push((await frame()) - start);
    }
    shown.remove();
    return result;
  }, 200);
  const quantile = (xs, q) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(q * s.length))]; };
  const line = (xs) => `median ${quantile(xs, 0.5).toFixed(2)} ms, p90 ${quantile(xs, 0.9).toFixed(2)} ms; ${spread(xs, 2, ' ms')}`;
  const script = fs.readFileSync(path.join(siteFolder, 'editor.js'));
  const deflated = zlib.deflateRawSync(script).length;
  const inflated = script.length;
  report.editor = { times, deflated, inflated, heap: heapAfter - heapBefore };
  say('== The level editor');
  say(`   a stroke to its picture drawn by the game: ${line(times.editor)}`);
  say(`   ... and to the next animation frame: ${line(times.editorFrame)}`);
  say(`   a bare canvas stroking the same: ${line(times.bare)}`);
  say(`   ... and to the next animation frame: ${line(times.bareFrame)}`);
  say(`   its file: ${inflated} bytes in the site (${deflated} deflated), loaded only when "Edit" is pressed; ` +
    `the page's script heap grew by ${((heapAfter - heapBefore) / 1024).toFixed(0)} KiB on opening it`);
  say(`   problems in the page meanwhile: ${tab.problems.length ? tab.problems.join('; ') : 'none'}`);
  await page.close();
  }

  // --- The pace of play ----------------------------------------------------
  if (wanted('pace')) {
  const tab = await openGamePage(chromium.browser, site.url, { viewport: { width: 1280, height: 800 } });
  const { page } = tab;
  await waitForPicture(page, shots.intro, 10000);
  await page.keyboard.press('Space');
  await waitForPicture(page, shots.title, 5000);
  await startWatching(page, palette);
  const fits = [];
  for (let k = 0; k < GameCount; ++k) {
    const game = simGames[k];
    await takeSamples(page);
    await page.keyboard.press('Enter');
    await sleep(2000);
    const back = await waitForPicture(page, shots.title, 20000);
    if (!back.equal) throw new Error(`game ${k + 1} did not end by itself`);
    const samples = await takeSamples(page);
    // Each sample to the trace's step that it shows: the ball where that
    // step left it and the paddle near; of several, the one nearest in time.
    const pairs = [];
    for (const s of samples) {
      if (!s.ball || s.paddle === null) continue;
      const expected = pairs.length ? pairs[pairs.length - 1].v + (s.t - pairs[pairs.length - 1].t) : game[0].t;
      let best = null;
      for (const step of game) {
        if (step.x !== s.ball[0] || step.y !== s.ball[1] || Math.abs(step.paddle - s.paddle) > 3) continue;
        if (!best || Math.abs(step.t - expected) < Math.abs(best.t - expected)) best = step;
      }
      if (best && Math.abs(best.t - expected) < 500) pairs.push({ t: s.t, v: best.t });
    }
    const withBall = samples.filter((s) => s.ball && s.paddle !== null).length;
    // Least squares: page time against game time.
    const mv = mean(pairs.map((p) => p.v));
    const mt = mean(pairs.map((p) => p.t));
    const svv = pairs.reduce((a, p) => a + (p.v - mv) ** 2, 0);
    const svt = pairs.reduce((a, p) => a + (p.v - mv) * (p.t - mt), 0);
    const gameMs = game[game.length - 1].t - game[0].t;
    fits.push({ slope: svt / svv, svv, svt, matched: pairs.length, samples: withBall, gameMs,
      span: pairs.length ? pairs[pairs.length - 1].v - pairs[0].v : 0 });
  }
  await stopWatching(page);
  const pace = fits.reduce((a, f) => a + f.svt, 0) / fits.reduce((a, f) => a + f.svv, 0);
  const played = fits.reduce((a, f) => a + f.gameMs, 0);
  report.pace = { overall: pace, games: fits };
  say(`== Pace of play: ${GameCount} games, ${(played / 1000).toFixed(1)} s of play by the sum of the delays`);
  fits.forEach((f, k) => say(`   game ${k + 1}: ${(f.gameMs / 1000).toFixed(2)} s, ${f.matched}/${f.samples} frames on the trace, page time / game time ${f.slope.toFixed(5)}`));
  say(`   all together: page time / game time = ${pace.toFixed(5)} (${((pace - 1) * 100).toFixed(3)} %); per game ${spread(fits.map((f) => (f.slope - 1) * 100), 3, ' %')}`);
  say(`   problems in the page meanwhile: ${tab.problems.length ? tab.problems.join('; ') : 'none'}`);
  await page.close();
  }
} finally {
  fs.writeFileSync(path.join(out, 'measure-web.json'), JSON.stringify(report, null, 2));
  await chromium.close();
  await site.close();
  fs.rmSync(work, { recursive: true, force: true });
}
