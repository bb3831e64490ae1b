// SPDX-License-Identifier: MIT
// Recordings in the page: a game played in the page with keys typed at
// real moments is saved as a key file that zubzab-sim replays to the
// page's picture; a window's recording watched in the page plays as
// zubzab-sim plays it; a broken key file is refused with a message and no
// replay.
//
//   node --test recording.test.mjs     (settings as browser.test.mjs's)

import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { browserFixture } from './lib/browser_fixture.mjs';
import { openGamePage, sleep, waitForPicture } from './lib/game_page.mjs';
import {
  ballAndPaddle, downloadsTo, dropFile, framesLike, simFrames, simTraceOfFile,
} from './lib/recordings.mjs';
import { paletteOf, runSim } from './lib/sim.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
// A key file as zubzab --record writes it (its heading, a key at each
// moment the game read one, the session's end): a game with six turns,
// back to the title when its balls are lost, and ESC there.
const windowGame = path.join(here, 'fixtures/window-game.keys');
// The page shows a frame at its next display frame, and a busy page
// later: the picture at a moment is one of zubzab-sim's frames this long
// before it, at most.
const ShownWithinMs = 400;

let downloads;
let palette;

const fixture = browserFixture('recording', {
  setUp: ({ work, shots }) => {
    downloads = path.join(work, 'downloads');
    fs.mkdirSync(downloads);
    palette = paletteOf(shots.title);
  },
});
const { shots } = fixture;

// From the page: the canvas as it stands and the page's clock, in one go.
function snapshotInPage() {
  const canvas = document.getElementById('screen');
  const copy = new OffscreenCanvas(canvas.width, canvas.height).getContext('2d', { willReadFrequently: true });
  copy.drawImage(canvas, 0, 0);
  const pixels = copy.getImageData(0, 0, canvas.width, canvas.height).data;
  let binary = '';
  for (let i = 0; i < pixels.length; i += 4) binary += String.fromCharCode(pixels[i], pixels[i + 1], pixels[i + 2]);
  return { t: performance.now(), width: canvas.width, height: canvas.height, data: btoa(binary) };
}

const asPicture = ({ t, width, height, data }) => ({ t, width, height, rgb: Buffer.from(data, 'base64') });

// The page keeps the canvas as it was when "Save recording" was pressed,
// and the page time at which each run of the program started.
async function followRuns(page) {
  await page.evaluate((snapshot) => {
    const take = new Function(`return (${snapshot})()`);
    window.__runStarts = [];
    window.addEventListener('zubzab-programstart', () => window.__runStarts.push(performance.now()));
    document.getElementById('save-recording').addEventListener('click', () => { window.__atSave = take(); }, true);
  }, snapshotInPage.toString());
}

async function snapshot(page) {
  return asPicture(await page.evaluate(snapshotInPage));
}

async function runStarts(page) {
  return page.evaluate(() => window.__runStarts);
}

// Opens the recordings' panel, unless it is open.
async function openRecordings(page) {
  if (await page.evaluate(() => document.getElementById('recording-panel').hidden)) await page.click('#recordings');
}

async function note(page) {
  return page.evaluate(() => {
    const element = document.getElementById('recording-note');
    return { shown: !element.hidden, text: element.textContent, problem: element.classList.contains('problem') };
  });
}

// zubzab-sim's frames of a replay of `keysFile` that are `picture`:
// searched among those of the `ShownWithinMs` up to virtual time `byMs`.
function simFramesBefore(keysFile, byMs, picture, name) {
  return simFramesBetween(keysFile, byMs - ShownWithinMs, byMs, picture, name);
}

function simFramesBetween(keysFile, fromMs, toMs, picture, name) {
  const folder = path.join(fixture.work, name);
  fs.mkdirSync(folder, { recursive: true });
  const found = framesLike(simFrames(fixture.sim, folder, keysFile, fromMs, toMs), picture);
  fs.rmSync(folder, { recursive: true, force: true });
  return found;
}

