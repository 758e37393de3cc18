#include "Synth.h"

#include <algorithm>
#include <cstring>

#include "Notes.h"
#include "kernel/Trace.h"

namespace tsy::winmm {

namespace {

void QuietLog(int level, const char* message, void*) {
  if (level <= FLUID_ERR) tsy::Trace("fluidsynth", "%s", message);
}

void InstallFluidLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    fluid_set_log_function(FLUID_PANIC, QuietLog, nullptr);
    fluid_set_log_function(FLUID_ERR, QuietLog, nullptr);
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
  });
}

}  // namespace

// The worker selects each program on a channel of its own, c + 16: the samples are then in
// FluidSynth's sample cache when the audio thread selects the program on channel c.
constexpr int kWorkerChannels = 16;

BuiltinSynth::BuiltinSynth() {
  for (int c = 0; c < 16; ++c) {
    m_preloaded[c] = -1;
    m_bank[c] = 0;
    m_nextProgram[c] = 0;  // a channel's program until it is told another
    m_nextBank[c] = 0;
    m_selectPending[c] = true;
    m_program[c] = -1;
    m_bend[c] = -1;
    m_pressure[c] = -1;
    for (int k = 0; k < 128; ++k) m_control[c][k] = -1;
  }
}

BuiltinSynth::~BuiltinSynth() {
  {
    std::lock_guard<std::mutex> lock(m_workLock);
    m_stop = true;
  }
  m_work.notify_all();
  if (m_worker.joinable()) m_worker.join();
  if (m_synth) delete_fluid_synth(m_synth);
  if (m_settings) delete_fluid_settings(m_settings);
}

bool BuiltinSynth::Load(const std::string& soundFont, double sampleRate) {
  InstallFluidLog();
  m_rate = sampleRate;
  m_settings = new_fluid_settings();
  if (!m_settings) return false;
  fluid_settings_setnum(m_settings, "synth.sample-rate", sampleRate);
  fluid_settings_setnum(m_settings, "synth.gain", kGain);
  // The worker selects programs while the audio thread renders.
  fluid_settings_setint(m_settings, "synth.threadsafe-api", 1);
  fluid_settings_setint(m_settings, "synth.cpu-cores", 1);
  fluid_settings_setint(m_settings, "synth.midi-channels", 16 + kWorkerChannels);
  // A program's samples are read when it is selected and dropped when no channel has it.
  fluid_settings_setint(m_settings, "synth.dynamic-sample-loading", 1);
  fluid_settings_setint(m_settings, "synth.lock-memory", 0);
  m_synth = new_fluid_synth(m_settings);
  if (!m_synth) return false;
  fluid_synth_set_channel_type(m_synth, 9 + 16, CHANNEL_TYPE_DRUM);
  // No program selected yet: each is selected (and its samples read) for its channel's first note.
  if (fluid_synth_sfload(m_synth, soundFont.c_str(), 0) == FLUID_FAILED) {
    Note("the SoundFont %s cannot be loaded; the built-in synthesizer is silent", soundFont.c_str());
    return false;
  }
  return true;
}

void BuiltinSynth::Preload(int channel, int bank, int program) {
  fluid_synth_bank_select(m_synth, channel + 16, static_cast<unsigned>(bank));
  fluid_synth_program_change(m_synth, channel + 16, program);
}

void BuiltinSynth::Work(std::string soundFont, double sampleRate) {
  std::unique_lock<std::mutex> lock(m_workLock);
  m_work.wait(lock, [&] { return m_stop || m_wanted; });
  if (m_stop) return;
  lock.unlock();
  bool ok = Load(soundFont, sampleRate);
  if (ok) {
    // The programs of the notes posted so far, before the audio thread selects them.
    std::lock_guard<std::mutex> producers(m_producers);
    for (int c = 0; c < 16; ++c)
      if (m_preloaded[c] >= 0) Preload(c, m_preloaded[c] >> 7, m_preloaded[c] & 0x7F);
    m_ready.store(m_synth, std::memory_order_release);
  }
  m_done.store(true, std::memory_order_release);
  if (!ok) return;
  lock.lock();
  for (;;) {
    m_work.wait(lock, [&] { return m_stop || !m_requests.empty(); });
    if (m_stop) return;
    std::vector<std::pair<int, int>> requests;
    requests.swap(m_requests);
    lock.unlock();
    for (const auto& r : requests) Preload(r.first, r.second >> 7, r.second & 0x7F);
    lock.lock();
  }
}

