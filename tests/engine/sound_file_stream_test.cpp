// The music left in its file: the loader checks it a page at a time, and
// each stream reads it a piece at a time as it decodes, so what is read and
// held stays far below the track's size, while the samples are those of the
// track held whole, across seeks and the loop join.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/sound/sound_data.h"
#include "engine/sound/sound_loader.h"
#include "engine/sound/sound_stream.h"
#include "tests/engine/sound_env.h"

namespace {

using kelvox::sound::SoundData;
using kelvox::sound::SoundLoader;
using kelvox::sound::SoundStream;
using namespace sound_test;

constexpr size_t kChunkFrames = 2048;  // what a source asks for at a time
constexpr size_t kSecondFrames = 44100;
constexpr size_t kSeekFrame = 1234567;  // not on a page or packet boundary
// libvorbisfile reads 64 KB at most when it looks for a page backwards.
constexpr size_t kLargestReadBytes = 64 * 1024;
// A second of a 76-second track, with the headers and the look at its end
// that opening a decoder takes: far under this share of the file.
constexpr size_t kReadShareDivisor = 4;

csRef<SoundData> Loaded(csPtr<iSndSysData> loaded) {
  csRef<iSndSysData> data(std::move(loaded));
  return csRef<SoundData>(dynamic_cast<SoundData*>(static_cast<iSndSysData*>(data)));
}

std::vector<int16_t> Decode(SoundStream& stream, size_t frames) {
  const size_t channels = size_t(stream.GetChannels());
  std::vector<int16_t> out(frames * channels);
  size_t done = 0;
  while (done < frames) {
    size_t got = stream.Decode(out.data() + done * channels, std::min(kChunkFrames, frames - done));
    if (got == 0) break;
    done += got;
  }
  out.resize(done * channels);
  return out;
}

class SoundFileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    track = ReadBytes(RealTrack());
    ASSERT_FALSE(track.empty()) << RealTrack();
    loader.AttachNew(csPtr<SoundLoader>(new SoundLoader));
    file.AttachNew(csPtr<CountingFile>(new CountingFile(track)));
    fromFile = Loaded(loader->LoadSoundFile(file, "music"));
    ASSERT_TRUE(fromFile);
    csRef<iDataBuffer> buffer(csCreateDataBuffer(std::vector<char>(track.begin(), track.end())));
    held = Loaded(loader->LoadSound(buffer, "music"));
    ASSERT_TRUE(held);
  }

  std::string track;
  csRef<SoundLoader> loader;
  csRef<CountingFile> file;
  csRef<SoundData> fromFile, held;
};

TEST_F(SoundFileStreamTest, ReadsThePiecesItPlaysAndHoldsNoneOfTheFile) {
  EXPECT_EQ(fromFile->HeldBytes(), 0u);
  EXPECT_EQ(held->HeldBytes(), track.size());
  EXPECT_EQ(fromFile->GetFrameCount(), held->GetFrameCount());
  EXPECT_LE(file->largestRead, kLargestReadBytes) << "the check reads a page at a time";

  size_t readBefore = file->bytesRead;
  csRef<SoundStream> stream(SoundStream::Create(fromFile, CS_SND3D_DISABLE));
  ASSERT_TRUE(stream);
  std::vector<int16_t> second = Decode(*stream, kSecondFrames);
  size_t readToPlay = file->bytesRead - readBefore;
  EXPECT_GT(readToPlay, 0u) << "the stream reads the file as it plays";
  EXPECT_LT(readToPlay, track.size() / kReadShareDivisor);
  EXPECT_LE(file->largestRead, kLargestReadBytes);
  EXPECT_EQ(second, DecodeTrackStart(kSecondFrames));
}

TEST_F(SoundFileStreamTest, SeeksAndLoopsAsTheTrackHeldWhole) {
  csRef<SoundStream> streamed(SoundStream::Create(fromFile, CS_SND3D_DISABLE));
  csRef<SoundStream> whole(SoundStream::Create(held, CS_SND3D_DISABLE));
  ASSERT_TRUE(streamed && whole);
  for (SoundStream* s : {static_cast<SoundStream*>(streamed), static_cast<SoundStream*>(whole)}) {
    s->SetLoopState(CS_SNDSYS_STREAM_LOOP);
    ASSERT_TRUE(s->SetPosition(kSeekFrame));
  }
  std::vector<int16_t> a = Decode(*streamed, kSecondFrames);
  ASSERT_EQ(a.size(), kSecondFrames * size_t(streamed->GetChannels()));
  EXPECT_EQ(a, Decode(*whole, kSecondFrames)) << "after a seek";

  size_t nearEnd = streamed->GetFrameCount() - kSecondFrames / 2;
  ASSERT_TRUE(streamed->SetPosition(nearEnd));
  ASSERT_TRUE(whole->SetPosition(nearEnd));
  EXPECT_EQ(Decode(*streamed, kSecondFrames), Decode(*whole, kSecondFrames))
      << "across the loop join";
}

// Two streams of one file each keep their own place in it.
TEST_F(SoundFileStreamTest, StreamsOfOneFileKeepTheirOwnPlace) {
  csRef<SoundStream> first(SoundStream::Create(fromFile, CS_SND3D_DISABLE));
  csRef<SoundStream> second(SoundStream::Create(fromFile, CS_SND3D_DISABLE));
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(second->SetPosition(kSeekFrame));
  std::vector<int16_t> a, b;
  for (size_t done = 0; done < kSecondFrames; done += kChunkFrames) {
    std::vector<int16_t> pa = Decode(*first, kChunkFrames), pb = Decode(*second, kChunkFrames);
    a.insert(a.end(), pa.begin(), pa.end());
    b.insert(b.end(), pb.begin(), pb.end());
  }
  csRef<SoundStream> alone(SoundStream::Create(held, CS_SND3D_DISABLE));
  ASSERT_TRUE(alone);
  EXPECT_EQ(a, Decode(*alone, a.size() / size_t(alone->GetChannels())));
  ASSERT_TRUE(alone->SetPosition(kSeekFrame));
  EXPECT_EQ(b, Decode(*alone, b.size() / size_t(alone->GetChannels())));
}

}  // namespace
