// The sound renderer and wrapper loading through the plug-ins, on OpenAL
// Soft's null output, which plays in real time into nothing: streams move
// as the output plays them, so these tests run frames while time passes and
// watch the positions. Bad files, the state dump and the game's own order
// of calls (load, source, volume, loop, unpause; pause, remove) included.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "engine/sound/sound_data.h"
#include "tests/engine/sound_env.h"

namespace {

using namespace sound_test;
using namespace std::chrono_literals;

constexpr float kMusicVolume = 0.25f;
constexpr size_t kTrackFrequency = 44100;
constexpr auto kPatience = 10s;               // a generous limit for what takes well under a second
constexpr auto kPausedSpan = 300ms;           // long enough for a playing stream to move on
constexpr auto kLongerThanTheQueue = 1500ms;  // the output's queue holds under a second
constexpr size_t kLeadInMs = 300;             // played before the end in end-of-data tests

class SoundRendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The null output, whatever the caller's environment; OpenAL reads this
    // once, at its first use in the process.
    setenv("ALSOFT_DRIVERS", "null", 1);
    data = std::make_unique<TempDir>("kelvox-sound");
    fs::path music = data->path / "music";
    fs::create_directories(music);
    fs::copy_file(RealTrack(), music / kTrackFile);
    std::string track = ReadBytes(RealTrack());
    WriteBytes(music / "not.ogg", "this is not a sound\n");
    WriteBytes(music / "cut.ogg", track.substr(0, track.size() / 2));
    std::string damaged = track;
    damaged[damaged.size() / 2] ^= 0x5a;  // a page in the middle no longer fits its checksum
    WriteBytes(music / "damaged.ogg", damaged);
    WriteBytes(music / "empty.ogg", "");
  }
  static void TearDownTestSuite() { data.reset(); }

  void SetUp() override {
    env = std::make_unique<SoundEnvironment>(data->path);
    ASSERT_TRUE(env->renderer);
    ASSERT_TRUE(env->Internal()->HasOutput()) << "OpenAL Soft opened no null output";
  }
  void TearDown() override { env.reset(); }

  static size_t FramesOfMs(size_t ms) { return ms * kTrackFrequency / 1000; }

  static std::unique_ptr<TempDir> data;
  std::unique_ptr<SoundEnvironment> env;
};

std::unique_ptr<TempDir> SoundRendererTest::data;

nlohmann::json MusicEntry(bool playing) {
  return {{"name", "music"}, {"volume", kMusicVolume}, {"loop", true}, {"playing", playing}};
}

// The output opens on a thread of its own: a renderer dropped before its
// first use must still close it, and the next one open its own.
TEST_F(SoundRendererTest, ARendererDroppedWhileItsOutputOpensClosesIt) {
  for (int i = 0; i < 3; ++i) {
    env = std::make_unique<SoundEnvironment>(data->path);
    ASSERT_TRUE(env->renderer);
    env.reset();
  }
  env = std::make_unique<SoundEnvironment>(data->path);
  ASSERT_TRUE(env->Internal()->HasOutput());
  iSndSysWrapper* wrapper = env->Load("music", kTrackPath);
  ASSERT_TRUE(wrapper);
  csRef<iSndSysSource> source(env->renderer->CreateSource(wrapper->GetStream()));
  EXPECT_TRUE(source);
}

TEST_F(SoundRendererTest, LoadsTheTrackPausedAtTheBeginning) {
  iSndSysWrapper* wrapper = env->Load("music", kTrackPath);
  ASSERT_TRUE(wrapper);
  EXPECT_STREQ(wrapper->GetName(), "music");
  ASSERT_TRUE(wrapper->GetData());
  iSndSysStream* stream = wrapper->GetStream();
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->GetFrameCount(), wrapper->GetData()->GetFrameCount());
  EXPECT_TRUE(stream->IsPaused());
  EXPECT_EQ(stream->GetPosition(), 0u);
  env->RunFramesFor(100ms);
  EXPECT_EQ(stream->GetPosition(), 0u) << "a stream without a source does not move";
  EXPECT_EQ(env->Dump()["sounds"], nlohmann::json::array());
  EXPECT_EQ(env->log->CountAtLeast(CS_REPORTER_SEVERITY_WARNING), 0);
}

