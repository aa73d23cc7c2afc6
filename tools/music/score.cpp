/*
 * Builds the loop as one flat list of note events on absolute sixteenth steps. composeScore walks
 * the bars in order, taking the section from bar / 8 and the chord from bar % 8, and the write
 * functions append harmony, bass and drums to a shared ScoreWriter. Swells, a closing fill and the
 * melodies are added after that walk, so the list is not sorted by step. The drum writers share
 * one random generator, so adding, removing or reordering a draw shifts the hat velocities that
 * follow.
 */
#include "score.h"

#include <array>

#include "dsp.h"

namespace music {
namespace {

constexpr uint64_t kHumanizeSeed = 0x46524F5354ull;  // "FROST"
constexpr int kBarsPerSection = 8;
constexpr double kHatVelocityJitter = 0.08;
constexpr double kLeadOctaveDoubleVelocity = 0.35;

// An eight-bar progression in E minor: Em9 Cmaj7 G D | Am7 Em7 Cmaj7(#11) B7.
struct Chord {
  int bassRoot;
  std::array<int, 4> pad;
  std::array<int, 4> arp;
};

// Indexed by bar % kBarsPerSection, so each section starts again on the first chord. Pitches are
// MIDI note numbers.
const std::array<Chord, kBarsPerSection> kProgression = {{
    {40, {55, 59, 62, 66}, {64, 67, 71, 74}},
    {36, {55, 59, 60, 64}, {60, 64, 67, 71}},
    {43, {55, 59, 62, 67}, {62, 67, 69, 71}},
    {38, {54, 57, 62, 66}, {62, 66, 69, 74}},
    {33, {57, 60, 64, 67}, {60, 64, 67, 69}},
    {40, {55, 59, 62, 64}, {59, 64, 66, 67}},
    {36, {55, 60, 64, 66}, {60, 64, 66, 71}},
    {35, {54, 57, 59, 63}, {59, 63, 66, 69}},
}};

// Step and length are in sixteenths, and step counts from the start of the note's own bar.
struct MelodyNote {
  int bar;  // within the eight-bar phrase
  int step;
  int length;
  int pitch;
};

// The main theme.
const std::vector<MelodyNote> kThemeA = {
    {0, 0, 3, 71},  {0, 3, 3, 76},  {0, 6, 2, 78},  {0, 8, 4, 79},  {0, 12, 2, 78}, {0, 14, 2, 76},
    {1, 0, 3, 79},  {1, 3, 3, 76},  {1, 6, 2, 71},  {1, 8, 6, 72},  {2, 0, 3, 74},  {2, 3, 3, 79},
    {2, 6, 2, 81},  {2, 8, 4, 83},  {2, 12, 2, 81}, {2, 14, 2, 79}, {3, 0, 6, 78},  {3, 6, 2, 76},
    {3, 8, 4, 74},  {3, 12, 4, 69}, {4, 0, 3, 72},  {4, 3, 3, 76},  {4, 6, 2, 81},  {4, 8, 4, 79},
    {4, 12, 4, 76}, {5, 0, 3, 79},  {5, 3, 3, 78},  {5, 6, 2, 76},  {5, 8, 8, 71},  {6, 0, 2, 72},
    {6, 2, 2, 76},  {6, 4, 2, 79},  {6, 6, 4, 83},  {6, 10, 2, 81}, {6, 12, 4, 79}, {7, 0, 6, 78},
    {7, 6, 2, 75},  {7, 8, 4, 71},  {7, 12, 4, 78},
};

// The answering theme: longer notes, higher.
const std::vector<MelodyNote> kThemeB = {
    {0, 0, 8, 83}, {0, 8, 4, 81},  {0, 12, 4, 79}, {1, 0, 8, 76},  {1, 8, 4, 79},  {1, 12, 4, 83},
    {2, 0, 8, 86}, {2, 8, 4, 83},  {2, 12, 4, 81}, {3, 0, 12, 81}, {3, 12, 4, 78}, {4, 0, 8, 84},
    {4, 8, 4, 83}, {4, 12, 4, 81}, {5, 0, 8, 79},  {5, 8, 8, 76},  {6, 0, 4, 76},  {6, 4, 4, 79},
    {6, 8, 4, 84}, {6, 12, 4, 83}, {7, 0, 8, 83},  {7, 8, 4, 81},  {7, 12, 4, 78},
};

struct BassHit {
  int step;
  int length;
  int octave;  // 0 or 12 semitones up
  double velocity;
};

// The hits don't overlap, and the last one (step 14, length 2) ends exactly on the bar line.
const std::vector<BassHit> kDrivingBass = {
    {0, 2, 0, 1.0},  {3, 1, 0, 0.7},  {4, 2, 12, 0.8},  {6, 2, 0, 0.8},
    {8, 2, 0, 0.95}, {10, 1, 0, 0.7}, {11, 2, 12, 0.8}, {14, 2, 0, 0.75},
};

// Arpeggio order over the chord's four notes; 4..7 are the same notes an octave up.
constexpr std::array<int, kStepsPerBar> kArpPattern = {0, 1, 2, 3, 4, 3, 2, 1,
                                                       0, 2, 1, 3, 5, 3, 6, 2};
// Indexed by step % 4; the strongest hat falls halfway through the beat, between the kicks.
constexpr std::array<double, kStepsPerBeat> kHatAccent = {0.45, 0.2, 0.6, 0.25};

enum class Section { Intro, ThemeA, ThemeB, Breakdown, Finale };

// The pad and arp values are note velocities, not gains applied later.
struct SectionMix {
  Section section;
  double pad;
  double arp;
};

// Indexed by bar / kBarsPerSection, so kBarCount must stay a multiple of 8. If the loop grows
// without a new row here, the added section is zero-filled: an Intro with silent pad and arp
// velocities.
constexpr std::array<SectionMix, kBarCount / kBarsPerSection> kForm = {{
    {Section::Intro, 0.8, 0.85},
    {Section::ThemeA, 0.65, 0.5},
    {Section::ThemeB, 0.65, 0.6},
    {Section::Breakdown, 1.0, 0.9},
    {Section::Finale, 0.7, 0.55},
}};

class ScoreWriter {
 public:
  std::vector<NoteEvent> events;

