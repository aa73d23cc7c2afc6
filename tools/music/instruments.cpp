/*
 * Synthesises single notes, drums and tonal voices alike, and adds them sample by sample into a
 * loop buffer. Each renderer works out a note length, then for each sample combines a source
 * (noise, sines or oscillators), in most cases a filter, and an envelope scaled by velocity. Notes
 * share no state: filters, oscillators and random generators are local to the call, so the result
 * depends only on the NoteSpec and the constants. Positions may run past the loop end, since
 * LoopBuffer::add wraps them.
 */
#include "instruments.h"

#include <array>
#include <cmath>

#include "dsp.h"
#include "score.h"

namespace music {
namespace {

// Kick: a sine whose pitch drops fast, plus a click.
constexpr double kKickSeconds = 0.5;
constexpr double kKickBaseHz = 47.0;
constexpr double kKickSweepHz = 115.0;
constexpr double kKickSweepSeconds = 0.035;
constexpr double kKickDecaySeconds = 0.22;
constexpr double kKickDrive = 1.6;
constexpr double kKickLevel = 0.45;

// Snare: two damped tones under band-passed noise.
constexpr double kSnareSeconds = 0.4;
constexpr double kSnareToneHz = 190.0;
constexpr double kSnareOvertoneHz = 330.0;
constexpr double kSnareNoiseHz = 3200.0;
constexpr double kSnareNoiseDecay = 0.12;

constexpr double kHatCutoffHz = 7500.0;
constexpr double kClosedHatDecay = 0.028;
constexpr double kOpenHatDecay = 0.22;

constexpr double kCrashSeconds = 3.0;
constexpr double kCrashCutoffHz = 4500.0;
constexpr double kCrashDecay = 1.1;

constexpr double kSwellLowHz = 400.0;
constexpr double kSwellHighHz = 9000.0;

constexpr Adsr kBassEnvelope = {0.003, 0.12, 0.8, 0.05};
constexpr double kBassCutoffHz = 170.0;
constexpr double kBassCutoffSweepHz = 1300.0;
constexpr double kBassCutoffDecay = 0.09;

constexpr Adsr kPadEnvelope = {0.35, 0.6, 0.8, 1.4};
constexpr std::array<double, 3> kPadDetuneLeft = {-9.0, 0.0, 6.0};
// These offsets differ from the left side's, so the two channels drift against each other and the
// pad sounds wide.
constexpr std::array<double, 3> kPadDetuneRight = {-5.0, 3.0, 10.0};
constexpr double kPadCutoffHz = 1100.0;
constexpr double kPadCutoffSwingHz = 450.0;
constexpr double kPadLfoCyclesPerLoop = 5.0;  // whole cycles, so the sweep is seamless too

constexpr double kPluckSeconds = 0.9;
constexpr double kPluckRatio = 3.0;  // modulator at the twelfth: glassy but in tune
constexpr double kPluckIndex = 1.8;
constexpr double kPluckIndexDecay = 0.07;
constexpr double kPluckDecay = 0.22;

constexpr Adsr kLeadEnvelope = {0.012, 0.25, 0.7, 0.18};
constexpr double kLeadDetuneCents = 6.0;
constexpr double kLeadCutoffHz = 1700.0;
constexpr double kLeadCutoffSweepHz = 2400.0;
constexpr double kLeadCutoffDecay = 0.3;
constexpr double kVibratoHz = 5.3;
constexpr double kVibratoSemitones = 0.22;
constexpr double kVibratoDelay = 0.25;

constexpr double kAttackRampSeconds = 0.002;  // keeps percussive onsets from clicking

// Fractions of a sample are dropped, not rounded.
int64_t samplesFor(double seconds) { return static_cast<int64_t>(seconds * kSampleRate); }

// Rises linearly from 0 at t = 0 through 0.5 at 1 ms to 1 from 2 ms on.
double attackRamp(double t) { return t < kAttackRampSeconds ? t / kAttackRampSeconds : 1.0; }

}  // namespace

// Ignores pitch, pan and gate: the kick has a fixed length and goes equally to both channels.
void renderKick(LoopBuffer& out, const NoteSpec& note) {
  Random noise(note.noiseSeed);
  double phase = 0.0;
  const int64_t n = samplesFor(kKickSeconds);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    // Falls from 47 + 115 = 162 Hz at the onset to about 89 Hz after 35 ms, then settles towards
    // 47 Hz.
    const double hz = kKickBaseHz + kKickSweepHz * std::exp(-t / kKickSweepSeconds);
    // The phase is summed up step by step because the frequency changes; computing sin(kTwoPi * hz
    // * t) directly would bend the pitch wrongly during the sweep.
    phase += kTwoPi * hz / kSampleRate;
    const double body = std::sin(phase) * std::exp(-t / kKickDecaySeconds);
    const double click = 0.25 * noise.bipolar() * std::exp(-t / 0.004);
    // After 0.5 s the decay alone still leaves about 10% of the body, so this linear fade takes
    // the end down to nearly zero.
    const double fadeOut = 1.0 - static_cast<double>(i) / n;
    // The tanh stays within -1..1, so however hard the body and click are driven, the kick cannot
    // exceed 0.45 times the velocity.
    const double s = std::tanh(kKickDrive * (body + click)) * kKickLevel * note.velocity * fadeOut;
    out.add(note.start + i, s, s);
  }
}