// The track is read from its file as it plays (the other tests here play
// it), never held whole.
TEST_F(SoundRendererTest, TheLoadedTrackStaysInItsFile) {
  iSndSysWrapper* wrapper = env->Load("music", kTrackPath);
  ASSERT_TRUE(wrapper);
  auto* data = dynamic_cast<kelvox::sound::SoundData*>(wrapper->GetData());
  ASSERT_TRUE(data);
  EXPECT_EQ(data->HeldBytes(), 0u);
}

TEST_F(SoundRendererTest, TheMusicShowsInTheDumpUntilRemoved) {
  iSndSysWrapper* wrapper = env->Load("music", kTrackPath);
  ASSERT_TRUE(wrapper);
  csRef<iSndSysSource> source(StartMusic(*env, wrapper, kMusicVolume, CS_SNDSYS_STREAM_LOOP));
  ASSERT_TRUE(source);
  EXPECT_EQ(source->GetVolume(), kMusicVolume);
  EXPECT_EQ(source->GetStream(), wrapper->GetStream());
  env->RunFrame();
  EXPECT_EQ(env->Dump()["sounds"], nlohmann::json::array({MusicEntry(true)}));

  wrapper->GetStream()->Pause();
  EXPECT_EQ(env->Dump()["sounds"], nlohmann::json::array({MusicEntry(false)}));
  EXPECT_TRUE(env->renderer->RemoveSource(source));
  EXPECT_EQ(env->Dump()["sounds"], nlohmann::json::array());
  EXPECT_TRUE(env->renderer->RemoveStream(wrapper->GetStream()));

  EXPECT_FALSE(env->renderer->RemoveSource(source)) << "removed twice";
  EXPECT_FALSE(env->renderer->RemoveStream(wrapper->GetStream())) << "removed twice";
  env->RunFrames(3);  // the removed source is no longer fed
}

TEST_F(SoundRendererTest, OneSourcePerStream) {
  iSndSysWrapper* wrapper = env->Load("music", kTrackPath);
  ASSERT_TRUE(wrapper);
  csRef<iSndSysSource> first(env->renderer->CreateSource(wrapper->GetStream()));
  ASSERT_TRUE(first);
  EXPECT_FALSE(csRef<iSndSysSource>(env->renderer->CreateSource(wrapper->GetStream())));
  EXPECT_FALSE(csRef<iSndSysSource>(env->renderer->CreateSource(nullptr)));
  // Once the first is removed the stream can be played again.
  ASSERT_TRUE(env->renderer->RemoveSource(first));
  EXPECT_TRUE(csRef<iSndSysSource>(env->renderer->CreateSource(wrapper->GetStream())));
}

TEST_F(SoundRendererTest, RemovingTheStreamRemovesItsSource) {
  iSndSysWrapper* wrapper = env->Load("music", kTrackPath);
  ASSERT_TRUE(wrapper);
  csRef<iSndSysSource> source(StartMusic(*env, wrapper, kMusicVolume, CS_SNDSYS_STREAM_LOOP));
  ASSERT_TRUE(source);
  EXPECT_TRUE(env->renderer->RemoveStream(wrapper->GetStream()));
  EXPECT_EQ(env->Dump()["sounds"], nlohmann::json::array());
  EXPECT_FALSE(env->renderer->RemoveSource(source));
}

