// Plays the program's mix: interleaved stereo frames from a ring in the program's shared memory
// (two frame counters, written and read, then the samples). Silence when the ring runs dry.
"use strict";

class TessalyMix extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions;
    this.counters = new Int32Array(o.memory, o.ring, 2);
    this.samples = new Float32Array(o.memory, o.ring + 8, o.capacity * 2);
    this.mask = o.capacity - 1;
    // What was played, for tests: frames in all, frames above a whisper, the first such frame.
    this.stats = { frames: 0, loudFrames: 0, firstLoudFrame: -1, peak: 0, sampleRate };
    this.port.onmessage = () => this.port.postMessage(this.stats);
  }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1];
    const n = left.length;
    const read = Atomics.load(this.counters, 1);
    const available = (Atomics.load(this.counters, 0) - read) | 0;
    const take = Math.max(0, Math.min(n, available));
    const stats = this.stats;
    for (let i = 0; i < take; ++i) {
      const at = ((read + i) & this.mask) * 2;
      const l = this.samples[at], r = this.samples[at + 1];
      left[i] = l;
      right[i] = r;
      const loud = Math.max(Math.abs(l), Math.abs(r));
      if (loud > stats.peak) stats.peak = loud;
      if (loud > 0.001) {
        stats.loudFrames++;
        if (stats.firstLoudFrame < 0) stats.firstLoudFrame = stats.frames + i;
      }
    }
    left.fill(0, take);
    right.fill(0, take);
    stats.frames += n;
    if (take > 0) Atomics.store(this.counters, 1, (read + take) | 0);
    return true;
  }
}

registerProcessor("tessaly-mix", TessalyMix);
