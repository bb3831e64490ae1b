// SPDX-License-Identifier: MIT
// What leaves the page's audio graph: every node that the page connects to
// its audio output is also connected to a recorder (an AudioWorklet), so
// the samples are those the speaker would get, after all of the page's
// own processing. Then the tones in them: pitch and length of each.

export async function installAudioTap(page) {
  await page.evaluateOnNewDocument(() => {
    const recorder = `registerProcessor('zubzab-tap', class extends AudioWorkletProcessor {
      process(inputs) {
        const channel = inputs[0] && inputs[0][0];
        if (channel) this.port.postMessage({ frame: currentFrame, samples: channel.slice(0) });
        return true;
      }
    });`;
    const url = URL.createObjectURL(new Blob([recorder], { type: 'text/javascript' }));
    const tap = { chunks: [], rate: 0, ready: false };
    window.__zubzabTap = tap;
    // The recorder is loaded beside the page's own worklet, so that it is
    // ready by the time the page's first sound comes out.
    const modules = new WeakMap();
    const addModule = AudioWorklet.prototype.addModule;
    const recorderOf = (worklet) => {
      if (!modules.has(worklet)) modules.set(worklet, addModule.call(worklet, url));
      return modules.get(worklet);
    };
    AudioWorklet.prototype.addModule = function (...args) {
      recorderOf(this);
      return addModule.apply(this, args);
    };
    const connect = AudioNode.prototype.connect;
    AudioNode.prototype.connect = function (target, ...rest) {
      const result = connect.call(this, target, ...rest);
      if (target instanceof AudioDestinationNode) {
        const source = this;
        tap.rate = source.context.sampleRate;
        recorderOf(source.context.audioWorklet).then(() => {
          const node = new AudioWorkletNode(source.context, 'zubzab-tap', { numberOfInputs: 1, numberOfOutputs: 0 });
          node.port.onmessage = (event) => tap.chunks.push(event.data);
          connect.call(source, node);
          tap.ready = true;
        });
      }
      return result;
    };
  });
}

export async function tapReady(page) {
  return page.evaluate(() => window.__zubzabTap.ready);
}

// The samples recorded so far (and forgets them), from the first block on.
export async function takeAudio(page) {
  const { rate, data, firstFrame } = await page.evaluate(() => {
    const tap = window.__zubzabTap;
    const chunks = tap.chunks;
    tap.chunks = [];
    const total = chunks.reduce((n, chunk) => n + chunk.samples.length, 0);
    const all = new Float32Array(total);
    let at = 0;
    for (const chunk of chunks) {
      all.set(chunk.samples, at);
      at += chunk.samples.length;
    }
    const bytes = new Uint8Array(all.buffer);
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return { rate: tap.rate, data: btoa(binary), firstFrame: chunks.length ? chunks[0].frame : 0 };
  });
  const buffer = Buffer.from(data, 'base64');
  return { rate, firstFrame, samples: new Float32Array(buffer.buffer, buffer.byteOffset, buffer.length / 4) };
}

// The tones in a recording: runs of rising zero crossings at a steady
// period. Each tone has its start and end (the first and the last crossing,
// seconds) and its pitch from all of its periods.
export function tonesIn({ samples, rate }, { threshold = 0.02, tolerance = 0.01 } = {}) {
  const crossings = [];
  let armed = false;
  for (let i = 1; i < samples.length; ++i) {
    if (samples[i] < -threshold) armed = true;
    if (armed && samples[i - 1] < 0 && samples[i] >= 0) {
      const fraction = -samples[i - 1] / (samples[i] - samples[i - 1]);
      crossings.push((i - 1 + fraction) / rate);
      armed = false;
    }
  }
  const tones = [];
  let run = null;
  for (let k = 1; k < crossings.length; ++k) {
    const period = crossings[k] - crossings[k - 1];
    if (run && Math.abs(period - run.period) <= tolerance * run.period) {
      run.end = crossings[k];
      run.count += 1;
      run.period = (run.end - run.start) / run.count;
      continue;
    }
    // The period that holds a change belongs to neither tone.
    if (run) {
      tones.push(run);
      run = null;
      continue;
    }
    run = { start: crossings[k - 1], end: crossings[k], count: 1, period };
  }
  if (run) tones.push(run);
  return tones
    .filter((tone) => tone.count >= 8)
    .map((tone) => ({ start: tone.start, end: tone.end, hz: tone.count / (tone.end - tone.start) }));
}

// When the pitch changed between two tones that follow one another: the
// wave keeps its phase through a change, so the one period that holds the
// change, from the last rising crossing of the first tone (a) to the first
// of the second (b), is a cycle made of both: (t - a) f1 + (b - t) f2 = 1.
export function changeTime(first, second) {
  const { end: a, hz: f1 } = first;
  const { start: b, hz: f2 } = second;
  return (1 - b * f2 + a * f1) / (f1 - f2);
}

