// A stereo buffer whose end wraps onto its beginning: whatever is written past the end lands
// at the start, so note tails and echoes carry across the loop point without a gap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace music {

class LoopBuffer {
 public:
  explicit LoopBuffer(size_t length) : left_(length, 0.0f), right_(length, 0.0f) {}

  size_t length() const { return left_.size(); }

  size_t wrap(int64_t position) const {
    const auto n = static_cast<int64_t>(left_.size());
    return static_cast<size_t>(((position % n) + n) % n);
  }

  void add(int64_t position, double l, double r) {
    const size_t i = wrap(position);
    left_[i] += static_cast<float>(l);
    right_[i] += static_cast<float>(r);
  }

  float& left(size_t i) { return left_[i]; }
  float& right(size_t i) { return right_[i]; }
  float left(size_t i) const { return left_[i]; }
  float right(size_t i) const { return right_[i]; }
  const std::vector<float>& leftChannel() const { return left_; }
  const std::vector<float>& rightChannel() const { return right_; }

 private:
  std::vector<float> left_;
  std::vector<float> right_;
};

// Runs a stateful process (filter, echo, reverb) around the loop twice and lets it write only
// on the second lap, so its state at the loop start is the state it has when the track repeats.
template <typename PerSample>
void runAroundLoop(size_t length, PerSample&& perSample) {
  for (int lap = 0; lap < 2; ++lap) {
    const bool write = lap == 1;
    for (size_t i = 0; i < length; ++i) perSample(i, write);
  }
}

}  // namespace music
