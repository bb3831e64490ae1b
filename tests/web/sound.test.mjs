// SPDX-License-Identifier: MIT
// The page's sound is the window's and the WAV's: the samples that leave
// the page's audio graph are those of zubzab-sim's --wav for the same
// keys, sample for sample, once the two are aligned; the page's audio
// clock stops in silence, while muted and at the program's end. Over a
// long tune, warm and on a browser's first page, every note starts at its
// place on the game's time, rests and all.
//
//   node --test sound.test.mjs     (settings as browser.test.mjs's)

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { installAudioTap, takeAudio, tapReady, tonesIn } from './lib/audio_tap.mjs';
import { browserFixture } from './lib/browser_fixture.mjs';
import { launchChromium } from './lib/chromium.mjs';
import { exposeGameModule, forceSampleRate } from './lib/game_module.mjs';
import { openGamePage, sleep, waitForPicture } from './lib/game_page.mjs';
import { runSim } from './lib/sim.mjs';
import { readWav } from './lib/wav.mjs';

// zubzab-sim's WAV files are at this rate; the page's context is made to
// run at it too, so that the two can be held sample against sample.
const Rate = 48000;
// The tune is heard this long: nearly three passes, each with four rests.
const TuneMs = 40000;
// Every note within this of its place, with one offset for the whole tune.
const MaxNoteDeviationMs = 2;

let simWav;
let tuneChanges;

