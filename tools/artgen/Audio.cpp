// The four sound effects (synthesised) and the music (composed here, written as a MIDI file).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Art.h"

namespace art {
namespace {

// Computes four short sound effects as samples and a six-track MIDI tune from note tables. Each
// effect fills a vector of doubles from sines or filtered noise, and ToPcm8 scales it to bytes for
// EncodeWave. MakeMusic lines up phrases and chords bar by bar, gathers events with absolute ticks
// in Track objects, and lets Chunk sort them and write the time differences. The noise seeds are
// constants, so repeated runs draw the same random sequence.
constexpr int kRate = 22050;

// A xorshift generator. The seed must not be zero, because zero maps to itself and next would
// return -1 for ever.
struct Noise {
  uint32_t s;
  explicit Noise(uint32_t seed) : s(seed) {}
  double next() {  // -1 .. 1
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return (s / 4294967295.0) * 2.0 - 1.0;
  }
};

// State-variable band-pass filter.
struct BandPass {
  // The filter carries this state from sample to sample, so each signal and each pass needs its
  // own object, fed in time order.
  double low = 0, band = 0;
  double run(double in, double freq, double q) {
    // The cap of kRate / 6 = 3675 Hz holds f at 2 * sin(pi / 6) = 1 at most, which keeps the
    // filter stable. Peel's sweep reaches the cap at about t = 0.77.
    const double f = 2.0 * std::sin(M_PI * std::min(freq, kRate / 6.0) / kRate);
    low += f * band;
    // The order matters: low moves with the old band, high uses the new low, and band then moves
    // with high. A larger q damps less and gives a narrower band.
    const double high = in - low - band / q;
    band += f * high;
    return band;
  }
};

std::vector<uint8_t> ToPcm8(const std::vector<double>& x, double peak) {
  // Starting above zero avoids a division by zero for silent input, which then comes out as 128
  // throughout.
  double m = 1e-9;
  for (double v : x) m = std::max(m, std::abs(v));
  std::vector<uint8_t> out(x.size());
  // Inputs of fewer than 4 samples get a fade of 0; the condition in the loop is then never true,
  // so nothing is divided by it.
  const size_t fade = std::min<size_t>(x.size() / 4, 60);
  for (size_t i = 0; i < x.size(); ++i) {
    double v = x[i] / m * peak;
    if (i + fade >= x.size()) v *= double(x.size() - 1 - i) / fade;  // end exactly at rest
    // The first 8 samples ramp up from rest so that the sound does not start with a jump.
    if (i < 8) v *= i / 8.0;
    // Silence is 128 in unsigned 8-bit sound. With a peak of 0.75 the loudest positive sample
    // becomes 128 + 95.25, rounded to 223. The limits are long because lround returns long and
    // clamp needs one type.
    out[i] = uint8_t(std::clamp(std::lround(128.0 + v * 127.0), 0L, 255L));
  }
  return out;
}

// A soft swoosh: noise through a band-pass sweeping up and back down.
std::vector<uint8_t> Swoosh() {
  const int n = 9279;
  std::vector<double> x(n);
  Noise noise(0x5A17);
  BandPass bp, bp2;
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / n;
    // The sweep starts at 350 Hz and peaks at 2950 Hz where t to the power 0.8 is 0.5, at about t
    // = 0.42.
    const double freq = 350.0 + 2600.0 * std::sin(M_PI * std::pow(t, 0.8));
    // The min stops the sine at pi. Beyond that it would turn negative, and a negative base with
    // the exponent 1.6 gives NaN. The last 13 percent or so is therefore silent.
    const double env = std::pow(std::sin(M_PI * std::min(1.0, t * 1.15)), 1.6);
    const double s = bp.run(noise.next(), freq, 2.2);
    // A second pass at the same frequency cuts the noise outside the band further.
    x[i] = bp2.run(s, freq, 1.4) * env;
  }
  return ToPcm8(x, 0.75);
}

// A peel: a rising sticky crackle.
std::vector<uint8_t> Peel() {
  const int n = 2891;
  std::vector<double> x(n);
  // Two generators keep the timing of the ticks independent of the hiss.
  Noise noise(0xBEE5), tear(0x7EA2);
  BandPass bp;
  double crackle = 0;
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / n;
    // Values run evenly from -1 to 1, so about 9 samples in 100 start a tick, which then halves in
    // roughly 5 samples.
    if (tear.next() > 0.82) crackle = 1.0;  // little tearing ticks
    crackle *= 0.86;
    const double freq = 1200.0 + 3200.0 * t;
    const double env = std::min(1.0, t * 25.0) * std::pow(1.0 - t, 0.7);
    x[i] = bp.run(noise.next() * (0.35 + crackle), freq, 3.0) * env;
  }
  return ToPcm8(x, 0.7);
}

