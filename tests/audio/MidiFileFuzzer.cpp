// Any bytes as a music file: the reader, then a few seconds of playback of what it accepted.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "audio/MidiFile.h"
#include "audio/MidiSequencer.h"

namespace {

// Set stores the player's callback here and the fuzz loop calls it by hand, so no clock or second
// thread is involved.
LPTIMECALLBACK g_callback = nullptr;
DWORD_PTR g_user = 0;
UINT g_timer = 0;
// Starts at 1 because g_timer uses 0 for "none armed"; its address doubles as the non-null device
// handle in Open.
UINT g_next = 1;

UINT WINAPI NumDevs() { return 1; }
MMRESULT WINAPI Caps(UINT_PTR, LPMIDIOUTCAPSA caps, UINT) {
  *caps = MIDIOUTCAPSA{};
  return MMSYSERR_NOERROR;
}
MMRESULT WINAPI Open(LPHMIDIOUT h, UINT, DWORD_PTR, DWORD_PTR, DWORD) {
  *h = reinterpret_cast<HMIDIOUT>(&g_next);
  return MMSYSERR_NOERROR;
}
MMRESULT WINAPI Close(HMIDIOUT) { return MMSYSERR_NOERROR; }
MMRESULT WINAPI Short(HMIDIOUT, DWORD) { return MMSYSERR_NOERROR; }
MMRESULT WINAPI Reset(HMIDIOUT) { return MMSYSERR_NOERROR; }
MMRESULT WINAPI DevCaps(LPTIMECAPS caps, UINT) {
  caps->wPeriodMin = 1;
  caps->wPeriodMax = 1000;
  return TIMERR_NOERROR;
}
MMRESULT WINAPI Period(UINT) { return TIMERR_NOERROR; }
MMRESULT WINAPI Set(UINT, UINT, LPTIMECALLBACK cb, DWORD_PTR user, UINT) {
  g_callback = cb;
  g_user = user;
  g_timer = g_next++;
  return g_timer;
}
MMRESULT WINAPI Kill(UINT id) {
  if (id != g_timer) return MMSYSERR_INVALPARAM;
  g_timer = 0;
  return TIMERR_NOERROR;
}
void WINAPI Nap(DWORD) {}
DWORD WINAPI Cwd(DWORD, LPSTR) { return 0; }

const MidiSystemCalls kCalls = {&NumDevs, &Caps,   &Open, &Close, &Short, &Reset, &DevCaps,
                                &Period,  &Period, &Set,  &Kill,  &Nap,   &Cwd};

// Every input goes through one file in the temporary directory, removed when the run ends.
std::string g_path;

void RemoveInputFile() { std::remove(g_path.c_str()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The process id keeps fuzzers running side by side from overwriting each other's input.
  g_path = (std::filesystem::temp_directory_path() / ("tsy-fuzz-midi-" + std::to_string(getpid()) + ".mid")).string();
  std::atexit(RemoveInputFile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = g_path;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  // An empty input writes nothing, but opening with "wb" has already truncated the file, so the
  // previous input is not read again.
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);

  MidiSong song;
  const char* message = LoadMidiFile(path.c_str(), song);
  if (message) {
    // A refused file must leave no tracks behind. The trap turns a broken rule into a crash, which
    // makes the fuzzer report the input.
    if (!song.tracks.empty()) __builtin_trap();
    return 0;
  }
  if (song.tracks.size() != size_t(song.trackCount)) __builtin_trap();
  ReleaseMidiTracks(song);

  // Three seconds of 1 ms periods, loop restarts included.
  MidiSequencer sequencer(kCalls);
  sequencer.OpenDevice();
  sequencer.StartSong(path.c_str());
  // g_timer is read again each period, since a loop restart arms a new id and a stop leaves 0,
  // which ends the loop.
  for (int i = 0; i < 3000 && g_timer; ++i) g_callback(g_timer, 0, g_user, 0, 0);
  // Ends the timer too, so the next input does not begin with a callback into a destroyed
  // sequencer.
  sequencer.CloseDevice();
  return 0;
}