const fixture = browserFixture('sound', {
  setUp: ({ sim, work }) => {
    const wav = path.join(work, 'title.wav');
    const log = path.join(work, 'title.sound');
    runSim(sim, ['--keys', '100:space', '--until', String(TuneMs + 5000), '--wav', wav, '--sound-log', log]);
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

// The notes of a tune, from its first sound on for TuneMs, as times (ms)
// from that first sound.
function notesOf(samples, start) {
  const length = Math.min(samples.length - start, (TuneMs * Rate) / 1000);
  const wave = Float32Array.from(samples.subarray(start, start + length), (sample) => sample / 32768);
  // The last note may be cut off by the end of the recording.
  return tonesIn({ samples: wave, rate: Rate }).slice(0, -1).map((tone) => ({
    start: tone.start * 1000, end: tone.end * 1000, hz: tone.hz,
  }));
}

// The page's notes against the WAV's, note for note: how far each start and
// end is from its place, with the one offset that suits them all best.
function noteDeviations(tune) {
  const heard = notesOf(tune.samples, tune.start);
  const made = notesOf(simWav.samples, firstSound(simWav.samples));
  const count = Math.min(heard.length, made.length);
  const offsets = [];
  let wrongPitch = 0;
  for (let i = 0; i < count; ++i) {
    if (Math.abs(heard[i].hz - made[i].hz) > 0.01 * made[i].hz) ++wrongPitch;
    offsets.push(heard[i].start - made[i].start, heard[i].end - made[i].end);
  }
  const offset = (Math.max(...offsets) + Math.min(...offsets)) / 2;
  const deviations = offsets.map((d) => d - offset);
  const worst = deviations.reduce((a, d) => (Math.abs(d) > Math.abs(a) ? d : a), 0);
  const at = deviations.indexOf(worst) >> 1;
  return {
    heard: heard.length, made: made.length, wrongPitch,
    maxDeviation: Math.abs(worst),
    summary: `${heard.length} notes heard, ${made.length} in the WAV, ${wrongPitch} at another pitch; ` +
             `with one offset (${offset.toFixed(2)} ms) every start and end within ${Math.abs(worst).toFixed(2)} ms, ` +
             `the worst note ${at + 1}, ${made[at]?.start.toFixed(0)} ms in`,
  };
}

function checkNotes(t, tune) {
  const found = noteDeviations(tune);
  t.diagnostic(found.summary);
  assert.ok(found.made > 100, `the WAV has ${found.made} notes`);
  assert.ok(found.heard === found.made && found.wrongPitch === 0, found.summary);
  assert.ok(found.maxDeviation <= MaxNoteDeviationMs, found.summary);
}

// Records each key's moment on the page's clock, before the page hears it.
async function noteKeys(page) {
  await page.evaluateOnNewDocument(() => {
    window.addEventListener('keydown', () => { window.__zubzabKeyAt = performance.now(); }, true);
  });
}

// The audio clock against the page's, as the context says where its
// output stands now, and the last key's moment.
async function outputStamp(page) {
  return page.evaluate(() => {
    const context = window.__zubzabContexts[0];
    const { contextTime, performanceTime } = context.getOutputTimestamp();
    return { contextTime, performanceTime, keyAt: window.__zubzabKeyAt, baseLatency: context.baseLatency,
             outputLatency: context.outputLatency, currentTime: context.currentTime, now: performance.now() };
  });
}

// The tune that followed the last key: its samples, where its first sound
// is, and when that sound left the page after the key, by `stamp` (the
// device's own output latency, which the page cannot shorten, left out).
async function takeTune(page, stamp) {
  const heard = await takeAudio(page);
  assert.equal(heard.rate, Rate);
  const samples = Int16Array.from(heard.samples, (sample) => Math.round(sample * 32768));
  const start = firstSound(samples);
  const firstMs = ((heard.firstFrame + start) / Rate - stamp.contextTime - stamp.outputLatency) * 1000 +
                  stamp.performanceTime;
  const renderedMs = ((heard.firstFrame + start) / Rate - stamp.currentTime) * 1000 + stamp.now;
  const delay = `the first note ${(firstMs - stamp.keyAt).toFixed(1)} ms after the key, as it left the page ` +
                `(${(renderedMs - stamp.keyAt).toFixed(1)} ms by the audio clock's place as the page reads it) ` +
                `(the device: a buffer of ${(stamp.baseLatency * 1000).toFixed(1)} ms, ` +
                `${(stamp.outputLatency * 1000).toFixed(1)} ms more to its output)`;
  return { samples, start, delay };
}

// Whether the audio clock ever stood while `during` ran, once it had
// started.
async function clockStood(page, during) {
  await waitForState(page, 'running', 2000);
  await page.evaluate(() => {
    const context = window.__zubzabContexts[0];
    window.__zubzabStood = context.state !== 'running';
    context.onstatechange = () => { if (context.state !== 'running') window.__zubzabStood = true; };
  });
  await during();
  return page.evaluate(() => window.__zubzabStood);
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
        await noteKeys(page);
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

  let stood;

  it("plays the title tune's first note as zubzab-sim's WAV, sample for sample", { timeout: TuneMs + 30000 }, async (t) => {
    const { page } = tab;
    await takeAudio(page);
    await page.keyboard.press('Space');
    assert.ok((await waitForPicture(page, shots.title, 5000)).equal, 'no title screen');
    let stamp;
    stood = await clockStood(page, async () => {
      await sleep(1000);
      stamp = await outputStamp(page);
      await sleep(TuneMs);
    });
    tune = await takeTune(page, stamp);
    t.diagnostic(tune.delay);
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

  // A rest is no silence to stop the audio clock in: the phrase after it
  // would start off its beat.
  it('plays every note of a long tune at its place, the clock running throughout', (t) => {
    assert.ok(tune, 'no tune was heard');
    checkNotes(t, tune);
    assert.equal(stood, false, 'the audio clock stood during the tune');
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

// A browser's first page, whose first key is the first gesture: the sound
// starts with the tune, and its first note and first rest are as long as
// anywhere.
describe('the speaker on a first page', () => {
  let chromium;
  let tab;
  before(async () => {
    chromium = await launchChromium();
    tab = await openGamePage(chromium.browser, fixture.site.url, {
      viewport: { width: 1280, height: 800 },
      beforeLoad: async (page) => {
        await forceSampleRate(page, Rate);
        await installAudioTap(page);
        await noteKeys(page);
      },
    });
  });
  after(async () => {
    await tab?.page.close();
    await chromium?.close();
  });

  let tune;

  it('plays every note of a long tune at its place, the first rest whole', { timeout: TuneMs + 30000 }, async (t) => {
    const { page } = tab;
    assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
    await page.keyboard.press('Space');
    assert.ok((await waitForPicture(page, shots.title, 5000)).equal, 'no title screen');
    let stamp;
    const stood = await clockStood(page, async () => {
      await sleep(1000);
      stamp = await outputStamp(page);
      await sleep(TuneMs);
    });
    tune = await takeTune(page, stamp);
    assert.ok(tune.start >= 0, 'no sound came out of the page');
    t.diagnostic(tune.delay);
    checkNotes(t, tune);
    assert.equal(stood, false, 'the audio clock stood during the tune');
  });

  it('left no errors in the console', () => {
    assert.deepEqual(tab.problems, []);
  });
});
