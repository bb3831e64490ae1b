// SPDX-License-Identifier: MIT
// What the level editor calls, played in chromium: ZubZabLevels.playFrom
// starts a fresh run of a pack at the level asked for, as zubzab-sim
// --levels --warp plays it to the pixel, and the end of its one game
// goes back to the editor; ZubZabCheck.run searches a level in a worker,
// as zubzab-sim --check-levels does, while the page goes on answering
// keys and drawing frames, and a clear comes back as a recording that
// replays to the clear in zubzab-sim and in the page.
//
//   node --test check.test.mjs     (settings as browser.test.mjs's)

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { browserFixture } from './lib/browser_fixture.mjs';
import { openGamePage, sleep, waitForPicture } from './lib/game_page.mjs';
import { downloadsTo, framesLike, simFrames, simTraceOfFile } from './lib/recordings.mjs';
import { runSim } from './lib/sim.mjs';
import { readPng } from './lib/png.mjs';

// Level 1 is cleared after a search of some ways, level 2 never (its top
// wall has no gap) and level 3 at once.
const Pack = `pack "Check test"

level
CutGoalGap 160

level

level
CutGoalGap 160
SetFillStyle BkSlashFill 2
Bar 100 7 220 70
`;
const ShownWithinMs = 400;

let downloads;
let packFile;
const fixture = browserFixture('check', {
  setUp: ({ work }) => {
    downloads = path.join(work, 'downloads');
    fs.mkdirSync(downloads);
    packFile = path.join(work, 'check-test.pack');
    fs.writeFileSync(packFile, Pack);
  },
});
const { shots } = fixture;

