// The short effects: decoded once and kept, played as one-shot sources in
// the world, timed by the virtual clock on OpenAL Soft's null output, a cap
// on voices that drops the quietest as heard at the listener, the volumes
// from the command line. The loudness checks mix through a loopback output
// to hear what a player would.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/sound/effect_voices.h"
#include "tests/engine/sound_env.h"

namespace {

using namespace sound_test;
using kelvox::sound::AlDevice;
using kelvox::sound::EffectVoices;
using kelvox::sound::SoundRenderer;

constexpr const char* kShotFile = "/this/sfx/shot.ogg";
constexpr const char* kExplosionFile = "/this/sfx/explosion.ogg";
constexpr int kLoopbackFrequency = 44100;
constexpr int kHeardFrames = 8820;  // 200 ms of the loopback mix
// Whatever the voices do, the renderer's clock ends them all after this.
constexpr csTicks kLongerThanAnyEffect = 10000;
const csVector3 kAhead(0, 0, -1);
const csVector3 kUp(0, 1, 0);

class SoundEffectsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "null", 1); }

  void SetUp() override {
    env = std::make_unique<SoundEnvironment>(KELVOX_DATA_DIR);
    ASSERT_TRUE(env->renderer);
    effects = csQueryRegistry<iSndSysEffects>(env->registry);
    ASSERT_TRUE(effects);
  }
  void TearDown() override {
    effects = nullptr;
    env.reset();
  }

  csPtr<iSndSysData> LoadData(const char* file, const char* name) {
    csRef<iSndSysLoader> loader(csQueryRegistry<iSndSysLoader>(env->registry));
    csRef<iDataBuffer> bytes(env->vfs->ReadFile(file));
    if (!loader || !bytes) return csPtr<iSndSysData>(nullptr);
    return loader->LoadSound(bytes, name);
  }
  bool RegisterFile(iSndSysEffects* into, const char* name, const char* file) {
    csRef<iSndSysData> data(LoadData(file, name));
    return data && into->Register(name, data);
  }

  // The "effects" section of the dump, as distances from `listener`.
  std::vector<float> DumpedDistances(const csVector3& listener) {
    std::vector<float> out;
    nlohmann::json root = env->Dump();
    for (const auto& e : root["effects"]) {
      csVector3 p(e["position"][0], e["position"][1], e["position"][2]);
      out.push_back((p - listener).Norm());
    }
    return out;
  }

  std::unique_ptr<SoundEnvironment> env;
  csRef<iSndSysEffects> effects;
};

TEST_F(SoundEffectsTest, AnEffectPlaysForItsLengthByTheVirtualClockThenLeavesTheDump) {
  ASSERT_TRUE(env->Internal()->HasOutput()) << "OpenAL Soft opened no null output";
  ASSERT_TRUE(RegisterFile(effects, "shot", kShotFile));
  csRef<iSndSysData> data(LoadData(kShotFile, "shot"));
  ASSERT_TRUE(data);
  csTicks lengthMs = csTicks(data->GetFrameCount() * 1000 / size_t(data->GetFrequency()));
  int framesWithin = int(lengthMs / kFrameMs);  // the last frame that ends inside the sound

  const csVector3 at(4, 1, -2);
  ASSERT_TRUE(effects->Play("shot", at));
  EXPECT_FALSE(effects->Play("no such sound", at));
  env->RunFrames(framesWithin);
  nlohmann::json listed = env->Dump()["effects"];
  ASSERT_EQ(listed.size(), 1u) << "still playing after " << framesWithin * kFrameMs << " ms";
  EXPECT_EQ(listed[0]["name"], "shot");
  EXPECT_EQ(listed[0]["position"], nlohmann::json::array({4.0f, 1.0f, -2.0f}));
  env->RunFrames(2);
  EXPECT_EQ(effects->GetPlayingCount(), 0u);
  EXPECT_EQ(env->Dump()["effects"], nlohmann::json::array());
}

