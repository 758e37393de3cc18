/*
 * Renders the synthesizer's music plus one sound effect into the device's buffers, and stops the
 * device while nothing is heard. The device thread enters at Callback and mixes in
 * MixCore::Render; players leave a request or a queued message and call Wake, which pokes the
 * keeper thread if the core rests. The keeper alone rests and resumes the device. Opening and
 * conversion hold m_lock, and no core exists until OpenLocked gets a usable stream. Converted
 * sounds stay in m_sounds, so the audio thread can hold bare pointers to them.
 */
#include "Mixer.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Notes.h"

namespace tsy::winmm {

// Each callback suggests when frame 0 would have been due, and m_base moves one hundredth of the
// way there. At 48000 Hz after 48000 frames, a callback at 1.003 s suggests 3 ms; a base of 0
// becomes 0.03 ms, so the buffer starts at 1.00003 s less the delay.
int64_t AudioClock::Begin(int64_t nowNs, int frames) {
  const double framesNs = static_cast<double>(m_frames) * 1e9 / m_rate;
  const double measured = static_cast<double>(nowNs) - framesNs;
  if (!m_started || std::fabs(measured - m_base) > 50e6) {
    m_base = measured;  // first buffer, or the stream stalled: start over from here
    m_started = true;
  } else {
    m_base += (measured - m_base) * 0.01;
  }
  int64_t start = static_cast<int64_t>(m_base + framesNs) - m_delayNs;
  m_frames += frames;
  return start;
}

MixCore::MixCore(const audio::StreamFormat& format, BuiltinSynth* synth, bool mayRest)
    : m_format(format),
      m_synth(synth),
      // Two buffers, the timer's batch and 2 ms: every message of a buffer's window has been sent
      // when it renders, so each one sounds at the exact sample of the moment it was due.
      m_clock(format.sampleRate,
              static_cast<int64_t>(2e9 * format.bufferFrames / format.sampleRate) + kTimerBatchNs + 2000000),
      m_mayRest(mayRest),
      m_scratch(2 * kBlock) {}

void MixCore::Play(const Sound* sound) {
  m_request.store(sound, std::memory_order_relaxed);
  m_soundPlaying.store(sound != nullptr, std::memory_order_release);
  // Raised last, with release, so a renderer that sees the new serial also sees the request. A
  // serial rather than the pointer marks the change, so playing the same sound again restarts it.
  m_requestSerial.fetch_add(1, std::memory_order_release);
}

bool MixCore::Waiting() const {
  return m_soundPlaying.load(std::memory_order_relaxed) || (m_synth && m_synth->Pending());
}

void MixCore::Resumed() {
  // Left at its old value, the count would send the core back to rest after one silent block.
  // Plain members can be set here because the device is stopped.
  m_quietFrames = 0;
  m_clock.Restart();
  if (m_synth) m_synth->Resumed();
  m_resting.store(false, std::memory_order_relaxed);
}

void MixCore::Refused() {
  m_resting.store(true, std::memory_order_relaxed);
  // Nobody waits for a sound that cannot play.
  m_request.store(nullptr, std::memory_order_relaxed);
  m_soundPlaying.store(false, std::memory_order_release);
  m_requestSerial.fetch_add(1, std::memory_order_release);
}

bool MixCore::RenderFloat(float* out, int frames, int64_t nowNs) {
  int64_t startNs = m_clock.Begin(nowNs, frames);
  bool sounded = false;
  if (m_synth) {
    sounded = m_synth->Render(out, frames, startNs);
  } else {
    std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
  }
  uint64_t serial = m_requestSerial.load(std::memory_order_acquire);
  if (serial != m_seenSerial) {
    m_seenSerial = serial;
    m_sound = m_request.load(std::memory_order_relaxed);
    m_soundFrame = 0;
  }
  if (m_sound) {
    sounded = true;
    // A sound of 2500 frames fills blocks of 1024, 1024 and 452; the remainder of the last block
    // keeps the music alone.
    int n = std::min(frames, m_sound->Frames() - m_soundFrame);
    const float* in = m_sound->samples.data() + 2 * static_cast<size_t>(m_soundFrame);
    for (int i = 0; i < 2 * n; ++i) out[i] += static_cast<float>(kEffectGain) * in[i];
    m_soundFrame += n;
    if (m_soundFrame >= m_sound->Frames()) {
      m_sound = nullptr;
      // A newer Play has already claimed the flag for its own sound, so it is lowered only if the
      // serial has not moved.
      if (m_requestSerial.load(std::memory_order_acquire) == m_seenSerial)
        m_soundPlaying.store(false, std::memory_order_release);
    }
  }
  if (!sounded) return false;
  // Music and effect together can exceed full scale; the clamp also keeps the 16-bit conversion
  // within -32767 to 32767.
  for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  return true;
}

bool MixCore::Render(void* out, int frames, int64_t nowNs) {
  const bool floats = m_format.sample == audio::SampleType::Float32;
  if (m_resting.load(std::memory_order_relaxed)) {
    std::memset(out, 0, (floats ? sizeof(float) : sizeof(int16_t)) * 2 * static_cast<size_t>(frames));
    return false;
  }
  float* f = static_cast<float*>(out);
  int16_t* s = static_cast<int16_t*>(out);
  while (frames > 0) {
    int n = std::min(frames, kBlock);
    float* block = floats ? f : m_scratch.data();
    if (RenderFloat(block, n, nowNs)) {
      m_quietFrames = 0;
    } else {
      m_quietFrames += n;
    }
    if (!floats)
      for (int i = 0; i < 2 * n; ++i) s[i] = static_cast<int16_t>(std::lrint(block[i] * 32767.0f));
    // Later blocks of one buffer pass for callbacks arriving on time: 1024 frames at 48000 Hz add
    // 21.33 ms, which leaves the clock's measured base where it was.
    nowNs += static_cast<int64_t>(n * 1e9 / m_format.sampleRate);
    f += 2 * n;
    s += 2 * n;
    frames -= n;
  }
  // Silence adds up across calls: at 48000 Hz with 1024-frame buffers, the 47th silent one in a
  // row reaches the limit.
  if (!m_mayRest || m_quietFrames < static_cast<int64_t>(kRestSeconds * m_format.sampleRate)) return false;
  m_resting.store(true, std::memory_order_relaxed);
  // Pairs with the fence in Wake. Each side writes, fences, then reads what the other wrote, so
  // either Waiting sees the new sound here or Wake sees the core resting and posts; without both
  // fences, a sound could be left on a stopped device.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (Waiting()) {
    // Given something just now: it plays in the next buffer.
    m_resting.store(false, std::memory_order_relaxed);
    return false;
  }
  return true;
}

