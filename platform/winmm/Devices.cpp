/*
 * Decides which MIDI outputs can be offered and finds the SoundFont that the built-in synthesizer
 * needs. FindSoundFont asks FluidSynth for its default path, lets SoundFontCandidates build the
 * ordered list and returns the first regular file, or an empty string. Whether a path was found is
 * then passed to ChooseDevices, which filters the sequencer's ports by their capability and type
 * bits. The functions keep no state between calls, so a caller that wants to avoid repeated folder
 * scans must store the result.
 */
#include "Devices.h"

#include <alsa/asoundlib.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fluidsynth.h>

#include "tsy_winmm.h"

namespace tsy::winmm {

namespace {

bool IsPassThrough(const PortInfo& p) {
  return p.clientName.rfind("Midi Through", 0) == 0 || p.portName.rfind("Midi Through", 0) == 0;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// SoundFont files of a folder in name order.
std::vector<std::string> SoundFontsIn(const std::string& folder) {
  std::vector<std::string> found;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      std::string name = e->d_name;
      // More than four characters means that a file named just ".sf2" is not taken. The ending is
      // compared in lower case, so "Piano.SF2" counts.
      if (name.size() > 4) {
        std::string ext = name.substr(name.size() - 4);
        std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
        if (ext == ".sf2" || ext == ".sf3") found.push_back(folder + "/" + name);
      }
    }
    closedir(dir);
  }
  // readdir gives no fixed order; sorting makes the choice among several fonts repeatable.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

std::vector<DeviceInfo> ChooseDevices(bool haveSoundFont, const std::vector<PortInfo>& ports, int ownClient) {
  std::vector<DeviceInfo> devices;
  if (haveSoundFont) {
    DeviceInfo synth;
    synth.kind = DeviceKind::BuiltinSynth;
    synth.name = kBuiltinSynthName;
    synth.technology = MOD_SWSYNTH;
    devices.push_back(synth);
  }
  const unsigned writable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
  const unsigned synthTypes = SND_SEQ_PORT_TYPE_SYNTH | SND_SEQ_PORT_TYPE_DIRECT_SAMPLE | SND_SEQ_PORT_TYPE_SAMPLE |
                              SND_SEQ_PORT_TYPE_SYNTHESIZER;
  const unsigned midiTypes = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_MIDI_GM | SND_SEQ_PORT_TYPE_MIDI_GS |
                             SND_SEQ_PORT_TYPE_MIDI_XG | SND_SEQ_PORT_TYPE_MIDI_MT32 | SND_SEQ_PORT_TYPE_MIDI_GM2 |
                             SND_SEQ_PORT_TYPE_HARDWARE;
  for (const PortInfo& p : ports) {
    if (p.client == SND_SEQ_CLIENT_SYSTEM || p.client == ownClient) continue;
    // Both write bits are required: one allows sending to the port, the other lets a client
    // subscribe to it, which opening the device does.
    if ((p.capability & writable) != writable || (p.capability & SND_SEQ_PORT_CAP_NO_EXPORT)) continue;
    if (!(p.type & (synthTypes | midiTypes)) || IsPassThrough(p)) continue;
    DeviceInfo d;
    d.kind = DeviceKind::AlsaPort;
    d.name = (p.portName.empty() ? p.clientName : p.portName).substr(0, MAXPNAMELEN - 1);
    d.client = p.client;
    d.port = p.port;
    // A port with both synthesizer and MIDI type bits is reported as a synthesizer.
    d.technology = (p.type & synthTypes) ? MOD_SYNTH : MOD_MIDIPORT;
    devices.push_back(d);
  }
  return devices;
}

std::vector<std::string> SoundFontCandidates(const std::string& fluidDefault, const char* xdgDataHome,
                                             const char* xdgDataDirs, const char* home) {
  std::vector<std::string> out;
  if (!fluidDefault.empty()) out.push_back(fluidDefault);
  out.push_back("/usr/share/sounds/sf2/default-GM.sf2");
  out.push_back("/usr/share/sounds/sf3/default-GM.sf3");
  std::vector<std::string> dirs;
  if (xdgDataHome && *xdgDataHome) {
    dirs.push_back(xdgDataHome);
  } else if (home && *home) {
    dirs.push_back(std::string(home) + "/.local/share");
  }
  std::string list = (xdgDataDirs && *xdgDataDirs) ? xdgDataDirs : "/usr/local/share:/usr/share";
  size_t start = 0;
  // Empty entries are skipped: "/a::/b" gives "/a" and "/b". The start goes one past the end after
  // the last entry, which ends the loop.
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) dirs.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  for (const std::string& d : dirs) {
    for (const char* sub : {"/sounds/sf2", "/sounds/sf3", "/soundfonts"}) {
      std::string folder = d + sub;
      out.push_back(folder + "/default-GM.sf2");
      out.push_back(folder + "/default-GM.sf3");
      // A default-GM file may be listed twice this way, which does not matter as the first
      // existing candidate wins.
      for (const std::string& f : SoundFontsIn(folder)) out.push_back(f);
    }
  }
  return out;
}

std::string FindSoundFont() {
  std::string fluidDefault;
  if (fluid_settings_t* settings = new_fluid_settings()) {
    char* value = nullptr;
    if (fluid_settings_getstr_default(settings, "synth.default-soundfont", &value) == FLUID_OK && value)
      fluidDefault = value;
    // The default path has been copied into fluidDefault by now, so it outlives the settings
    // object.
    delete_fluid_settings(settings);
  }
  for (const std::string& c :
       SoundFontCandidates(fluidDefault, getenv("XDG_DATA_HOME"), getenv("XDG_DATA_DIRS"), getenv("HOME")))
    if (FileExists(c)) return c;
  return {};
}

}  // namespace tsy::winmm
