// A stream of the real track on its own, fed the way a source feeds it:
// the decoded frames across the loop join, seeking, and the position the
// output reports back, in and out of looping.
#include "engine/sound/sound_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/sound/sound_loader.h"
#include "tests/engine/sound_env.h"

namespace {

using kelvox::sound::SoundData;
using kelvox::sound::SoundLoader;
using kelvox::sound::SoundStream;
using namespace sound_test;

// Drives a stream directly, with the test in the place of both the source and the output: Decode
// pulls samples out, and AdvancePlayed tells the stream how many frames were heard. Every test
// gets a new stream over the whole track, loaded from bytes in memory. The expected samples come
// from DecodeTrackStart, which is not given the stream under test. Lengths and positions are in
// frames, so they are multiplied by the channel count to index the interleaved samples.
constexpr size_t kChunkFrames = 2048;   // what a source asks for at a time
constexpr size_t kJoinFrames = 44100;   // a second heard after the loop join
constexpr size_t kSeekFrame = 1234567;  // not on a page or packet boundary

class SoundStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string bytes = ReadBytes(RealTrack());
    ASSERT_FALSE(bytes.empty()) << RealTrack();
    csRef<iDataBuffer> buffer(csCreateDataBuffer(std::vector<char>(bytes.begin(), bytes.end())));
    csRef<SoundLoader> loader;
    // AttachNew takes over the reference the new loader is born with instead of adding a second
    // one.
    loader.AttachNew(csPtr<SoundLoader>(new SoundLoader));
    csRef<iSndSysData> loaded(loader->LoadSound(buffer, "music"));
    // The cast gives null for a failed load as well as for another data class, so the one
    // assertion below covers both. The member keeps its own reference once `loaded` goes out of
    // scope.
    data = dynamic_cast<SoundData*>(static_cast<iSndSysData*>(loaded));
    ASSERT_TRUE(data);
    stream = SoundStream::Create(data, CS_SND3D_DISABLE);
    ASSERT_TRUE(stream);
    channels = size_t(data->GetChannels());
  }

  // Decodes `frames` frames in source-sized pieces.
  std::vector<int16_t> DecodeFrames(size_t frames) {
    std::vector<int16_t> out(frames * channels);
    size_t done = 0;
    while (done < frames) {
      // The last piece is cut to what is left, so nothing is written past the buffer: 5000 frames
      // are asked for as 2048, 2048 and 904.
      size_t got =
          stream->Decode(out.data() + done * channels, std::min(kChunkFrames, frames - done));
      // A stream that has ended without looping keeps returning 0; without this exit the loop
      // would never finish.
      if (got == 0) break;
      done += got;
    }
    // A short result tells the caller where decoding stopped, so the tests can check the size
    // alone.
    out.resize(done * channels);
    return out;
  }

  csRef<SoundData> data;
  csRef<SoundStream> stream;
  size_t channels = 0;
};

TEST_F(SoundStreamTest, StartsPausedAtTheBeginningWithoutLooping) {
  EXPECT_TRUE(stream->IsPaused());
  EXPECT_EQ(stream->GetPosition(), 0u);
  EXPECT_EQ(stream->GetLoopState(), CS_SNDSYS_STREAM_DONTLOOP);
  EXPECT_EQ(stream->GetFrameCount(), data->GetFrameCount());
  EXPECT_STREQ(stream->GetDescription(), "music");
}

// The frame after the last one is the first one again, with nothing lost,
// added or changed on either side of the join.
TEST_F(SoundStreamTest, LoopingGoesOnFromTheBeginningWithoutAGap) {
  const size_t count = stream->GetFrameCount();
  stream->SetLoopState(CS_SNDSYS_STREAM_LOOP);
  // The stream is still paused here: decoding does not wait for Unpause.
  std::vector<int16_t> twoPasses = DecodeFrames(count + kJoinFrames);
  ASSERT_EQ(twoPasses.size(), (count + kJoinFrames) * channels);
  EXPECT_FALSE(stream->DecodeEnded());

  std::vector<int16_t> fresh = DecodeTrackStart(kJoinFrames);
  ASSERT_EQ(fresh.size(), kJoinFrames * channels);
  std::vector<int16_t> afterJoin(twoPasses.begin() + long(count * channels), twoPasses.end());
  EXPECT_TRUE(afterJoin == fresh) << "the second pass does not start as the first one did";
  // The first pass is compared too, so that a match after the join means the same sound on both
  // passes.
  std::vector<int16_t> firstPass(twoPasses.begin(),
                                 twoPasses.begin() + long(kJoinFrames * channels));
  EXPECT_TRUE(firstPass == fresh);
}

TEST_F(SoundStreamTest, WithoutLoopingDecodingStopsAtTheEnd) {
  const size_t count = stream->GetFrameCount();
  std::vector<int16_t> all = DecodeFrames(count + kJoinFrames);
  EXPECT_EQ(all.size(), count * channels);
  EXPECT_TRUE(stream->DecodeEnded());
  int16_t rest[2 * 16] = {};
  EXPECT_EQ(stream->Decode(rest, 16), 0u);
}

