// SPDX-License-Identifier: MIT
// The level editor in the page: a level drawn with the tools by mouse, by
// touch and by keyboard is saved as the text it shows, and its picture is
// a frame that zubzab-sim --levels plays from the saved file, to the
// pixel; undo goes back through the text byte for byte; the keyboard
// alone reaches every tool; a file too large to be a pack is refused with
// its message.
//
//   node --test editor.test.mjs     (settings as browser.test.mjs's)

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { after, before, describe, it } from 'node:test';

import { browserFixture } from './lib/browser_fixture.mjs';
import { openGamePage, sleep, waitForPicture } from './lib/game_page.mjs';
import { downloadsTo, dropFile, framesLike } from './lib/recordings.mjs';
import { readPng } from './lib/png.mjs';
import { runSim } from './lib/sim.mjs';

const Start = 'pack "Drawn"\nlevel\nCutGoalGap 160\n';

let downloads;
const fixture = browserFixture('editor', {
  setUp: ({ work }) => {
    downloads = path.join(work, 'downloads');
    fs.mkdirSync(downloads);
  },
});
const { shots } = fixture;

const editorText = (page) => page.$eval('#ed-text', (area) => area.value);

async function picture(page) {
  const { data } = await page.evaluate(() => {
    const pixels = document.getElementById('ed-picture').getContext('2d').getImageData(0, 0, 320, 200).data;
    let binary = '';
    for (let i = 0; i < pixels.length; i += 4) binary += String.fromCharCode(pixels[i], pixels[i + 1], pixels[i + 2]);
    return { data: btoa(binary) };
  });
  return { width: 320, height: 200, rgb: Buffer.from(data, 'base64') };
}

// The page's point of the picture's pixel (x, y).
async function pagePoint(page, x, y) {
  const box = await (await page.$('#ed-over')).boundingBox();
  return { x: box.x + (x + 0.5) * box.width / 320, y: box.y + (y + 0.5) * box.height / 200 };
}

// Chooses `value` in the select `id` from the keyboard: Tab to it from
// the picture, then its option by arrows.
async function chooseByKeyboard(page, id, value) {
  await page.focus('#ed-over');
  for (let i = 0; i < 40 && !(await page.evaluate((id) => document.activeElement.id === id, id)); ++i) {
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
  }
  assert.equal(await page.evaluate(() => document.activeElement.id), id, `Tab does not reach #${id}`);
  const values = await page.$eval(`#${id}`, (select) => [...select.options].map((option) => option.value));
  const from = values.indexOf(await page.$eval(`#${id}`, (select) => select.value));
  const to = values.indexOf(value);
  assert.ok(to >= 0, `#${id} has no ${value}`);
  for (let i = from; i !== to; i += Math.sign(to - from)) await page.keyboard.press(to > from ? 'ArrowDown' : 'ArrowUp');
  assert.equal(await page.$eval(`#${id}`, (select) => select.value), value);
}

// Moves the picture's cursor to (x, y) by arrows (shift: ten at a time).
async function cursorTo(page, x, y) {
  await page.focus('#ed-over');
  const at = async () => (await page.$eval('#ed-at', (span) => span.textContent)).match(/^(\d+), (\d+)/).slice(1).map(Number);
  let [cx, cy] = await at();
  const press = async (key, by) => {
    if (by === 10) await page.keyboard.down('Shift');
    await page.keyboard.press(key);
    if (by === 10) await page.keyboard.up('Shift');
  };
  while (cx !== x || cy !== y) {
    if (cx !== x) {
      const by = Math.abs(x - cx) >= 10 ? 10 : 1;
      await press(x > cx ? 'ArrowRight' : 'ArrowLeft', by);
    } else {
      const by = Math.abs(y - cy) >= 10 ? 10 : 1;
      await press(y > cy ? 'ArrowDown' : 'ArrowUp', by);
    }
    [cx, cy] = await at();
  }
}

