// SPDX-License-Identifier: MIT
// The window's controls in the page, in headless chromium: the Pause key,
// a game controller (the page's Gamepad API scripted by the test), the
// sound switch and its memory, and the keys that are the page's own.
//
//   node --test controls.test.mjs   (ZUBZAB_WEB_SITE, ZUBZAB_SIM, ZUBZAB_CHROMIUM as for browser.test.mjs)

import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { installAudioTap, takeAudio, tapReady, tonesIn } from './lib/audio_tap.mjs';
import { browserFixture } from './lib/browser_fixture.mjs';
import { openGamePage, sleep, startWatching, takeSamples, waitForPicture, waitForSample } from './lib/game_page.mjs';
import { pageLayout } from './lib/layout.mjs';
import { dropFile } from './lib/recordings.mjs';
import { gamesOf, paletteOf, simTrace } from './lib/sim.mjs';

let palette;
let firstGame;

const fixture = browserFixture('controls', {
  setUp: ({ sim, work, shots }) => {
    palette = paletteOf(shots.title);
    firstGame = gamesOf(simTrace(sim, work, '100:space,1000:enter', 12000))[0];
  },
});
const { shots } = fixture;

const stepOf = (sample) => (!sample?.ball || sample.paddle === null ? null :
  firstGame.find((step) => step.x === sample.ball[0] && step.y === sample.ball[1] && Math.abs(step.paddle - sample.paddle) <= 3) || null);

// Which way the paddle goes over the next while: +1 right, -1 left, 0 unclear.
async function paddleWay(page, ms = 240) {
  await takeSamples(page);
  await sleep(ms);
  const xs = (await takeSamples(page)).filter((s) => s.paddle !== null).map((s) => s.paddle);
  const steps = xs.slice(1).map((x, i) => Math.sign(x - xs[i])).filter((d) => d !== 0);
  return { way: steps.length > 2 && steps.every((d) => d === steps[0]) ? steps[0] : 0, xs };
}

async function paddleInTheMiddle(page) {
  const sample = await waitForSample(page, (s) => s.paddle !== null && s.paddle > 80 && s.paddle < 220, 5000);
  assert.ok(sample, 'the paddle never came by the middle of the screen');
}

describe('the Pause key', () => {
  it('holds the game and its sound; the next key goes on and is not the game\'s; the game never knew', { timeout: 40000 }, async () => {
    const tab = await openGamePage(fixture.chromium.browser, fixture.site.url, { viewport: { width: 1280, height: 800 }, beforeLoad: installAudioTap });
    try {
      const { page } = tab;
      assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
      await page.keyboard.press('Space');
      assert.ok((await waitForPicture(page, shots.title, 5000)).equal, 'no title screen');
      for (let i = 0; i < 100 && !(await tapReady(page)); ++i) await sleep(20);
      await startWatching(page, palette);
      await page.keyboard.press('Enter');
      await paddleInTheMiddle(page);
      const before = await paddleWay(page);
      assert.notEqual(before.way, 0, `the paddle's way is unclear: ${before.xs}`);
      const last = (await waitForSample(page, (s) => stepOf(s) !== null, 2000));
      await page.keyboard.press('Pause');
      const pausedAt = await page.evaluate(() => performance.now());
      await sleep(200);
      assert.equal(await page.title(), 'ZubZab (paused)');
      await takeSamples(page);
      await takeAudio(page);
      await sleep(1000);
      const still = (await takeSamples(page)).map((s) => JSON.stringify([s.ball, s.paddle]));
      assert.ok(still.length > 10 && new Set(still).size === 1, `the game moved while paused: ${[...new Set(still)].length} pictures`);
      const { samples } = await takeAudio(page);
      const loudest = samples.reduce((m, v) => Math.max(m, Math.abs(v)), 0);
      assert.ok(loudest < 0.001, `the speaker was heard while paused (${loudest})`);

      // The other way: had the game got the key, the paddle would turn.
      const other = before.way > 0 ? 'ArrowLeft' : 'ArrowRight';
      await page.keyboard.press(other);
      const resumedAt = await page.evaluate(() => performance.now());
      const after = await paddleWay(page);
      assert.equal(after.way, before.way, `the key that ended the pause turned the paddle: ${after.xs}`);
      assert.equal(await page.title(), 'ZubZab');
      const next = await waitForSample(page, (s) => s.t > resumedAt && stepOf(s) !== null, 2000);
      assert.ok(last && next, 'the game went another way than in zubzab-sim');
      const gameMs = stepOf(next).t - stepOf(last).t;
      const realMs = next.t - last.t - (resumedAt - pausedAt);
      assert.ok(Math.abs(gameMs - realMs) < 100, `${gameMs} ms of the game in ${realMs.toFixed(0)} ms not paused`);
      assert.deepEqual(tab.problems, []);
    } finally {
      await tab.page.close();
    }
  });
});