TEST_F(SoundRendererTest, PlayingMovesThePositionAndPauseHoldsIt) {
  iSndSysWrapper* wrapper = env->Load("music", kTrackPath);
  ASSERT_TRUE(wrapper);
  iSndSysStream* stream = wrapper->GetStream();
  csRef<iSndSysSource> source(StartMusic(*env, wrapper, kMusicVolume, CS_SNDSYS_STREAM_LOOP));
  ASSERT_TRUE(source);
  ASSERT_TRUE(
      env->RunFramesUntil([&] { return stream->GetPosition() > FramesOfMs(200); }, kPatience));

  stream->Pause();
  size_t held = stream->GetPosition();
  env->RunFramesFor(kPausedSpan);
  EXPECT_EQ(stream->GetPosition(), held);

  stream->Unpause();
  ASSERT_TRUE(env->RunFramesUntil([&] { return stream->GetPosition() > held; }, kPatience));
  EXPECT_LT(stream->GetPosition(), held + FramesOfMs(1000)) << "went on from where it paused";
  EXPECT_EQ(env->Internal()->UnderrunCount(), 0);
}

TEST_F(SoundRendererTest, LoopsPastTheEndBackToTheStart) {
  iSndSysWrapper* wrapper = env->Load("music", kTrackPath);
  ASSERT_TRUE(wrapper);
  iSndSysStream* stream = wrapper->GetStream();
  const size_t start = stream->GetFrameCount() - FramesOfMs(kLeadInMs);
  ASSERT_TRUE(stream->SetPosition(start));
  csRef<iSndSysSource> source(StartMusic(*env, wrapper, kMusicVolume, CS_SNDSYS_STREAM_LOOP));
  ASSERT_TRUE(source);
  ASSERT_TRUE(env->RunFramesUntil([&] { return stream->GetPosition() < start; }, kPatience))
      << "still at " << stream->GetPosition();
  EXPECT_LT(stream->GetPosition(), FramesOfMs(1000));
  EXPECT_FALSE(stream->IsPaused());
  size_t afterJoin = stream->GetPosition();
  ASSERT_TRUE(env->RunFramesUntil([&] { return stream->GetPosition() > afterJoin; }, kPatience))
      << "the second pass does not play";
  EXPECT_EQ(env->Internal()->UnderrunCount(), 0);
}

TEST_F(SoundRendererTest, WithoutLoopingStopsAtTheEnd) {
  iSndSysWrapper* wrapper = env->Load("music", kTrackPath);
  ASSERT_TRUE(wrapper);
  iSndSysStream* stream = wrapper->GetStream();
  ASSERT_TRUE(stream->SetPosition(stream->GetFrameCount() - FramesOfMs(kLeadInMs)));
  csRef<iSndSysSource> source(StartMusic(*env, wrapper, kMusicVolume, CS_SNDSYS_STREAM_DONTLOOP));
  ASSERT_TRUE(source);
  ASSERT_TRUE(env->RunFramesUntil([&] { return stream->IsPaused(); }, kPatience));
  EXPECT_EQ(stream->GetPosition(), stream->GetFrameCount());
  EXPECT_EQ(env->Dump()["sounds"][0]["playing"], false);
  EXPECT_EQ(env->Internal()->UnderrunCount(), 0) << "the end is not a dry output";
}

