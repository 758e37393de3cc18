/*
 * Calls a render callback at the pace of the monotonic clock on its own thread and can copy the
 * sound to a file. InstallAudio stores the path and publishes the device; Open then fixes the
 * format and opens the file, Start launches Loop, and Close ends it. g_lock serialises these
 * calls, but Loop runs without it: g_format and g_file must not change until the thread is joined.
 */
#include "HeadlessAudio.h"

#include <sndfile.h>
#include <time.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backend/audio.h"

namespace tsy::backend::headless {
namespace {

using tsy::audio::RenderCallback;
using tsy::audio::StreamFormat;

std::mutex g_lock;
std::string g_path;
SNDFILE* g_file = nullptr;
StreamFormat g_format;
std::thread g_thread;
std::atomic<bool> g_run{false};
bool g_open = false;

int64_t Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void Loop(RenderCallback render, void* user) {
  std::vector<float> buffer(2 * static_cast<size_t>(g_format.bufferFrames));
  const int64_t period = static_cast<int64_t>(1e9 * g_format.bufferFrames / g_format.sampleRate);
  int64_t deadline = Now();
  int64_t buffers = 0;
  int64_t start = deadline;
  while (g_run.load()) {
    render(user, buffer.data(), g_format.bufferFrames);
    if (g_file) sf_writef_float(g_file, buffer.data(), g_format.bufferFrames);
    ++buffers;
    // Computed from the buffer count, so rounding does not add up: 512 frames at 48000 Hz last
    // 10666666.67 ns, and adding the truncated period would drift.
    deadline = start + static_cast<int64_t>(buffers * 1e9 * g_format.bufferFrames / g_format.sampleRate);
    if (Now() - deadline > 20 * period) {
      // A long stall: go on from now instead of rendering the missed buffers in a burst.
      start += Now() - deadline;
      deadline = Now();
    }
    timespec ts{static_cast<time_t>(deadline / 1000000000), static_cast<long>(deadline % 1000000000)};
    // An absolute deadline keeps rendering time out of the period; one already past returns at
    // once, which catches up short delays.
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
  }
}

bool Open(const StreamFormat& wanted, StreamFormat* got) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (g_open) return false;
  g_format = StreamFormat{};
  g_format.sampleRate = 48000;
  g_format.channels = 2;
  g_format.sample = tsy::audio::SampleType::Float32;
  // Only the buffer size follows the wish: 4096 is kept, 0 or 5000 becomes 512.
  g_format.bufferFrames = wanted.bufferFrames > 0 && wanted.bufferFrames <= 4096 ? wanted.bufferFrames : 512;
  if (!g_path.empty()) {
    SF_INFO info{};
    info.samplerate = g_format.sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    g_file = sf_open(g_path.c_str(), SFM_WRITE, &info);
    // Without clipping, samples beyond full scale would wrap around in the 16-bit conversion.
    if (g_file) sf_command(g_file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  }
  g_open = true;
  *got = g_format;
  return true;
}

void Start(RenderCallback render, void* user) {
  std::lock_guard<std::mutex> lock(g_lock);
  // A second Start must stop here: assigning to a thread that is still joinable terminates the
  // program.
  if (!g_open || g_run.load()) return;
  g_run.store(true);
  g_thread = std::thread(Loop, render, user);
}

void Close() {
  std::lock_guard<std::mutex> lock(g_lock);
  g_run.store(false);
  // Joined before the file is closed, because Loop may still be writing to it.
  if (g_thread.joinable()) g_thread.join();
  if (g_file) sf_close(g_file);
  g_file = nullptr;
  g_open = false;
}

const tsy::audio::AudioDevice kDevice = {"headless", &Open, &Start, &Close};

}  // namespace

bool InstallAudio(const char* wavPath) {
  {
    std::lock_guard<std::mutex> lock(g_lock);
    g_path = wavPath ? wavPath : "";
    if (wavPath) {
      // Check now that the file can be made; the device writes it once opened.
      SF_INFO info{};
      info.samplerate = 48000;
      info.channels = 2;
      info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
      SNDFILE* probe = sf_open(wavPath, SFM_WRITE, &info);
      if (!probe) return false;
      sf_close(probe);
    }
  }
  tsy::audio::SetAudioDevice(&kDevice);
  return true;
}

void CloseAudio() { Close(); }

}  // namespace tsy::backend::headless
