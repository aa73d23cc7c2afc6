// Small signal-processing building blocks for the music generator: deterministic noise,
// band-limited oscillators, a state-variable filter, envelopes and panning.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace music {

constexpr double kSampleRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// The filter goes unstable near Nyquist, so cut-offs are kept below this fraction of the rate.
constexpr double kMaxCutoffRatio = 0.45;

inline double midiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }
inline double centsToRatio(double cents) { return std::pow(2.0, cents / 1200.0); }

// SplitMix64: the same seed gives the same sequence on every run and every machine.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}

  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  double bipolar() { return uniform() * 2.0 - 1.0; }

 private:
  uint64_t state_;
};

// PolyBLEP correction: rounds off the step of a naive saw or square so it does not alias.
inline double polyBlep(double phase, double increment) {
  if (phase < increment) {
    const double t = phase / increment;
    return t + t - t * t - 1.0;
  }
  if (phase > 1.0 - increment) {
    const double t = (phase - 1.0) / increment;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// A phase accumulator with band-limited saw and pulse outputs; phase runs over [0, 1).
class Oscillator {
 public:
  explicit Oscillator(double startPhase = 0.0) : phase_(startPhase) {}

  double saw(double hz) {
    const double inc = hz / kSampleRate;
    const double out = 2.0 * phase_ - 1.0 - polyBlep(phase_, inc);
    advance(inc);
    return out;
  }

  double pulse(double hz, double width) {
    const double inc = hz / kSampleRate;
    double out = phase_ < width ? 1.0 : -1.0;
    out += polyBlep(phase_, inc);
    out -= polyBlep(std::fmod(phase_ + 1.0 - width, 1.0), inc);
    advance(inc);
    return out;
  }

  double sine(double hz) {
    const double out = std::sin(kTwoPi * phase_);
    advance(hz / kSampleRate);
    return out;
  }

 private:
  void advance(double inc) {
    phase_ += inc;
    phase_ -= std::floor(phase_);
  }
  double phase_;
};

// Trapezoidal state-variable filter: stays stable while its cut-off moves every sample.
class Svf {
 public:
  struct Outputs {
    double low;
    double band;
    double high;
  };

  Outputs process(double input, double cutoffHz, double q) {
    const double fc = std::clamp(cutoffHz, 10.0, kMaxCutoffRatio * kSampleRate);
    const double g = std::tan(kPi * fc / kSampleRate);
    const double k = 1.0 / q;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = input - ic2_;
    const double v1 = a1 * ic1_ + a2 * v3;
    const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return {v2, v1, input - k * v1 - v2};
  }

 private:
  double ic1_ = 0.0;
  double ic2_ = 0.0;
};

// One-pole low-pass, used to darken echo feedback.
class OnePole {
 public:
  explicit OnePole(double cutoffHz)
      : coefficient_(1.0 - std::exp(-kTwoPi * cutoffHz / kSampleRate)) {}
  double process(double input) { return state_ += coefficient_ * (input - state_); }

 private:
  double coefficient_;
  double state_ = 0.0;
};

struct Adsr {
  double attack;   // seconds
  double decay;    // seconds
  double sustain;  // level 0..1
  double release;  // seconds

  // Level at time t of a note held for gate seconds.
  double at(double t, double gate) const {
    if (t < gate) return held(t);
    const double r = (t - gate) / release;
    if (r >= 1.0) return 0.0;
    return held(gate) * (1.0 - r) * (1.0 - r);
  }
  double duration(double gate) const { return gate + release; }

 private:
  double held(double t) const {
    if (t < attack) return t / attack;
    const double d = (t - attack) / decay;
    if (d < 1.0) return 1.0 - (1.0 - sustain) * d;
    return sustain;
  }
};

// Equal-power pan: -1 is hard left, +1 hard right.
struct PanGains {
  double left;
  double right;
};
inline PanGains panGains(double pan) {
  const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * kPi * 0.25;
  return {std::cos(angle), std::sin(angle)};
}

}  // namespace music
