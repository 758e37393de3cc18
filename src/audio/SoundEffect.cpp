/*
 * Plays a resource sound by index without waiting; an index outside the name table plays nothing,
 * and the destructor stops nothing.
 */
#include "audio/SoundEffect.h"

const char* const g_SoundNames[NUMBEROFSOUNDS] = {"ClearWAVE", "PeelWAVE", "StickWAVE", "SelectWAVE"};

SoundEffect::SoundEffect(HWND window, int index) {
  if (index < 0 || index >= NUMBEROFSOUNDS) return;
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
  PlaySoundA(g_SoundNames[index], instance, SND_RESOURCE | SND_ASYNC);
}

SoundEffect::~SoundEffect() = default;