TEST_F(SoundStreamTest, LoopingTurnedOnAtTheEndCarriesOn) {
  const size_t count = stream->GetFrameCount();
  // Asking for one frame more than there is makes the decoder run into the end.
  EXPECT_EQ(DecodeFrames(count + 1).size(), count * channels);
  ASSERT_TRUE(stream->DecodeEnded());
  // No seek is made: changing the loop state alone must clear the ended state and let decoding go
  // on at frame 0.
  stream->SetLoopState(CS_SNDSYS_STREAM_LOOP);
  EXPECT_FALSE(stream->DecodeEnded());
  std::vector<int16_t> next = DecodeFrames(kChunkFrames);
  EXPECT_TRUE(next == DecodeTrackStart(kChunkFrames));
}

TEST_F(SoundStreamTest, SeeksToTheExactFrame) {
  // The reference is decoded straight through from the start, so its last chunk shows what a seek
  // has to land on.
  std::vector<int16_t> through = DecodeTrackStart(kSeekFrame + kChunkFrames);
  ASSERT_EQ(through.size(), (kSeekFrame + kChunkFrames) * channels);
  ASSERT_TRUE(stream->SetPosition(kSeekFrame));
  EXPECT_EQ(stream->GetPosition(), kSeekFrame);
  std::vector<int16_t> fromSeek = DecodeFrames(kChunkFrames);
  std::vector<int16_t> expected(through.begin() + long(kSeekFrame * channels), through.end());
  EXPECT_TRUE(fromSeek == expected);

  stream->ResetPosition();
  EXPECT_EQ(stream->GetPosition(), 0u);
  EXPECT_TRUE(DecodeFrames(kChunkFrames) == DecodeTrackStart(kChunkFrames));
}

TEST_F(SoundStreamTest, RefusesPositionsOutsideTheData) {
  ASSERT_TRUE(stream->SetPosition(kSeekFrame));
  // The frame count itself is refused here, although a stream that has played to its end reports
  // exactly that position.
  EXPECT_FALSE(stream->SetPosition(stream->GetFrameCount()));
  EXPECT_FALSE(stream->SetPosition(stream->GetFrameCount() + 1));
  EXPECT_EQ(stream->GetPosition(), kSeekFrame);
}

// ---- the position the output reports back --------------------------------

struct PlayedCase {
  const char* name;
  int loopState;
  long startFromEnd;  // frames before the end where playing starts
  long played;        // frames the output then plays
  // The track's length is known only at run time, so places near the end are given as a distance
  // from it.
  bool fromEnd;       // whether `position` counts back from the end
  long position;
  bool paused;
};
// GoogleTest finds this by the argument's type and prints the case's name instead of its raw
// bytes.
void PrintTo(const PlayedCase& c, std::ostream* os) { *os << c.name; }

class SoundStreamPlayedTest : public SoundStreamTest,
                              public ::testing::WithParamInterface<PlayedCase> {};

TEST_P(SoundStreamPlayedTest, MovesThePosition) {
  const PlayedCase& c = GetParam();
  const long count = long(stream->GetFrameCount());
  stream->SetLoopState(c.loopState);
  ASSERT_TRUE(stream->SetPosition(size_t(count - c.startFromEnd)));
  stream->Unpause();
  // Nothing is decoded first: the position follows the frames reported as played.
  stream->AdvancePlayed(size_t(c.played));
  EXPECT_EQ(long(stream->GetPosition()), c.fromEnd ? count - c.position : c.position);
  EXPECT_EQ(stream->IsPaused(), c.paused);
}

constexpr int kLoop = CS_SNDSYS_STREAM_LOOP;
constexpr int kOnce = CS_SNDSYS_STREAM_DONTLOOP;

// Each case starts 1000 frames before the end. Playing 400 leaves 600 to go; playing 1500 in a
// loop wraps to frame 500, and exactly 1000 wraps to 0, not to the frame count. Without looping,
// both 1000 and 1500 stop at the frame count and pause the stream.
INSTANTIATE_TEST_SUITE_P(
    Positions, SoundStreamPlayedTest,
    ::testing::Values(PlayedCase{"inside_the_data", kOnce, 1000, 400, true, 600, false},
                      PlayedCase{"looping_past_the_end", kLoop, 1000, 1500, false, 500, false},
                      PlayedCase{"looping_exactly_to_the_end", kLoop, 1000, 1000, false, 0, false},
                      PlayedCase{"ending_without_looping", kOnce, 1000, 1500, true, 0, true},
                      PlayedCase{"ending_exactly_without_looping", kOnce, 1000, 1000, true, 0,
                                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundStreamTest, AnEndedStreamPlaysAgainFromTheBeginning) {
  ASSERT_TRUE(stream->SetPosition(stream->GetFrameCount() - 10));
  stream->Unpause();
  stream->AdvancePlayed(20);
  ASSERT_TRUE(stream->IsPaused());
  ASSERT_EQ(stream->GetPosition(), stream->GetFrameCount());

  // Unpausing at the end rewinds to frame 0, and the decode below checks that the samples start
  // over along with the reported position.
  stream->Unpause();
  EXPECT_FALSE(stream->IsPaused());
  EXPECT_EQ(stream->GetPosition(), 0u);
  EXPECT_TRUE(DecodeFrames(kChunkFrames) == DecodeTrackStart(kChunkFrames));
}

}  // namespace
