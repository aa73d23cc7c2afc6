// What a Cal3D sprite hands the renderer for skinning in the vertex shader:
// the bone palette and the kept influences pose the bind pose as Cal3D's
// own skinning does, whatever the vertices' weights; the box of each pose
// holds every posed vertex while following the animation, and the sprite's
// own box holds every pose, drawn or not. A model with levels of detail
// hands over its coarsest level as Cal3D makes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "cal3d_env.h"
#include "cal3d_tiny_model.h"
#include "engine/cal3d/cal3d_sprite.h"
#include "engine/render/scene_shaders.h"
#include "engine/scene/render_mesh.h"

namespace {

// Frames each animation is watched for.
constexpr int kWatchFrames = 60;
// The tiny model's arm tip: the arm quad's outer top corner.
constexpr size_t kTipVertex = 6;

// A bind-pose point posed by the palette and influences the way the vertex
// shader poses it.
csVector3 PaletteSkin(const float* palette, const csSkinInfluences& inf, const csVector3& p) {
  csVector3 out(0, 0, 0);
  for (int k = 0; k < kMaxBonesPerVertex; ++k) {
    const float* m = palette + inf.bone[k] * csCal3DBindPose::kPaletteStride;
    const float w = inf.weight[k];
    for (int r = 0; r < 3; ++r) {
      const float* row = m + r * 4;
      out[r] += w * (row[0] * p.x + row[1] * p.y + row[2] * p.z + row[3]);
    }
  }
  return out;
}

// Checks one drawn frame of `object`: every vertex Cal3D skinned lies in the
// pose's box and the sprite's, and the palette poses the bind pose within
// `tolerance` of it.
void CheckPose(iMeshObject* object, float tolerance) {
  csRef<iSkinnedMeshObject> skinned = scfQueryInterface<iSkinnedMeshObject>(object);
  ASSERT_TRUE(skinned.IsValid());
  iSkinnedGeometry* geometry = skinned->GetSkinnedGeometry();
  const float* palette = skinned->GetBonePalette();
  const csBox3 pose = skinned->GetPoseBoundingBox();
  const csBox3 every = object->GetObjectBoundingBox();
  const std::vector<csRenderMesh>& posed = object->GetRenderMeshes();
  const std::vector<csRenderMesh>& bind = geometry->GetBindMeshes();
  ASSERT_EQ(posed.size(), bind.size());
  for (size_t p = 0; p < posed.size(); ++p) {
    const std::vector<csSkinInfluences>& influences = geometry->GetInfluences()[p];
    ASSERT_EQ(influences.size(), bind[p].vertices.size());
    for (size_t v = 0; v < posed[p].vertices.size(); ++v) {
      const csVector3& cal3d = posed[p].vertices[v].position;
      ASSERT_TRUE(pose.In(cal3d)) << "vertex " << v << " outside its pose's box";
      ASSERT_TRUE(every.In(cal3d)) << "vertex " << v << " outside the sprite's box";
      csVector3 shader = PaletteSkin(palette, influences[v], bind[p].vertices[v].position);
      ASSERT_LE((shader - cal3d).Norm(), tolerance) << "vertex " << v;
    }
  }
}

// Plays the walk, then a shot and a jump over it, checking every frame.
void WatchAnimations(Cal3DEnv& env, iMeshWrapper* mesh, float tolerance, float& highest) {
  csRef<iSpriteCal3DState> state = SpriteState(mesh);
  ASSERT_TRUE(state->SetAnimCycle("walk", 1.0f));
  for (const char* action : {"", "shoot", "jump"}) {
    if (*action) {
      ASSERT_TRUE(state->SetAnimAction(action, 0.05f, 0.05f));
    }
    for (int i = 0; i < kWatchFrames; ++i) {
      env.DrawFrame(mesh);
      ASSERT_NO_FATAL_FAILURE(CheckPose(mesh->GetMeshObject(), tolerance));
      csRef<iSkinnedMeshObject> skinned =
          scfQueryInterface<iSkinnedMeshObject>(mesh->GetMeshObject());
      highest = std::max(highest, skinned->GetPoseBoundingBox().Max().y);
    }
  }
}

class Cal3DSkinningTest : public ::testing::TestWithParam<bool> {
 protected:
  Cal3DSkinningTest() : model(GetParam()) {
    EXPECT_TRUE(env.vfs->Mount("/tiny", model.Dir().c_str()));
  }