// A soft pop: a quick falling tone.
std::vector<uint8_t> Pop() {
  const int n = 935;
  std::vector<double> x(n);
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / kRate;
    const double freq = 260.0 + 700.0 * std::exp(-t * 120.0);
    // The phase is summed step by step because the frequency changes; sin(2 * pi * freq * t) with
    // a moving freq would give the wrong pitch.
    phase += 2 * M_PI * freq / kRate;
    const double env = std::min(1.0, t * 900.0) * std::exp(-t * 75.0);
    x[i] = std::sin(phase) * env;
  }
  return ToPcm8(x, 0.85);
}

// A click: a short bright wooden tick.
std::vector<uint8_t> Click() {
  const int n = 980;
  std::vector<double> x(n);
  Noise noise(0xC11C);
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / kRate;
    // Fixed frequencies need no running phase. The higher tone is half as strong and dies away
    // faster.
    const double body = std::sin(2 * M_PI * 1850.0 * t) * std::exp(-t * 160.0) +
                        0.5 * std::sin(2 * M_PI * 3100.0 * t) * std::exp(-t * 260.0);
    const double snap = noise.next() * std::exp(-t * 1400.0);
    x[i] = body + 0.6 * snap;
  }
  return ToPcm8(x, 0.7);
}

// --- music ---

constexpr int kTpq = 480;
// A bar is 1920 ticks and an eighth is 240.
constexpr int kBar = kTpq * 4;
constexpr int kE = kTpq / 2;  // an eighth

// The bytes hold a whole event without its delta time, which Chunk puts in front.
struct Ev {
  int tick;
  int order;  // note-offs before note-ons at the same tick
  std::vector<uint8_t> bytes;
};

// Events may be added in any time order. At one tick, meta events and note-offs (0) come first,
// then channel setup (1), then note-ons (2).
struct Track {
  std::vector<Ev> ev;
  void meta(int tick, uint8_t type, const std::vector<uint8_t>& data) {
    // The length is written as one byte, so the data must stay below 128 bytes.
    std::vector<uint8_t> b{0xFF, type, uint8_t(data.size())};
    b.insert(b.end(), data.begin(), data.end());
    ev.push_back({tick, 0, b});
  }
  void name(const std::string& s) { meta(0, 0x03, std::vector<uint8_t>(s.begin(), s.end())); }
  void msg(int tick, std::vector<uint8_t> b, int order = 1) { ev.push_back({tick, order, std::move(b)}); }
  void note(int ch, int tick, int len, int key, int vel) {
    msg(tick, {uint8_t(0x90 | ch), uint8_t(key), uint8_t(vel)}, 2);
    // Order 0 ends a note before the same key starts again at that tick; the other way round the
    // new note would be cut off.
    msg(tick + len, {uint8_t(0x80 | ch), uint8_t(key), 0}, 0);
  }
};

// Writes a MIDI variable-length number: 7 bits a byte, highest group first, with the top bit set
// on all but the last. 480 is 3 * 128 + 96 and becomes 0x83 0x60.
void Vlq(std::vector<uint8_t>& b, uint32_t v) {
  uint8_t tmp[5];
  int n = 0;
  tmp[n++] = v & 0x7F;
  while (v >>= 7) tmp[n++] = uint8_t(0x80 | (v & 0x7F));
  while (n) b.push_back(tmp[--n]);
}

