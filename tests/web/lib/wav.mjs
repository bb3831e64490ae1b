// SPDX-License-Identifier: MIT
// Reads the WAV files that zubzab-sim writes: 16-bit PCM, mono.
import fs from 'node:fs';

export function readWav(file) {
  const bytes = fs.readFileSync(file);
  if (bytes.toString('latin1', 0, 4) !== 'RIFF' || bytes.toString('latin1', 8, 12) !== 'WAVE') {
    throw new Error(`${file} is not a WAV file`);
  }
  let rate = 0;
  for (let at = 12; at + 8 <= bytes.length;) {
    const id = bytes.toString('latin1', at, at + 4);
    const size = bytes.readUInt32LE(at + 4);
    const body = at + 8;
    if (id === 'fmt ') {
      const format = bytes.readUInt16LE(body);
      const channels = bytes.readUInt16LE(body + 2);
      const bits = bytes.readUInt16LE(body + 14);
      if (format !== 1 || channels !== 1 || bits !== 16) {
        throw new Error(`${file}: format ${format}, ${channels} channels, ${bits} bits; not 16-bit PCM mono`);
      }
      rate = bytes.readUInt32LE(body + 4);
    } else if (id === 'data') {
      const count = Math.min(size, bytes.length - body) >> 1;
      const samples = new Int16Array(count);
      for (let i = 0; i < count; ++i) samples[i] = bytes.readInt16LE(body + 2 * i);
      return { rate, samples };
    }
    at = body + size + (size & 1);
  }
  throw new Error(`${file} has no sound in it`);
}
