// SPDX-License-Identifier: MIT
// The page's speaker on the audio thread: a processor that runs the
// synthesiser module (speaker_synth.wasm, from speaker_worklet.cpp) at the
// audio context's sample rate and plays the tone changes that the page
// sends it, each at its frame of the audio clock. It tells the page when
// it has been silent for a while, so that the page can stop the audio
// clock until the next tone.
'use strict';

// Silence this long, with nothing left to play, and the page may stop:
// longer than the title tune's rests (352 ms), since the audio clock stops
// with it and a phrase after a stop would start off its beat; short enough
// that the clock stands between the bounces of play, which are seconds
// apart, where one that runs on costs as much as one that plays.
const QuietSeconds = 0.5;

class SpeakerProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    // The page hands over the module's bytes; it is small enough to
    // compile here, on the spot.
    const module = new WebAssembly.Module(options.processorOptions.wasm);
    const instance = new WebAssembly.Instance(module, {
      wasi_snapshot_preview1: {
        proc_exit: (code) => { throw new Error(`the speaker's module ended (${code})`); },
      },
    });
    this.synth = instance.exports;
    this.synth._initialize();
    this.synth.speaker_open(sampleRate);
    this.firstFrame = null;   // the audio clock's frame of the synthesiser's first sample
    this.waiting = [];        // changes that came before it
    this.serial = 0;          // of the last batch of changes
    this.quietFrames = 0;
    this.samples = null;      // the view of the last rendered samples
    this.port.onmessage = (event) => this.receive(event.data);
  }

  receive({ serial, tones }) {
    this.serial = serial;
    this.quietFrames = 0;
    if (this.firstFrame === null) {
      this.waiting.push(...tones);
      return;
    }
    for (const [frame, divisor] of tones) this.synth.speaker_schedule(frame - this.firstFrame, divisor);
  }

  // The samples the synthesiser rendered at `at`, through a view kept from
  // one quantum to the next (the audio thread runs this hundreds of times a
  // second), made anew when the samples move or the module's memory grows.
  rendered(at, length) {
    const buffer = this.synth.memory.buffer;
    const view = this.samples;
    if (view && view.buffer === buffer && view.byteOffset === at && view.length === length) return view;
    this.samples = new Float32Array(buffer, at, length);
    return this.samples;
  }

  process(inputs, outputs) {
    if (this.firstFrame === null) {
      this.firstFrame = currentFrame;
      this.receive({ serial: this.serial, tones: this.waiting });
      this.waiting = [];
    }
    const out = outputs[0][0];
    out.set(this.rendered(this.synth.speaker_render(out.length), out.length));
    for (let channel = 1; channel < outputs[0].length; ++channel) outputs[0][channel].set(out);
    if (this.synth.speaker_quiet() === 0) {
      this.quietFrames = 0;
    } else if (this.quietFrames < QuietSeconds * sampleRate) {
      this.quietFrames += out.length;
      if (this.quietFrames >= QuietSeconds * sampleRate) this.port.postMessage({ quiet: this.serial });
    }
    return true;
  }
}

registerProcessor('zubzab-speaker', SpeakerProcessor);