Mixer::Mixer() { sem_init(&m_poke, 0, 0); }

Mixer& Mixer::Get() {
  // Never destroyed: the device thread may still call in while the process ends.
  static Mixer* mixer = new Mixer;
  return *mixer;
}

void Mixer::Callback(void* user, void* out, int frames) {
  auto* mixer = static_cast<Mixer*>(user);
  if (mixer->m_core->Render(out, frames, MonotonicNs())) sem_post(&mixer->m_poke);
}

void Mixer::Play(const Sound* sound) {
  if (!m_core) return;
  m_core->Play(sound);
  Wake();
}

void Mixer::Post(uint32_t message, int64_t timeNs) {
  if (BuiltinSynth* synth = Synth()) {
    synth->Post(message, timeNs);
    Wake();
  }
}

void Mixer::Wake() {
  std::atomic_thread_fence(std::memory_order_seq_cst);
  MixCore* core = m_coreReady.load(std::memory_order_acquire);
  if (core && core->Resting()) sem_post(&m_poke);
}

// The keeper: stops the device once the core rests, starts it again once something waits.
void Mixer::Keep() {
  for (;;) {
    while (sem_wait(&m_poke) != 0) {
    }
    if (m_closed.load()) return;
    // The poke may be out of date, since Render can withdraw a rest that Wake has already seen.
    if (!m_core->Resting()) continue;
    if (!m_atRest) {
      m_device->rest();
      m_atRest = true;
    }
    // A sound given after this check finds the core resting and posts again, so the next round
    // starts the device.
    if (!m_core->Waiting()) continue;
    m_core->Resumed();
    if (m_device->resume()) {
      m_atRest = false;
      continue;
    }
    m_core->Refused();
    if (!m_refusalNoted) Note("the audio device %s cannot be started again: a sound is lost", m_device->name);
    m_refusalNoted = true;
  }
}

