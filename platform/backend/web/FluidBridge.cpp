// The FluidSynth calls of the layer's built-in synthesizer, carried out by FluidSynth compiled for the
// web (js-synthesizer's libfluidsynth) in a worker of its own (synth-worker.js). A call is one request
// in shared memory: the caller writes it, wakes the worker and waits for its answer. The handles are
// the worker's own pointers. The SoundFont's bytes are handed over once, when it is loaded (from the
// site's files in memory, without a copy).
#include <emscripten.h>
#include <emscripten/threading.h>
#include <fluidsynth.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "kernel/FileHooks.h"

namespace {

enum Op : int32_t {
  kNewSettings = 1,
  kDeleteSettings,
  kSetNum,
  kSetInt,
  kGetStrDefault,
  kNewSynth,
  kDeleteSynth,
  kSfLoad,
  kNoteOn,
  kNoteOff,
  kKeyPressure,
  kControl,
  kProgram,
  kChannelPressure,
  kPitchBend,
  kActiveVoices,
  kWriteFloat,
  kBankSelect,
  kChannelType,
};

// Layout known to synth-worker.js: 32-bit words, then the doubles, then the text.
struct Request {
  std::atomic<int32_t> state;  // 0 idle, 1 asked, 2 answered
  int32_t op;
  int32_t args[8];
  int32_t result;
  int32_t pad;
  double number;
  char text[1024];
};

static_assert(offsetof(Request, result) == 40 && offsetof(Request, number) == 48 && offsetof(Request, text) == 56,
              "the layout synth-worker.js reads");

// A worker that has not answered for this long is taken to be missing: the synthesizer is then silent.
constexpr int kPatienceMs = 15000;

std::mutex g_lock;
Request* g_request = nullptr;
bool g_missing = false;
std::vector<char> g_answerText;

// Starts the worker with the first call; false when the page cannot.
bool Ready() {
  if (g_request) return true;
  g_request = new Request();
  return MAIN_THREAD_EM_ASM_INT({ return Module["tessalyPage"].startSynth($0); }, g_request) != 0;
}

int32_t Call(Op op, std::initializer_list<int32_t> args, const char* text = nullptr, double number = 0) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (g_missing || !Ready()) return op == kNewSettings || op == kNewSynth ? 0 : FLUID_FAILED;
  Request& r = *g_request;
  r.op = op;
  int i = 0;
  for (int32_t a : args) r.args[i++] = a;
  r.number = number;
  r.text[0] = '\0';
  if (text) std::snprintf(r.text, sizeof r.text, "%s", text);
  r.state.store(1);
  emscripten_futex_wake(&r.state, 1);
  for (int waited = 0; r.state.load() != 2; waited += 250) {
    if (waited >= kPatienceMs) {
      std::fprintf(stderr, "tessaly web: the synthesizer's worker does not answer; the music is silent\n");
      g_missing = true;
      return op == kNewSettings || op == kNewSynth ? 0 : FLUID_FAILED;
    }
    emscripten_futex_wait(&r.state, 1, 250);
  }
  r.state.store(0);
  if (op == kGetStrDefault) g_answerText.assign(r.text, r.text + std::strlen(r.text) + 1);
  return r.result;
}

int32_t Handle(const void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }
template <typename T>
T* Pointer(int32_t handle) {
  return reinterpret_cast<T*>(static_cast<intptr_t>(handle));
}

}  // namespace

extern "C" {

// The worker logs to the console itself.
fluid_log_function_t fluid_set_log_function(int, fluid_log_function_t, void*) { return nullptr; }

fluid_settings_t* new_fluid_settings(void) { return Pointer<fluid_settings_t>(Call(kNewSettings, {})); }
void delete_fluid_settings(fluid_settings_t* settings) { Call(kDeleteSettings, {Handle(settings)}); }
int fluid_settings_setnum(fluid_settings_t* settings, const char* name, double value) {
  return Call(kSetNum, {Handle(settings)}, name, value);
}
int fluid_settings_setint(fluid_settings_t* settings, const char* name, int value) {
  return Call(kSetInt, {Handle(settings), value}, name);
}
int fluid_settings_getstr_default(fluid_settings_t* settings, const char* name, char** def) {
  int result = Call(kGetStrDefault, {Handle(settings)}, name);
  *def = result == FLUID_OK ? g_answerText.data() : nullptr;
  return result;
}

fluid_synth_t* new_fluid_synth(fluid_settings_t* settings) {
  return Pointer<fluid_synth_t>(Call(kNewSynth, {Handle(settings)}));
}
void delete_fluid_synth(fluid_synth_t* synth) { Call(kDeleteSynth, {Handle(synth)}); }

int fluid_synth_sfload(fluid_synth_t* synth, const char* filename, int reset) {
  tsy::kernel::MemoryFile held;
  if (tsy::kernel::FindMemoryFile(filename, &held))
    return Call(kSfLoad, {Handle(synth), reset, Handle(held.data), static_cast<int32_t>(held.size)}, filename);
  FILE* f = std::fopen(filename, "rb");
  if (!f) return FLUID_FAILED;
  std::vector<unsigned char> bytes;
  unsigned char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return Call(kSfLoad, {Handle(synth), reset, Handle(bytes.data()), static_cast<int32_t>(bytes.size())}, filename);
}

int fluid_synth_noteon(fluid_synth_t* s, int chan, int key, int vel) {
  return Call(kNoteOn, {Handle(s), chan, key, vel});
}
int fluid_synth_noteoff(fluid_synth_t* s, int chan, int key) { return Call(kNoteOff, {Handle(s), chan, key}); }
int fluid_synth_key_pressure(fluid_synth_t* s, int chan, int key, int val) {
  return Call(kKeyPressure, {Handle(s), chan, key, val});
}
int fluid_synth_cc(fluid_synth_t* s, int chan, int num, int val) { return Call(kControl, {Handle(s), chan, num, val}); }
int fluid_synth_program_change(fluid_synth_t* s, int chan, int program) {
  return Call(kProgram, {Handle(s), chan, program});
}
int fluid_synth_channel_pressure(fluid_synth_t* s, int chan, int val) {
  return Call(kChannelPressure, {Handle(s), chan, val});
}
int fluid_synth_pitch_bend(fluid_synth_t* s, int chan, int val) { return Call(kPitchBend, {Handle(s), chan, val}); }
int fluid_synth_get_active_voice_count(fluid_synth_t* s) { return Call(kActiveVoices, {Handle(s)}); }
int fluid_synth_bank_select(fluid_synth_t* s, int chan, int bank) { return Call(kBankSelect, {Handle(s), chan, bank}); }
int fluid_synth_set_channel_type(fluid_synth_t* s, int chan, int type) {
  return Call(kChannelType, {Handle(s), chan, type});
}

int fluid_synth_write_float(fluid_synth_t* s, int len, void* lout, int loff, int lincr, void* rout, int roff,
                            int rincr) {
  return Call(kWriteFloat, {Handle(s), len, Handle(lout), loff, lincr, Handle(rout), roff, rincr});
}

}  // extern "C"