bool BuiltinSynth::LoadNow(const std::string& soundFont, double sampleRate) {
  bool ok = Load(soundFont, sampleRate);
  if (ok) m_ready.store(m_synth, std::memory_order_release);
  m_done.store(true, std::memory_order_release);
  return ok;
}

void BuiltinSynth::LoadAsync(const std::string& soundFont, double sampleRate) {
  m_worker = std::thread([this, soundFont, sampleRate] { Work(soundFont, sampleRate); });
}

bool BuiltinSynth::Post(uint32_t message, int64_t timeNs) {
  std::lock_guard<std::mutex> lock(m_producers);
  if (!m_queue.Push({timeNs, message})) return false;
  if (message == kReset) return true;
  const int status = message & 0xF0, channel = message & 0x0F;
  const int data1 = (message >> 8) & 0x7F, data2 = (message >> 16) & 0x7F;
  if (status == 0xB0 && data1 == 0) m_postedBank[channel] = data2;
  if (status == 0xC0) m_postedProgram[channel] = data1;
  if (status != 0x90 || data2 == 0) return true;
  // A note: its program is read on the worker, a latency ahead of the audio thread selecting it.
  const int key = m_postedBank[channel] << 7 | m_postedProgram[channel];
  const bool load = m_preloaded[channel] != key;
  m_preloaded[channel] = key;
  if (!load && m_wanted) return true;
  {
    std::lock_guard<std::mutex> work(m_workLock);
    if (load && m_ready.load(std::memory_order_acquire)) m_requests.emplace_back(channel, key);
    if (!m_wanted) {
      m_wanted = true;
      if (m_worker.joinable()) m_holding.store(true, std::memory_order_release);
    }
  }
  m_work.notify_all();
  return true;
}

void BuiltinSynth::Remember(uint32_t message) {
  if (message == kReset) {
    for (int c = 0; c < 16; ++c) {
      m_control[c][64] = -1;
      m_bend[c] = -1;
    }
    return;
  }
  int status = message & 0xF0, channel = message & 0x0F;
  int data1 = (message >> 8) & 0x7F, data2 = (message >> 16) & 0x7F;
  switch (status) {
    case 0xB0:
      m_control[channel][data1] = static_cast<int16_t>(data2);
      break;
    case 0xC0:
      m_program[channel] = static_cast<int16_t>(data1);
      break;
    case 0xD0:
      m_pressure[channel] = static_cast<int16_t>(data1);
      break;
    case 0xE0:
      m_bend[channel] = static_cast<int16_t>(data1 | data2 << 7);
      break;
    default:
      break;  // notes before the SoundFont is ready are not heard
  }
}

void BuiltinSynth::Restore(fluid_synth_t* synth) {
  for (int c = 0; c < 16; ++c) {
    for (int k = 0; k < 128; ++k)
      if (m_control[c][k] >= 0 && k != 120 && k != 123) fluid_synth_cc(synth, c, k, m_control[c][k]);
    if (m_control[c][0] >= 0) m_bank[c] = m_control[c][0];
    if (m_program[c] >= 0) Apply(synth, 0xC0u | static_cast<uint32_t>(c) | static_cast<uint32_t>(m_program[c]) << 8);
    if (m_bend[c] >= 0) fluid_synth_pitch_bend(synth, c, m_bend[c]);
    if (m_pressure[c] >= 0) fluid_synth_channel_pressure(synth, c, m_pressure[c]);
  }
}