// Runs the check of `levelIndex` in the page, and meanwhile counts the
// page's animation frames and the longest time between two of them.
async function checkInPage(page, text, levelIndex) {
  return page.evaluate(async (text, levelIndex) => {
    const check = await ZubZabLevels.loadCheck();
    const progress = [];
    let frames = 0;
    let longestGapMs = 0;
    let last = performance.now();
    let checking = true;
    const frame = (now) => {
      ++frames;
      longestGapMs = Math.max(longestGapMs, now - last);
      last = now;
      if (checking) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    const began = performance.now();
    const result = await check.run(text, levelIndex, (fraction) => progress.push(fraction));
    checking = false;
    return { result, progress, frames, longestGapMs, tookMs: performance.now() - began };
  }, text, levelIndex);
}

describe('the level editor\'s Play and Check', () => {
  let tab;
  let saved;

  before(async () => {
    saved = await downloadsTo(fixture.chromium.browser, downloads);
    tab = await openGamePage(fixture.chromium.browser, fixture.site.url, { viewport: { width: 1280, height: 900 } });
  });
  after(async () => tab?.page.close());

  it('plays the pack from the level asked for, as zubzab-sim --levels --warp does, and ESC goes back', { timeout: 60000 }, async (t) => {
    const { page } = tab;
    assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
    // The page's own run is at its first prompt: Play starts a fresh one.
    await page.keyboard.press('Space');
    assert.ok((await waitForPicture(page, shots.title, 5000)).equal, 'no title screen');
    const answer = await page.evaluate((text) => {
      window.__back = 0;
      return ZubZabLevels.playFrom(text, 2, () => { window.__back += 1; });
    }, Pack);
    assert.equal(answer, '');
    assert.ok((await waitForPicture(page, shots.intro, 5000)).equal, 'Play did not start a fresh run');
    assert.equal(await page.evaluate(() => window.__back), 0, 'the run that made way went back to the editor');
    await page.keyboard.press('Space');
    assert.ok((await waitForPicture(page, shots.title, 5000)).equal, 'no title screen in the fresh run');
    await sleep(300);
    await page.keyboard.press('Enter');
    await sleep(900);
    // The canvas and the session's keys, at one moment.
    await page.evaluate(() => {
      document.getElementById('save-recording').addEventListener('click', () => {
        const canvas = document.getElementById('screen');
        const copy = new OffscreenCanvas(canvas.width, canvas.height).getContext('2d', { willReadFrequently: true });
        copy.drawImage(canvas, 0, 0);
        window.__atSave = Array.from(copy.getImageData(0, 0, canvas.width, canvas.height).data);
      }, { capture: true, once: true });
    });
    await page.click('#recordings');
    await page.click('#save-recording');
    const file = await saved.whole((name) => name.endsWith('.keys'));
    assert.ok(file, 'no recording was downloaded');
    const text = fs.readFileSync(file, 'utf8');
    assert.match(text, /^# from level 3 \(zubzab-sim --warp 3\)$/m, `the recording does not say where it starts:\n${text}`);
    const rgba = await page.evaluate(() => window.__atSave);
    const shown = { width: 320, height: rgba.length / 4 / 320, rgb: Buffer.from(rgba.filter((_, i) => i % 4 !== 3)) };
    const end = Number(text.match(/^# the session ended at (\d+) ms$/m)[1]);
    const folder = path.join(fixture.work, 'play-from');
    fs.mkdirSync(folder);
    const found = framesLike(simFrames(fixture.sim, folder, file, end - ShownWithinMs, end, ['--levels', packFile, '--warp', '3']), shown);
    t.diagnostic(`saved at ${end} ms; the canvas was zubzab-sim's frame at ${found.equal.join(', ') || 'none'} ms`);
    assert.ok(found.equal.length > 0, `the canvas is none of zubzab-sim --levels --warp 3's frames; ` +
      `the nearest, at ${found.closest?.t} ms, has ${found.closest?.differing} pixels different`);
    // ESC gives the game up, and that one game was all: back to the editor,
    // which keeps the keys.
    // (The first ESC may only leave the panel's buttons.)
    for (let i = 0; i < 150 && (await page.evaluate(() => window.__back)) === 0; ++i) {
      if (i % 50 === 0) await page.keyboard.press('Escape');
      await sleep(20);
    }
    assert.equal(await page.evaluate(() => window.__back), 1, 'the end of the game did not go back to the editor');
    assert.notEqual(await page.evaluate(() => document.activeElement.id), 'again', 'the offer to play again took the keys');
  });

  it('refuses a level that the pack does not have, and a pack that is not one', async () => {
    const { page } = tab;
    const answers = await page.evaluate((text) => [
      ZubZabLevels.playFrom(text, 3, () => {}),
      ZubZabLevels.playFrom('level\nBar 1 2 3\n', 0, () => {}),
    ], Pack);
    assert.match(answers[0], /there is no level 4, and the levels played have 3/);
    assert.match(answers[1], /cannot be played:\nline 2, column 1: Bar takes 4 numbers, found 3/);
  });

  it('checks a level that no play clears in a worker, while the page answers keys and draws', { timeout: 120000 }, async (t) => {
    const { page } = tab;
    // A fresh run, at its first prompt: the key pressed during the check
    // must bring up the title.
    await page.evaluate(() => { document.getElementById('again').click(); });
    assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
    const checked = checkInPage(page, Pack, 1);
    await sleep(300);
    const pressedAt = Date.now();
    await page.keyboard.press('Space');
    const title = await waitForPicture(page, shots.title, 5000);
    const answeredMs = Date.now() - pressedAt;
    const { result, progress, frames, longestGapMs, tookMs } = await checked;
    t.diagnostic(`checked in ${Math.round(tookMs)} ms in the page; ${frames} animation frames meanwhile, ` +
      `the longest gap ${Math.round(longestGapMs)} ms; the title was there ${answeredMs} ms after the key`);
    assert.ok(title.equal, 'the key pressed during the check did not bring up the title');
    assert.ok(answeredMs < tookMs, 'the key was answered only after the check');
    assert.deepEqual(result, {
      cleared: false,
      recording: null,
      message: result.message,
    });
    assert.match(result.message, /^Level 2: not cleared: the search followed every way the paddle sent the ball \(\d+\), up to [\d.]+ s of play, and none leaves the level\.$/);
    assert.ok(frames > 10, `only ${frames} animation frames during the check`);
    assert.equal(progress.at(-1), 1, 'the progress did not reach 1');
    progress.forEach((fraction, i) => {
      assert.ok(fraction >= 0 && fraction <= 1 && (i === 0 || fraction >= progress[i - 1]), `progress ${progress.join(', ')}`);
    });
  });

  it('checks a clearable level and gives its clear as a recording that replays to the clear', { timeout: 120000 }, async (t) => {
    const { page } = tab;
    const { result, progress, tookMs } = await checkInPage(page, Pack, 2);
    const sim = runSim(fixture.sim, ['--check-levels', packFile, '--warp', '3']);
    t.diagnostic(`checked in ${Math.round(tookMs)} ms in the page; zubzab-sim: ${sim.stderr.trim().split('\n').at(-1)}`);
    assert.equal(result.cleared, true, result.message);
    assert.match(result.message, /^Level 3: cleared after [\d.]+ s of play, at [\d.]+ s of the game\.$/);
    assert.equal(progress.at(-1), 1);
    const recording = path.join(fixture.work, 'level-3-clear.keys');
    fs.writeFileSync(recording, result.recording);
    assert.match(result.recording, /^# pack "Check test" sha256 [0-9a-f]{64}$/m, 'the recording does not name the pack');
    assert.match(result.recording, /^# from level 3 \(zubzab-sim --warp 3\)$/m);
    // zubzab-sim plays it to the clear: the game goes on past level 3.
    const folder = path.join(fixture.work, 'clear');
    fs.mkdirSync(folder);
    const clearedAt = Number(result.recording.match(/^# cleared at (\d+) ms$/m)[1]);
    const steps = simTraceOfFile(fixture.sim, folder, recording, clearedAt + 100, ['--levels', packFile, '--warp', '3']);
    const trace = fs.readFileSync(path.join(folder, 'replay-trace.txt'), 'utf8');
    assert.ok(steps.length > 0);
    assert.match(trace, new RegExp(`^t=${clearedAt} level=4 `, 'm'), 'zubzab-sim does not clear level 3 with the recording');
    // And so does the page, watching it: the win screen is zubzab-sim's.
    const winShot = path.join(folder, 'won');
    runSim(fixture.sim, ['--levels', packFile, '--warp', '3', '--keys-file', recording, '--until', String(clearedAt + 4000),
      '--shot', `${clearedAt + 3000}:${winShot}`]);
    const won = readPng(`${winShot}.png`);
    await page.click('#recordings');
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#watch-recording')]);
    // The page's run makes way for the replay with a fresh page.
    await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), chooser.accept([recording])]);
    const watched = await waitForPicture(page, won, clearedAt + 10000);
    assert.ok(watched.equal, `the page's replay did not come to zubzab-sim's win screen (${watched.differing} pixels differ)`);

    // The editor's "Watch the clear": one game, the clear, then back to the
    // editor, the canvas left as it stood when the ball left through the
    // gap (zubzab-sim's screen a moment before it draws the win screen).
    const answer = await page.evaluate((text, keys) => {
      window.cameBack = false;
      return ZubZabLevels.watchFrom(text, keys, () => { window.cameBack = true; });
    }, Pack, result.recording);
    assert.equal(answer, '');
    await page.waitForFunction(() => window.cameBack, { timeout: clearedAt + 10000 });
    const endShot = path.join(folder, 'end');
    runSim(fixture.sim, ['--levels', packFile, '--warp', '3', '--keys-file', recording, '--until', String(clearedAt + 1000),
      '--shot', `${clearedAt - 1}:${endShot}`]);
    const ended = await waitForPicture(page, readPng(`${endShot}.png`), 2000);
    assert.ok(ended.equal, `the watched clear did not end where zubzab-sim clears the level (${ended.differing} pixels differ)`);
  });

  it('says why a pack cannot be checked', async () => {
    const { page } = tab;
    const cases = [
      ['level\nBar 1 2 3\n', 0, /^The level pack cannot be played:\nline 2, column 1: Bar takes 4 numbers, found 3\n/],
      [Pack, 5, /^The pack has no level 6: it has levels 1 to 3\.$/],
      ['pack "X"\0\nlevel\n', 0, /NUL byte/],
    ];
    for (const [text, levelIndex, words] of cases) {
      const { result } = await checkInPage(page, text, levelIndex);
      assert.equal(result.cleared, false);
      assert.equal(result.recording, null);
      assert.match(result.message, words);
    }
  });

  it('left no errors in the console', () => {
    assert.deepEqual(tab.problems, []);
  });
});
