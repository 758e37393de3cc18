#include "SdlAudio.h"

#include <SDL.h>

#include <atomic>

#include "backend/audio.h"

namespace tsy::backend::sdl {
namespace {

using tsy::audio::RenderCallback;
using tsy::audio::StreamFormat;

SDL_AudioDeviceID g_device = 0;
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
  if (g_device) return false;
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
  if (!g_device) return;
  SDL_CloseAudioDevice(g_device);  // returns after the callback has finished
  g_device = 0;
  g_render.store(nullptr);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const tsy::audio::AudioDevice kDevice = {"SDL", &Open, &Start, &Close};

}  // namespace

void InstallAudio() { tsy::audio::SetAudioDevice(&kDevice); }

}  // namespace tsy::backend::sdl