  Cal3DEnv env;
  TinyCal3DModel model;
};

TEST_P(Cal3DSkinningTest, BoundsFollowThePose) {
  csRef<iSpriteCal3DFactoryState> factory = env.Load("/tiny/tiny.cfg");
  ASSERT_TRUE(factory.IsValid());
  csRef<iMeshWrapper> mesh = env.Place(factory);
  csRef<iSkinnedMeshObject> sprite = scfQueryInterface<iSkinnedMeshObject>(mesh->GetMeshObject());
  const csBox3 bind = sprite->GetPoseBoundingBox();
  EXPECT_TRUE(bind.In({-0.2f, 0, 0}) && bind.In({TinyCal3DModel::kArmTipX, 1, 0}));
  EXPECT_LT(bind.Max().y, TinyCal3DModel::kShoulderY + 0.1f)
      << "unposed: close around the bind pose";
  // The walk swings the arm 1.2 rad up: its tip reaches 1 + sin 1.2. The
  // sprite's own box knows before anything is drawn.
  const csBox3 every = mesh->GetMeshObject()->GetObjectBoundingBox();
  EXPECT_GT(every.Max().y, 1.9f);

  float highest = bind.Max().y;
  WatchAnimations(env, mesh, 1e-4f, highest);
  EXPECT_GT(highest, 1.9f) << "the raised arm lifts the pose's box";
  EXPECT_EQ(mesh->GetMeshObject()->GetObjectBoundingBox().Max(), every.Max())
      << "the sprite's box is the same whatever the pose";

  // Moved, the box goes along.
  mesh->GetMovable()->SetPosition({10, 0, 0});
  EXPECT_TRUE(mesh->GetWorldBoundingBox().In({10, 0.5f, 0}));
}

INSTANTIATE_TEST_SUITE_P(Formats, Cal3DSkinningTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Xml" : "Binary");
                         });

// The arm tip's influences, replaced: how the palette and the box cope with
// every kind of weighting.
struct TipWeights {
  const char* label;
  std::vector<CalCoreSubmesh::Influence> influences;  // bone 0: body, 1: arm
  int paletteSize;  // the two bones, and an identity when a vertex has none
  float tolerance;  // how far the shader's pose may be from Cal3D's
};

void PrintTo(const TipWeights& weights, std::ostream* os) { *os << weights.label; }

class Cal3DWeightsTest : public ::testing::TestWithParam<TipWeights> {};

TEST_P(Cal3DWeightsTest, PaletteAndBoxHoldEveryVertex) {
  const TipWeights& p = GetParam();
  Cal3DEnv env;
  TinyCal3DModel tiny;
  ASSERT_TRUE(env.vfs->Mount("/tiny", tiny.Dir().c_str()));
  csCal3DModel model;
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(csLoadCal3DModel(env.reg, "/tiny/tiny.cfg", model, error, warnings)) << error;
  CalCoreSubmesh* sub = model.core->getCoreMesh(model.meshIds[0])->getCoreSubmesh(0);
  sub->getVectorVertex()[kTipVertex].vectorInfluence = p.influences;
  csRef<csSpriteCal3DFactory> factory(
      csPtr<csSpriteCal3DFactory>(new csSpriteCal3DFactory(env.reg, "tiny", std::move(model))));
  EXPECT_EQ(factory->GetPaletteSize(), p.paletteSize);
  const csSkinInfluences& kept = factory->GetInfluences()[0][kTipVertex];
  float total = 0, keptTotal = 0;
  for (const CalCoreSubmesh::Influence& i : p.influences) total += i.weight;
  for (float w : kept.weight) keptTotal += w;
  EXPECT_NEAR(keptTotal, p.influences.empty() ? 1.0f : total, 1e-5f)
      << "the kept influences weigh what they all did";

  csRef<iMeshWrapper> mesh = env.Place(factory);
  float highest = 0;
  WatchAnimations(env, mesh, p.tolerance, highest);
}

