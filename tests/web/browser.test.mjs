// SPDX-License-Identifier: MIT
// The web page of ZubZab in a real browser (Debian's chromium, headless),
// as a player meets it: keys and taps into the page, the canvas's own
// pixels against zubzab-sim's shots of the same moments, the samples that
// leave the page's audio graph, a hidden tab, the console.
//
//   node --test browser.test.mjs
//   ZUBZAB_WEB_SITE   the built site (default: build-web/site)
//   ZUBZAB_SIM        zubzab-sim (default: build/zubzab-sim)
//   ZUBZAB_CHROMIUM   the browser (default: chromium on PATH)

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { changeTime, installAudioTap, takeAudio, tapReady, tonesIn } from './lib/audio_tap.mjs';
import { browserFixture, siteFolder } from './lib/browser_fixture.mjs';
import {
  openGamePage, readCanvas, differingPixels, sleep, startWatching, takeSamples, waitForPicture, waitForSample,
} from './lib/game_page.mjs';
import { pageLayout } from './lib/layout.mjs';
import { gamesOf, paletteOf, simTrace } from './lib/sim.mjs';

// The tune's first notes: the pitch the speaker makes of each (the timer
// divides its clock by a whole number) and how long each lasts, in title
// ticks of 32 ms (its length in the tune plus the tick that starts it).
const PitClockHz = 1193182;
const speakerHz = (hz) => PitClockHz / Math.floor((PitClockHz - 1) / hz);
const TuneStart = [
  { hz: speakerHz(523), ms: 11 * 32 },
  { hz: speakerHz(659), ms: 11 * 32 },
  { hz: speakerHz(784), ms: 11 * 32 },
  { hz: speakerHz(880), ms: 6 * 32 },
  { hz: speakerHz(934), ms: 16 * 32 },
];

let palette;
let firstGame;

const fixture = browserFixture('browser', {
  setUp: ({ sim, work, shots }) => {
    palette = paletteOf(shots.title);
    firstGame = gamesOf(simTrace(sim, work, '100:space,1000:enter', 12000))[0];
  },
});
const { shots } = fixture;

// The step of zubzab-sim's trace that a sample of the canvas shows: the
// ball where that step left it, the paddle at most two steps on.
function stepOf(sample, game) {
  if (!sample?.ball || sample.paddle === null) return null;
  return game.find((step) => step.x === sample.ball[0] && step.y === sample.ball[1] &&
                             Math.abs(step.paddle - sample.paddle) <= 3) || null;
}

function assertFits(layout) {
  assert.equal(layout.title, 'ZubZab');
  assert.ok(layout.scroll.width <= layout.viewport.width && layout.scroll.height <= layout.viewport.height,
    `the page scrolls: ${JSON.stringify(layout.scroll)} in ${JSON.stringify(layout.viewport)}`);
  const { canvas, viewport } = layout;
  assert.ok(canvas.left >= 0 && canvas.top >= 0 && canvas.right <= viewport.width && canvas.bottom <= viewport.height,
    `the picture is not all in view: ${JSON.stringify(canvas)}`);
  // A whole number of device pixels for each game pixel may be a little off 4:3.
  assert.ok(Math.abs(canvas.width / canvas.height / (4 / 3) - 1) <= 0.05, `the picture is not 4:3: ${canvas.width}x${canvas.height}`);
  assert.equal(layout.hint.length, 1, 'one line of hints under the picture');
}

// Which way the paddle goes over the next `ms`, from the samples taken
// after page time `since`: +1 right, -1 left, 0 unclear.
async function paddleWay(page, since, ms = 180) {
  await sleep(ms + 60);
  const xs = (await takeSamples(page)).filter((s) => s.t > since + 40 && s.paddle !== null).map((s) => s.paddle);
  if (xs.length < 4) return { way: 0, xs };
  const steps = xs.slice(1).map((x, i) => Math.sign(x - xs[i])).filter((d) => d !== 0);
  const way = steps.length > 0 && steps.every((d) => d === steps[0]) ? steps[0] : 0;
  return { way, xs };
}

async function pageNow(page) {
  return page.evaluate(() => performance.now());
}

// Waits until the paddle is well away from both ends, so that it does not
// turn there by itself while it is watched; then which way it goes.
async function paddleInTheMiddle(page) {
  const sample = await waitForSample(page, (s) => s.paddle !== null && s.paddle > 70 && s.paddle < 230, 4000);
  assert.ok(sample, 'the paddle never came by the middle of the screen');
  return sample;
}

