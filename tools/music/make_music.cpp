// make_music: composes and synthesises the level music "frost spill" and writes it as Ogg
// Vorbis. The track is a seamless loop of a whole number of bars; the output is the same on
// every run.
//
// Usage: make_music OUTPUT.ogg
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "loop_buffer.h"
#include "mixer.h"
#include "ogg_writer.h"
#include "score.h"

namespace {

constexpr float kVorbisQuality = 0.35f;
// Lossy coding lifts peaks a little, so the master is left with some headroom.
constexpr double kTargetPeakDbfs = -3.0;
// The mix is driven this far past its peak into a soft knee above kSoftClipKnee, so the odd
// kick-and-crash spike is rounded off instead of turning the whole track down.
constexpr double kMasterDrive = 1.4;
constexpr double kSoftClipKnee = 0.6;

double dbToGain(double db) { return std::pow(10.0, db / 20.0); }
double gainToDb(double gain) { return 20.0 * std::log10(gain); }

// Linear below the knee, then bends smoothly towards 1.
double softClip(double x) {
  const double magnitude = std::fabs(x);
  if (magnitude <= kSoftClipKnee) return x;
  const double room = 1.0 - kSoftClipKnee;
  const double bent = kSoftClipKnee + room * std::tanh((magnitude - kSoftClipKnee) / room);
  return std::copysign(bent, x);
}

double peakOf(const music::LoopBuffer& b) {
  double peak = 0.0;
  for (size_t i = 0; i < b.length(); ++i)
    peak = std::max({peak, std::fabs(static_cast<double>(b.left(i))),
                     std::fabs(static_cast<double>(b.right(i)))});
  return peak;
}

double rmsOf(const music::LoopBuffer& b) {
  double sum = 0.0;
  for (size_t i = 0; i < b.length(); ++i)
    sum +=
        static_cast<double>(b.left(i)) * b.left(i) + static_cast<double>(b.right(i)) * b.right(i);
  return std::sqrt(sum / (2.0 * static_cast<double>(b.length())));
}

void scale(music::LoopBuffer& b, double gain, bool bend) {
  for (size_t i = 0; i < b.length(); ++i) {
    const double l = b.left(i) * gain;
    const double r = b.right(i) * gain;
    b.left(i) = static_cast<float>(bend ? softClip(l) : l);
    b.right(i) = static_cast<float>(bend ? softClip(r) : r);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.ogg\n", argv[0]);
    return 2;
  }
  const std::string output = argv[1];

  music::LoopBuffer track = music::renderTrack(music::composeScore());
  std::printf("mix peak %.2f dBFS, rms %.2f dBFS\n", gainToDb(peakOf(track)),
              gainToDb(rmsOf(track)));

  // Drive the loudest moment past full scale, round its spikes off, then set the final peak.
  scale(track, kMasterDrive / peakOf(track), true);
  scale(track, dbToGain(kTargetPeakDbfs) / peakOf(track), false);
  std::printf("master peak %.2f dBFS, rms %.2f dBFS, %zu frames (%.3f s)\n",
              gainToDb(peakOf(track)), gainToDb(rmsOf(track)), track.length(),
              static_cast<double>(track.length()) / music::kSampleRateHz);

  music::OggTags tags;
  tags.entries = {{"ARTIST", "mesonbinder"}, {"ALBUM", "worldrival"},
                  {"TRACKNUMBER", "3"},      {"TITLE", "frost spill"},
                  {"LOOPSTART", "0"},        {"LOOPLENGTH", std::to_string(track.length())}};
  const std::string error = music::writeOggVorbis(output, track.leftChannel(), track.rightChannel(),
                                                  music::kSampleRateHz, kVorbisQuality, tags);
  if (!error.empty()) {
    std::fprintf(stderr, "make_music: %s\n", error.c_str());
    return 1;
  }
  std::printf("wrote %s\n", output.c_str());
  return 0;
}