INSTANTIATE_TEST_SUITE_P(
    Weights, Cal3DWeightsTest,
    ::testing::Values(TipWeights{"NoBones", {}, 3, 1e-4f},
                      TipWeights{"Split", {{0, 0.5f}, {1, 0.5f}}, 2, 1e-4f},
                      // Six influences: the four heaviest stay, scaled up to the total.
                      TipWeights{
                          "SixBones",
                          {{1, 0.3f}, {0, 0.25f}, {1, 0.2f}, {0, 0.1f}, {1, 0.1f}, {0, 0.05f}},
                          2,
                          0.03f},
                      TipWeights{"ShortOfOne", {{1, 0.5f}}, 2, 1e-4f},
                      TipWeights{"PastOne", {{1, 1.5f}}, 2, 1e-4f},
                      // A negative weight leaves the bones' boxes no bound: the box comes
                      // from the posed vertices.
                      TipWeights{"Negative", {{1, 1.5f}, {0, -0.5f}}, 2, 1e-4f}),
    [](const ::testing::TestParamInfo<TipWeights>& info) { return std::string(info.param.label); });

// The ant's far level is Cal3D's own coarsest level: the triangles
// CalSubmesh::setLodLevel(0) keeps, naming the vertices they merged into.
TEST(Cal3DLevelOfDetailTest, AntsFarLevelIsCal3DsCoarsest) {
  Cal3DEnv env;
  csRef<iSpriteCal3DFactoryState> factory = env.Load("/this/model/ant.cfg");
  ASSERT_TRUE(factory.IsValid());
  csRef<iSkinnedGeometry> geometry = scfQueryInterface<iSkinnedGeometry>(factory);
  ASSERT_TRUE(geometry.IsValid());
  const std::vector<csRenderMesh>& bind = geometry->GetBindMeshes();
  ASSERT_EQ(bind.size(), 1u);

  CalCoreModel core("ant");
  ASSERT_TRUE(core.loadCoreSkeleton(KELVOX_DATA_DIR "/model/ant/ant.csf"));
  const int meshId = core.loadCoreMesh(KELVOX_DATA_DIR "/model/ant/ant_body.cmf");
  ASSERT_GE(meshId, 0);
  CalModel model(&core);
  ASSERT_TRUE(model.attachMesh(meshId));
  model.setLodLevel(0.0f);
  CalSubmesh* submesh = model.getMesh(meshId)->getSubmesh(0);
  std::vector<CalIndex> faces(static_cast<size_t>(submesh->getFaceCount()) * 3);
  submesh->getFaces(faces.data());

  const std::vector<uint32_t>& far = bind[0].farIndices;
  ASSERT_EQ(far.size(), faces.size());
  for (size_t i = 0; i < far.size(); ++i)
    ASSERT_EQ(far[i], static_cast<uint32_t>(faces[i])) << "index " << i;
  EXPECT_LT(far.size() * 3, bind[0].indices.size()) << "under a third of the triangles";
}

// The player's model: few enough bones for the vertex shader, and every
// animation stays inside the box of its pose.
TEST(Cal3DSkinningKelvoxTest, PosesWithinItsBoxOnTheShaderPath) {
  Cal3DEnv env;
  csRef<iSpriteCal3DFactoryState> factory = env.Load("/this/model/kelvox.cfg");
  ASSERT_TRUE(factory.IsValid());
  csRef<iSkinnedGeometry> geometry = scfQueryInterface<iSkinnedGeometry>(factory);
  ASSERT_TRUE(geometry.IsValid());
  EXPECT_LE(geometry->GetPaletteSize(), kMaxSkinBones);
  csRef<iMeshWrapper> mesh = env.Place(factory);
  float highest = 0;
  WatchAnimations(env, mesh, 1e-3f, highest);
  EXPECT_LT(highest, 1.6f) << "the pose's box stays close around a 1.2 tall character";
  EXPECT_LT(mesh->GetMeshObject()->GetObjectBoundingBox().Max().y, 1.8f);
}

}  // namespace
