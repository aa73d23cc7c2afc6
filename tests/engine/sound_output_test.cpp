// Sound that really comes out, and sound with no output at all.
//
// OpenAL Soft picks its output once per process, from the environment at its
// first use. So each scene here runs in a child process of its own (a death
// test in the "threadsafe" style runs this program again) with the
// environment it needs: the wave writer, whose file the parent then reads
// back and compares with the decoded track, or an output that cannot open,
// where the child checks the renderer's silent playing itself.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/engine/sound_env.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace sound_test;
using namespace std::chrono_literals;

constexpr const char* kDirVariable = "KELVOX_SOUND_OUTPUT_TEST_DIR";
constexpr const char* kWaveFile = "out.wav";
constexpr const char* kPlayedFile = "played";
constexpr float kMusicVolume = 0.25f;
constexpr int kFrequency = 44100;
constexpr size_t kPlayedFrames = kFrequency * 3 / 4;  // heard before the pause
constexpr auto kPausedSpan = 600ms;
constexpr size_t kSilentTailFrames = kFrequency / 4;  // the end of the paused span
// The mixer turns the source's 16-bit samples to floats and scales them by
// the gain: a little rounding, nothing more.
constexpr float kSampleTolerance = 1.0f / 4096;
constexpr float kSilence = 1e-6f;
constexpr float kAudibleRms = 0.01f;
constexpr auto kPatience = 10s;

// The directory a test shares with its child: made by the test process and
// found by the child in the environment it inherits. `path` is empty when
// none could be made.
class SharedDir {
 public:
  SharedDir() {
    if (const char* dir = getenv(kDirVariable)) {
      path = dir;
      return;
    }
    made.emplace("kelvox-sound-out");
    path = made->path;
    if (!path.empty()) setenv(kDirVariable, path.c_str(), 1);
  }
  ~SharedDir() {
    if (made) unsetenv(kDirVariable);
  }
  SharedDir(const SharedDir&) = delete;
  SharedDir& operator=(const SharedDir&) = delete;

  fs::path path;

 private:
  std::optional<TempDir> made;  // empty in the child
};

struct Wave {
  int channels = 0;
  int frequency = 0;
  std::vector<float> samples;  // interleaved, full scale 1
  size_t Frames() const { return channels ? samples.size() / size_t(channels) : 0; }
};

uint32_t Le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(b[at + size_t(i)]);
  return v;
}

// Reads the 16-bit integer or 32-bit float WAV the wave writer makes.
bool ReadWave(const fs::path& path, Wave& out, std::string& error) {
  constexpr uint32_t kPcm = 1, kFloat = 3, kExtensible = 0xfffe;
  std::string b = ReadBytes(path);
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
    error = "not a WAV file (" + std::to_string(b.size()) + " bytes)";
    return false;
  }
  uint32_t format = 0, bits = 0;
  for (size_t at = 12; at + 8 <= b.size();) {
    std::string id = b.substr(at, 4);
    size_t size = Le(b, at + 4, 4);
    size_t body = at + 8;
    if (id == "fmt ") {
      format = Le(b, body, 2);
      out.channels = int(Le(b, body + 2, 2));
      out.frequency = int(Le(b, body + 4, 4));
      bits = Le(b, body + 14, 2);
      if (format == kExtensible) format = Le(b, body + 24, 2);
    } else if (id == "data") {
      // The writer fills in the size when it closes; trust the file's end.
      size = (size == 0 || body + size > b.size()) ? b.size() - body : size;
      if (format == kFloat && bits == 32) {
        out.samples.resize(size / 4);
        std::memcpy(out.samples.data(), b.data() + body, out.samples.size() * 4);
      } else if (format == kPcm && bits == 16) {
        for (size_t i = 0; i + 1 < size; i += 2)
          out.samples.push_back(float(int16_t(Le(b, body + i, 2))) / 32768.0f);
      } else {
        error = "unexpected sample format " + std::to_string(format) + "/" + std::to_string(bits);
        return false;
      }
      return true;
    }
    at = body + size + (size & 1);
  }
  error = "no data chunk";
  return false;
}

// ---- the wave writer: what comes out ---------------------------------------

[[noreturn]] void PlayIntoWaveFile(const fs::path& dir) {
  setenv("ALSOFT_DRIVERS", "wave", 1);
  setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
  size_t played = 0;
  {
    SoundEnvironment env(KELVOX_DATA_DIR);
    if (!env.renderer || !env.Internal()->HasOutput()) {
      std::fprintf(stderr, "the wave writer did not open\n");
      std::exit(2);
    }
    iSndSysWrapper* wrapper = env.Load("music", kTrackPath);
    if (!wrapper) std::exit(3);
    iSndSysStream* stream = wrapper->GetStream();
    csRef<iSndSysSource> source(StartMusic(env, wrapper, kMusicVolume, CS_SNDSYS_STREAM_LOOP));
    if (!source ||
        !env.RunFramesUntil([&] { return stream->GetPosition() >= kPlayedFrames; }, kPatience))
      std::exit(4);
    stream->Pause();
    played = stream->GetPosition();
    env.RunFramesFor(kPausedSpan);
  }  // closing the device completes the file
  std::ofstream(dir / kPlayedFile) << played;
  std::exit(0);
}

