// SPDX-License-Identifier: MIT
// Key files in and out of the page: downloads kept in a folder, files
// dropped on the page as a player drops them, and zubzab-sim's frames of a
// replay to find the page's picture among.
import fs from 'node:fs';
import path from 'node:path';
import { differingPixels, sleep } from './game_page.mjs';
import { readPng } from './png.mjs';
import { runSim } from './sim.mjs';

// What the browser downloads lands in `folder`. The browser says when a
// download is whole: before that a file of its name may be there, empty,
// while the data is still on its way under another name.
export async function downloadsTo(browser, folder) {
  const session = await browser.target().createCDPSession();
  const names = new Map(); // each download's file name, by the browser's id for it
  const whole = [];
  session.on('Browser.downloadWillBegin', (event) => names.set(event.guid, event.suggestedFilename));
  session.on('Browser.downloadProgress', (event) => {
    if (event.state === 'completed' && names.has(event.guid)) whole.push(names.get(event.guid));
  });
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder, eventsEnabled: true });
  return {
    // The first whole download whose name passes `test`, or null.
    async whole(test, timeoutMs = 10000) {
      const until = Date.now() + timeoutMs;
      for (;;) {
        const name = whole.find((file) => test(file));
        if (name) return path.join(folder, name);
        if (Date.now() > until) return null;
        await sleep(50);
      }
    },
  };
}

// Drags `file` from outside the browser and drops it on the element
// `selector`, through the browser's own drag and drop.
export async function dropFile(page, selector, file) {
  const box = await (await page.$(selector)).boundingBox();
  const at = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  const session = await page.createCDPSession();
  const data = { items: [], files: [file], dragOperationsMask: 1 };
  for (const type of ['dragEnter', 'dragOver', 'drop']) {
    await session.send('Input.dispatchDragEvent', { type, ...at, data });
  }
  await session.detach();
}

// zubzab-sim's frames of a replay of `keysFile`, one for each millisecond
// from `fromMs` to `toMs` (`extra`: more of its arguments, as --levels).
export function simFrames(sim, folder, keysFile, fromMs, toMs, extra = []) {
  const args = [...extra, '--keys-file', keysFile, '--until', String(toMs + 1)];
  const times = [];
  for (let t = Math.max(0, fromMs); t <= toMs; ++t) {
    times.push(t);
    args.push('--shot', `${t}:${path.join(folder, `frame-${t}`)}`);
  }
  runSim(sim, args);
  return times.filter((t) => fs.existsSync(path.join(folder, `frame-${t}.png`)))
    .map((t) => ({ t, ...readPng(path.join(folder, `frame-${t}.png`)) }));
}

// The frames that are `picture` to the pixel, and how close the nearest
// came.
export function framesLike(frames, picture) {
  const differing = frames.map((frame) => ({ t: frame.t, differing: differingPixels(frame, picture) }));
  return {
    equal: differing.filter((frame) => frame.differing === 0).map((frame) => frame.t),
    closest: differing.reduce((best, frame) => (best && best.differing <= frame.differing ? best : frame), null),
  };
}

// zubzab-sim's ball steps of a replay of `keysFile` (as simTrace's).
export function simTraceOfFile(sim, folder, keysFile, untilMs, extra = []) {
  const file = path.join(folder, 'replay-trace.txt');
  runSim(sim, [...extra, '--keys-file', keysFile, '--until', String(untilMs), '--trace', file]);
  return fs.readFileSync(file, 'utf8').trim().split('\n').map((line) => {
    const field = (name) => line.match(new RegExp(`\\b${name}=([^ ]+)`))[1];
    const [x, y] = field('ball').split(',').map(Number);
    return { t: Number(field('t')), x, y, paddle: Number(field('paddle')) };
  });
}

// Where a picture of the play screen has the ball and the paddle (their
// images' top-left corners, as the trace gives them), by their colours.
export function ballAndPaddle(picture, palette) {
  const { width, rgb } = picture;
  const is = (x, y, colour) => {
    const at = (y * width + x) * 3;
    return rgb[at] === colour[0] && rgb[at + 1] === colour[1] && rgb[at + 2] === colour[2];
  };
  let ball = null;
  // Inside the walls (three pixels thick) and above the paddle's row.
  for (let y = 7; y < 175 && !ball; ++y) {
    for (let x = 7; x <= 313; ++x) {
      if (is(x, y, palette[1])) {
        ball = [x - 1, y - 1];
        break;
      }
    }
  }
  let paddle = null;
  for (let x = 7; x <= 313 && paddle === null; ++x) {
    for (let y = 175; y <= 181; ++y) {
      if (is(x, y, palette[2])) {
        paddle = x - 1;
        break;
      }
    }
  }
  return { ball, paddle };
}