TEST_F(SoundEffectsTest, AFullSetOfVoicesDropsTheQuietestAsHeardAtTheListener) {
  ASSERT_TRUE(RegisterFile(effects, "shot", kShotFile));
  // Far from the origin, so that the distance to the listener and to the
  // origin put the sounds in different orders.
  const csVector3 listener(100, 0, 0);
  effects->SetListener(listener, kAhead, kUp);
  const float kNearest = 5, kFarthest = kNearest + float(EffectVoices::kMaxVoices) - 1;
  for (size_t i = 0; i < EffectVoices::kMaxVoices; ++i)
    ASSERT_TRUE(effects->Play("shot", listener - csVector3(kNearest + float(i), 0, 0)));

  EXPECT_FALSE(effects->Play("shot", listener + csVector3(kFarthest + 1, 0, 0)))
      << "quieter than every voice: dropped";
  EXPECT_TRUE(effects->Play("shot", listener + csVector3(kNearest - 1, 0, 0)))
      << "louder than the quietest: takes its place";
  std::vector<float> distances = DumpedDistances(listener);
  ASSERT_EQ(distances.size(), EffectVoices::kMaxVoices);
  float nearest = *std::min_element(distances.begin(), distances.end());
  float farthest = *std::max_element(distances.begin(), distances.end());
  EXPECT_FLOAT_EQ(nearest, kNearest - 1);
  EXPECT_FLOAT_EQ(farthest, kFarthest - 1) << "the farthest was the one dropped";

  // A quiet sound near the listener loses to a loud one farther off.
  EXPECT_FALSE(effects->Play("shot", listener, 0.01f));
  EXPECT_TRUE(effects->PlayAtListener("shot"));
  EXPECT_EQ(effects->GetPlayingCount(), EffectVoices::kMaxVoices);
}

// How loud an effect is heard at a distance: OpenAL's inverse distance
// clamped model, full volume up to the reference distance.
struct GainRow {
  const char* label;
  float distance;
  float heard;  // of full volume
};

class HeardGainTest : public testing::TestWithParam<GainRow> {};

TEST_P(HeardGainTest, FollowsTheInverseDistanceClampedModel) {
  EXPECT_NEAR(kelvox::sound::HeardGain(1.0f, GetParam().distance), GetParam().heard, 1e-5f);
  EXPECT_NEAR(kelvox::sound::HeardGain(0.5f, GetParam().distance), GetParam().heard * 0.5f, 1e-5f);
}

constexpr float kRef = EffectVoices::kReferenceDistance;
constexpr float kMax = EffectVoices::kMaxDistance;

INSTANTIATE_TEST_SUITE_P(
    Rows, HeardGainTest,
    testing::Values(GainRow{"AtTheListener", 0, 1}, GainRow{"InsideReference", kRef / 2, 1},
                    GainRow{"AtReference", kRef, 1}, GainRow{"TwiceReference", 2 * kRef, 0.5f},
                    GainRow{"ThriceReference", 3 * kRef, 1.0f / 3},
                    GainRow{"AtMaxDistance", kMax, kRef / kMax},
                    GainRow{"BeyondMaxDistance", 3 * kMax, kRef / kMax}),
    [](const testing::TestParamInfo<GainRow>& info) { return info.param.label; });

// A renderer mixing into memory beside the null one, with the same sounds.
class LoopbackEffects {
 public:
  explicit LoopbackEffects(iObjectRegistry* registry) {
    std::unique_ptr<AlDevice> output = AlDevice::OpenLoopback(kLoopbackFrequency);
    device = output.get();
    if (!output) return;
    renderer.AttachNew(csPtr<SoundRenderer>(new SoundRenderer(std::move(output))));
    renderer->Initialize(registry);
  }
  // The root mean square of the next 200 ms of the mix.
  float HeardLevel() {
    std::vector<float> mix(size_t(kHeardFrames) * 2);
    device->RenderFrames(mix.data(), kHeardFrames);
    double sum = 0;
    for (float s : mix) sum += double(s) * s;
    return float(std::sqrt(sum / double(mix.size())));
  }
  // Ends every voice, and lets the output play out what it had.
  void Silence() {
    renderer->Update(kLongerThanAnyEffect);
    HeardLevel();
  }

