/*
 * Adds echo and reverb to a looped stereo signal and strips its constant offset. Delay lines are
 * the shared building block: combs and allpasses wrap them for the reverb, while the echo uses a
 * pair directly with damped feedback. Each effect builds fresh state per call and hands a
 * per-sample step to runAroundLoop; the first lap only fills the delay lines and filters, and the
 * second changes the output.
 */
#include "effects.h"

#include <array>
#include <vector>

#include "dsp.h"

namespace music {
namespace {

// Freeverb-style tunings (in samples at 44.1 kHz); the right channel is offset for width.
constexpr std::array<int, 8> kCombLengths = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<int, 4> kAllpassLengths = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;
constexpr double kCombFeedback = 0.84;
constexpr double kCombDamping = 0.25;
constexpr double kAllpassFeedback = 0.5;
constexpr double kReverbInputGain = 0.015;
constexpr double kDcCutoffHz = 18.0;

// Ring buffer that delays by exactly its length. Call read() before write(), because write() moves
// on to the next slot: with length 3, a value written at sample 0 is read at sample 3. The length
// must be at least 1.
class DelayLine {
 public:
  explicit DelayLine(size_t length) : buffer_(length, 0.0) {}
  double read() const { return buffer_[index_]; }
  void write(double value) {
    buffer_[index_] = value;
    if (++index_ == buffer_.size()) index_ = 0;
  }

 private:
  std::vector<double> buffer_;
  size_t index_ = 0;
};

class Comb {
 public:
  explicit Comb(int length) : line_(length) {}
  double process(double input) {
    const double out = line_.read();
    // The low-pass weights 0.75 and 0.25 add up to 1, so the loop gain peaks at 0.84 and the tail
    // dies away.
    filtered_ = out * (1.0 - kCombDamping) + filtered_ * kCombDamping;
    line_.write(input + filtered_ * kCombFeedback);
    return out;
  }

 private:
  DelayLine line_;
  double filtered_ = 0.0;
};

class Allpass {
 public:
  explicit Allpass(int length) : line_(length) {}
  double process(double input) {
    const double delayed = line_.read();
    line_.write(input + delayed * kAllpassFeedback);
    // An impulse of 1 comes out as -1 at once, then as 1, 0.5, 0.25 at successive multiples of the
    // line length.
    return delayed - input;
  }

 private:
  DelayLine line_;
};

class ReverbChannel {
 public:
  explicit ReverbChannel(int spread) {
    for (int length : kCombLengths) combs_.emplace_back(length + spread);
    for (int length : kAllpassLengths) allpasses_.emplace_back(length + spread);
  }
  double process(double input) {
    double sum = 0.0;
    for (Comb& c : combs_) sum += c.process(input);
    for (Allpass& a : allpasses_) sum = a.process(sum);
    return sum;
  }

 private:
  std::vector<Comb> combs_;
  std::vector<Allpass> allpasses_;
};

}  // namespace

void addEcho(const LoopBuffer& dry, LoopBuffer& out, const EchoSettings& settings, double level) {
  DelayLine left(static_cast<size_t>(settings.delayLeft));
  DelayLine right(static_cast<size_t>(settings.delayRight));
  OnePole dampLeft(settings.dampingHz);
  OnePole dampRight(settings.dampingHz);
  runAroundLoop(dry.length(), [&](size_t i, bool write) {
    const double echoLeft = left.read();
    const double echoRight = right.read();
    const double backLeft = dampLeft.process(settings.pingPong ? echoRight : echoLeft);
    const double backRight = dampRight.process(settings.pingPong ? echoLeft : echoRight);
    // Ping-pong starts every echo on the left and lets the feedback bounce it across.
    const double inLeft = settings.pingPong ? 0.5 * (dry.left(i) + dry.right(i)) : dry.left(i);
    const double inRight = settings.pingPong ? 0.0 : dry.right(i);
    // With ping-pong, backLeft comes from the right line, so a sound repeats on the left after
    // delayLeft and on the right after delayLeft + delayRight.
    left.write(inLeft + settings.feedback * backLeft);
    right.write(inRight + settings.feedback * backRight);
    if (write) {
      out.left(i) += static_cast<float>(echoLeft * level);
      out.right(i) += static_cast<float>(echoRight * level);
    }
  });
}

void addReverb(const LoopBuffer& send, LoopBuffer& out, double level) {
  ReverbChannel left(0);
  ReverbChannel right(kStereoSpread);
  runAroundLoop(send.length(), [&](size_t i, bool write) {
    // For a steady input each comb settles at 1 / (1 - 0.84) = 6.25 times it, so eight sum to 50;
    // this gain brings that down to 0.75. Both sides get the same mono input, so the width comes
    // from the line lengths alone.
    const double input = (send.left(i) + send.right(i)) * kReverbInputGain;
    const double l = left.process(input);
    const double r = right.process(input);
    if (write) {
      out.left(i) += static_cast<float>(l * level);
      out.right(i) += static_cast<float>(r * level);
    }
  });
}

void removeDc(LoopBuffer& buffer) {
  OnePole averageLeft(kDcCutoffHz);
  OnePole averageRight(kDcCutoffHz);
  runAroundLoop(buffer.length(), [&](size_t i, bool write) {
    // Working in place is possible because the first lap writes nothing and the second reads each
    // sample before changing it.
    const double l = averageLeft.process(buffer.left(i));
    const double r = averageRight.process(buffer.right(i));
    if (write) {
      buffer.left(i) -= static_cast<float>(l);
      buffer.right(i) -= static_cast<float>(r);
    }
  });
}

}  // namespace music
