// One of the program's sound effects, started by constructing the object.
#pragma once

#include "win32.h"

enum SoundIndex { SOUND_CLEAR = 0, SOUND_PEEL = 1, SOUND_STICK = 2, SOUND_SELECT = 3, NUMBEROFSOUNDS = 4 };

extern const char* const g_SoundNames[NUMBEROFSOUNDS];

class SoundEffect {
 public:
  // Plays sound index (0 to 3) from the resources of window's program, without waiting.
  SoundEffect(HWND window, int index);
  virtual ~SoundEffect();
};