bool Mixer::EnsureOpen() {
  std::lock_guard<std::mutex> lock(m_lock);
  return OpenLocked();
}

bool Mixer::OpenLocked() {
  // One attempt decides for good: after a failure or after Close, later calls get false without
  // touching the device.
  if (m_tried) return m_open;
  m_tried = true;
  if (!m_synth) m_synth = std::make_unique<BuiltinSynth>();
  m_device = audio::GetAudioDevice();
  if (!m_device) {
    Note("no audio device: music and sounds are silent");
    return false;
  }
  // Callbacks of the mixer's whole block: half the wake-ups of the device's usual 512 frames.
  audio::StreamFormat wanted;
  wanted.bufferFrames = MixCore::kBlock;
  audio::StreamFormat got;
  if (!m_device->open(wanted, &got)) {
    Note("the audio device %s cannot be opened: music and sounds are silent", m_device->name);
    return false;
  }
  if (got.channels != 2 || got.sampleRate < 8000 || got.bufferFrames <= 0) {
    m_device->close();
    Note("the audio device %s offers no usable stereo stream: music and sounds are silent", m_device->name);
    return false;
  }
  const bool mayRest = m_device->rest && m_device->resume;
  m_core = std::make_unique<MixCore>(got, m_synth.get(), mayRest);
  m_coreReady.store(m_core.get(), std::memory_order_release);
  m_synthReady.store(m_synth.get(), std::memory_order_release);
  // From here callbacks may run, so the core had to be in place first; the keeper follows because
  // it needs both core and device.
  m_device->start(&Mixer::Callback, this);
  m_open = true;
  if (mayRest) m_keeper = std::thread([this] { Keep(); });
  return true;
}

void Mixer::StartSynth(const std::string& soundFont) {
  std::lock_guard<std::mutex> openerLock(m_openerLock);
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_synthStarted) return;
    m_synthStarted = true;
    if (m_tried && !m_open) return;  // no stream: nothing would ever render the queue
    if (!m_synth) m_synth = std::make_unique<BuiltinSynth>();
    // Takes messages from now on; until the stream runs they wait in the queue.
    m_synthReady.store(m_synth.get(), std::memory_order_release);
  }
  m_opener = std::thread([this, soundFont] {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_closed.load() || !OpenLocked()) {
      // Taken back so that Post drops messages instead of filling a queue that no stream drains.
      m_synthReady.store(nullptr, std::memory_order_release);
      return;
    }
    if (m_closed.load()) return;  // closed while the stream opened: Close stops it
    m_synth->LoadAsync(soundFont, m_core->Format().sampleRate);
  });
}

void Mixer::FinishOpening() {
  std::lock_guard<std::mutex> openerLock(m_openerLock);
  // Joined without m_lock, which the opener itself needs to finish.
  if (m_opener.joinable()) m_opener.join();
}

