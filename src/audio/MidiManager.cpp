/*
 * Decides when the music plays and from which path, and leaves the playing itself to the
 * sequencer. InitializedMIDI builds full paths from the current directory, opens the device and
 * calls PlayMIDI, which starts a song only while the application is active. Losing activation
 * closes the device, and regaining it runs the whole initialization again.
 */
#include "audio/MidiManager.h"

#include <cstdio>

#include "app/Assert.h"

// Both globals live here so that the sequencer is built before the manager that refers to it.
MidiSequencer MIDI_SEQUENCER(kSystemMidiCalls, MidiSequencer::OpenMode::Background);
MidiManager MIDI_MANAGER(MIDI_SEQUENCER);

const char* const g_MusicFileNames[MidiManager::kMusicFiles] = {"TSY05.mid"};

MidiManager::MidiManager(MidiSequencer& sequencer, const MidiSystemCalls& calls)
    : m_sequencer(sequencer), m_calls(calls) {}

MidiManager::~MidiManager() = default;

void MidiManager::InitializedMIDI(const char* const* fileNames) {
  char directory[MAX_PATH] = {};
  // Returns 0 on failure and the needed size when the buffer is too small, so only lengths between
  // the two are usable.
  DWORD length = m_calls.GetCurrentDirectoryA(MAX_PATH, directory);
  for (int i = 0; i < kMusicFiles; ++i) {
    MusicFile& entry = m_MusicFiles[i];
    entry.name = fileNames[i];
    int needed = -1;
    if (length > 0 && length < MAX_PATH)
      needed = std::snprintf(entry.path, sizeof entry.path, "%s\\%s", directory, entry.name);
    // snprintf returns the length the full path would need, so MAX_PATH or more means it was cut.
    // The empty path then makes PlayMIDI skip the file.
    if (needed < 0 || needed >= MAX_PATH) {
      entry.path[0] = '\0';
      WriteLog("MIDI_MANAGER::InitializedMIDI path too long for %s", entry.name);
    }
  }
  m_sequencer.OpenDevice();
  PlayMIDI();
}

void MidiManager::PlayMIDI() {
  WriteLog("PlayMIDI BattleMode %i", static_cast<int>(BattleMode));
  if (!active) return;
  // BattleMode indexes the table unchecked and so must stay below kMusicFiles.
  const MusicFile& entry = m_MusicFiles[BattleMode];
  if (entry.path[0] == '\0') return;
  m_sequencer.StartSong(entry.path);
}

void MidiManager::ActivateApp(int isActive) {
  WriteLog("WM_ACTIVATEAPP %i", static_cast<int>(active));
  active = isActive;
  if (!active) {
    StopMIDI();
    return;
  }
  WriteLog("MIDI_MANAGER::ActivateApp %i", static_cast<int>(active));
  // StopMIDI closed the device, so playing again takes a full reopen, not just PlayMIDI.
  if (initialized == 1) InitializedMIDI(g_MusicFileNames);
}

void MidiManager::StopMIDI() { m_sequencer.CloseDevice(); }
