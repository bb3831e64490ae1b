// SPDX-License-Identifier: MIT
// Level packs in the page: a pack dropped on the page or opened with its
// picker plays as zubzab-sim --levels plays the same file, to the pixel,
// and its recording names it and replays in the page; a bad pack gets
// every error and the game stays; a #pack= link made here with zlib plays
// the same, and a hostile one says so and leaves the ten levels; the
// Levels panel is reached and left from the keyboard.
//
//   node --test levels.test.mjs     (settings as browser.test.mjs's)

import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { browserFixture } from './lib/browser_fixture.mjs';
import { openGamePage, sleep, waitForPicture } from './lib/game_page.mjs';
import { downloadsTo, dropFile, framesLike, simFrames } from './lib/recordings.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const examplePack = path.resolve(here, '../../levels/through.pack');
const ShownWithinMs = 400;

let downloads;
const fixture = browserFixture('levels', {
  setUp: ({ work }) => {
    downloads = path.join(work, 'downloads');
    fs.mkdirSync(downloads);
  },
});
const { shots } = fixture;

function snapshotInPage() {
  const canvas = document.getElementById('screen');
  const copy = new OffscreenCanvas(canvas.width, canvas.height).getContext('2d', { willReadFrequently: true });
  copy.drawImage(canvas, 0, 0);
  const pixels = copy.getImageData(0, 0, canvas.width, canvas.height).data;
  let binary = '';
  for (let i = 0; i < pixels.length; i += 4) binary += String.fromCharCode(pixels[i], pixels[i + 1], pixels[i + 2]);
  return { width: canvas.width, height: canvas.height, data: btoa(binary) };
}
const asPicture = ({ width, height, data }) => ({ width, height, rgb: Buffer.from(data, 'base64') });

// The canvas as it was when "Save recording" was pressed.
async function keepCanvasAtSave(page) {
  await page.evaluate((snapshot) => {
    const take = new Function(`return (${snapshot})()`);
    document.getElementById('save-recording').addEventListener('click', () => { window.__atSave = take(); }, true);
  }, snapshotInPage.toString());
}

async function note(page, id = 'levels-note') {
  return page.evaluate((id) => {
    const element = document.getElementById(id);
    return { shown: !element.hidden, text: element.textContent, problem: element.classList.contains('problem') };
  }, id);
}

async function waitForNote(page, test, id) {
  let said;
  for (let i = 0; i < 150; ++i) {
    said = await note(page, id);
    if (test(said)) return said;
    await sleep(20);
  }
  return said;
}