TEST(SoundOutputTest, TheWaveOutputHoldsTheTrackAtItsVolumeThenSilenceWhenPaused) {
  SharedDir shared;
  const fs::path& dir = shared.path;
  ASSERT_FALSE(dir.empty());
  std::ofstream(dir / "alsoft.conf")
      << "[general]\nchannels = stereo\nsample-type = float32\n"
      << "frequency = " << kFrequency << "\n[wave]\nfile = " << (dir / kWaveFile).string() << "\n";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(PlayIntoWaveFile(dir), ::testing::ExitedWithCode(0), "");

  Wave wave;
  std::string error;
  ASSERT_TRUE(ReadWave(dir / kWaveFile, wave, error)) << error;
  size_t played = 0;
  std::ifstream(dir / kPlayedFile) >> played;
  ASSERT_EQ(wave.channels, 2);
  ASSERT_EQ(wave.frequency, kFrequency);
  ASSERT_GE(played, kPlayedFrames);

  // The source starts at some point of the file, after silence; the track's
  // own first samples may be zeros too, so line up on the first sound.
  const size_t compared = kPlayedFrames / 2;
  std::vector<int16_t> track = DecodeTrackStart(compared);
  ASSERT_EQ(track.size(), compared * 2);
  size_t trackFirst = 0;
  while (trackFirst < track.size() && track[trackFirst] == 0) ++trackFirst;
  size_t waveFirst = 0;
  while (waveFirst < wave.samples.size() && std::fabs(wave.samples[waveFirst]) <= kSilence)
    ++waveFirst;
  ASSERT_LT(waveFirst, wave.samples.size()) << "the file is silent";
  ASSERT_GE(waveFirst, trackFirst);
  const size_t start = (waveFirst - trackFirst) & ~size_t(1);  // a whole frame
  ASSERT_LE(start + compared * 2, wave.samples.size()) << "the sound stops too early";

  float worst = 0.0f;
  size_t worstAt = 0;
  double energy = 0.0;
  for (size_t i = 0; i < compared * 2; ++i) {
    float expected = kMusicVolume * float(track[i]) / 32768.0f;
    float got = wave.samples[start + i];
    energy += double(got) * got;
    if (std::fabs(got - expected) > worst) worst = std::fabs(got - expected), worstAt = i / 2;
  }
  EXPECT_LE(worst, kSampleTolerance) << "at frame " << worstAt << " of the track";
  EXPECT_GT(std::sqrt(energy / double(compared * 2)), kAudibleRms);

  // Paused: nothing more comes out.
  ASSERT_GT(wave.Frames(), start / 2 + played + kSilentTailFrames);
  for (size_t i = wave.samples.size() - kSilentTailFrames * 2; i < wave.samples.size(); ++i)
    ASSERT_LE(std::fabs(wave.samples[i]), kSilence) << "sound at frame " << i / 2;
}

// ---- no output at all ------------------------------------------------------

// Checked in the child with the usual assertions; the exit status carries
// the verdict to the parent.
void PlayWithoutOutput(const fs::path& dir) {
  setenv("ALSOFT_DRIVERS", "wave", 1);  // with no file to write, it cannot open
  setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
  SoundEnvironment env(KELVOX_DATA_DIR);
  ASSERT_TRUE(env.renderer) << "the renderer must load without an output";
  ASSERT_FALSE(env.Internal()->HasOutput());
  EXPECT_EQ(env.log->CountAtLeast(CS_REPORTER_SEVERITY_WARNING), 0);

  iSndSysWrapper* wrapper = env.Load("music", kTrackPath);
  ASSERT_TRUE(wrapper);
  iSndSysStream* stream = wrapper->GetStream();
  csRef<iSndSysSource> source(StartMusic(env, wrapper, kMusicVolume, CS_SNDSYS_STREAM_LOOP));
  ASSERT_TRUE(source);

  // The stream moves with the virtual clock: past the end and round.
  const size_t count = stream->GetFrameCount();
  const int frames = int(count * 1000 / kFrequency / kFrameMs) + 100;
  env.RunFrames(frames);
  const uint64_t heard = uint64_t(frames) * kFrameMs * kFrequency / 1000;
  EXPECT_EQ(stream->GetPosition(), size_t(heard % count));
  EXPECT_EQ(
      env.Dump()["sounds"],
      nlohmann::json::array(
          {{{"name", "music"}, {"volume", kMusicVolume}, {"loop", true}, {"playing", true}}}));

  stream->Pause();
  size_t held = stream->GetPosition();
  env.RunFrames(50);
  EXPECT_EQ(stream->GetPosition(), held);

  // Without looping it ends at the end, paused; played again, it starts over.
  stream->SetLoopState(CS_SNDSYS_STREAM_DONTLOOP);
  ASSERT_TRUE(stream->SetPosition(count - kFrequency / 10));
  stream->Unpause();
  env.RunFrames(10);
  EXPECT_TRUE(stream->IsPaused());
  EXPECT_EQ(stream->GetPosition(), count);
  stream->Unpause();
  EXPECT_EQ(stream->GetPosition(), 0u);
  env.RunFrame();
  EXPECT_GT(stream->GetPosition(), 0u);

  EXPECT_TRUE(env.renderer->RemoveSource(source));
  EXPECT_TRUE(env.renderer->RemoveStream(stream));
}

TEST(SoundOutputTest, WithNoOutputEverythingWorksSilentlyOnTheVirtualClock) {
  SharedDir shared;
  const fs::path& dir = shared.path;
  ASSERT_FALSE(dir.empty());
  std::ofstream(dir / "alsoft.conf") << "[general]\nchannels = stereo\n";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        PlayWithoutOutput(dir);
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