  AlDevice* device = nullptr;
  csRef<SoundRenderer> renderer;
};

TEST_F(SoundEffectsTest, DecodedOnceTheSoundPlaysAgainAndAgainWithoutItsFile) {
  LoopbackEffects loop(env->registry);
  ASSERT_TRUE(loop.renderer) << "OpenAL Soft has no loopback device";
  {
    csRef<iSndSysData> data(LoadData(kExplosionFile, "explosion"));
    ASSERT_TRUE(data);
    ASSERT_TRUE(loop.renderer->Register("explosion", data));
  }  // the data and its bytes are gone
  EXPECT_EQ(loop.HeardLevel(), 0.0f);
  loop.renderer->SetListener(csVector3(), kAhead, kUp);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(loop.renderer->Play("explosion", kAhead * 2));
    EXPECT_GT(loop.HeardLevel(), 0.01f) << "play " << i;
    loop.Silence();
  }
  EXPECT_EQ(loop.renderer->Effects()->DecodeCount(), 1);
}

TEST_F(SoundEffectsTest, TheMixIsQuieterTheFartherTheSoundFromTheListener) {
  LoopbackEffects loop(env->registry);
  ASSERT_TRUE(loop.renderer) << "OpenAL Soft has no loopback device";
  ASSERT_TRUE(RegisterFile(loop.renderer, "explosion", kExplosionFile));
  // The listener stands away from the origin, facing along -X; the sounds
  // are placed ahead of it.
  const csVector3 listener(10, 2, 10);
  const csVector3 ahead(-1, 0, 0);
  loop.renderer->SetListener(listener, ahead, kUp);
  const float distances[] = {1, kRef, 2 * kRef, 4 * kRef, 12 * kRef};
  std::vector<float> levels;
  for (float d : distances) {
    ASSERT_TRUE(loop.renderer->Play("explosion", listener + ahead * d));
    levels.push_back(loop.HeardLevel());
    loop.Silence();
  }
  ASSERT_GT(levels[0], 0.01f);
  EXPECT_NEAR(levels[1] / levels[0], 1.0f, 0.02f) << "full volume inside the reference distance";
  EXPECT_NEAR(levels[2] / levels[1], 0.5f, 0.03f) << "half at twice the reference distance";
  for (size_t i = 2; i < levels.size(); ++i)
    EXPECT_LT(levels[i], levels[i - 1]) << "at " << distances[i];

  // The same sound at the listener, whatever the listener does, at full volume.
  loop.renderer->SetListener(listener + csVector3(50, 0, 0), ahead, kUp);
  ASSERT_TRUE(loop.renderer->PlayAtListener("explosion"));
  EXPECT_NEAR(loop.HeardLevel() / levels[0], 1.0f, 0.02f);
}

// The volumes the command line asks for.
struct VolumeRow {
  const char* label;
  std::vector<std::string> options;
  float music;
  float effects;
};

class SoundVolumeTest : public testing::TestWithParam<VolumeRow> {
 protected:
  static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "null", 1); }
};

TEST_P(SoundVolumeTest, TheRendererTakesTheVolumesFromTheCommandLine) {
  SoundEnvironment env(KELVOX_DATA_DIR, GetParam().options);
  ASSERT_TRUE(env.renderer);
  EXPECT_FLOAT_EQ(env.Internal()->MusicGain(), GetParam().music);
  EXPECT_FLOAT_EQ(env.Internal()->EffectsGain(), GetParam().effects);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SoundVolumeTest,
    testing::Values(VolumeRow{"Default", {}, 1, 1},
                    VolumeRow{"Both", {"--music-volume=0.2", "--sfx-volume=0.5"}, 0.2f, 0.5f},
                    VolumeRow{"EffectsOnly", {"--sfx-volume=0"}, 1, 0},
                    VolumeRow{"Mute", {"--mute", "--music-volume=0.7"}, 0, 0}),
    [](const testing::TestParamInfo<VolumeRow>& info) { return info.param.label; });

}  // namespace