// The same for a picture of the play screen whose time is not known: the
// steps of zubzab-sim's trace that have its ball and paddle where it has
// them (the paddle within a step or two) say where to look.
function simFramesLikePlay(keysFile, untilMs, picture, name) {
  const { ball, paddle } = ballAndPaddle(picture, palette);
  assert.ok(ball && paddle !== null, 'no ball and paddle on the canvas');
  const steps = simTraceOfFile(fixture.sim, fixture.work, keysFile, untilMs)
    .filter((step) => step.x === ball[0] && step.y === ball[1] && Math.abs(step.paddle - paddle) <= 3);
  assert.ok(steps.length > 0, `zubzab-sim's replay never has the ball at ${ball} with the paddle at ${paddle}`);
  const equal = [];
  let closest = null;
  for (const step of steps) {
    const found = simFramesBetween(keysFile, step.t - 20, step.t + 20, picture, name);
    equal.push(...found.equal);
    if (!closest || found.closest.differing < closest.differing) closest = found.closest;
  }
  return { equal: [...new Set(equal)].sort((a, b) => a - b), closest };
}

const endedAt = (text) => Number((text.match(/^# the session ended at (\d+) ms$/m) || [])[1]);

describe('recordings in the page', () => {
  let tab;
  let saved;

  before(async () => {
    saved = await downloadsTo(fixture.chromium.browser, downloads);
    tab = await openGamePage(fixture.chromium.browser, fixture.site.url, { viewport: { width: 1280, height: 900 } });
    await followRuns(tab.page);
  });
  after(async () => tab?.page.close());

  it('saves a game played with keys at real moments, which zubzab-sim replays to the picture', { timeout: 60000 }, async (t) => {
    const { page } = tab;
    assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
    await page.keyboard.press('Space');
    assert.ok((await waitForPicture(page, shots.title, 5000)).equal, 'no title screen');
    await sleep(700);
    await page.keyboard.press('Enter');
    // Turns at moments of the player's choosing, a game with its own path.
    for (const [pause, key] of [[900, 'ArrowLeft'], [650, 'ArrowRight'], [800, 'K'], [700, 'M'], [550, 'ArrowLeft']]) {
      await sleep(pause);
      await page.keyboard.press(key);
    }
    await sleep(400);
    await openRecordings(page);
    await page.click('#save-recording');
    const file = await saved.whole((name) => name.endsWith('.keys'));
    assert.ok(file, `nothing was downloaded: ${fs.readdirSync(downloads)}`);
    assert.match(path.basename(file), /^zubzab-\d{8}-\d{6}\.keys$/);
    const text = fs.readFileSync(file, 'utf8');
    assert.match(text, /^# ZubZab: /, 'the recording does not say what it is');
    for (const item of ['space', 'enter', 'left', 'right', 'K', 'M']) {
      assert.match(text, new RegExp(`^\\d+:${item}$`, 'm'), `no ${item} in the recording:\n${text}`);
    }
    const end = endedAt(text);
    assert.ok(end > 0, `the recording does not say when the session ended:\n${text}`);

    const shown = asPicture(await page.evaluate(() => window.__atSave));
    assert.equal(shown.width, 320, 'the game was not on the canvas when the recording was saved');
    const found = simFramesBefore(file, end, shown, 'saved');
    t.diagnostic(`saved at ${end} ms of the game; the canvas was zubzab-sim's frame at ${found.equal.join(', ') || 'none'} ms`);
    assert.ok(found.equal.length > 0,
      `the canvas is none of zubzab-sim's frames of the ${ShownWithinMs} ms before ${end} ms; ` +
      `the nearest, at ${found.closest?.t} ms, has ${found.closest?.differing} pixels different`);
  });

  it("watches a window's recording, chosen by the file picker, as zubzab-sim plays it", { timeout: 60000 }, async (t) => {
    const { page } = tab;
    // The program ends first: ESC leaves the game, if it still runs, and
    // then the title.
    let ended = false;
    for (let i = 0; i < 3 && !ended; ++i) {
      await page.keyboard.press('Escape');
      ended = (await waitForPicture(page, shots.closing, 2000)).equal;
    }
    assert.ok(ended, 'ESC did not end the program');
    const startsBefore = (await runStarts(page)).length;

    await openRecordings(page);
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#watch-recording')]);
    await chooser.accept([windowGame]);
    for (let i = 0; i < 100 && (await runStarts(page)).length === startsBefore; ++i) await sleep(20);
    const starts = await runStarts(page);
    assert.equal(starts.length, startsBefore + 1, 'the recording did not start the program');
    // In the middle of the game, after four of its turns.
    await sleep(Math.max(0, starts[starts.length - 1] + 5600 - (await page.evaluate(() => performance.now()))));
    const mid = await snapshot(page);
    const pageMs = Math.round(mid.t - starts[starts.length - 1]);
    const found = simFramesLikePlay(windowGame, 12000, mid, 'watched');
    t.diagnostic(`${pageMs} ms into the run the canvas was zubzab-sim's frame at ${found.equal.join(', ') || 'none'} ms`);
    assert.ok(found.equal.length > 0,
      `mid-game the canvas is none of zubzab-sim's frames where its ball and paddle are; ` +
      `the nearest, at ${found.closest?.t} ms, has ${found.closest?.differing} pixels different`);
    // The recording ends the program as the window's session ended.
    const end = await waitForPicture(page, shots.closing, 12000);
    assert.ok(end.equal, `the replay did not end on zubzab-sim's closing notice (${end.differing} pixels differ)`);
    assert.equal(await page.evaluate(() => document.getElementById('end').hidden), false);
    assert.deepEqual(await note(page), { shown: true, text: 'Watching window-game.keys.', problem: false });
  });

  it('refuses a broken key file dropped on the page, with a message and no replay', { timeout: 30000 }, async (t) => {
    const { page } = tab;
    const broken = path.join(fixture.work, 'broken.keys');
    fs.writeFileSync(broken, '# not quite a recording\n800:space\n2080:jump\n');
    const startsBefore = (await runStarts(page)).length;
    await dropFile(page, '#stage', broken);
    let said;
    for (let i = 0; i < 100; ++i) {
      said = await note(page);
      if (said.problem) break;
      await sleep(20);
    }
    assert.equal(said.shown && said.problem, true, `no problem was shown: ${JSON.stringify(said)}`);
    t.diagnostic(`the page says: ${said.text}`);
    assert.match(said.text, /^broken\.keys cannot be watched: .*jump/);
    await sleep(1500);
    assert.equal((await runStarts(page)).length, startsBefore, 'the broken file started the program');
    // The cursor blinks: within a second the two agree.
    assert.ok((await waitForPicture(page, shots.closing, 1000)).equal, 'the closing notice went away');
  });

  it('watches a recording dropped while the program runs, from a fresh start', { timeout: 60000 }, async (t) => {
    const { page } = tab;
    await page.click('#again');
    assert.ok((await waitForPicture(page, shots.intro, 5000)).equal, 'no introduction after Play again');
    await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), dropFile(page, '#stage', windowGame)]);
    // The replay's keys take the game from the introduction to its game.
    assert.ok((await waitForPicture(page, shots.title, 5000)).equal, 'the replay did not reach the title screen');
    assert.deepEqual(await note(page), { shown: true, text: 'Watching window-game.keys.', problem: false });
    // In the game, after its second turn.
    await sleep(3800);
    const mid = await snapshot(page);
    const found = simFramesLikePlay(windowGame, 12000, mid, 'dropped');
    t.diagnostic(`the canvas was zubzab-sim's frame at ${found.equal.join(', ') || 'none'} ms`);
    assert.ok(found.equal.length > 0,
      `mid-game the canvas is none of zubzab-sim's frames where its ball and paddle are; ` +
      `the nearest, at ${found.closest?.t} ms, has ${found.closest?.differing} pixels different`);
    const end = await waitForPicture(page, shots.closing, 20000);
    assert.ok(end.equal, `the replay did not end on zubzab-sim's closing notice (${end.differing} pixels differ)`);
  });

  it('watches a key file of as many keys as the readers take, and refuses worse ones, the game as it was', { timeout: 120000 }, async (t) => {
    const { page } = tab;
    // The last replay came with a fresh page.
    await followRuns(page);
    assert.ok((await waitForPicture(page, shots.closing, 2000)).equal, 'not at the closing notice');
    const write = (name, content) => {
      const file = path.join(fixture.work, name);
      fs.writeFileSync(file, content);
      return file;
    };
    // Binary noise with no NUL byte (which the page refuses at once), as
    // large as a key file may be; and more keys than a key file holds.
    const noise = crypto.randomBytes(60 * 1000 * 1000);
    for (let i = 0; i < noise.length; ++i) if (noise[i] === 0) noise[i] = 1;
    const bad = [
      { file: write('noise.keys', noise), says: /^noise\.keys cannot be watched: / },
      { file: write('too-many.keys', '1000:left\n'.repeat(6700000)), says: /^too-many\.keys cannot be watched: .*at most 1000000 keys in all/ },
      { file: write('too-large.keys', Buffer.alloc(64 * 1024 * 1024 + 1, '#')), says: /^too-large\.keys cannot be watched: it is larger than any key file \(67108865 bytes\)$/ },
      // The game takes the text as a C string: a NUL would cut it short
      // into a key file that plays.
      { file: write('nul-first.keys', '\u0000100:space\n'), says: /^nul-first\.keys cannot be watched: it holds a NUL byte/ },
      { file: write('nul-after.keys', '100:space\n\u0000 and then noise\n'), says: /^nul-after\.keys cannot be watched: it holds a NUL byte/ },
    ];
    const choose = async (file) => {
      await openRecordings(page);
      const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#watch-recording')]);
      await chooser.accept([file]);
    };
    const refused = async ({ file, says }, picture) => {
      const startsBefore = (await runStarts(page)).length;
      await choose(file);
      let said;
      const about = `${path.basename(file)} `;
      for (let i = 0; i < 500 && !(said?.problem && said.text.startsWith(about)); ++i) {
        said = await note(page);
        await sleep(20);
      }
      t.diagnostic(`the page says: ${said.text.slice(0, 200)}`);
      assert.match(said.text, says);
      await sleep(500);
      assert.equal((await runStarts(page)).length, startsBefore, `${path.basename(file)} started the program`);
      assert.ok((await waitForPicture(page, picture, 1000)).equal, `${path.basename(file)} changed the picture`);
      assert.equal(await page.evaluate(() => document.getElementById('problem').hidden), true, 'the game stopped');
    };
    for (const file of bad) await refused(file, shots.closing);

    // The most keys a key file holds, in the most bytes it may have (a
    // comment fills it up): the first key takes the replay to the title,
    // the rest wait for a minute.
    const keys = '100:space\n' + '60000:left\n'.repeat(999999);
    const most = write('most.keys', keys + '#'.padEnd(64 * 1024 * 1024 - keys.length - 1, '.') + '\n');
    assert.equal(fs.statSync(most).size, 64 * 1024 * 1024);
    const startsBefore = (await runStarts(page)).length;
    await choose(most);
    for (let i = 0; i < 250 && (await runStarts(page)).length === startsBefore; ++i) await sleep(20);
    assert.equal((await runStarts(page)).length, startsBefore + 1, 'the key file did not start the program');
    assert.ok((await waitForPicture(page, shots.title, 5000)).equal, 'the replay did not reach the title screen');
    assert.deepEqual(await note(page), { shown: true, text: 'Watching most.keys.', problem: false });
    // A bad file meanwhile leaves the replay playing.
    await refused(bad[0], shots.title);
  });

  it('stops recording at the most keys a key file holds, says so, and saves what it has', { timeout: 120000 }, async () => {
    const { page } = tab;
    await page.goto(fixture.site.url, { waitUntil: 'load' });
    await followRuns(page);
    assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
    const before = new Set(fs.readdirSync(downloads));
    // A million keys and ten more, typed faster than any hand: the game's
    // buffer drops most of them, and the recording keeps all it may.
    await page.evaluate(() => {
      for (let i = 0; i < 1000010; ++i) window.dispatchEvent(new KeyboardEvent('keydown', { code: 'KeyA', key: 'a' }));
    });
    let said;
    for (let i = 0; i < 250 && !said?.shown; ++i) {
      said = await note(page);
      await sleep(20);
    }
    assert.deepEqual(said, { shown: true, problem: false,
      text: 'The recording has stopped at 1000000 keys, the most a key file holds; "Save recording" saves them. The game plays on.' });
    await page.click('#save-recording');
    const file = await saved.whole((name) => name.endsWith('.keys') && !before.has(name), 30000);
    assert.ok(file, 'nothing was downloaded');
    const keys = fs.readFileSync(file, 'utf8').split('\n').filter((line) => line && !line.startsWith('#'));
    assert.equal(keys.length, 1000000);
    // zubzab-sim takes it.
    runSim(fixture.sim, ['--keys-file', file, '--until', '1000']);
    assert.equal(await page.evaluate(() => document.getElementById('problem').hidden), true, 'the game stopped');
  });

  it('left no errors in the console', () => {
    assert.deepEqual(tab.problems, []);
  });
});