// A controller with the standard layout, played by the test: the page
// sees it through navigator.getGamepads.
async function installGamepad(page) {
  await page.evaluateOnNewDocument(() => {
    const pad = { index: 0, id: 'Test pad (STANDARD GAMEPAD)', connected: true, mapping: 'standard', timestamp: 0,
      buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })), axes: [0, 0, 0, 0] };
    const pads = [];
    navigator.getGamepads = () => pads.slice();
    window.__pad = {
      plug(on) {
        pads.length = 0;
        if (on) pads.push(pad);
        window.dispatchEvent(new Event(on ? 'gamepadconnected' : 'gamepaddisconnected'));
      },
      button(i, down) { pad.buttons[i] = { pressed: down, touched: down, value: down ? 1 : 0 }; },
      stick(x) { pad.axes[0] = x; },
    };
  });
}

describe('a game controller', () => {
  it("plays by the window's table, comes and goes, and moves the touch keys aside", { timeout: 60000 }, async () => {
    const tab = await openGamePage(fixture.chromium.browser, fixture.site.url, {
      viewport: { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
      beforeLoad: installGamepad,
    });
    try {
      const { page } = tab;
      const pad = (script) => page.evaluate(script);
      const press = async (i) => {
        await pad(`__pad.button(${i}, true)`);
        await sleep(80);
        await pad(`__pad.button(${i}, false)`);
        await sleep(80);
      };
      assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
      assert.equal((await pageLayout(page)).input, 'touch');
      // Held when it is plugged in, a button is not pressed.
      await pad('__pad.button(0, true)');
      await pad('__pad.plug(true)');
      await sleep(300);
      await pad('__pad.button(0, false)');
      await sleep(500);
      assert.ok((await waitForPicture(page, shots.intro, 1000)).equal, 'a button held at plugging in was taken as a press');
      // A goes on from the first prompt.
      await press(0);
      assert.ok((await waitForPicture(page, shots.title, 5000)).equal, 'A did not go on to the title');
      const layout = await pageLayout(page);
      assert.equal(layout.input, 'pad');
      assert.equal(layout.buttons.length, 0, 'the touch keys stay while the controller plays');
      assert.match(layout.hint.join(), /d-pad/);
      await startWatching(page, palette);
      await press(9); // Start
      await paddleInTheMiddle(page);
      // The stick: halfway turns; back but not into the dead zone does
      // nothing; back into it and out the same way turns again.
      const ways = [];
      for (const [action, expected] of [
        [['__pad.stick(-0.6)'], -1],
        [['__pad.stick(-0.3)', '__pad.stick(0.3)'], -1],
        [['__pad.stick(0.6)'], 1],
        [['__pad.stick(0)', '__pad.button(14, true)'], -1],
        [['__pad.button(14, false)', '__pad.button(15, true)'], 1],
      ]) {
        await paddleInTheMiddle(page);
        for (const step of action) {
          await pad(step);
          await sleep(60);
        }
        const { way, xs } = await paddleWay(page);
        ways.push(way);
        assert.equal(way, expected, `after ${action.join(', ')} the paddle went through ${xs}`);
      }
      await pad('__pad.button(15, false)');
      // Unplugged, it is forgotten; plugged in again, it plays again.
      await pad('__pad.plug(false)');
      await sleep(200);
      await pad('__pad.plug(true)');
      await sleep(200);
      await press(1); // B: ESC ends the game
      assert.ok((await waitForPicture(page, shots.title, 5000)).equal, 'B did not end the game');
      // A touch brings the keys back.
      await page.touchscreen.tap(180, 100);
      await sleep(200);
      assert.equal((await pageLayout(page)).buttons.length, 6, 'no touch keys after a touch');
      assert.deepEqual(tab.problems, []);
    } finally {
      await tab.page.close();
    }
  });

  it('alone plays from the first prompt to the closing notice and again, with sound', { timeout: 40000 }, async () => {
    const tab = await openGamePage(fixture.chromium.browser, fixture.site.url, {
      viewport: { width: 1280, height: 800 },
      beforeLoad: async (page) => {
        await installGamepad(page);
        await installAudioTap(page);
      },
    });
    try {
      const { page } = tab;
      const press = async (i) => {
        await page.evaluate(`__pad.button(${i}, true)`);
        await sleep(80);
        await page.evaluate(`__pad.button(${i}, false)`);
        await sleep(80);
      };
      assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
      await page.evaluate('__pad.plug(true)');
      await sleep(100);
      await press(0);
      assert.ok((await waitForPicture(page, shots.title, 5000)).equal, 'A did not go on to the title');
      for (let i = 0; i < 100 && !(await tapReady(page)); ++i) await sleep(20);
      await takeAudio(page);
      await sleep(1200);
      assert.ok(tonesIn(await takeAudio(page)).length > 0, 'no tune after a start by the pad alone');
      await press(1); // B: ESC on the title ends the program
      assert.ok((await waitForPicture(page, shots.closing, 5000)).equal, 'B did not end the program');
      await page.waitForSelector('#end:not([hidden])');
      for (const button of [9, 0]) { // Start, then A, each "Play again"
        await press(button);
        assert.ok((await waitForPicture(page, shots.intro, 5000)).equal, `button ${button} did not play again`);
        await press(1); // B at the first prompt: the closing notice at once
        assert.ok((await waitForPicture(page, shots.closing, 5000)).equal, 'B did not end the program');
      }
      assert.deepEqual(tab.problems, []);
    } finally {
      await tab.page.close();
    }
  });

  it('turns by its stick as the window does: halfway out, and again only after the dead zone or the other side', async () => {
    const tab = await openGamePage(fixture.chromium.browser, fixture.site.url, { viewport: { width: 800, height: 600 } });
    try {
      const sides = await tab.page.evaluate(() => {
        const after = ZubZabGamepads.stickSideAfter;
        return [
          after('centre', -0.5), after('centre', -0.48), after('left', -0.3), after('left', -0.2),
          after('left', 0.3), after('left', 0.5), after('right', 0.24), after('right', 0.25), after('centre', 1),
        ];
      });
      assert.deepEqual(sides, ['left', 'centre', 'left', 'centre', 'left', 'right', 'centre', 'right', 'right']);
    } finally {
      await tab.page.close();
    }
  });
});

// The lines of a text screen, down to the last with something on it.
const screenLines = (lines) => {
  const trimmed = lines.map((line) => line.trimEnd());
  while (trimmed.length > 0 && trimmed[trimmed.length - 1] === '') trimmed.pop();
  return trimmed;
};

// The fixture plays the first game to the end of level 1 (zubzab-sim
// shows it); the next level's three balls are lost, and the game asks.
const clearLevel1 = path.join(path.dirname(fileURLToPath(import.meta.url)), '../fixtures/clear-level-1.keys');

describe('for screen readers', () => {
  it("each screen's words are spoken as a player needs them, the closing notice stays, the picture has a name", { timeout: 60000 }, async () => {
    const tab = await openGamePage(fixture.chromium.browser, fixture.site.url, {
      viewport: { width: 1280, height: 800 },
      // Everything the region says, in order.
      beforeLoad: (page) => page.evaluateOnNewDocument(() => {
        window.__said = [];
        document.addEventListener('DOMContentLoaded', () => {
          const region = document.getElementById('spoken');
          new MutationObserver(() => window.__said.push(region.textContent)).observe(region, { childList: true, characterData: true, subtree: true });
        });
      }),
    });
    try {
      const { page } = tab;
      const spoken = async (wanted) => {
        let text = null;
        for (let i = 0; i < 100; ++i) {
          text = await page.$eval('#spoken', (region) => region.textContent);
          if (wanted === undefined || text === wanted) break;
          await sleep(20);
        }
        return text;
      };
      const named = () => page.evaluate(() => {
        const shown = document.querySelector('#stage canvas:not([hidden])');
        return [document.getElementById('stage').dataset.scale, shown.getAttribute('role'), shown.getAttribute('aria-label')];
      });
      assert.equal(await page.$eval('#spoken', (region) => region.getAttribute('aria-live')), 'polite');
      assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
      const intro = screenLines(shots.intro.text).join('\n') + '\n';
      assert.equal(await spoken(intro), intro);
      await page.keyboard.press('Space');
      assert.ok((await waitForPicture(page, shots.title, 5000)).equal, 'no title screen');
      assert.equal(await spoken('Zub-Zab\nPress any key to begin, Master Zub-Zabber!\n'), 'Zub-Zab\nPress any key to begin, Master Zub-Zabber!\n');
      await page.keyboard.press('Escape');
      assert.ok((await waitForPicture(page, shots.closing, 5000)).equal, 'no closing notice');
      const closing = screenLines(shots.closing.text).join('\n') + '\n';
      assert.equal(await spoken(closing), closing);
      await sleep(1000);
      assert.equal(await spoken(), closing, 'the closing notice was not left to be read');
      // The picture shown has a name, on the smooth path and on a whole scale.
      assert.deepEqual(await named(), ['smooth', 'img', "The game's screen"]);
      await page.setViewport({ width: 1920, height: 1200 });
      await sleep(300);
      assert.deepEqual(await named(), ['4x5', 'img', "The game's screen"]);

      // A game to the prompt after it, watched: each attempt says its level
      // and lives, and the prompt is read.
      await page.evaluate(() => { window.__said = []; });
      await dropFile(page, '#stage', clearLevel1);
      const wanted = ['Level 1\nLives left : 3\n', 'Level 2\nLives left : 3\n', 'Level 2\nLives left : 2\n',
        'Level 2\nLives left : 1\n', 'Continue? [Y/N]\n'];
      let said = [];
      for (const until = Date.now() + 40000; Date.now() < until;) {
        said = await page.evaluate(() => window.__said);
        if (said.includes(wanted[wanted.length - 1])) break;
        await sleep(200);
      }
      const heard = said.filter((text) => wanted.includes(text));
      assert.deepEqual(heard.filter((text, i) => text !== heard[i - 1]), wanted, `said: ${JSON.stringify(said)}`);
      assert.deepEqual(tab.problems, []);
    } finally {
      await tab.page.close();
    }
  });
});

describe("the page's own keys and switches", () => {
  it('the sound switch and Ctrl+M silence the game, are not the game\'s, and are remembered', { timeout: 40000 }, async () => {
    const context = await fixture.chromium.browser.createBrowserContext();
    try {
      const open = () => openGamePage(context, fixture.site.url, { viewport: { width: 1280, height: 800 }, beforeLoad: installAudioTap });
      // What the audio graph made before the switch may still be on its
      // way to the tap (later on a busy machine): it is let through first.
      const heard = async (page) => {
        await takeAudio(page);
        await sleep(300);
        await takeAudio(page);
        await sleep(1200);
        return tonesIn(await takeAudio(page)).length > 0;
      };
      let tab = await open();
      let { page } = tab;
      assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
      await page.keyboard.press('Space');
      assert.ok((await waitForPicture(page, shots.title, 5000)).equal, 'no title screen');
      for (let i = 0; i < 100 && !(await tapReady(page)); ++i) await sleep(20);
      assert.ok(await heard(page), 'no tune on the title screen');
      await page.click('#mute');
      assert.equal(await page.$eval('#mute', (b) => b.getAttribute('aria-pressed')), 'true');
      assert.equal(await heard(page), false, 'the tune played on, muted');
      // Ctrl+M switches it back, and is not the game's (it would be Enter,
      // and start a game).
      await page.keyboard.down('Control');
      await page.keyboard.press('KeyM');
      await page.keyboard.up('Control');
      assert.ok(await heard(page), 'no tune after Ctrl+M');
      assert.ok((await waitForPicture(page, shots.title, 1000)).equal, 'Ctrl+M reached the game');
      await page.keyboard.down('Control');
      await page.keyboard.press('KeyM');
      await page.keyboard.up('Control');
      assert.deepEqual(tab.problems, []);
      await page.close();

      // The next visit starts muted.
      tab = await open();
      page = tab.page;
      assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
      assert.equal(await page.$eval('#mute', (b) => b.textContent), 'Sound: off');
      await page.keyboard.press('Space');
      assert.ok((await waitForPicture(page, shots.title, 5000)).equal, 'no title screen');
      for (let i = 0; i < 100 && !(await tapReady(page)); ++i) await sleep(20);
      assert.equal(await heard(page), false, 'the remembered switch was not kept');
      assert.deepEqual(tab.problems, []);
    } finally {
      await context.close();
    }
  });

  it('Tab moves the focus and is not a key for the game; after the end no hint says a key starts', { timeout: 30000 }, async () => {
    const tab = await openGamePage(fixture.chromium.browser, fixture.site.url, { viewport: { width: 1280, height: 800 } });
    try {
      const { page } = tab;
      assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement?.tagName), 'BUTTON');
      await sleep(500);
      assert.ok((await waitForPicture(page, shots.intro, 1000)).equal, 'Tab went on from the introduction');
      await page.evaluate(() => document.activeElement.blur());
      const hints = async () => (await pageLayout(page)).hint.join(' ');
      assert.match(await hints(), /Any key starts/);
      await page.keyboard.press('Escape');
      await page.waitForSelector('#end:not([hidden])');
      assert.doesNotMatch(await hints(), /key starts/i);
      const style = await page.evaluate(() => ({
        overscroll: [getComputedStyle(document.documentElement).overscrollBehaviorY, getComputedStyle(document.body).overscrollBehaviorY],
        touch: [getComputedStyle(document.getElementById('play')).touchAction,
          getComputedStyle(document.querySelector('#touch [data-key="left"]')).touchAction],
      }));
      // A drag that starts on the game or a key neither pans nor reloads the page.
      assert.deepEqual(style.overscroll, ['none', 'none']);
      assert.deepEqual(style.touch, ['none', 'none']);
      assert.deepEqual(tab.problems, []);
    } finally {
      await tab.page.close();
    }
  });

  it('Enter and Space press each of its buttons and never reach the game; Tab goes into the panel, Esc leaves it', { timeout: 60000 }, async () => {
    const tab = await openGamePage(fixture.chromium.browser, fixture.site.url, {
      viewport: { width: 1280, height: 800 },
      beforeLoad: (page) => page.evaluateOnNewDocument(() => {
        window.addEventListener('zubzab-open', (event) => { window.__game = event.detail; });
        // "Save recording" is seen to save, and nothing is downloaded.
        window.__saved = 0;
        const click = HTMLAnchorElement.prototype.click;
        HTMLAnchorElement.prototype.click = function () {
          if (this.download) window.__saved += 1;
          else click.call(this);
        };
      }),
    });
    try {
      const { page } = tab;
      // The keys the game got in this run, from its recording.
      const gameKeys = () => page.evaluate(() => __game.recording().split('\n').filter((line) => /^\d+:/.test(line)));
      const focused = () => page.evaluate(() => document.activeElement?.id || '');
      const openPanel = async () => {
        if (await page.$eval('#recording-panel', (panel) => panel.hidden)) await page.click('#recordings');
      };
      assert.ok((await waitForPicture(page, shots.intro, 10000)).equal, 'no introduction');
      await page.keyboard.press('Space');
      assert.ok((await waitForPicture(page, shots.title, 5000)).equal, 'no title screen');
      const keys = await gameKeys();
      assert.equal(keys.length, 1, `the recording does not show the game's key: ${keys}`);

      const buttons = [
        { id: 'mute', state: () => page.$eval('#mute', (b) => b.getAttribute('aria-pressed')) },
        { id: 'levels', state: () => page.$eval('#levels-panel', (panel) => panel.hidden) },
        { id: 'recordings', state: () => page.$eval('#recording-panel', (panel) => panel.hidden) },
        { id: 'save-recording', before: openPanel, state: () => page.evaluate(() => __saved) },
        { id: 'watch-recording', before: openPanel, chooses: true },
        // Last: in full screen the page's other buttons are out of sight.
        { id: 'full', state: () => page.evaluate(() => document.fullscreenElement?.id || '') },
      ];
      for (const key of ['Enter', 'Space']) {
        for (const button of buttons) {
          if (button.before) await button.before();
          await page.focus(`#${button.id}`);
          if (button.chooses) {
            const chooser = page.waitForFileChooser({ timeout: 3000 });
            await sleep(50);
            await page.keyboard.press(key);
            await (await chooser).cancel();
          } else {
            const before = await button.state();
            await page.keyboard.press(key);
            await sleep(300);
            assert.notEqual(await button.state(), before, `${key} on #${button.id} did not press it`);
          }
          assert.deepEqual(await gameKeys(), keys, `${key} on #${button.id} reached the game`);
          assert.ok((await waitForPicture(page, shots.title, 1000)).equal, `${key} on #${button.id} moved the game on`);
        }
        if (await page.evaluate(() => !!document.fullscreenElement)) await page.evaluate(() => document.exitFullscreen());
      }

      // Tab goes along the page's buttons and into the open panel; Esc
      // closes the panel, back on its button, and leaves the buttons.
      if (!(await page.$eval('#recording-panel', (panel) => panel.hidden))) await page.click('#recordings');
      await page.focus('#full');
      const path = [];
      for (const key of ['Tab', 'Tab', 'Tab', 'Enter', 'Tab', 'Escape', 'Escape']) {
        await page.keyboard.press(key);
        await sleep(50);
        path.push(`${key}:${await focused()}`);
      }
      assert.deepEqual(path, ['Tab:mute', 'Tab:levels', 'Tab:recordings', 'Enter:save-recording', 'Tab:watch-recording',
        'Escape:recordings', 'Escape:']);
      assert.equal(await page.$eval('#recording-panel', (panel) => panel.hidden), true);
      assert.deepEqual(await gameKeys(), keys, 'Tab, Enter or Esc reached the game');
      assert.ok((await waitForPicture(page, shots.title, 1000)).equal, 'Tab, Enter or Esc moved the game on');

      // "Play again", focused at the closing notice, by either key: the new
      // run starts without that key.
      for (const key of ['Enter', 'Space']) {
        await page.keyboard.press('Escape');
        await page.waitForSelector('#end:not([hidden])');
        assert.equal(await focused(), 'again');
        await page.keyboard.press(key);
        assert.ok((await waitForPicture(page, shots.intro, 5000)).equal, `${key} on "Play again" did not play again`);
        await sleep(300);
        assert.deepEqual(await gameKeys(), [], `${key} on "Play again" reached the new run`);
      }
      assert.deepEqual(tab.problems, []);
    } finally {
      await tab.page.close();
    }
  });

  it('offers no full-screen button where the browser has no full screen', { timeout: 20000 }, async () => {
    const tab = await openGamePage(fixture.chromium.browser, fixture.site.url, {
      viewport: { width: 1024, height: 768 },
      beforeLoad: (page) => page.evaluateOnNewDocument(() => {
        delete Element.prototype.requestFullscreen;
        Object.defineProperty(Document.prototype, 'fullscreenEnabled', { get: () => false });
      }),
    });
    try {
      assert.ok((await waitForPicture(tab.page, shots.intro, 10000)).equal, 'no introduction');
      assert.deepEqual((await pageLayout(tab.page)).tools.map((b) => b.id), ['mute', 'levels', 'recordings']);
      assert.deepEqual(tab.problems, []);
    } finally {
      await tab.page.close();
    }
  });
});