describe('on a desktop', () => {
  let tab;

  before(async () => {
    tab = await openGamePage(fixture.chromium.browser, fixture.site.url, {
      viewport: { width: 1920, height: 1080 },
      beforeLoad: installAudioTap,
    });
  });
  after(async () => tab?.page.close());

  it('shows the introduction as zubzab-sim does, pixel for pixel', { timeout: 20000 }, async () => {
    const seen = await waitForPicture(tab.page, shots.intro, 10000);
    assert.ok(seen.equal, `${seen.differing} pixels differ from zubzab-sim's introduction`);
    // The cursor blinks: the other half of the time it is gone, and only it.
    const blink = await (async () => {
      for (let i = 0; i < 30; ++i) {
        const canvas = await readCanvas(tab.page);
        const differing = differingPixels(canvas, shots.intro);
        if (differing > 0) return differing;
        await sleep(20);
      }
      return 0;
    })();
    assert.ok(blink > 0 && blink <= 16, `the cursor's blink changed ${blink} pixels (its underline has 16)`);
  });

  it('Alt+Enter and the button fill the screen and leave it; the game does not see them', { timeout: 20000 }, async () => {
    const { page } = tab;
    // The player's part only: the picture (and on touch screens the keys).
    const fullScreen = () => page.evaluate(() => document.fullscreenElement?.id ?? null);
    const waitFor = async (wanted) => {
      for (let i = 0; i < 100 && (await fullScreen()) !== wanted; ++i) await sleep(20);
      return fullScreen();
    };
    const altEnter = async () => {
      await page.keyboard.down('Alt');
      await page.keyboard.press('Enter');
      await page.keyboard.up('Alt');
    };
    await altEnter();
    assert.equal(await waitFor('play'), 'play');
    await altEnter();
    assert.equal(await waitFor(null), null);
    // The button is on the page, not in full screen, which only Alt+Enter
    // (or the browser's own way) leaves.
    await page.click('#full');
    assert.equal(await waitFor('play'), 'play');
    await altEnter();
    assert.equal(await waitFor(null), null);
    // Still the introduction: Enter would have ended it.
    const seen = await waitForPicture(page, shots.intro, 3000);
    assert.ok(seen.equal, 'the introduction went away');
  });

  it('fits the screen without scrolling, the picture at 4:3, no touch controls', async () => {
    const layout = await pageLayout(tab.page);
    assertFits(layout);
    assert.equal(layout.buttons.length, 0, 'touch controls on a desktop without a touch screen');
    assert.ok(layout.canvas.height > 900, `the picture is small on a large screen: ${layout.canvas.height} px high`);
  });

  it("a key leads to the title screen, and the tune's first notes leave the audio graph at their pitches", { timeout: 30000 }, async (t) => {
    const { page } = tab;
    // A click on the page starts the sound, as the first key would.
    await page.click('h1');
    for (let i = 0; i < 100 && !(await tapReady(page)); ++i) await sleep(20);
    assert.ok(await tapReady(page), 'the page made no audio output');
    await page.evaluate(() => {
      window.__keysSeen = [];
      window.addEventListener('keydown', (e) => window.__keysSeen.push([e.key, e.defaultPrevented]));
    });
    await takeAudio(page);
    await page.keyboard.press('Space');
    const seen = await waitForPicture(page, shots.title, 5000);
    assert.ok(seen.equal, `${seen.differing} pixels differ from zubzab-sim's title screen`);
    await sleep(2200);
    const tones = tonesIn(await takeAudio(page));
    assert.ok(tones.length >= TuneStart.length, `only ${tones.length} tones came out: ${JSON.stringify(tones)}`);
    TuneStart.forEach((note, i) => {
      const hz = tones[i].hz;
      assert.ok(Math.abs(hz / note.hz - 1) < 0.001, `note ${i + 1} at ${hz.toFixed(2)} Hz, not ${note.hz.toFixed(2)} Hz`);
    });
    // Each change at its place on the game's timeline: the notes as long
    // as the game timed them, to a small part of a millisecond.
    t.diagnostic(`tones: ${tones.slice(0, TuneStart.length).map((tone) => tone.hz.toFixed(2)).join(', ')} Hz`);
    for (let i = 1; i + 1 < TuneStart.length; ++i) {
      const ms = (changeTime(tones[i], tones[i + 1]) - changeTime(tones[i - 1], tones[i])) * 1000;
      t.diagnostic(`note ${i + 1}: ${ms.toFixed(3)} ms`);
      assert.ok(Math.abs(ms - TuneStart[i].ms) < 0.5, `note ${i + 1} lasted ${ms.toFixed(3)} ms, not ${TuneStart[i].ms} ms`);
    }
  });

  it('Enter starts a game; a hidden tab stands still, is paused when back, and a key goes on where it stood', { timeout: 30000 }, async () => {
    const { page } = tab;
    await startWatching(page, palette);
    await page.keyboard.press('Enter');
    const first = await waitForSample(page, (s) => stepOf(s, firstGame) !== null, 5000);
    assert.ok(first, 'no game on the canvas that zubzab-sim would play');
    await page.evaluate(() => {
      window.__events = [];
      const note = (what) => window.__events.push([what, performance.now()]);
      document.addEventListener('visibilitychange', () => note(document.visibilityState));
      new MutationObserver(() => note(document.title)).observe(document.querySelector('title'), { childList: true });
    });
    await sleep(300);
    // Another tab in front hides this one and takes the focus, as it
    // would for a player.
    const other = await fixture.chromium.browser.newPage();
    await other.bringToFront();
    await sleep(2000);
    await page.bringToFront();
    await other.close();
    await sleep(400);
    // Back, the game stands paused, as the window does after losing the
    // focus, until a key, which the game does not get.
    assert.equal(await page.title(), 'ZubZab (paused)');
    const still = await takeSamples(page);
    assert.ok(still.length > 5 && still.slice(-5).every((s) => JSON.stringify(s.ball) === JSON.stringify(still[still.length - 1].ball)),
      'the ball moved while paused');
    await page.keyboard.press('x');
    await sleep(400);
    assert.equal(await page.title(), 'ZubZab');

    const events = await page.evaluate(() => window.__events);
    const at = (what) => events.find(([name]) => name === what)?.[1];
    assert.deepEqual(events.map(([name]) => name).filter((name) => name === 'hidden' || name === 'visible'), ['hidden', 'visible']);
    const heldFrom = Math.min(at('hidden'), at('ZubZab (paused)') ?? Infinity);
    const heldUntil = at('ZubZab');
    const samples = [...still, ...(await takeSamples(page))];
    const before = samples.filter((s) => s.t < heldFrom && stepOf(s, firstGame)).pop();
    const after = samples.find((s) => s.t > heldUntil && stepOf(s, firstGame));
    assert.ok(before && after, 'the game on the canvas went another way than in zubzab-sim');
    const realMs = after.t - before.t;
    const heldMs = heldUntil - heldFrom;
    const gameMs = stepOf(after, firstGame).t - stepOf(before, firstGame).t;
    // Held, the game went on for the time it was in view and not paused only.
    assert.ok(Math.abs(gameMs - (realMs - heldMs)) < 100,
      `${gameMs} ms of the game passed in ${realMs.toFixed(0)} ms, of which ${heldMs.toFixed(0)} ms hidden or paused`);
  });

  it('the arrows and K and M turn the paddle as the turning rules say', { timeout: 60000 }, async () => {
    const { page } = tab;
    // Left and Right, K and M turn it; k is no turning key, and a key for
    // the way it goes already changes nothing.
    const turns = [
      { key: 'ArrowLeft', then: -1 },
      { key: 'ArrowLeft', then: -1 },
      { key: 'ArrowRight', then: 1 },
      { key: 'k', then: 'same' },
      { key: 'K', then: -1 },
      { key: 'M', then: 1 },
    ];
    for (const turn of turns) {
      await paddleInTheMiddle(page);
      const before = await paddleWay(page, await pageNow(page), 60);
      assert.notEqual(before.way, 0, `the paddle's way is unclear: ${before.xs}`);
      await page.keyboard.press(turn.key);
      const pressed = await pageNow(page);
      const { way, xs } = await paddleWay(page, pressed);
      const expected = turn.then === 'same' ? before.way : turn.then;
      assert.equal(way, expected, `after ${turn.key} the paddle went through ${xs}`);
    }
  });

  it('keeps arrows, space and Enter from the page', async () => {
    const seen = await tab.page.evaluate(() => window.__keysSeen);
    for (const key of [' ', 'Enter', 'ArrowLeft', 'ArrowRight']) {
      const presses = seen.filter(([k]) => k === key);
      assert.ok(presses.length > 0 && presses.every(([, prevented]) => prevented), `${key}: ${JSON.stringify(presses)}`);
    }
  });

  it('ESC ends the game, and ESC at the title ends the program with its closing notice', { timeout: 20000 }, async () => {
    const { page } = tab;
    await page.keyboard.press('Escape');
    let seen = await waitForPicture(page, shots.title, 5000);
    assert.ok(seen.equal, `${seen.differing} pixels differ from zubzab-sim's title screen after ESC`);
    await page.keyboard.press('Escape');
    seen = await waitForPicture(page, shots.closing, 5000);
    assert.ok(seen.equal, `${seen.differing} pixels differ from zubzab-sim's closing notice`);
    const offer = await page.evaluate(() => ({
      shown: !document.getElementById('end').hidden,
      focused: document.activeElement?.id,
    }));
    assert.deepEqual(offer, { shown: true, focused: 'again' });
  });

  it('the program ended, the page starts it again', { timeout: 20000 }, async () => {
    const { page } = tab;
    // Keys meanwhile belong to the page, not to a program that has ended.
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('Enter');
    const seen = await waitForPicture(page, shots.intro, 5000);
    assert.ok(seen.equal, `${seen.differing} pixels differ from zubzab-sim's introduction after the restart`);
    assert.equal(await page.evaluate(() => document.getElementById('end').hidden), true);
    await page.keyboard.press('Space');
    const title = await waitForPicture(page, shots.title, 5000);
    assert.ok(title.equal, 'no title screen in the second run');
  });

  it('left no errors in the console', () => {
    assert.deepEqual(tab.problems, []);
  });
});