void renderSnare(LoopBuffer& out, const NoteSpec& note) {
  Random noise(note.noiseSeed);
  Svf filter;
  const PanGains pan = panGains(note.pan);
  const int64_t n = samplesFor(kSnareSeconds);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    // The tones keep a constant frequency, so their phase can be computed straight from t, unlike
    // the kick's.
    const double tone = 0.6 * std::sin(kTwoPi * kSnareToneHz * t) * std::exp(-t / 0.06) +
                        0.25 * std::sin(kTwoPi * kSnareOvertoneHz * t) * std::exp(-t / 0.04);
    const auto f = filter.process(noise.bipolar(), kSnareNoiseHz, 0.6);
    const double rattle = (0.6 * f.band + 0.12 * f.high) * std::exp(-t / kSnareNoiseDecay);
    const double s = (tone + rattle) * attackRamp(t) * note.velocity;
    out.add(note.start + i, s * pan.left, s * pan.right);
  }
}

void renderHat(LoopBuffer& out, const NoteSpec& note, bool open) {
  Random noise(note.noiseSeed);
  Svf filter;
  const double decay = open ? kOpenHatDecay : kClosedHatDecay;
  const PanGains pan = panGains(note.pan);
  // Seven decay times bring the envelope to about 0.001, so the hat needs no separate fade-out.
  // That makes 0.196 s closed and 1.54 s open.
  const int64_t n = samplesFor(decay * 7.0);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    const double s = filter.process(noise.bipolar(), kHatCutoffHz, 0.8).high *
                     std::exp(-t / decay) * attackRamp(t) * note.velocity * 0.7;
    out.add(note.start + i, s * pan.left, s * pan.right);
  }
}

void renderCrash(LoopBuffer& out, const NoteSpec& note) {
  // Independent noise per channel makes the cymbal wide.
  Random noiseLeft(note.noiseSeed);
  // Flipping some seed bits gives the right side a different sequence that is still the same on
  // every run.
  Random noiseRight(note.noiseSeed ^ 0xABCDEFull);
  Svf filterLeft;
  Svf filterRight;
  const int64_t n = samplesFor(kCrashSeconds);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    // The decay is still at about 6.5% after 3 s, hence the extra linear fade.
    const double fadeOut = 1.0 - static_cast<double>(i) / n;
    const double env = std::exp(-t / kCrashDecay) * attackRamp(t) * fadeOut * note.velocity * 0.3;
    const double l = filterLeft.process(noiseLeft.bipolar(), kCrashCutoffHz, 0.7).high;
    const double r = filterRight.process(noiseRight.bipolar(), kCrashCutoffHz, 0.7).high;
    out.add(note.start + i, l * env, r * env);
  }
}

void renderSwell(LoopBuffer& out, const NoteSpec& note) {
  Random noiseLeft(note.noiseSeed);
  Random noiseRight(note.noiseSeed ^ 0x123457ull);
  Svf filterLeft;
  Svf filterRight;
  // The swell lasts exactly as long as its gate and has no release, so the gate sets where it
  // peaks. A gate of 0 skips the loop, and with it the division by n.
  const int64_t n = note.gate;
  for (int64_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) / n;
    // The cutoff rises by equal ratios rather than equal steps in Hz: halfway it is at about 1897
    // Hz, the geometric mean of 400 and 9000.
    const double cutoff = kSwellLowHz * std::pow(kSwellHighHz / kSwellLowHz, x);
    // Rises, then closes in the last few milliseconds so it does not end on a step.
    const double tail = std::min(1.0, (n - i) / (0.01 * kSampleRate));
    const double env = x * x * tail * note.velocity * 0.35;
    const double l = filterLeft.process(noiseLeft.bipolar(), cutoff, 1.5).band;
    const double r = filterRight.process(noiseRight.bipolar(), cutoff, 1.5).band;
    out.add(note.start + i, l * env, r * env);
  }
}

void renderBass(LoopBuffer& out, const NoteSpec& note) {
  Oscillator saw;
  Oscillator sub;
  Svf filter;
  const double hz = midiToHz(note.pitch);
  const double gate = note.gate / kSampleRate;
  // The envelope decides how long to render for this gate, so changing its times also changes the
  // length of the note.
  const int64_t n = samplesFor(kBassEnvelope.duration(gate));
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    // Velocity opens the filter as well as raising the level: the cutoff starts at 1470 Hz for
    // velocity 1 but at 820 Hz for 0.5.
    const double cutoff =
        kBassCutoffHz + kBassCutoffSweepHz * note.velocity * std::exp(-t / kBassCutoffDecay);
    const double body = filter.process(saw.saw(hz), cutoff, 1.1).low;
    const double s =
        (0.75 * body + 0.55 * sub.sine(hz)) * kBassEnvelope.at(t, gate) * note.velocity;
    out.add(note.start + i, s, s);
  }
}