describe('the level editor', () => {
  let tab;
  let saved;

  before(async () => {
    saved = await downloadsTo(fixture.chromium.browser, downloads);
    tab = await openGamePage(fixture.chromium.browser, fixture.site.url, { viewport: { width: 1280, height: 900, hasTouch: true } });
    assert.ok((await waitForPicture(tab.page, shots.intro, 10000)).equal, 'no introduction');
  });
  after(async () => tab?.page.close());

  it('is fetched only when opened, from the Levels panel', { timeout: 20000 }, async () => {
    const { page } = tab;
    // The service worker keeps the file for offline play; the page runs it
    // only when asked.
    const loaded = () => page.evaluate(() => typeof ZubZabEditor !== 'undefined');
    assert.equal(await loaded(), false, 'the editor was loaded unasked');
    await page.click('#levels');
    await page.click('#edit-pack');
    await page.waitForSelector('#editor:not([hidden])', { timeout: 5000 });
    assert.equal(await loaded(), true, 'the editor was not fetched');
    // Without the page's players the buttons are not there to press.
    const hidden = await page.evaluate(() => ({
      play: document.getElementById('ed-play').hidden === !(window.ZubZabLevels && ZubZabLevels.playFrom),
      check: document.getElementById('ed-check').hidden === !window.ZubZabCheck,
    }));
    assert.deepEqual(hidden, { play: true, check: true });
  });

  it('draws by mouse, touch and keyboard what zubzab-sim --levels plays from the saved file', { timeout: 90000 }, async (t) => {
    const { page } = tab;
    await page.$eval('#ed-text', (area, text) => { area.value = text; area.dispatchEvent(new Event('input')); }, Start);
    const texts = [await editorText(page)];
    // Mouse: a rectangle, dragged.
    await page.select('#ed-tool', 'rectangle');
    await page.select('#ed-colour', '2');
    let from = await pagePoint(page, 40, 60);
    let to = await pagePoint(page, 120, 100);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(to.x, to.y, { steps: 5 });
    await page.mouse.up();
    texts.push(await editorText(page));
    assert.match(texts[1], /^Rectangle 40 60 120 100$/m);
    // Touch: a disc, its rim dragged out from its centre, as pointer events.
    await page.select('#ed-tool', 'disc');
    await page.select('#ed-fill', 'HatchFill');
    from = await pagePoint(page, 220, 80);
    to = await pagePoint(page, 240, 80);
    await page.touchscreen.touchStart(from.x, from.y);
    await page.touchscreen.touchMove(to.x, to.y);
    await page.touchscreen.touchEnd();
    texts.push(await editorText(page));
    assert.match(texts[2], /^Circle 220 80 20\nSetFillStyle HatchFill 2\nFloodFill 220 80 2$/m);
    // Keyboard: a bar, corner by corner, and an obstacle.
    await chooseByKeyboard(page, 'ed-tool', 'bar');
    await chooseByKeyboard(page, 'ed-colour', '1');
    await cursorTo(page, 200, 130);
    await page.keyboard.press('Enter');
    await cursorTo(page, 300, 140);
    await page.keyboard.press('Enter');
    texts.push(await editorText(page));
    assert.match(texts[3], /^Bar 200 130 300 140$/m);
    await chooseByKeyboard(page, 'ed-tool', 'obstacle');
    await cursorTo(page, 60, 120);
    await page.keyboard.press('Enter');
    await cursorTo(page, 180, 120);
    await page.keyboard.press('Enter');
    texts.push(await editorText(page));
    assert.match(texts[4], /^Obstacle 120 60 180 60 right$/m);

    // Saved, it is the text shown, and the picture is a frame of it.
    await page.click('#ed-save');
    const file = await saved.whole((name) => name === 'drawn.pack');
    assert.ok(file, 'Save downloaded nothing');
    assert.equal(fs.readFileSync(file, 'utf8'), texts[4]);
    const folder = path.join(fixture.work, 'frames');
    fs.mkdirSync(folder);
    const args = ['--levels', file, '--keys', '100:x,1000:x', '--until', '2000', '--trace', path.join(folder, 'trace')];
    runSim(fixture.sim, args);
    const first = Number(fs.readFileSync(path.join(folder, 'trace'), 'utf8').match(/^t=(\d+)/)[1]);
    const frames = [];
    for (let at = first - 15; at <= first; ++at) args.push('--shot', `${at}:${path.join(folder, String(at))}`);
    runSim(fixture.sim, args);
    for (let at = first - 15; at <= first; ++at) frames.push({ t: at, ...readPng(path.join(folder, `${at}.png`)) });
    const found = framesLike(frames, await picture(page));
    t.diagnostic(`the picture is zubzab-sim's frame at ${found.equal.join(', ') || 'none'} ms (first step at ${first} ms)`);
    assert.ok(found.equal.length > 0, `the nearest frame, at ${found.closest?.t} ms, has ${found.closest?.differing} pixels different`);

    // Shared, it is a link to the very bytes saved, which a second page
    // opens and plays (the links' own tests compare such a page's play
    // with zubzab-sim --levels, frame by frame).
    await page.click('#ed-share');
    await page.waitForFunction(() => document.getElementById('ed-link').value !== '', { timeout: 5000 });
    const link = await page.$eval('#ed-link', (field) => field.value);
    assert.equal(zlib.inflateRawSync(Buffer.from(new URL(link).hash.replace(/^#pack=/, ''), 'base64url')).toString('utf8'),
      texts[4], 'the link is not the pack saved');
    const second = await openGamePage(fixture.chromium.browser, fixture.site.url);
    try {
      await second.page.goto(link);
      await second.page.reload({ waitUntil: 'load' });
      await second.page.waitForFunction(() => document.getElementById('levels-note').textContent !== '', { timeout: 10000 });
      assert.equal(await second.page.$eval('#levels-note', (note) => note.textContent), 'Playing the level pack "Drawn" of the link.');
      assert.deepEqual(second.problems, []);
    } finally {
      await second.page.close();
    }

    // Undo goes back stroke by stroke to the very bytes, and redo forward.
    for (let i = texts.length - 2; i >= 0; --i) {
      await page.click('#ed-undo');
      assert.equal(await editorText(page), texts[i]);
    }
    for (let i = 1; i < texts.length; ++i) {
      await page.click('#ed-redo');
      assert.equal(await editorText(page), texts[i]);
    }
    assert.deepEqual(tab.problems, []);
  });

  it('reaches every tool from the keyboard, each writing into the text', { timeout: 60000 }, async () => {
    const { page } = tab;
    const tools = await page.$eval('#ed-tool', (select) => [...select.options].map((option) => option.value));
    assert.equal(tools.length, 9);
    for (const tool of tools) {
      await chooseByKeyboard(page, 'ed-tool', tool);
      const before = await editorText(page);
      await cursorTo(page, 150, 150);
      await page.keyboard.press('Enter');
      if (await page.$eval('#ed-at', (span) => span.textContent.includes('from'))) {
        await cursorTo(page, 160, 155);
        await page.keyboard.press('Enter');
      }
      assert.notEqual(await editorText(page), before, `${tool} wrote nothing`);
      assert.equal(await page.$eval('#ed-errors', (element) => element.textContent), '', `${tool} wrote a bad operation`);
    }
  });

  it('shows errors at their line and keeps the last good picture', { timeout: 20000 }, async () => {
    const { page } = tab;
    const good = await picture(page);
    await page.$eval('#ed-text', (area) => { area.value += 'Bar 1 2 3\n'; area.dispatchEvent(new Event('input')); });
    const lines = (await editorText(page)).split('\n').length - 1;
    const said = await page.$eval('#ed-errors', (element) => element.textContent);
    assert.equal(said, `line ${lines}, column 1: Bar takes 4 numbers, found 3`);
    assert.deepEqual(await picture(page), good);
    // A NUL byte would end the text where the game reads it.
    await page.$eval('#ed-text', (area) => { area.value = area.value.replace('Bar 1 2 3\n', 'Bar 1 2 3 4\0\n'); area.dispatchEvent(new Event('input')); });
    assert.equal(await page.$eval('#ed-errors', (element) => element.textContent), 'the text holds a NUL byte, which no level pack does');
    assert.deepEqual(await picture(page), good);
    await page.$eval('#ed-text', (area) => { area.value = area.value.replace('Bar 1 2 3 4\0\n', ''); area.dispatchEvent(new Event('input')); });
  });

  it('adds, removes and moves levels as whole blocks of the text', { timeout: 20000 }, async () => {
    const { page } = tab;
    const three = 'pack "Three"\n# the head\nlevel\nCutGoalGap 60\nlevel # second\nCutGoalGap 160\nlevel\nCutGoalGap 260\n';
    const cases = [
      { level: '2', press: 'up', text: 'pack "Three"\n# the head\nlevel # second\nCutGoalGap 160\nlevel\nCutGoalGap 60\nlevel\nCutGoalGap 260\n', now: '1' },
      { level: '2', press: 'down', text: 'pack "Three"\n# the head\nlevel\nCutGoalGap 60\nlevel\nCutGoalGap 260\nlevel # second\nCutGoalGap 160\n', now: '3' },
      { level: '1', press: 'up', text: three, now: '1' },
      { level: '3', press: 'down', text: three, now: '3' },
      { level: '2', press: 'remove', text: 'pack "Three"\n# the head\nlevel\nCutGoalGap 60\nlevel\nCutGoalGap 260\n', now: '2' },
      { level: '1', press: 'add', text: 'pack "Three"\n# the head\nlevel\nCutGoalGap 60\nlevel\nCutGoalGap 160\nlevel # second\nCutGoalGap 160\nlevel\nCutGoalGap 260\n', now: '2' },
    ];
    for (const { level, press, text, now } of cases) {
      await page.$eval('#ed-text', (area, text) => { area.value = text; area.dispatchEvent(new Event('input')); }, three);
      await page.select('#ed-level', level);
      await page.click(`#ed-${press}`);
      assert.equal(await editorText(page), text, `${press} on level ${level}`);
      assert.equal(await page.$eval('#ed-level', (select) => select.value), now, `the level edited after ${press} on ${level}`);
      assert.equal(await page.$eval('#ed-level', (select) => select.length), text.split('\nlevel').length - 1);
    }
    // The level chosen is scrolled to in the text.
    await page.click('#ed-ten');
    const scrolledTo = async (level) => {
      await page.select('#ed-level', level);
      return page.$eval('#ed-text', (area) => area.scrollTop / (area.scrollHeight - area.clientHeight));
    };
    assert.ok(await scrolledTo('10') > 0.9, 'the text is not at level 10');
    assert.ok(await scrolledTo('1') < 0.2, 'the text is not at level 1');
    // A pack of one level keeps it.
    const one = 'pack "One"\nlevel\nCutGoalGap 60\n';
    await page.$eval('#ed-text', (area, text) => { area.value = text; area.dispatchEvent(new Event('input')); }, one);
    await page.click('#ed-remove');
    assert.equal(await editorText(page), one);
  });

  it("hands the text and the level to the page's Play and Check", { timeout: 20000 }, async () => {
    const { page } = tab;
    await page.click('#ed-close');
    await page.evaluate(() => {
      window.asked = [];
      ZubZabLevels.playFrom = (text, level, onBack) => { window.asked.push(['play', text, level]); window.back = onBack; };
      window.ZubZabCheck = { run: (text, level, onProgress) => {
        window.asked.push(['check', text, level]);
        onProgress(0.5);
        return Promise.resolve({ cleared: false, recording: null, message: 'Level 2 was not cleared.' });
      } };
    });
    await page.click('#levels');
    await page.click('#edit-pack');
    const text = 'pack "Two"\nlevel\nCutGoalGap 60\nlevel\nCutGoalGap 260\n';
    await page.$eval('#ed-text', (area, text) => { area.value = text; area.dispatchEvent(new Event('input')); }, text);
    await page.select('#ed-level', '2');
    await page.click('#ed-play');
    assert.equal(await page.$eval('#editor', (element) => element.hidden), true, 'the editor stays over the game');
    await page.evaluate(() => window.back());
    assert.equal(await page.$eval('#editor', (element) => element.hidden), false, 'the editor is not back');
    await page.click('#ed-check');
    await sleep(50);
    assert.deepEqual(await page.evaluate(() => window.asked), [['play', text, 1], ['check', text, 1]]);
    assert.equal(await page.$eval('#ed-errors', (element) => element.textContent), 'Level 2 was not cleared.');
  });

  it('refuses a dropped file larger than any pack, and keeps the text', { timeout: 20000 }, async () => {
    const { page } = tab;
    const before = await editorText(page);
    const big = path.join(fixture.work, 'big.pack');
    fs.writeFileSync(big, Buffer.alloc(10 * 1024 * 1024, 'level\n'));
    await dropFile(page, '#ed-text', big);
    let said = '';
    for (let i = 0; i < 50 && !said; ++i, await sleep(20)) said = await page.$eval('#ed-errors', (element) => element.textContent);
    assert.equal(said, `big.pack is too large to be a level pack (${10 * 1024 * 1024} bytes, at most ${256 * 1024}).`);
    assert.equal(await editorText(page), before);
    assert.equal(await page.evaluate(() => location.hash), '', 'the dropped file reached the page');
  });

  it('keeps the pack being edited over a reload', { timeout: 30000 }, async () => {
    const { page } = tab;
    const before = await editorText(page);
    await page.reload({ waitUntil: 'load' });
    assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
    await page.click('#levels');
    await page.click('#edit-pack');
    await page.waitForSelector('#editor:not([hidden])', { timeout: 5000 });
    assert.equal(await editorText(page), before);
  });
});
