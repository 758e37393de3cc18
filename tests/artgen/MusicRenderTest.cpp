// The music played through FluidSynth with the General MIDI SoundFont: audible all the way,
// and silent once its last notes have had time to fade.
#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ArtFiles.h"

namespace {

constexpr int kRate = 22050;
const char* const kSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

struct Synth {
  fluid_settings_t* settings = new_fluid_settings();
  fluid_synth_t* synth = nullptr;
  fluid_player_t* player = nullptr;
  Synth() {
    fluid_settings_setnum(settings, "synth.sample-rate", kRate);
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    synth = new_fluid_synth(settings);
    player = new_fluid_player(synth);
  }
  ~Synth() {
    delete_fluid_player(player);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
  }
  double Rms(int frames) {
    std::vector<float> l(frames), r(frames);
    fluid_synth_write_float(synth, frames, l.data(), 0, 1, r.data(), 0, 1);
    double s = 0;
    for (int i = 0; i < frames; ++i) s += double(l[i]) * l[i] + double(r[i]) * r[i];
    return std::sqrt(s / (2.0 * frames));
  }
};

}  // namespace

TEST(MusicRender, AudibleThroughoutAndNothingLeftSoundingAtTheEnd) {
  Synth s;
  ASSERT_NE(fluid_synth_sfload(s.synth, kSoundFont, 1), FLUID_FAILED);
  const std::string path = artfiles::Root() + "/game/TSY05.mid";
  ASSERT_EQ(fluid_player_add(s.player, path.c_str()), FLUID_OK);
  ASSERT_EQ(fluid_player_play(s.player), FLUID_OK);
  // Level of every whole second that lies inside the song.
  std::vector<double> seconds;
  while (fluid_player_get_status(s.player) == FLUID_PLAYER_PLAYING && seconds.size() < 200) {
    const double rms = s.Rms(kRate);
    if (fluid_player_get_current_tick(s.player) < fluid_player_get_total_ticks(s.player)) seconds.push_back(rms);
  }
  ASSERT_GE(seconds.size(), 59u);
  ASSERT_LE(seconds.size(), 120u);
  for (size_t i = 0; i < seconds.size(); ++i) EXPECT_GT(seconds[i], 0.01) << "silent in second " << i;
  // After the end, every voice dies away within three seconds.
  s.Rms(3 * kRate);
  EXPECT_EQ(fluid_synth_get_active_voice_count(s.synth), 0);
  EXPECT_LT(s.Rms(kRate / 2), 1e-4);
}
