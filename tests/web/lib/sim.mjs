// SPDX-License-Identifier: MIT
// zubzab-sim's shots and traces: what the same game shows at the same
// moment, in virtual time. The browser's canvas is held up against them.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { readPng } from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

export function findSim() {
  const sim = process.env.ZUBZAB_SIM || path.resolve(here, '../../../build/zubzab-sim');
  if (!fs.existsSync(sim)) throw new Error(`no zubzab-sim at ${sim} (build it first, or set ZUBZAB_SIM)`);
  return sim;
}

export function runSim(sim, args) {
  const run = spawnSync(sim, args, { encoding: 'utf8', timeout: 60000 });
  if (run.error) throw run.error;
  if (run.status !== 0) throw new Error(`zubzab-sim ${args.join(' ')} failed: ${run.stderr}`);
  return run;
}

// A shot at `timeMs` of a run with `keys`: the picture (RGB) and its text.
export function simShot(sim, folder, name, keys, timeMs, untilMs = timeMs + 1000) {
  const file = path.join(folder, name);
  const args = ['--until', String(untilMs), '--shot', `${timeMs}:${file}`];
  if (keys) args.push('--keys', keys);
  runSim(sim, args);
  return { ...readPng(`${file}.png`), text: fs.readFileSync(`${file}.txt`, 'utf8').split('\n') };
}

// The colours of the graphics screen's four numbers, from a shot's picture
// and its digits.
export function paletteOf(shot) {
  const palette = [];
  shot.text.slice(0, shot.height).forEach((line, y) => {
    for (let x = 0; x < line.length; ++x) {
      const colour = Number(line[x]);
      if (palette[colour]) continue;
      const at = (y * shot.width + x) * 3;
      palette[colour] = [shot.rgb[at], shot.rgb[at + 1], shot.rgb[at + 2]];
    }
  });
  return palette;
}

// The ball steps of a run: virtual time, the ball's and the paddle's places.
export function simTrace(sim, folder, keys, untilMs) {
  const file = path.join(folder, 'trace.txt');
  runSim(sim, ['--keys', keys, '--until', String(untilMs), '--trace', file]);
  return fs.readFileSync(file, 'utf8').trim().split('\n').map((line) => {
    const field = (name) => line.match(new RegExp(`\\b${name}=([^ ]+)`))[1];
    const [x, y] = field('ball').split(',').map(Number);
    return { t: Number(field('t')), level: Number(field('level')), lives: Number(field('lives')), x, y, paddle: Number(field('paddle')) };
  });
}

// The trace cut into games: a new game starts where the virtual clock
// jumps by more than a ball step's worth (the title screen was in between).
export function gamesOf(trace) {
  const games = [];
  for (const step of trace) {
    const game = games[games.length - 1];
    if (!game || step.t - game[game.length - 1].t > 500) games.push([step]);
    else game.push(step);
  }
  return games;
}
