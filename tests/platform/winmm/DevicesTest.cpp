/*
 * Feeds invented ALSA port descriptions to ChooseDevices and plain paths to SoundFontCandidates,
 * so the results do not depend on the machine's own ports or files. The port constants differ in
 * capability and type bits, and the first test lists combinations of them with the device names
 * that should come out, in order. The second test checks the order in which SoundFont files are
 * tried, with the environment's values passed as arguments.
 */
#include "winmm/Devices.h"
#include "tsy_winmm.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace tsy::winmm;

namespace {

const unsigned kWrite = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
const unsigned kRead = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;

const PortInfo kSystemTimer = {0, 0, "System", "Timer", kRead | kWrite, 0};
const PortInfo kThrough = {14,
                           0,
                           "Midi Through",
                           "Midi Through Port-0",
                           kRead | kWrite,
                           SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_SOFTWARE};
// Carries the APPLICATION bit like kRecorder but is expected in the list, so that bit alone must
// not exclude a port; kRecorder has no other type bit and is left out.
const PortInfo kFluid = {128,
                         0,
                         "FLUID Synth (4242)",
                         "Synth input port (4242:0)",
                         kWrite,
                         SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_SYNTHESIZER | SND_SEQ_PORT_TYPE_SOFTWARE |
                             SND_SEQ_PORT_TYPE_APPLICATION};
const PortInfo kMpu = {20,
                       0,
                       "MPU-401 UART",
                       "MPU-401 UART MIDI 1",
                       kRead | kWrite,
                       SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_HARDWARE | SND_SEQ_PORT_TYPE_PORT};
// Its capabilities and generic MIDI type would suit an output; what rules it out is client number
// 129, which the table test passes as our own.
const PortInfo kOwn = {
    129, 0, "Tessaly 5", "MIDI out", kRead | kWrite, SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION};
const PortInfo kKeyboardIn = {
    24, 0, "USB Keys", "USB Keys MIDI 1", kRead, SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_HARDWARE};
const PortInfo kRecorder = {130, 0, "recorder", "recorder in", kWrite, SND_SEQ_PORT_TYPE_APPLICATION};
// The port name has 41 characters. A szPname field holds 32 including the terminator, so 31 remain
// and the cut falls right after "MIDI".
const PortInfo kLongName = {21,     0,
                            "X",    "A very long port name of a MIDI interface",
                            kWrite, SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_HARDWARE};

struct Row {
  const char* what;
  bool haveSoundFont;
  std::vector<PortInfo> ports;
  std::vector<std::string> names;
};

TEST(MidiDevices, ChosenFromThePortDescriptions) {
  const Row rows[] = {
      {"nothing", false, {}, {}},
      {"only a pass-through port", false, {kSystemTimer, kThrough}, {}},
      {"pass-through plus a synthesizer", false, {kSystemTimer, kThrough, kFluid}, {"Synth input port (4242:0)"}},
      {"SoundFont first, then the ports in their order",
       true,
       {kMpu, kThrough, kFluid},
       {"Built-in synthesizer", "MPU-401 UART MIDI 1", "Synth input port (4242:0)"}},
      {"never our own client, a read-only port or a plain application",
       true,
       {kOwn, kKeyboardIn, kRecorder},
       {"Built-in synthesizer"}},
      {"names are cut to 31 characters", false, {kLongName}, {"A very long port name of a MIDI"}},
  };
  for (const Row& r : rows) {
    std::vector<DeviceInfo> devices = ChooseDevices(r.haveSoundFont, r.ports, kOwn.client);
    std::vector<std::string> names;
    for (const DeviceInfo& d : devices) names.push_back(d.name);
    // Comparing whole vectors also catches a device too many or in the wrong place.
    EXPECT_EQ(names, r.names) << r.what;
  }
  // No port has client -1, so nothing is excluded as our own. kFluid is given before kMpu here,
  // and index 1 must therefore be client 128.
  std::vector<DeviceInfo> devices = ChooseDevices(true, {kFluid, kMpu}, -1);
  EXPECT_EQ(devices[0].kind, DeviceKind::BuiltinSynth);
  EXPECT_EQ(devices[1].client, 128);
  EXPECT_EQ(devices[1].technology, MOD_SYNTH);
  EXPECT_EQ(devices[2].technology, MOD_MIDIPORT);
}

TEST(MidiDevices, SoundFontSearchOrder) {
  std::vector<std::string> c = SoundFontCandidates("/etc/fluid.sf2", nullptr, "/opt/a:/opt/b", "/home/kid");
  ASSERT_GE(c.size(), 7u);
  EXPECT_EQ(c[0], "/etc/fluid.sf2");
  EXPECT_EQ(c[1], "/usr/share/sounds/sf2/default-GM.sf2");
  EXPECT_EQ(c[2], "/usr/share/sounds/sf3/default-GM.sf3");
  EXPECT_EQ(c[3], "/home/kid/.local/share/sounds/sf2/default-GM.sf2");
  // An absent path gives c.size(), the largest possible position, so a missing left-hand entry
  // fails the comparison.
  auto at = [&](const std::string& s) { return std::find(c.begin(), c.end(), s) - c.begin(); };
  EXPECT_LT(at("/home/kid/.local/share/sounds/sf3/default-GM.sf3"), at("/opt/a/sounds/sf2/default-GM.sf2"));
  EXPECT_LT(at("/opt/a/sounds/sf2/default-GM.sf2"), at("/opt/b/sounds/sf2/default-GM.sf2"));
  EXPECT_EQ(SoundFontCandidates("", "/xdg", nullptr, "/home/kid")[2], "/xdg/sounds/sf2/default-GM.sf2");
}

}  // namespace
