// SPDX-License-Identifier: MIT
// The page's sound is the window's and the WAV's: the samples that leave
// the page's audio graph are those of zubzab-sim's --wav for the same
// keys, sample for sample, once the two are aligned; the page's audio
// clock stops in silence, while muted and at the program's end.
//
//   node --test sound.test.mjs     (settings as browser.test.mjs's)

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { installAudioTap, takeAudio, tapReady } from './lib/audio_tap.mjs';
import { browserFixture } from './lib/browser_fixture.mjs';
import { exposeGameModule, forceSampleRate } from './lib/game_module.mjs';
import { openGamePage, sleep, waitForPicture } from './lib/game_page.mjs';
import { runSim } from './lib/sim.mjs';
import { readWav } from './lib/wav.mjs';

// zubzab-sim's WAV files are at this rate; the page's context is made to
// run at it too, so that the two can be held sample against sample.
const Rate = 48000;

let simWav;
let tuneChanges;

const fixture = browserFixture('sound', {
  setUp: ({ sim, work }) => {
    const wav = path.join(work, 'title.wav');
    const log = path.join(work, 'title.sound');
    runSim(sim, ['--keys', '100:space', '--until', '4000', '--wav', wav, '--sound-log', log]);
    simWav = readWav(wav);
    assert.equal(simWav.rate, Rate);
    tuneChanges = fs.readFileSync(log, 'utf8').trim().split('\n').map((line) => Number(line.split(' ')[0]));
  },
});
const { shots } = fixture;

const firstSound = (samples) => samples.findIndex((sample) => sample !== 0);
// The page's output is floating point; the WAV's 16-bit samples, each
// exact in it, should come out as they are.
const MaxSampleDifference = 1;

// The page's tune against the WAV's for its first `notes` notes, both
// aligned at their first sound.
function compareWithWav(tune, notes) {
  const simStart = firstSound(simWav.samples);
  const length = ((tuneChanges[notes] - tuneChanges[0]) * Rate) / 1000;
  let maxDifference = 0;
  let differing = 0;
  let firstDiffering = -1;
  for (let i = 0; i < length; ++i) {
    const heard = tune.samples[tune.start + i];
    const difference = heard === undefined ? Infinity : Math.abs(heard - simWav.samples[simStart + i]);
    if (difference > 0) {
      ++differing;
      if (firstDiffering < 0) firstDiffering = i;
    }
    maxDifference = Math.max(maxDifference, difference);
  }
  const where = firstDiffering < 0 ? '' : `, the first ${((firstDiffering / Rate) * 1000).toFixed(2)} ms in`;
  return {
    maxDifference,
    summary: `${notes} notes, ${length} samples from the first sound (page sample ${tune.start}, WAV sample ` +
             `${simStart}): ${differing} differ, by at most ${maxDifference}${where}`,
  };
}

async function contextState(page) {
  return page.evaluate(() => window.__zubzabContexts.map((context) => context.state));
}

async function waitForState(page, state, timeoutMs) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const states = await contextState(page);
    if (states.length === 1 && states[0] === state) return true;
    if (Date.now() > until) return false;
    await sleep(50);
  }
}

describe('the speaker in the page', () => {
  let tab;

  before(async () => {
    tab = await openGamePage(fixture.chromium.browser, fixture.site.url, {
      viewport: { width: 1280, height: 800 },
      beforeLoad: async (page) => {
        await forceSampleRate(page, Rate);
        await installAudioTap(page);
        await exposeGameModule(page);
      },
    });
  });
  after(async () => tab?.page.close());

  it('stops its audio clock while the introduction is silent', { timeout: 20000 }, async () => {
    const { page } = tab;
    assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
    await page.click('h1');
    for (let i = 0; i < 100 && !(await tapReady(page)); ++i) await sleep(20);
    assert.ok(await tapReady(page), 'the page made no audio output');
    assert.ok(await waitForState(page, 'suspended', 5000), `the audio clock runs on: ${await contextState(page)}`);
  });

  // The tune as the page played it, and where it starts.
  let tune;

  it("plays the title tune's first note as zubzab-sim's WAV, sample for sample", { timeout: 30000 }, async (t) => {
    const { page } = tab;
    await takeAudio(page);
    await page.keyboard.press('Space');
    assert.ok((await waitForPicture(page, shots.title, 5000)).equal, 'no title screen');
    await sleep(2500);
    const heard = await takeAudio(page);
    assert.equal(heard.rate, Rate);
    const samples = Int16Array.from(heard.samples, (sample) => Math.round(sample * 32768));
    tune = { samples, start: firstSound(samples) };
    assert.ok(tune.start >= 0, 'no sound came out of the page');
    const found = compareWithWav(tune, 1);
    t.diagnostic(found.summary);
    assert.ok(found.maxDifference <= MaxSampleDifference, found.summary);
  });

  // The first note comes after a wait for a key, and the game draws the
  // title before its first delay: that note must still last what it lasts
  // in virtual time, or the wave's phase carries the difference into every
  // note after it.
  it("plays the title tune's first five notes as zubzab-sim's WAV, sample for sample", (t) => {
    assert.ok(tune, 'no tune was heard');
    const found = compareWithWav(tune, 5);
    t.diagnostic(found.summary);
    assert.ok(found.maxDifference <= MaxSampleDifference, found.summary);
  });

  it('stops while muted, and sounds again', { timeout: 20000 }, async () => {
    const { page } = tab;
    await page.evaluate(() => window.__zubzabModule.setMuted(true));
    assert.ok(await waitForState(page, 'suspended', 5000), `the audio clock runs on while muted: ${await contextState(page)}`);
    await takeAudio(page);
    await sleep(500);
    const muted = await takeAudio(page);
    await page.evaluate(() => window.__zubzabModule.setMuted(false));
    await sleep(300);
    await takeAudio(page);
    await sleep(500);
    const unmuted = await takeAudio(page);
    assert.ok(muted.samples.every((sample) => sample === 0), 'sound came out while muted');
    assert.ok(unmuted.samples.some((sample) => Math.abs(sample) > 0.1), 'no sound after the mute ended');
  });

  it("stops its audio clock at the program's end", { timeout: 20000 }, async () => {
    const { page } = tab;
    await page.keyboard.press('Escape');
    assert.ok((await waitForPicture(page, shots.closing, 5000)).equal, 'no closing notice');
    assert.ok(await waitForState(page, 'suspended', 5000), `the audio clock runs on: ${await contextState(page)}`);
    await takeAudio(page);
    await sleep(500);
    assert.equal((await takeAudio(page)).samples.length, 0, 'the audio graph still runs');
  });

  it('left no errors in the console', () => {
    assert.deepEqual(tab.problems, []);
  });
});