const Sound* Mixer::Convert(const std::string& key, const unsigned char* wave, size_t size) {
  if (!EnsureOpen()) return nullptr;
  std::lock_guard<std::mutex> lock(m_lock);
  for (auto& entry : m_sounds)
    if (entry.first == key) return entry.second.get();
  auto sound = std::make_unique<Sound>();
  if (!DecodeWave(wave, size, m_core->Format().sampleRate, sound.get())) return nullptr;
  m_sounds.emplace_back(key, std::move(sound));
  // Stays valid as the cache grows: the vector moves the owning pointers, not the sounds.
  return m_sounds.back().second.get();
}

void Mixer::Close() {
  m_closed.store(true);  // a stream still opening loads no SoundFont
  FinishOpening();
  std::lock_guard<std::mutex> lock(m_lock);
  // The keeper ends before the device is closed because it calls into the device; it never takes
  // m_lock, so it can be joined while the lock is held.
  if (m_keeper.joinable()) {
    sem_post(&m_poke);
    m_keeper.join();
  }
  if (m_open && m_device) m_device->close();
  m_open = false;
}

namespace {

uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

bool DecodeWave(const unsigned char* data, size_t size, double rate, Sound* out) {
  if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
  int channels = 0, bits = 0;
  uint32_t sourceRate = 0;
  const unsigned char* samples = nullptr;
  size_t sampleBytes = 0;
  size_t pos = 12;
  while (pos + 8 <= size) {
    uint32_t length = Le32(data + pos + 4);
    const unsigned char* body = data + pos + 8;
    size_t available = size - pos - 8;
    if (std::memcmp(data + pos, "fmt ", 4) == 0) {
      if (length < 16 || available < 16) return false;
      if (Le16(body) != 1) return false;  // PCM only
      channels = Le16(body + 2);
      sourceRate = Le32(body + 4);
      bits = Le16(body + 14);
    } else if (std::memcmp(data + pos, "data", 4) == 0) {
      samples = body;
      // A cut-off file plays what is there: a length of 1000 with 600 bytes left gives 600.
      sampleBytes = std::min<size_t>(length, available);
    }
    if (length > available) break;
    // Chunks are padded to even length: 5 bytes of body advance pos by 14.
    pos += 8 + length + (length & 1);
  }
  if (!samples || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || sourceRate < 1000 ||
      sourceRate > 384000)
    return false;
  const size_t bytesPerFrame = static_cast<size_t>(channels) * (bits / 8);
  const size_t frames = sampleBytes / bytesPerFrame;
  std::vector<float> stereo(2 * frames);
  for (size_t f = 0; f < frames; ++f) {
    float v[2];
    for (int c = 0; c < channels; ++c) {
      const unsigned char* p = samples + f * bytesPerFrame + static_cast<size_t>(c) * (bits / 8);
      // Eight-bit samples are unsigned around 128, so 0 becomes -1 and 128 becomes 0; 16-bit ones
      // are signed.
      v[c] = bits == 8 ? (static_cast<int>(p[0]) - 128) / 128.0f : static_cast<int16_t>(Le16(p)) / 32768.0f;
    }
    stereo[2 * f] = v[0];
    stereo[2 * f + 1] = channels == 2 ? v[1] : v[0];
  }
  if (static_cast<uint32_t>(rate) == sourceRate || frames == 0) {
    out->samples = std::move(stereo);
    return true;
  }
  const double ratio = rate / sourceRate;
  // Room for the expected output and 16 spare frames: 1000 frames from 22050 to 48000 Hz get 2176
  // + 16.
  out->samples.assign(2 * (static_cast<size_t>(frames * ratio) + 16), 0.0f);
  SRC_DATA src{};
  src.data_in = stereo.data();
  src.input_frames = static_cast<long>(frames);
  src.data_out = out->samples.data();
  src.output_frames = static_cast<long>(out->samples.size() / 2);
  src.src_ratio = ratio;
  if (src_simple(&src, SRC_SINC_MEDIUM_QUALITY, 2) != 0) return false;
  out->samples.resize(2 * static_cast<size_t>(src.output_frames_gen));
  return true;
}

}  // namespace tsy::winmm
