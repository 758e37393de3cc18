// PlaySoundA: WAVE resources and memory images, one sound at a time, mixed with the music.
#include <cctype>
#include <chrono>
#include <string>
#include <thread>

#include "Mixer.h"
#include "resources/Resources.h"
#include "tsy_events.h"
#include "tsy_winmm.h"

using namespace tsy::winmm;

namespace {

std::string Key(LPCSTR name) {
  // An integer resource has no string behind it to read, so 101 becomes "#101". Names are folded
  // to upper case, giving one cache entry for click and CLICK.
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name));
  std::string key = name;
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace

BOOL WINAPI PlaySoundA(LPCSTR pszSound, HMODULE, DWORD fdwSound) {
  Mixer& mixer = Mixer::Get();
  if (!pszSound || (fdwSound & SND_PURGE)) {
    if (mixer.EnsureOpen()) mixer.Play(nullptr);
    return TRUE;
  }
  const unsigned char* data = nullptr;
  size_t size = 0;
  std::string key, name;
  // Compared as a whole and tested first, because SND_RESOURCE includes the SND_MEMORY bit.
  if ((fdwSound & SND_RESOURCE) == SND_RESOURCE) {
    const tsy::res::Entry* entry = tsy::res::Find(pszSound, "WAVE");
    if (!entry) return FALSE;
    data = entry->data;
    size = entry->size;
    key = "resource:" + Key(pszSound);
    name = IS_INTRESOURCE(pszSound) ? Key(pszSound) : std::string(pszSound);
  } else if (fdwSound & SND_MEMORY) {
    // A memory image gives its size only through its RIFF header.
    data = reinterpret_cast<const unsigned char*>(pszSound);
    if (data[0] != 'R' || data[1] != 'I' || data[2] != 'F' || data[3] != 'F') return FALSE;
    // The header's length leaves out its own first 8 bytes: 36 stands for an image of 44.
    size = 8 + (static_cast<size_t>(data[4]) | static_cast<size_t>(data[5]) << 8 | static_cast<size_t>(data[6]) << 16 |
                static_cast<size_t>(data[7]) << 24);
    key = "memory:" + std::to_string(reinterpret_cast<uintptr_t>(data)) + ":" + std::to_string(size);
    name = "memory";
  } else {
    return FALSE;  // files and aliases are not offered
  }
  if (!mixer.EnsureOpen()) {
    tsy::ReportEvent("sound " + name);
    return TRUE;  // no audio device: silent
  }
  // Asked before converting: with SND_NOSTOP a sound still playing is left alone and the call
  // fails.
  if ((fdwSound & SND_NOSTOP) && mixer.Core()->SoundPlaying()) return FALSE;
  const Sound* sound = mixer.Convert(key, data, size);
  if (!sound) return FALSE;
  mixer.Play(sound);
  tsy::ReportEvent("sound " + name);
  // The flag falls when the sound ends, or when the keeper cannot restart the device and drops it,
  // so the wait ends in both cases. A newer Play prolongs it.
  if (!(fdwSound & SND_ASYNC)) {
    while (mixer.Core()->SoundPlaying()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return TRUE;
}