const endedAt = (text) => Number((text.match(/^# the session ended at (\d+) ms$/m) || [])[1]);

// Plays the pack that the page has from its first screen with keys at
// moments of the player's choosing, saves the session's recording, and
// finds the canvas at that moment among zubzab-sim --levels `packFile`'s
// frames of the same recording. Answers the recording's file.
async function playAndCompare(t, page, saved, packFile, name) {
  await keepCanvasAtSave(page);
  assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
  await page.keyboard.press('Space');
  assert.ok((await waitForPicture(page, shots.title, 5000)).equal, 'no title screen');
  await sleep(500);
  await page.keyboard.press('Enter');
  for (const [pause, key] of [[1200, 'ArrowLeft'], [700, 'ArrowRight']]) {
    await sleep(pause);
    await page.keyboard.press(key);
  }
  await sleep(600);
  if (await page.evaluate(() => document.getElementById('recording-panel').hidden)) await page.click('#recordings');
  const before = new Set(fs.readdirSync(downloads));
  await page.click('#save-recording');
  const file = await saved.whole((file) => file.endsWith('.keys') && !before.has(file));
  assert.ok(file, 'no recording was downloaded');
  const text = fs.readFileSync(file, 'utf8');
  const pack = fs.readFileSync(packFile);
  const packName = pack.toString('utf8').match(/^pack "([^"]*)"/m)[1];
  assert.match(text, new RegExp(`^# pack "${packName}" sha256 ${crypto.createHash('sha256').update(pack).digest('hex')}$`, 'm'),
    `the recording does not name the pack:\n${text}`);
  const shown = asPicture(await page.evaluate(() => window.__atSave));
  assert.equal(shown.width, 320, 'the game was not on the canvas when the recording was saved');
  const end = endedAt(text);
  const folder = path.join(fixture.work, name);
  fs.mkdirSync(folder, { recursive: true });
  const found = framesLike(simFrames(fixture.sim, folder, file, end - ShownWithinMs, end, ['--levels', packFile]), shown);
  fs.rmSync(folder, { recursive: true, force: true });
  t.diagnostic(`saved at ${end} ms; the canvas was zubzab-sim's frame at ${found.equal.join(', ') || 'none'} ms`);
  assert.ok(found.equal.length > 0,
    `the canvas is none of zubzab-sim --levels's frames of the ${ShownWithinMs} ms before ${end} ms; ` +
    `the nearest, at ${found.closest?.t} ms, has ${found.closest?.differing} pixels different`);
  // Not the ten's frame: the pack's own level is on the canvas.
  const keysOnly = path.join(fixture.work, `${name}-ten.keys`);
  fs.writeFileSync(keysOnly, text.replace(/^# pack .*\n/m, ''));
  fs.mkdirSync(folder, { recursive: true });
  const ten = framesLike(simFrames(fixture.sim, folder, keysOnly, end - ShownWithinMs, end), shown);
  fs.rmSync(folder, { recursive: true, force: true });
  assert.equal(ten.equal.length, 0, 'the canvas is a frame of the ten levels');
  return file;
}

// Ends the program: ESC leaves the game, then the title.
async function endProgram(page) {
  for (let i = 0; i < 3; ++i) {
    await page.keyboard.press('Escape');
    if ((await waitForPicture(page, shots.closing, 2000)).equal) return;
  }
  assert.fail('ESC did not end the program');
}

const linkOf = (text) => zlib.deflateRawSync(Buffer.from(text)).toString('base64url');

async function openLink(browser, fragment) {
  const tab = await openGamePage(browser, fixture.site.url, { viewport: { width: 1280, height: 900 } });
  await tab.page.goto(`${fixture.site.url}#pack=${fragment}`);
  await tab.page.reload({ waitUntil: 'load' });
  return tab;
}

describe('level packs in the page', () => {
  let tab;
  let saved;
  let recording;

  before(async () => {
    saved = await downloadsTo(fixture.chromium.browser, downloads);
    tab = await openGamePage(fixture.chromium.browser, fixture.site.url, { viewport: { width: 1280, height: 900 } });
  });
  after(async () => tab?.page.close());

  it('refuses a bad pack from the picker with every error, and the game plays on', { timeout: 30000 }, async () => {
    const { page } = tab;
    assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
    const broken = path.join(fixture.work, 'broken.pack');
    fs.writeFileSync(broken, 'pack "Broken"\nlevel\nBar 1 2 3\nSetColor 9\n');
    await page.click('#levels');
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#open-pack')]);
    await chooser.accept([broken]);
    const said = await waitForNote(page, (said) => said.problem);
    assert.equal(said.shown, true);
    assert.match(said.text, /^broken\.pack cannot be played:\nline 3, column \d+: .*\nline 4, column \d+: .*$/);
    assert.equal(await page.evaluate(() => document.getElementById('levels-panel').hidden), false, 'the errors are not shown');
    // No new run: the introduction is still there, and the ten play.
    assert.ok((await waitForPicture(page, shots.intro, 1000)).equal, 'the bad pack changed the game');
    assert.equal(await page.$eval('#levels-playing', (element) => element.textContent), 'Playing the ten levels of the game.');
    await page.keyboard.press('Escape');
  });

  it('plays a pack dropped while the program runs as zubzab-sim --levels plays it, and names it in recordings', { timeout: 90000 }, async (t) => {
    const { page } = tab;
    await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), dropFile(page, '#stage', examplePack)]);
    assert.match(await page.$eval('#levels', (element) => element.textContent), /Levels: Through/);
    recording = await playAndCompare(t, page, saved, examplePack, 'dropped');
  });

  it('replays a recording of a pack with that pack, and says which pack it needs without it', { timeout: 60000 }, async (t) => {
    const { page } = tab;
    await endProgram(page);
    // With the ten levels chosen the recording is another game.
    await page.click('#levels');
    await page.click('#builtin-pack');
    assert.ok((await waitForPicture(page, shots.intro, 5000)).equal, 'the ten levels did not start the program');
    await page.click('#recordings');
    let [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#watch-recording')]);
    await chooser.accept([recording]);
    const refused = await waitForNote(page, (said) => said.problem, 'recording-note');
    assert.match(refused.text, /cannot be watched: it was recorded with the level pack "Through" \(sha256 [0-9a-f]{64}\): open that pack under Levels first$/);
    await page.keyboard.press('Escape');
    // The pack, chosen while the ten play, starts a fresh program; so does
    // the recording then, and it plays as zubzab-sim --levels plays it.
    await page.click('#levels');
    [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#open-pack')]);
    await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), chooser.accept([examplePack])]);
    await page.click('#recordings');
    [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#watch-recording')]);
    await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), chooser.accept([recording])]);
    const loadedAt = await page.evaluate(() => performance.now());
    const watching = await waitForNote(page, (said) => said.text !== '', 'recording-note');
    assert.deepEqual(watching, { shown: true, text: `Watching ${path.basename(recording)}.`, problem: false });
    await sleep(2600);
    const shown = asPicture(await page.evaluate(snapshotInPage));
    const pageMs = Math.round((await page.evaluate(() => performance.now())) - loadedAt);
    const folder = path.join(fixture.work, 'replayed');
    fs.mkdirSync(folder, { recursive: true });
    const found = framesLike(simFrames(fixture.sim, folder, recording, pageMs - 1200, pageMs + 100, ['--levels', examplePack]), shown);
    fs.rmSync(folder, { recursive: true, force: true });
    t.diagnostic(`${pageMs} ms after the load the canvas was zubzab-sim's frame at ${found.equal.join(', ') || 'none'} ms`);
    assert.ok(found.equal.length > 0, `the replay's canvas is none of zubzab-sim --levels's frames; ` +
      `the nearest, at ${found.closest?.t} ms, has ${found.closest?.differing} pixels different`);
  });

  it('plays a #pack= link made with zlib as zubzab-sim --levels plays the file', { timeout: 90000 }, async (t) => {
    const linked = await openLink(fixture.chromium.browser, linkOf(fs.readFileSync(examplePack, 'utf8')));
    try {
      const said = await waitForNote(linked.page, (said) => said.text !== '');
      assert.deepEqual(said, { shown: true, text: 'Playing the level pack "Through" of the link.', problem: false });
      assert.match(await linked.page.$eval('#levels', (element) => element.textContent), /Levels: Through/);
      await playAndCompare(t, linked.page, saved, examplePack, 'linked');
      // Share gives the same pack back: a link that inflates to the file.
      await linked.page.click('#levels');
      await linked.page.click('#share-pack');
      let link = '';
      for (let i = 0; i < 100 && !link; ++i) {
        link = await linked.page.$eval('#pack-link', (field) => field.value);
        await sleep(20);
      }
      const fragment = new URL(link).hash.replace(/^#pack=/, '');
      assert.match(fragment, /^[A-Za-z0-9_-]+$/);
      t.diagnostic(`Share's link to ${path.basename(examplePack)}: ${fragment.length} characters after #pack=`);
      assert.equal(zlib.inflateRawSync(Buffer.from(fragment, 'base64url')).toString('utf8'), fs.readFileSync(examplePack, 'utf8'));
      assert.deepEqual(linked.problems, []);
    } finally {
      await linked.page.close();
    }
  });

  const hostile = [
    ['not base64url', 'abc$%^&*', /damaged/],
    ['one character too many for base64', 'abcde', /damaged/],
    ['too long', 'A'.repeat(64 * 1024 + 1), /too long/],
    ['not deflated', Buffer.from('pack "X"\nlevel\n').toString('base64url'), /damaged/],
    ['inflating past the file bound', zlib.deflateRawSync(Buffer.alloc(256 * 1024 + 1, 'a')).toString('base64url'), /more than any level pack/],
    ['not text', zlib.deflateRawSync(Buffer.from([0xff, 0xfe, 0x80])).toString('base64url'), /not text/],
    ['not a pack', linkOf('level\nBar 1 2 3\n'), /^The link's level pack cannot be played:\nline 2, column 1: Bar takes 4 numbers, found 3\nthe pack has no name/],
  ];
  for (const [what, fragment, words] of hostile) {
    it(`says so of a link that is ${what}, and plays the ten levels`, { timeout: 30000 }, async () => {
      const linked = await openLink(fixture.chromium.browser, fragment);
      try {
        const said = await waitForNote(linked.page, (said) => said.problem);
        assert.equal(said.problem, true, `no problem said: ${said.text}`);
        assert.match(said.text, words);
        assert.ok((await waitForPicture(linked.page, shots.intro, 10000)).equal, 'no introduction');
        assert.equal(await linked.page.$eval('#levels-playing', (element) => element.textContent),
          'Playing the ten levels of the game.');
      } finally {
        await linked.page.close();
      }
    });
  }

  // The other side of two bounds above: a link of just the most characters
  // (a stored deflate block of 49,152 bytes is 65,536 in base64url), and one
  // that inflates to just the file bound, play.
  const head = 'pack "Edge"\nlevel\nCutGoalGap 160\n';
  const atBounds = [
    ['of the most characters', zlib.deflateRawSync(Buffer.from(head.padEnd(49152 - 5, '#')), { level: 0 }).toString('base64url'), 64 * 1024],
    ['inflating to the file bound', linkOf(head.padEnd(256 * 1024, '#')), null],
  ];
  for (const [what, fragment, length] of atBounds) {
    it(`plays a link ${what}`, { timeout: 30000 }, async () => {
      if (length !== null) assert.equal(fragment.length, length);
      const linked = await openLink(fixture.chromium.browser, fragment);
      try {
        const said = await waitForNote(linked.page, (said) => said.text !== '');
        assert.deepEqual(said, { shown: true, text: 'Playing the level pack "Edge" of the link.', problem: false });
        assert.match(await linked.page.$eval('#levels', (element) => element.textContent), /Levels: Edge/);
      } finally {
        await linked.page.close();
      }
    });
  }

  it('is reached with Tab, left with Esc, and its buttons take Enter and Space from the game', { timeout: 30000 }, async (t) => {
    const page = (await openGamePage(fixture.chromium.browser, fixture.site.url, { viewport: { width: 1280, height: 900 } })).page;
    try {
      assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
      const focused = () => page.evaluate(() => document.activeElement.id);
      let reached = false;
      for (let i = 0; i < 12 && !reached; ++i) {
        await page.keyboard.press('Tab');
        reached = (await focused()) === 'levels';
      }
      assert.ok(reached, 'Tab never reached the Levels button');
      await page.keyboard.press('Enter');
      assert.equal(await page.evaluate(() => document.getElementById('levels-panel').hidden), false, 'Enter did not open the panel');
      assert.equal(await focused(), 'open-pack', 'the panel did not take the focus');
      await page.keyboard.press('Tab');
      assert.equal(await focused(), 'save-pack');
      // Space on Share acts on it, not on the game: the introduction stays.
      await page.keyboard.press('Tab');
      await page.keyboard.press(' ');
      for (let i = 0; i < 100 && (await note(page)).text === ''; ++i) await sleep(20);
      assert.match((await note(page)).text, /link to the pack/);
      const link = await page.$eval('#pack-link', (field) => field.value);
      assert.equal(zlib.inflateRawSync(Buffer.from(new URL(link).hash.slice('#pack='.length), 'base64url')).toString('utf8'),
        fs.readFileSync(path.resolve(here, '../../assets/zubzab.pack'), 'utf8'), 'Share did not link the ten levels');
      t.diagnostic(`Share's link to the ten levels: ${new URL(link).hash.length - '#pack='.length} characters after #pack=`);
      assert.ok((await waitForPicture(page, shots.intro, 1000)).equal, 'Space on Share reached the game');
      await page.keyboard.press('Escape');
      assert.equal(await page.evaluate(() => document.getElementById('levels-panel').hidden), true, 'Esc did not close the panel');
      assert.equal(await focused(), 'levels', 'the focus did not go back to the Levels button');
      assert.ok((await waitForPicture(page, shots.intro, 1000)).equal, 'Esc reached the game');
    } finally {
      await page.close();
    }
  });

  it('left no errors in the console', () => {
    assert.deepEqual(tab.problems, []);
  });
});

