// FluidSynth, loaded when the synthesizer is first made (the program's first picture does not wait
// for it); the calls the layer makes.
#include <fluidsynth.h>

#include "kernel/LazyLibrary.h"

namespace {
// One library object serves every wrapper below, so they all share a single loaded FluidSynth. It
// has to be defined before them, because each names it as its first argument, and the unnamed
// namespace keeps it private to these wrappers.
tsy::kernel::LazyLibrary g_fluidSynth(TSY_FLUIDSYNTH_SONAME);
}  // namespace

// Each entry defines a function under FluidSynth's own name, so callers such as FindSoundFont use
// the ordinary header and ordinary calls. The parameter list must match the declaration in
// fluidsynth.h, and the second list passes the same arguments on in the same order. The last
// argument is the result when the library cannot be used, chosen so that callers take their normal
// failure path: nullptr for objects, FLUID_FAILED for status codes and 0 for the voice count. With
// nullptr here, FindSoundFont goes on with an empty default path.
TSY_LAZY(g_fluidSynth, fluid_settings_t*, new_fluid_settings, (), (), nullptr)
TSY_LAZY_VOID(g_fluidSynth, delete_fluid_settings, (fluid_settings_t * settings), (settings))
TSY_LAZY(g_fluidSynth, int, fluid_settings_getstr_default, (fluid_settings_t * settings, const char* name, char** def),
         (settings, name, def), FLUID_FAILED)
TSY_LAZY(g_fluidSynth, int, fluid_settings_setint, (fluid_settings_t * settings, const char* name, int val),
         (settings, name, val), FLUID_FAILED)
TSY_LAZY(g_fluidSynth, int, fluid_settings_setnum, (fluid_settings_t * settings, const char* name, double val),
         (settings, name, val), FLUID_FAILED)
TSY_LAZY(g_fluidSynth, fluid_log_function_t, fluid_set_log_function, (int level, fluid_log_function_t fun, void* data),
         (level, fun, data), nullptr)
TSY_LAZY(g_fluidSynth, fluid_synth_t*, new_fluid_synth, (fluid_settings_t * settings), (settings), nullptr)
TSY_LAZY_VOID(g_fluidSynth, delete_fluid_synth, (fluid_synth_t * synth), (synth))
TSY_LAZY(g_fluidSynth, int, fluid_synth_sfload, (fluid_synth_t * synth, const char* filename, int reset_presets),
         (synth, filename, reset_presets), FLUID_FAILED)
TSY_LAZY(g_fluidSynth, int, fluid_synth_set_channel_type, (fluid_synth_t * synth, int chan, int type),
         (synth, chan, type), FLUID_FAILED)
TSY_LAZY(g_fluidSynth, int, fluid_synth_noteon, (fluid_synth_t * synth, int chan, int key, int vel),
         (synth, chan, key, vel), FLUID_FAILED)
TSY_LAZY(g_fluidSynth, int, fluid_synth_noteoff, (fluid_synth_t * synth, int chan, int key), (synth, chan, key),
         FLUID_FAILED)
TSY_LAZY(g_fluidSynth, int, fluid_synth_cc, (fluid_synth_t * synth, int chan, int ctrl, int val),
         (synth, chan, ctrl, val), FLUID_FAILED)
TSY_LAZY(g_fluidSynth, int, fluid_synth_pitch_bend, (fluid_synth_t * synth, int chan, int val), (synth, chan, val),
         FLUID_FAILED)
TSY_LAZY(g_fluidSynth, int, fluid_synth_channel_pressure, (fluid_synth_t * synth, int chan, int val),
         (synth, chan, val), FLUID_FAILED)
TSY_LAZY(g_fluidSynth, int, fluid_synth_key_pressure, (fluid_synth_t * synth, int chan, int key, int val),
         (synth, chan, key, val), FLUID_FAILED)
TSY_LAZY(g_fluidSynth, int, fluid_synth_program_change, (fluid_synth_t * synth, int chan, int program),
         (synth, chan, program), FLUID_FAILED)
TSY_LAZY(g_fluidSynth, int, fluid_synth_bank_select, (fluid_synth_t * synth, int chan, int bank), (synth, chan, bank),
         FLUID_FAILED)
TSY_LAZY(g_fluidSynth, int, fluid_synth_get_active_voice_count, (fluid_synth_t * synth), (synth), 0)
TSY_LAZY(g_fluidSynth, int, fluid_synth_write_float,
         (fluid_synth_t * synth, int len, void* lout, int loff, int lincr, void* rout, int roff, int rincr),
         (synth, len, lout, loff, lincr, rout, roff, rincr), FLUID_FAILED)