  void note(Instrument instrument, int step, int length, double pitch, double velocity,
            double pan = 0.0) {
    events.push_back({instrument, step, length, pitch, velocity, pan});
  }
  // Drums ignore pitch, so a hit passes 0 and lasts a single step.
  void hit(Instrument instrument, int step, double velocity, double pan = 0.0) {
    note(instrument, step, 1, 0.0, velocity, pan);
  }
};

void writeHarmony(ScoreWriter& score, int bar, const SectionMix& mix) {
  const Chord& chord = kProgression[bar % kBarsPerSection];
  const int start = bar * kStepsPerBar;
  constexpr std::array<double, 4> kPadPans = {-0.5, 0.2, -0.2, 0.5};
  for (size_t i = 0; i < chord.pad.size(); ++i)
    score.note(Instrument::Pad, start, kStepsPerBar, chord.pad[i], mix.pad, kPadPans[i]);

  for (int s = 0; s < kStepsPerBar; ++s) {
    const int index = kArpPattern[s];
    // Index 6 on the first chord gives arp[2] + 12 = 71 + 12 = 83.
    const double pitch = chord.arp[index % 4] + (index >= 4 ? 12 : 0);
    const double accent = s % 4 == 0 ? 1.0 : 0.7;
    const double pan = (s % 2 == 0) ? -0.35 : 0.35;
    score.note(Instrument::Pluck, start + s, 1, pitch, mix.arp * accent, pan);
  }
}

void writeBass(ScoreWriter& score, int bar, Section section) {
  const Chord& chord = kProgression[bar % kBarsPerSection];
  const int start = bar * kStepsPerBar;
  // The first six breakdown bars hold one root note for the whole bar; the driving pattern returns
  // in the last two, together with the kick in writeBreakdownBeat.
  if (section == Section::Breakdown && bar % kBarsPerSection < 6) {
    score.note(Instrument::Bass, start, kStepsPerBar, chord.bassRoot, 0.6);
    return;
  }
  for (const BassHit& h : kDrivingBass)
    score.note(Instrument::Bass, start + h.step, h.length, chord.bassRoot + h.octave, h.velocity);
}

void writeFullBeat(ScoreWriter& score, int bar, Random& random) {
  const int start = bar * kStepsPerBar;
  for (int beat = 0; beat < 4; ++beat) score.hit(Instrument::Kick, start + beat * 4, 1.0);
  score.hit(Instrument::Snare, start + 4, 0.9);
  score.hit(Instrument::Snare, start + 12, 0.95);
  // Sections start on even bars, so this extra kick lands in every second bar of the section,
  // alternating with the open hat below.
  if (bar % 2 == 1) score.hit(Instrument::Kick, start + 14, 0.55);
  for (int s = 0; s < kStepsPerBar; ++s) {
    // The open hat replaces the closed one and skips its random draw, so even bars use 15 draws
    // and odd bars 16.
    if (s == 14 && bar % 2 == 0) {
      score.hit(Instrument::OpenHat, start + s, 0.55, 0.3);
      continue;
    }
    const double v = kHatAccent[s % 4] + kHatVelocityJitter * random.bipolar();
    score.hit(Instrument::ClosedHat, start + s, v, 0.3);
  }
}

void writeIntroBeat(ScoreWriter& score, int bar, Random& random) {
  const int start = bar * kStepsPerBar;
  for (int beat = 0; beat < 4; ++beat) score.hit(Instrument::Kick, start + beat * 4, 0.85);
  for (int s = 2; s < kStepsPerBar; s += 4) {
    const double v = 0.45 + kHatVelocityJitter * random.bipolar();
    score.hit(Instrument::ClosedHat, start + s, v, 0.3);
  }
}

void writeBreakdownBeat(ScoreWriter& score, int bar, Random& random) {
  const int start = bar * kStepsPerBar;
  const int barInSection = bar % kBarsPerSection;
  for (int s = 2; s < kStepsPerBar; s += 4) {
    const double v = 0.35 + kHatVelocityJitter * random.bipolar();
    score.hit(Instrument::ClosedHat, start + s, v, 0.3);
  }
  if (barInSection >= 6) {
    for (int beat = 0; beat < 4; ++beat) score.hit(Instrument::Kick, start + beat * 4, 0.9);
  }
  // Hits fall on steps 0, 2, 4 and 6, then on every step from 8 to 15. Velocity rises from 0.3 to
  // 0.3 + 0.6 * 15 / 16 = 0.8625.
  if (barInSection == 7) {
    // A snare roll that climbs into the finale.
    for (int s = 0; s < kStepsPerBar; s += (s < 8 ? 2 : 1))
      score.hit(Instrument::Snare, start + s, 0.3 + 0.6 * s / kStepsPerBar);
  }
}

// Places an eight-bar theme at firstBar. The doubling is a Pluck an octave up at a fixed velocity,
// independent of the lead's. With firstBar 32, theme A's last note starts at 39 * 16 + 12 = 636
// and ends at 640, exactly the loop's end.
void writeMelody(ScoreWriter& score, int firstBar, const std::vector<MelodyNote>& theme,
                 double velocity, bool octaveDouble) {
  for (const MelodyNote& n : theme) {
    const int step = (firstBar + n.bar) * kStepsPerBar + n.step;
    score.note(Instrument::Lead, step, n.length, n.pitch, velocity);
    if (octaveDouble)
      score.note(Instrument::Pluck, step, n.length, n.pitch + 12, kLeadOctaveDoubleVelocity, 0.0);
  }
}

}  // namespace

std::vector<NoteEvent> composeScore() {
  ScoreWriter score;
  Random random(kHumanizeSeed);

  for (int bar = 0; bar < kBarCount; ++bar) {
    const SectionMix& mix = kForm[bar / kBarsPerSection];
    const int barInSection = bar % kBarsPerSection;
    writeHarmony(score, bar, mix);
    writeBass(score, bar, mix.section);
    switch (mix.section) {
      case Section::Intro:
        writeIntroBeat(score, bar, random);
        break;
      case Section::Breakdown:
        writeBreakdownBeat(score, bar, random);
        break;
      // Both themes and the finale share the full beat.
      default:
        writeFullBeat(score, bar, random);
        break;
    }
    // Crashes mark bars 0, 8, 16 and 32; the breakdown at bar 24 enters without one.
    if (barInSection == 0 && mix.section != Section::Breakdown)
      score.hit(Instrument::Crash, bar * kStepsPerBar, 0.8);
  }

  // Rising noise into the sections that lift the energy.
  score.note(Instrument::Swell, 7 * kStepsPerBar, kStepsPerBar, 0.0, 0.6);
  // Starts at step 248 and ends at 256, where theme B and its crash begin.
  score.note(Instrument::Swell, 15 * kStepsPerBar + 8, 8, 0.0, 0.4);
  // Covers steps 480 to 512, the same two bars in which the breakdown's kick and driving bass
  // return.
  score.note(Instrument::Swell, 30 * kStepsPerBar, 2 * kStepsPerBar, 0.0, 0.7);

  // The last bar hands back to the intro with a short fill.
  const int lastBar = (kBarCount - 1) * kStepsPerBar;
  // These follow the full beat's own snare on step 12, making a run of four hits up to the loop
  // point.
  score.hit(Instrument::Snare, lastBar + 13, 0.5);
  score.hit(Instrument::Snare, lastBar + 14, 0.65);
  score.hit(Instrument::Snare, lastBar + 15, 0.8);

  // The themes fill bars 8 to 15, 16 to 23 and 32 to 39, leaving the intro and breakdown without a
  // lead.
  writeMelody(score, 8, kThemeA, 0.8, false);
  writeMelody(score, 16, kThemeB, 0.75, false);
  writeMelody(score, 32, kThemeA, 0.85, true);
  return score.events;
}

}  // namespace music