void BuiltinSynth::Apply(fluid_synth_t* synth, uint32_t message) {
  if (message == kReset) {
    for (int c = 0; c < 16; ++c) {
      fluid_synth_cc(synth, c, 120, 0);
      fluid_synth_cc(synth, c, 64, 0);
      fluid_synth_cc(synth, c, 123, 0);
    }
    return;
  }
  int status = message & 0xF0, channel = message & 0x0F;
  int data1 = (message >> 8) & 0x7F, data2 = (message >> 16) & 0x7F;
  switch (status) {
    case 0x80:
      fluid_synth_noteoff(synth, channel, data1);
      break;
    case 0x90:
      if (data2 == 0) {
        fluid_synth_noteoff(synth, channel, data1);
      } else {
        if (m_selectPending[channel]) Select(synth, channel);
        fluid_synth_noteon(synth, channel, data1, data2);
      }
      break;
    case 0xA0:
      fluid_synth_key_pressure(synth, channel, data1, data2);
      break;
    case 0xB0:
      if (data1 == 0) m_bank[channel] = static_cast<int16_t>(data2);
      fluid_synth_cc(synth, channel, data1, data2);
      break;
    case 0xC0:
      // Notes still sounding keep their program; the next note gets this one.
      m_nextProgram[channel] = static_cast<int16_t>(data1);
      m_nextBank[channel] = m_bank[channel];
      m_selectPending[channel] = true;
      break;
    case 0xD0:
      fluid_synth_channel_pressure(synth, channel, data1);
      break;
    case 0xE0:
      fluid_synth_pitch_bend(synth, channel, data1 | data2 << 7);
      break;
    default:
      break;
  }
}

void BuiltinSynth::Select(fluid_synth_t* synth, int channel) {
  fluid_synth_bank_select(synth, channel, static_cast<unsigned>(m_nextBank[channel]));
  fluid_synth_program_change(synth, channel, m_nextProgram[channel]);
  m_selectPending[channel] = false;
}

bool BuiltinSynth::Render(float* out, int frames, int64_t startNs) {
  fluid_synth_t* synth = m_ready.load(std::memory_order_acquire);
  const double nsPerFrame = 1e9 / m_rate;
  if (!synth) {
    // A note waits for the SoundFont: everything stays queued, to sound once it is ready.
    if (!m_holding.load(std::memory_order_acquire) || Finished()) {
      // Not needed yet (or it cannot load): keep the channels' state and stay silent.
      const int64_t endNs = startNs + static_cast<int64_t>(frames * nsPerFrame);
      while (const Stamped* s = m_queue.Peek()) {
        if (s->timeNs >= endNs) break;
        Remember(s->message);
        m_queue.Pop();
      }
    }
    std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
    return m_queue.Peek() != nullptr;
  }
  if (!m_restored) {
    Restore(synth);
    m_restored = true;
    // What waited for the load sounds from now on, each message as far from the next as sent.
    if (const Stamped* first = m_queue.Peek()) m_offsetNs = std::max<int64_t>(0, startNs - first->timeNs);
  }
  if (m_resumed) {
    m_resumed = false;
    // The same for what waited for the stream, once it is later than its moment.
    if (const Stamped* first = m_queue.Peek()) m_offsetNs = std::max(m_offsetNs, startNs - first->timeNs);
  }
  // Nothing sounds and nothing is due: once the reverb has died away, skip the synthesizer.
  const Stamped* next = m_queue.Peek();
  const bool due = next && next->timeNs + m_offsetNs < startNs + static_cast<int64_t>(frames * nsPerFrame);
  if (!due && fluid_synth_get_active_voice_count(synth) == 0) {
    if (m_quietFrames >= static_cast<int64_t>(kTailSeconds * m_rate)) {
      m_offsetNs = 0;
      std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
      return next != nullptr;
    }
    m_quietFrames += frames;
  } else {
    m_quietFrames = 0;
  }
  int done = 0;
  while (done < frames) {
    int until = frames;
    const Stamped* s = m_queue.Peek();
    if (s) {
      double at = static_cast<double>(s->timeNs + m_offsetNs - startNs) / nsPerFrame;
      if (at <= done) {
        Apply(synth, s->message);
        m_queue.Pop();
        continue;
      }
      if (at < frames) until = static_cast<int>(at);
      if (until <= done) until = done + 1;
    }
    fluid_synth_write_float(synth, until - done, out, 2 * done, 2, out, 2 * done + 1, 2);
    done = until;
  }
  return true;
}

}  // namespace tsy::winmm