// Level, menu, level: the second load makes a new stream that starts from
// the beginning, while the first one is gone.
TEST_F(SoundRendererTest, EachNewLoadStartsFromTheBeginning) {
  iSndSysWrapper* first = env->Load("music", kTrackPath);
  ASSERT_TRUE(first);
  csWeakRef<iSndSysWrapper> firstAlive(first);
  csRef<iSndSysSource> source(StartMusic(*env, first, kMusicVolume, CS_SNDSYS_STREAM_LOOP));
  ASSERT_TRUE(source);
  ASSERT_TRUE(env->RunFramesUntil(
      [&] { return first->GetStream()->GetPosition() > FramesOfMs(1000); }, kPatience));
  first->GetStream()->Pause();
  env->renderer->RemoveSource(source);
  env->renderer->RemoveStream(first->GetStream());
  source = nullptr;

  iSndSysWrapper* second = env->Load("music", kTrackPath);
  ASSERT_TRUE(second);
  EXPECT_FALSE(firstAlive.IsValid()) << "the loader still keeps the first wrapper";
  iSndSysStream* stream = second->GetStream();
  EXPECT_EQ(stream->GetPosition(), 0u);
  source = StartMusic(*env, second, kMusicVolume, CS_SNDSYS_STREAM_LOOP);
  ASSERT_TRUE(source);
  ASSERT_TRUE(env->RunFramesUntil([&] { return stream->GetPosition() > 0; }, kPatience));
  EXPECT_LT(stream->GetPosition(), FramesOfMs(500));
  EXPECT_EQ(env->Dump()["sounds"], nlohmann::json::array({MusicEntry(true)}));
}

// Frames that stop coming for longer than the queued sound lasts (a long
// load) let the output run dry; the next frames start it again.
TEST_F(SoundRendererTest, AnOutputThatRanDryIsRestarted) {
  iSndSysWrapper* wrapper = env->Load("music", kTrackPath);
  ASSERT_TRUE(wrapper);
  iSndSysStream* stream = wrapper->GetStream();
  csRef<iSndSysSource> source(StartMusic(*env, wrapper, kMusicVolume, CS_SNDSYS_STREAM_LOOP));
  ASSERT_TRUE(source);
  ASSERT_TRUE(env->RunFramesUntil([&] { return stream->GetPosition() > 0; }, kPatience));

  std::this_thread::sleep_for(kLongerThanTheQueue);
  env->RunFrame();
  EXPECT_GE(env->Internal()->UnderrunCount(), 1);
  size_t afterStall = stream->GetPosition();
  ASSERT_TRUE(env->RunFramesUntil([&] { return stream->GetPosition() > afterStall; }, kPatience))
      << "the output stays stopped";
  EXPECT_FALSE(stream->IsPaused());
}

// ---- files that give no wrapper ---------------------------------------------

struct BadFileCase {
  const char* name;
  const char* path;
};
void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class SoundRendererBadFileTest : public SoundRendererTest,
                                 public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(SoundRendererBadFileTest, GivesNullWithAWarningAndDropsTheEarlierWrapper) {
  iSndSysWrapper* good = env->Load("music", kTrackPath);
  ASSERT_TRUE(good);
  csWeakRef<iSndSysWrapper> goodAlive(good);
  int warningsBefore = env->log->CountAtLeast(CS_REPORTER_SEVERITY_WARNING);

  EXPECT_FALSE(env->Load("music", GetParam().path));
  EXPECT_FALSE(goodAlive.IsValid()) << "a load of the name replaces what it held";
  EXPECT_EQ(env->log->CountAtLeast(CS_REPORTER_SEVERITY_ERROR), 0);
  ASSERT_EQ(env->log->CountAtLeast(CS_REPORTER_SEVERITY_WARNING), warningsBefore + 1);
  const ReportLog::Entry& warning = env->log->entries.back();
  EXPECT_EQ(warning.msgId, kSoundLoaderMsgId);
  EXPECT_NE(warning.text.find(GetParam().path), std::string::npos) << warning.text;
  env->RunFrames(3);
  EXPECT_EQ(env->Dump()["sounds"], nlohmann::json::array());
}

INSTANTIATE_TEST_SUITE_P(Files, SoundRendererBadFileTest,
                         ::testing::Values(BadFileCase{"missing", "/this/music/missing.ogg"},
                                           BadFileCase{"not_ogg", "/this/music/not.ogg"},
                                           BadFileCase{"cut_short", "/this/music/cut.ogg"},
                                           BadFileCase{"damaged", "/this/music/damaged.ogg"},
                                           BadFileCase{"empty", "/this/music/empty.ogg"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
