// The MIDI output devices the layer offers, and how they are chosen from what the system has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tsy::winmm {

// One ALSA sequencer port as the sequencer describes it.
struct PortInfo {
  int client = 0;
  int port = 0;
  std::string clientName;
  std::string portName;
  unsigned capability = 0;  // SND_SEQ_PORT_CAP_* bits
  unsigned type = 0;        // SND_SEQ_PORT_TYPE_* bits
};

enum class DeviceKind { BuiltinSynth, AlsaPort };

struct DeviceInfo {
  DeviceKind kind = DeviceKind::BuiltinSynth;
  std::string name;  // the product name the caps report (at most 31 characters)
  int client = -1;
  int port = -1;
  uint16_t technology = 0;  // MOD_*
};

constexpr char kBuiltinSynthName[] = "Built-in synthesizer";

// Device 0 is the built-in synthesizer when a SoundFont was found; then every writable port that
// is a synthesizer or a MIDI port, in the order given, except the system client, our own client
// and pass-through ports.
std::vector<DeviceInfo> ChooseDevices(bool haveSoundFont, const std::vector<PortInfo>& ports, int ownClient);

// The SoundFont for the built-in synthesizer: the first existing file among the candidates, in
// order: FluidSynth's default, Debian's sf2 and sf3 defaults, then the XDG data directories.
std::vector<std::string> SoundFontCandidates(const std::string& fluidDefault, const char* xdgDataHome,
                                             const char* xdgDataDirs, const char* home);
std::string FindSoundFont();

}  // namespace tsy::winmm