// The track is taken by value because sorting changes it.
std::vector<uint8_t> Chunk(Track t, int end) {
  std::stable_sort(t.ev.begin(), t.ev.end(),
                   [](const Ev& a, const Ev& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
  std::vector<uint8_t> d;
  int now = 0;
  for (const Ev& e : t.ev) {
    // Deltas are unsigned, so the events must be in time order first.
    Vlq(d, uint32_t(e.tick - now));
    now = e.tick;
    d.insert(d.end(), e.bytes.begin(), e.bytes.end());
  }
  // The end must not lie before the last event, or the difference would wrap to a huge delta.
  Vlq(d, uint32_t(end - now));
  d.insert(d.end(), {0xFF, 0x2F, 0x00});
  std::vector<uint8_t> c{'M', 'T', 'r', 'k'};
  const uint32_t n = uint32_t(d.size());
  // The length is big-endian and counts the event data without the 8 header bytes.
  c.insert(c.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
  c.insert(c.end(), d.begin(), d.end());
  return c;
}

// Note names.
enum : int { C4 = 60, D4 = 62, E4 = 64, F4 = 65, G4 = 67, A4 = 69, B4 = 71 };
constexpr int C5 = 72, D5 = 74, E5 = 76, F5 = 77, Fs5 = 78, G5 = 79, A5 = 81, B5 = 83, C6 = 84, R = 0;

// One note or rest (key R). The notes of a bar must add up to 8 eighths, as MakeMusic does not
// check it and a longer bar would run into the next.
struct N {
  int key, eighths;
};

// Tune: bars of eight eighths.
const std::vector<std::vector<N>> kPhraseA = {
    {{E5, 1}, {E5, 1}, {G5, 2}, {E5, 2}, {C5, 2}}, {{D5, 2}, {B4, 1}, {D5, 1}, {G5, 4}},
    {{C5, 1}, {C5, 1}, {E5, 2}, {A5, 2}, {G5, 2}}, {{F5, 3}, {E5, 1}, {D5, 4}},
    {{E5, 1}, {F5, 1}, {G5, 2}, {C5, 2}, {E5, 2}}, {{F5, 1}, {G5, 1}, {A5, 2}, {F5, 2}, {A5, 2}},
    {{G5, 2}, {F5, 1}, {E5, 1}, {D5, 2}, {B4, 2}}, {{C5, 6}, {R, 2}},
};
// The first four bars match phrase A; the ending differs.
const std::vector<std::vector<N>> kPhraseA2 = {
    {{E5, 1}, {E5, 1}, {G5, 2}, {E5, 2}, {C5, 2}}, {{D5, 2}, {B4, 1}, {D5, 1}, {G5, 4}},
    {{C5, 1}, {C5, 1}, {E5, 2}, {A5, 2}, {G5, 2}}, {{F5, 3}, {E5, 1}, {D5, 4}},
    {{E5, 1}, {F5, 1}, {G5, 2}, {C6, 2}, {B5, 2}}, {{A5, 1}, {G5, 1}, {F5, 2}, {A5, 2}, {F5, 2}},
    {{G5, 2}, {A5, 1}, {G5, 1}, {F5, 2}, {D5, 2}}, {{C5, 4}, {G4, 2}, {C5, 2}},
};
const std::vector<std::vector<N>> kPhraseB = {
    {{A5, 2}, {A5, 1}, {G5, 1}, {F5, 2}, {A5, 2}},
    {{G5, 4}, {E5, 2}, {C5, 2}},
    {{D5, 1}, {E5, 1}, {F5, 2}, {E5, 2}, {D5, 2}},
    {{E5, 6}, {R, 2}},
    {{A5, 2}, {C6, 2}, {A5, 2}, {F5, 2}},
    {{G5, 3}, {E5, 1}, {C5, 4}},
    {{D5, 1}, {E5, 1}, {Fs5, 2}, {A5, 2}, {Fs5, 2}},
    {{G5, 4}, {D5, 2}, {R, 2}},
};

// Chord tones from the root up (four tones for the broken chords).
struct Chord {
  int root;                // bass root (octave 2/3)
  std::vector<int> tones;  // guitar voicing
};
// The last tone is the top one, which the bells play an octave higher. The 66 in kD7 is F sharp.
const Chord kC{36, {C4, E4, G4, C5}}, kG{43, {D4, G4, B4, D5}}, kAm{45, {C4, E4, A4, C5}}, kF{41, {C4, F4, A4, C5}},
    kD7{38, {D4, 66, A4, C5}}, kG7{43, {D4, F4, G4, B4}};

}  // namespace

void MakeSounds(Output& out) {
  // The rate passed on must be the one the samples were computed for, or pitch and length would
  // change.
  out.files["artgen/res/clear.wav"] = EncodeWave(Swoosh(), kRate);
  out.files["artgen/res/peel.wav"] = EncodeWave(Peel(), kRate);
  out.files["artgen/res/stick.wav"] = EncodeWave(Pop(), kRate);
  out.files["artgen/res/select.wav"] = EncodeWave(Click(), kRate);
}

void MakeMusic(Output& out) {
  // Form: intro (2 bars), A, A', B, A', outro (2 bars): 36 bars at 112 beats a minute, about 77 s.
  std::vector<const std::vector<N>*> melody;
  std::vector<Chord> chords;
  // Adds one bar for each chord. A phrase needs at least as many bars as there are chords, and a
  // null phrase marks bars without a tune.
  auto add = [&](const std::vector<std::vector<N>>* phrase, std::vector<Chord> cs) {
    for (size_t i = 0; i < cs.size(); ++i) {
      melody.push_back(phrase ? &(*phrase)[i] : nullptr);
      chords.push_back(cs[i]);
    }
  };
  add(nullptr, {kC, kG7});
  const std::vector<Chord> aChords{kC, kG, kAm, kF, kC, kF, kG, kC};
  add(&kPhraseA, aChords);
  add(&kPhraseA2, aChords);
  add(&kPhraseB, {kF, kC, kG, kC, kF, kC, kD7, kG});
  add(&kPhraseA2, aChords);
  add(nullptr, {kF, kC});
  const int bars = int(chords.size());
  const int end = bars * kBar;

  Track conductor, lead, bells, guitar, bass, drums;
  conductor.name("Tessaly 5");
  conductor.meta(0, 0x58, {4, 2, 24, 8});  // 4/4
  conductor.meta(0, 0x59, {0, 0});         // C major
  // MIDI tempo is microseconds per quarter note: 60000000 / 112 = 535714, sent as three bytes,
  // highest first.
  const uint32_t tempo = 60000000 / 112;
  conductor.meta(0, 0x51, {uint8_t(tempo >> 16), uint8_t(tempo >> 8), uint8_t(tempo)});

  auto setup = [](Track& t, const char* name, int ch, int program, int volume, int pan) {
    t.name(name);
    t.msg(0, {uint8_t(0xC0 | ch), uint8_t(program)});
    t.msg(0, {uint8_t(0xB0 | ch), 7, uint8_t(volume)});
    t.msg(0, {uint8_t(0xB0 | ch), 10, uint8_t(pan)});
    t.msg(0, {uint8_t(0xB0 | ch), 91, 40});  // a little reverb
  };
  setup(lead, "Flute", 0, 73, 104, 64);
  setup(bells, "Glockenspiel", 1, 9, 70, 84);
  setup(guitar, "Guitar", 2, 24, 88, 44);
  setup(bass, "Bass", 3, 32, 100, 64);
  // Channel 9, counted from 0, is the percussion channel of General MIDI, where keys choose
  // instruments and not pitches.
  setup(drums, "Drums", 9, 0, 82, 64);

  for (int b = 0; b < bars; ++b) {
    const int t0 = b * kBar;
    const Chord& c = chords[b];
    if (melody[b]) {
      int t = t0;
      for (const N& n : *melody[b]) {
        const int len = n.eighths * kE;
        if (n.key != R) {
          const bool strong = (t - t0) % kTpq == 0;
          // Stopping 30 ticks early separates repeated notes: an eighth sounds for 210 of its 240
          // ticks.
          lead.note(0, t, len - 30, n.key, strong ? 96 : 84);
        }
        t += len;
      }
      // Bells: a bright chord tone on the first beat, and a sparkle closing each phrase.
      bells.note(1, t0, kE, c.tones.back() + 12, 58);
      // The tune starts at bar 2, so the phrases close at b = 9, 17, 25 and 33.
      if ((b - 2) % 8 == 7) {
        const int up[4] = {C6, E5 + 12, G5 + 12, C6 + 12};
        for (int i = 0; i < 4; ++i) bells.note(1, t0 + 4 * kE + i * kE, kE, up[i], 50 + i * 4);
      }
    }
    // Guitar: broken chord in eighths.
    const int pattern[8] = {0, 1, 2, 1, 3, 1, 2, 1};
    for (int i = 0; i < 8; ++i) {
      const int key = c.tones[pattern[i] % c.tones.size()];
      guitar.note(2, t0 + i * kE, kE - 20, key, i % 2 ? 58 : 70);
    }
    // Bass: root and fifth, with a step up into the next bar.
    bass.note(3, t0, kTpq * 2 - 40, c.root, 96);
    bass.note(3, t0 + 2 * kTpq, kTpq - 30, c.root + 7, 86);
    bass.note(3, t0 + 3 * kTpq, kTpq - 30, c.root + 12, 80);
    // Drums: hats all the way; kick and claps once the tune is on; a fill closing each phrase.
    for (int i = 0; i < 8; ++i) drums.note(9, t0 + i * kE, 60, i % 2 ? 42 : 44, i % 2 ? 42 : 56);
    // Kick and claps also play in the first outro bar, but not in the intro or the last bar.
    if (melody[b] || b == bars - 2) {
      drums.note(9, t0, 80, 36, 92);
      drums.note(9, t0 + 2 * kTpq, 80, 36, 84);
      drums.note(9, t0 + kTpq, 80, 39, 70);
      const bool fill = melody[b] && (b - 2) % 8 == 7;
      if (fill) {
        drums.note(9, t0 + 3 * kTpq, 80, 48, 74);
        drums.note(9, t0 + 3 * kTpq + kE, 80, 45, 78);
      } else {
        drums.note(9, t0 + 3 * kTpq, 80, 39, 70);
      }
      drums.note(9, t0 + kE * 5, 60, 70, 50);
      drums.note(9, t0 + kE * 7, 60, 70, 50);
    }
  }
  // The last bar rings out in a chord that ends on the bar line.
  std::vector<uint8_t> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 6, uint8_t(kTpq >> 8), uint8_t(kTpq & 255)};
  // The file header above announces six tracks, so its count must change with this list.
  for (Track* t : {&conductor, &lead, &bells, &guitar, &bass, &drums}) {
    const std::vector<uint8_t> c = Chunk(*t, end);
    file.insert(file.end(), c.begin(), c.end());
  }
  out.files["game/TSY05.mid"] = file;
}

}  // namespace art
