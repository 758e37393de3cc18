// FluidSynth for the program's built-in synthesizer (js-synthesizer's libfluidsynth, LGPL-2.1):
// answers the requests the program writes into its shared memory (FluidBridge.cpp), one at a time.
"use strict";

var Module = { print: () => {}, printErr: (t) => console.warn("fluidsynth:", t) };
let ready = false, pendingStart = null;
Module.onRuntimeInitialized = () => {
  ready = true;
  if (pendingStart) serve(pendingStart);
};
importScripts("libfluidsynth.js");

const OP = {
  newSettings: 1, deleteSettings: 2, setNum: 3, setInt: 4, getStrDefault: 5, newSynth: 6, deleteSynth: 7,
  sfLoad: 8, noteOn: 9, noteOff: 10, keyPressure: 11, control: 12, program: 13, channelPressure: 14,
  pitchBend: 15, activeVoices: 16, writeFloat: 17, bankSelect: 18, channelType: 19,
};

function text(bytes, at) {
  let end = at;
  while (bytes[end]) ++end;
  return new TextDecoder().decode(bytes.slice(at, end));
}

function withString(s, fn) {
  const size = Module.lengthBytesUTF8(s) + 1;
  const p = Module._malloc(size);
  Module.stringToUTF8(s, p, size);
  try {
    return fn(p);
  } finally {
    Module._free(p);
  }
}

function serve({ memory, rpc }) {
  const words = new Int32Array(memory);
  const bytes = new Uint8Array(memory);
  const floats = new Float32Array(memory);
  const numbers = new Float64Array(memory);
  const w = rpc >> 2;             // state, op, args[8], result, pad
  const numberAt = (rpc + 48) >> 3;
  const textAt = rpc + 56;
  let scratch = 0, scratchFrames = 0;
  for (;;) {
    // Sleeps until asked (1); an answer (2) not yet taken back sleeps too, never spins.
    const state = Atomics.load(words, w);
    if (state !== 1) {
      Atomics.wait(words, w, state);
      continue;
    }
    const op = words[w + 1];
    const a = words.subarray(w + 2, w + 10);
    let result = 0;
    switch (op) {
      case OP.newSettings: result = Module._new_fluid_settings(); break;
      case OP.deleteSettings: Module._delete_fluid_settings(a[0]); break;
      case OP.setNum: result = withString(text(bytes, textAt), (n) => Module._fluid_settings_setnum(a[0], n, numbers[numberAt])); break;
      case OP.setInt: result = withString(text(bytes, textAt), (n) => Module._fluid_settings_setint(a[0], n, a[1])); break;
      case OP.getStrDefault: {
        const out = Module._malloc(4);
        result = withString(text(bytes, textAt), (n) => Module._fluid_settings_getstr_default(a[0], n, out));
        const p = Module.HEAPU32[out >> 2];
        const value = result === 0 && p ? Module.UTF8ToString(p) : "";
        Module._free(out);
        const encoded = new TextEncoder().encode(value.slice(0, 1000));
        bytes.set(encoded, textAt);
        bytes[textAt + encoded.length] = 0;
        break;
      }
      case OP.newSynth: result = Module._new_fluid_synth(a[0]); break;
      case OP.deleteSynth: Module._delete_fluid_synth(a[0]); break;
      case OP.sfLoad: {
        const name = "/soundfont.sf2";
        Module.FS.writeFile(name, bytes.slice(a[2], a[2] + a[3]));
        result = withString(name, (n) => Module._fluid_synth_sfload(a[0], n, a[1]));
        break;
      }
      case OP.noteOn: result = Module._fluid_synth_noteon(a[0], a[1], a[2], a[3]); break;
      case OP.noteOff: result = Module._fluid_synth_noteoff(a[0], a[1], a[2]); break;
      case OP.keyPressure: result = Module._fluid_synth_key_pressure(a[0], a[1], a[2], a[3]); break;
      case OP.control: result = Module._fluid_synth_cc(a[0], a[1], a[2], a[3]); break;
      case OP.program: result = Module._fluid_synth_program_change(a[0], a[1], a[2]); break;
      case OP.channelPressure: result = Module._fluid_synth_channel_pressure(a[0], a[1], a[2]); break;
      case OP.pitchBend: result = Module._fluid_synth_pitch_bend(a[0], a[1], a[2]); break;
      case OP.activeVoices: result = Module._fluid_synth_get_active_voice_count(a[0]); break;
      case OP.bankSelect: result = Module._fluid_synth_bank_select(a[0], a[1], a[2]); break;
      case OP.channelType: result = Module._fluid_synth_set_channel_type(a[0], a[1], a[2]); break;
      case OP.writeFloat: {
        const [synth, len, lout, loff, lincr, rout, roff, rincr] = a;
        if (len > scratchFrames) {
          if (scratch) Module._free(scratch);
          scratch = Module._malloc(len * 8);
          scratchFrames = len;
        }
        result = Module._fluid_synth_write_float(synth, len, scratch, 0, 1, scratch + len * 4, 0, 1);
        const mine = new Float32Array(Module.HEAPU8.buffer, scratch, len * 2);
        for (let i = 0; i < len; ++i) {
          floats[(lout >> 2) + loff + i * lincr] = mine[i];
          floats[(rout >> 2) + roff + i * rincr] = mine[len + i];
        }
        break;
      }
      default: result = -1;
    }
    words[w + 10] = result;
    Atomics.store(words, w, 2);
    Atomics.notify(words, w);
  }
}

onmessage = (e) => {
  if (ready) serve(e.data);
  else pendingStart = e.data;
};
