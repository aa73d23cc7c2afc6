#include "sound_effects.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "dsp.h"

namespace music {
namespace {

// Lossy coding lifts peaks a little; this leaves room so decoding never clips.
constexpr double kTargetPeak = 0.6;  // about -4.4 dBFS
// Every effect fades to nothing over its last few milliseconds, so cutting it
// off at its end never clicks.
constexpr double kTailFadeSeconds = 0.02;

// An exponential glide from `from` to `to` over `seconds`, held after.
double glide(double from, double to, double t, double seconds) {
  const double x = std::clamp(t / seconds, 0.0, 1.0);
  return from * std::pow(to / from, x);
}

// A fast linear rise then an exponential fall with time constant `decay`.
double strike(double t, double attack, double decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

using Voice = std::function<double(double t)>;

std::vector<float> render(double seconds, const Voice& voice) {
  const size_t frames = static_cast<size_t>(seconds * kSampleRate);
  std::vector<float> out(frames);
  for (size_t i = 0; i < frames; ++i) out[i] = static_cast<float>(voice(i / kSampleRate));
  return out;
}

void finish(std::vector<float>& samples) {
  const size_t fade = static_cast<size_t>(kTailFadeSeconds * kSampleRate);
  for (size_t i = 0; i < fade && i < samples.size(); ++i)
    samples[samples.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  if (peak <= 0) return;
  const float gain = static_cast<float>(kTargetPeak) / peak;
  for (float& s : samples) s *= gain;
}

// The shot: a bright square chirp falling fast, over a short breath of noise.
std::vector<float> shot() {
  Oscillator tone;
  Oscillator sub;
  Random noise(11);
  Svf air;
  return render(0.35, [&](double t) {
    const double hz = glide(1500.0, 240.0, t, 0.3);
    const double body = 0.6 * tone.pulse(hz, 0.35) + 0.4 * sub.sine(hz * 0.5);
    const double breath = air.process(noise.bipolar(), 5000.0, 0.8).band;
    return body * strike(t, 0.002, 0.08) + 0.5 * breath * strike(t, 0.001, 0.02);
  });
}

// The spit: a wet hiss closing down, with a low gulp under it.
std::vector<float> spit() {
  Random noise(23);
  Svf hiss;
  Oscillator gulp;
  return render(0.4, [&](double t) {
    const double cutoff = glide(4200.0, 700.0, t, 0.3);
    const double wet = hiss.process(noise.bipolar(), cutoff, 2.5).band;
    const double low = gulp.sine(glide(190.0, 80.0, t, 0.2));
    return wet * strike(t, 0.01, 0.09) + 0.7 * low * strike(t, 0.005, 0.07);
  });
}

// An explosion: noise through a low-pass that closes, over a falling thump.
std::vector<float> blast(double seconds, double decay, double thumpHz, uint64_t seed,
                         double crackle) {
  Random noise(seed);
  Random sparks(seed + 1);
  Svf rumble;
  Svf edge;
  Oscillator thump;
  return render(seconds, [&](double t) {
    const double cutoff = glide(3000.0, 160.0, t, seconds * 0.7);
    const double body = rumble.process(noise.bipolar(), cutoff, 0.9).low;
    // Sparse bright cracks early on, thinning out as the blast dies.
    const double pop = sparks.uniform() < crackle * std::exp(-t / 0.25) ? sparks.bipolar() : 0.0;
    const double crack = edge.process(pop, 2500.0, 1.5).band;
    const double low = thump.sine(glide(thumpHz, thumpHz * 0.4, t, 0.3));
    return 1.2 * body * strike(t, 0.004, decay) + crack + 0.9 * low * strike(t, 0.003, 0.12);
  });
}

// A hit on the character: a dull body blow with a short scuffed edge.
std::vector<float> hit() {
  Oscillator thud;
  Oscillator growl;
  Random noise(41);
  Svf scuff;
  return render(0.3, [&](double t) {
    const double hz = glide(230.0, 95.0, t, 0.15);
    const double body = thud.sine(hz) + 0.35 * growl.saw(hz * 1.5);
    const double edge = scuff.process(noise.bipolar(), 1800.0, 1.2).band;
    return body * strike(t, 0.003, 0.07) + 0.8 * edge * strike(t, 0.001, 0.025);
  });
}

// A jump: a soft rising sweep.
std::vector<float> jump() {
  Oscillator tone;
  Oscillator octave;
  return render(0.25, [&](double t) {
    const double hz = glide(280.0, 760.0, t, 0.2);
    const double level = strike(t, 0.015, 0.09);
    return (tone.sine(hz) + 0.25 * octave.sine(hz * 2.0)) * level;
  });
}

// A button press: a click and a short two-tone bell.
std::vector<float> button() {
  Oscillator low;
  Oscillator high;
  Random noise(57);
  Svf click;
  return render(0.15, [&](double t) {
    const double bell = low.sine(midiToHz(81)) + 0.6 * high.sine(midiToHz(88));
    const double tick = click.process(noise.bipolar(), 6000.0, 1.0).band;
    return bell * strike(t, 0.002, 0.04) + 0.6 * tick * strike(t, 0.0005, 0.004);
  });
}

}  // namespace

std::vector<SoundEffect> makeSoundEffects() {
  std::vector<SoundEffect> effects = {
      {"shot", "the character's shot", shot()},
      {"spit", "an enemy's acid spit", spit()},
      {"explosion", "a shot's explosion on an enemy", blast(0.9, 0.22, 110.0, 31, 0.004)},
      {"bigexplosion", "the big blast round the character", blast(1.5, 0.45, 75.0, 37, 0.01)},
      {"hit", "a hit on the character", hit()},
      {"jump", "the character's jump", jump()},
      {"button", "a menu button press", button()},
  };
  for (SoundEffect& effect : effects) finish(effect.samples);
  return effects;
}

}  // namespace music