void renderPad(LoopBuffer& out, const NoteSpec& note) {
  Random phases(note.noiseSeed);
  std::array<Oscillator, kPadDetuneLeft.size()> left;
  std::array<Oscillator, kPadDetuneRight.size()> right;
  // Starting phases are drawn from the note's seed, left side first. Changing the order or number
  // of draws changes the sound of each pad note.
  for (auto& o : left) o = Oscillator(phases.uniform());
  for (auto& o : right) o = Oscillator(phases.uniform());
  Svf filterLeft;
  Svf filterRight;
  const double hz = midiToHz(note.pitch);
  const double gate = note.gate / kSampleRate;
  const int64_t n = samplesFor(kPadEnvelope.duration(gate));
  const PanGains pan = panGains(note.pan * 0.5);
  const double lfoRate = kPadLfoCyclesPerLoop / static_cast<double>(kLoopSamples);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    double l = 0.0;
    double r = 0.0;
    // One index serves both sides, so the two detune tables must have the same number of entries.
    for (size_t v = 0; v < left.size(); ++v) {
      l += left[v].saw(hz * centsToRatio(kPadDetuneLeft[v]));
      r += right[v].saw(hz * centsToRatio(kPadDetuneRight[v]));
    }
    // The sweep follows the absolute loop position, not the note's age, so overlapping pad notes
    // open and close together. A tail past the loop end also matches: after kLoopSamples the sine
    // has made five whole turns. The cutoff moves between 650 and 1550 Hz.
    const double lfo = std::sin(kTwoPi * lfoRate * static_cast<double>(note.start + i));
    const double cutoff = kPadCutoffHz + kPadCutoffSwingHz * lfo;
    const double env = kPadEnvelope.at(t, gate) * note.velocity * 0.12;
    out.add(note.start + i, filterLeft.process(l, cutoff, 0.7).low * env * pan.left,
            filterRight.process(r, cutoff, 0.7).low * env * pan.right);
  }
}

void renderPluck(LoopBuffer& out, const NoteSpec& note) {
  const double hz = midiToHz(note.pitch);
  const PanGains pan = panGains(note.pan);
  const int64_t n = samplesFor(kPluckSeconds);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    // The modulation depth drops from 1.95 at the onset towards 0.15, so the note starts bright
    // and ends close to a plain sine.
    const double index = kPluckIndex * std::exp(-t / kPluckIndexDecay) + 0.15;
    const double modulator = index * std::sin(kTwoPi * hz * kPluckRatio * t);
    const double fadeOut = 1.0 - static_cast<double>(i) / n;
    const double env = std::exp(-t / kPluckDecay) * attackRamp(t) * fadeOut * note.velocity * 0.25;
    const double s = std::sin(kTwoPi * hz * t + modulator) * env;
    out.add(note.start + i, s * pan.left, s * pan.right);
  }
}

void renderLead(LoopBuffer& out, const NoteSpec& note) {
  Oscillator sawA;
  // Fixed starting points keep the three oscillators from starting in step, and they are the same
  // for each note because the lead does not use noiseSeed.
  Oscillator sawB(0.37);
  Oscillator square(0.61);
  Svf filter;
  const double gate = note.gate / kSampleRate;
  const int64_t n = samplesFor(kLeadEnvelope.duration(gate));
  const PanGains pan = panGains(note.pan);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    // No vibrato for the first 0.25 s, half depth at 0.375 s and full depth from 0.5 s, so short
    // notes stay straight.
    const double vibratoDepth = std::clamp((t - kVibratoDelay) / kVibratoDelay, 0.0, 1.0);
    const double bend = kVibratoSemitones * vibratoDepth * std::sin(kTwoPi * kVibratoHz * t);
    const double hz = midiToHz(note.pitch + bend);
    // Two saws 6 cents either side of the note, plus a quieter square an octave below. All three
    // follow the vibrato because hz is worked out anew for each sample.
    const double raw = sawA.saw(hz * centsToRatio(-kLeadDetuneCents)) +
                       sawB.saw(hz * centsToRatio(kLeadDetuneCents)) +
                       0.4 * square.pulse(hz * 0.5, 0.5);
    const double cutoff = kLeadCutoffHz + kLeadCutoffSweepHz * std::exp(-t / kLeadCutoffDecay);
    const double s =
        filter.process(raw, cutoff, 0.9).low * kLeadEnvelope.at(t, gate) * note.velocity * 0.26;
    out.add(note.start + i, s * pan.left, s * pan.right);
  }
}

}  // namespace music
