// The program's side of the music: the file, its path, and the application's activation.
#pragma once

#include <cstdint>

#include "audio/MidiSequencer.h"
#include "win32.h"

struct MusicFile {
  char path[MAX_PATH];
  const char* name;
};

class MidiManager {
 public:
  static constexpr int kMusicFiles = 1;

  explicit MidiManager(MidiSequencer& sequencer, const MidiSystemCalls& calls = kSystemMidiCalls);
  virtual ~MidiManager();

  // fileNames: the table of bare names, kMusicFiles entries.
  void InitializedMIDI(const char* const* fileNames);
  void PlayMIDI();
  void ActivateApp(int active);
  void StopMIDI();

  uint32_t BattleMode = 0;
  MusicFile m_MusicFiles[kMusicFiles] = {};
  int32_t active = 0;
  int32_t initialized = 0;

 private:
  MidiSequencer& m_sequencer;
  const MidiSystemCalls& m_calls;
};

extern MidiSequencer MIDI_SEQUENCER;
extern MidiManager MIDI_MANAGER;

// The music of the program.
extern const char* const g_MusicFileNames[MidiManager::kMusicFiles];