describe('on a phone', () => {
  let tab;

  before(async () => {
    tab = await openGamePage(fixture.chromium.browser, fixture.site.url, {
      viewport: { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
      beforeLoad: installAudioTap,
    });
  });
  after(async () => tab?.page.close());

  it('fits the screen without scrolling, with controls for thumbs outside the picture', { timeout: 20000 }, async () => {
    const seen = await waitForPicture(tab.page, shots.intro, 10000);
    assert.ok(seen.equal, `${seen.differing} pixels differ from zubzab-sim's introduction`);
    const layout = await pageLayout(tab.page);
    assertFits(layout);
    assert.deepEqual(layout.buttons.map((b) => b.key).sort(), ['esc', 'left', 'n', 'right', 'space', 'y']);
    for (const { key, box } of layout.buttons) {
      assert.ok(box.width >= 44 && box.height >= 44, `the ${key} button is ${box.width}x${box.height}`);
      assert.ok(box.bottom <= layout.viewport.height && box.right <= layout.viewport.width, `the ${key} button is out of view`);
      assert.ok(box.top >= layout.canvas.bottom, `the ${key} button covers the picture`);
    }
  });

  it('the key button starts, with sound; the arrow buttons turn the paddle', { timeout: 60000 }, async () => {
    const { page } = tab;
    const tap = async (key) => {
      const element = await page.$(`#touch [data-key="${key}"]`);
      await element.tap();
    };
    await tap('space');
    const seen = await waitForPicture(page, shots.title, 5000);
    assert.ok(seen.equal, `${seen.differing} pixels differ from zubzab-sim's title screen`);
    // The tap started the sound, and the tune plays.
    await sleep(1200);
    const tones = tonesIn(await takeAudio(page));
    assert.ok(tones.some((tone) => Math.abs(tone.hz / TuneStart[1].hz - 1) < 0.001),
      `no tune from the phone: ${JSON.stringify(tones.map((tone) => tone.hz))}`);
    await startWatching(page, palette);
    await tap('space');
    for (const turn of [{ key: 'left', then: -1 }, { key: 'right', then: 1 }, { key: 'left', then: -1 }]) {
      await paddleInTheMiddle(page);
      await tap(turn.key);
      const { way, xs } = await paddleWay(page, await pageNow(page));
      assert.equal(way, turn.then, `after the ${turn.key} button the paddle went through ${xs}`);
    }
  });

  it('left no errors in the console', () => {
    assert.deepEqual(tab.problems, []);
  });
});

describe('on a phone, the picture is a key', () => {
  it('a tap on it goes on where any key does and turns the paddle to its side; a held arrow repeats', { timeout: 60000 }, async () => {
    const tab = await openGamePage(fixture.chromium.browser, fixture.site.url, {
      viewport: { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
    });
    try {
      const { page } = tab;
      assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
      const { canvas } = await pageLayout(page);
      const tapSide = (side) => page.touchscreen.tap(canvas.left + canvas.width * (side < 0 ? 0.25 : 0.75), canvas.top + canvas.height / 2);
      await tapSide(-1);
      assert.ok((await waitForPicture(page, shots.title, 5000)).equal, 'a tap on the picture did not go on from the introduction');
      await startWatching(page, palette);
      await tapSide(1);
      assert.ok(await waitForSample(page, (s) => s.paddle !== null, 5000), 'a tap on the title screen started no game');
      for (const side of [-1, 1, -1]) {
        await paddleInTheMiddle(page);
        await tapSide(side);
        const { way, xs } = await paddleWay(page, await pageNow(page));
        assert.equal(way, side, `after a tap on the ${side < 0 ? 'left' : 'right'} half the paddle went through ${xs}`);
      }
      // Held at the wall, the left arrow turns the paddle back each time
      // the wall has turned it; let go, the paddle leaves the wall.
      await paddleInTheMiddle(page);
      const left = await page.$('#touch [data-key="left"]');
      await left.touchStart();
      assert.ok(await waitForSample(page, (s) => s.paddle !== null && s.paddle <= 10, 6000), 'the paddle never reached the left wall');
      await takeSamples(page);
      await sleep(800);
      const atWall = (await takeSamples(page)).filter((s) => s.paddle !== null).map((s) => s.paddle);
      await left.touchEnd();
      assert.ok(atWall.length > 10 && Math.max(...atWall) < 30, `the held arrow did not keep the paddle at the wall: ${atWall}`);
      const { way, xs } = await paddleWay(page, await pageNow(page), 400);
      assert.equal(way, 1, `let go, the paddle stayed at the wall: ${xs}`);
      assert.deepEqual(tab.problems, []);
    } finally {
      await tab.page.close();
    }
  });
});

describe('without Web Audio', () => {
  it('plays silently after one warning', { timeout: 20000 }, async () => {
    const tab = await openGamePage(fixture.chromium.browser, fixture.site.url, {
      viewport: { width: 1024, height: 768 },
      beforeLoad: (page) => page.evaluateOnNewDocument(() => {
        delete window.AudioContext;
        delete window.webkitAudioContext;
      }),
    });
    try {
      assert.ok((await waitForPicture(tab.page, shots.intro, 10000)).equal, 'no introduction');
      await tab.page.keyboard.press('Space');
      assert.ok((await waitForPicture(tab.page, shots.title, 5000)).equal, 'no title screen');
      await tab.page.keyboard.press('Enter');
      await sleep(300);
      const warnings = tab.messages.filter((m) => m.type === 'warn' || m.type === 'warning');
      assert.equal(warnings.length, 1, JSON.stringify(warnings));
      assert.match(warnings[0].text, /no sound/);
      // The page says it too, where the player looks for the sound.
      assert.equal(await tab.page.$eval('#mute', (button) => button.textContent), 'No sound');
      assert.match(await tab.page.$eval('#mute', (button) => button.title), /this browser cannot play the game's sound/);
      assert.deepEqual(tab.problems, []);
    } finally {
      await tab.page.close();
    }
  });
});

describe('the site', () => {
  const SiteFiles = ['check.js', 'check_worker.js', 'editor.js', 'gamepads.js', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png', 'index.html', 'levels.js', 'page.js', 'page_canvas.js', 'page_constants.js', 'panel.js', 'recording.js', 'screen_fit.js',
    'speaker_synth.wasm', 'speaker_worklet.js', 'sw.js', 'zubzab.js', 'zubzab.wasm', 'zubzab.webmanifest'];

  it('is one folder of static files, under 320 KB in all', () => {
    const files = fs.readdirSync(siteFolder).sort();
    assert.deepEqual(files, SiteFiles);
    const bytes = files.reduce((sum, file) => sum + fs.statSync(path.join(siteFolder, file)).size, 0);
    assert.ok(bytes < 320 * 1024, `${bytes} bytes`);
  });

  it('was asked only for its own files, each of which it had', () => {
    // The service worker fetches the rest of the site when it can.
    const asked = [...new Set(fixture.site.requests.map((r) => `${r.url} ${r.status}`))].sort();
    const served = ['/', ...SiteFiles.map((f) => `/${f}`)].map((u) => `${u} 200`);
    assert.deepEqual(asked.filter((request) => !served.includes(request)), []);
    for (const needed of ['/ 200', '/page.js 200', '/zubzab.js 200', '/zubzab.wasm 200']) assert.ok(asked.includes(needed), needed);
  });
});
