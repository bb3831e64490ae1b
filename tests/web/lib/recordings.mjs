// Key files in and out of the page: downloads kept in a folder, files
// dropped on the page as a player drops them, and zubzab-sim's frames of a
// replay to find the page's picture among.
import fs from 'node:fs';
import path from 'node:path';
import { differingPixels, sleep } from './game_page.mjs';
import { readPng } from './png.mjs';
import { runSim } from './sim.mjs';

// What the browser downloads lands in `folder`.
export async function downloadsTo(browser, folder) {
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
}

// The first complete file in `folder` whose name passes `test`.
export async function waitForDownload(folder, test, timeoutMs = 10000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const name = fs.readdirSync(folder).find((file) => test(file));
    if (name) return path.join(folder, name);
    if (Date.now() > until) return null;
    await sleep(50);
  }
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
// from `fromMs` to `toMs`.
export function simFrames(sim, folder, keysFile, fromMs, toMs) {
  const args = ['--keys-file', keysFile, '--until', String(toMs + 1)];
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
