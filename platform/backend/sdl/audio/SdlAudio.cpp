#include "SdlAudio.h"

#include <SDL.h>

#include <atomic>

#include "backend/audio.h"

namespace tsy::backend::sdl {
namespace {

using tsy::audio::RenderCallback;
using tsy::audio::StreamFormat;

SDL_AudioDeviceID g_device = 0;  // 0 while closed or at rest
bool g_open = false;
SDL_AudioSpec g_spec{};  // what the stream was opened with, for its resumption
std::atomic<RenderCallback> g_render{nullptr};
std::atomic<void*> g_user{nullptr};
int g_frameBytes = 8;

void SDLCALL Fill(void*, Uint8* stream, int len) {
  RenderCallback render = g_render.load(std::memory_order_acquire);
  if (!render) {
    SDL_memset(stream, 0, static_cast<size_t>(len));
    return;
  }
  render(g_user.load(std::memory_order_acquire), stream, len / g_frameBytes);
}

bool Open(const StreamFormat& wanted, StreamFormat* got) {
  if (g_open) return false;
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{}, have{};
  want.freq = wanted.sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(wanted.bufferFrames);
  want.callback = Fill;
  g_device =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (!g_device) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  got->sampleRate = have.freq;
  got->channels = have.channels;
  got->sample = tsy::audio::SampleType::Float32;
  got->bufferFrames = have.samples;
  g_frameBytes = 2 * static_cast<int>(sizeof(float));
  g_spec = want;
  g_spec.freq = have.freq;
  g_spec.samples = have.samples;
  g_open = true;
  return true;
}

void Start(RenderCallback render, void* user) {
  if (!g_device) return;
  SDL_LockAudioDevice(g_device);
  g_user.store(user, std::memory_order_release);
  g_render.store(render, std::memory_order_release);
  SDL_UnlockAudioDevice(g_device);
  SDL_PauseAudioDevice(g_device, 0);
}

void Close() {
  if (!g_open) return;
  if (g_device) SDL_CloseAudioDevice(g_device);  // returns after the callback has finished
  g_device = 0;
  g_open = false;
  g_render.store(nullptr);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// SDL2 keeps a paused device's thread running (it plays silence), so a rest closes the device;
// the audio subsystem stays up for a quick reopening.
void Rest() {
  if (!g_device) return;
  SDL_CloseAudioDevice(g_device);
  g_device = 0;
}

// The same format as before: SDL converts should the system's device have changed meanwhile.
bool Resume() {
  if (!g_open) return false;
  if (g_device) return true;
  SDL_AudioSpec have{};
  g_device = SDL_OpenAudioDevice(nullptr, 0, &g_spec, &have, 0);
  if (!g_device) return false;
  SDL_PauseAudioDevice(g_device, 0);
  return true;
}

const tsy::audio::AudioDevice kDevice = {"SDL", &Open, &Start, &Close, &Rest, &Resume};

}  // namespace

void InstallAudio() { tsy::audio::SetAudioDevice(&kDevice); }

}  // namespace tsy::backend::sdl
