// Cal3D sprites: models load from the VFS in Cal3D's XML and binary formats,
// broken models fail cleanly with a report naming the file, animations play
// on Cal3D's mixer by the virtual clock, the walk follows the ground speed,
// and skinning poses the render geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "cal3d_env.h"
#include "cal3d_tiny_model.h"
#include "engine/scene/render_mesh.h"

namespace {

using Strings = std::vector<std::string>;

// Runs `frames` frames of the clock, drawing the sprite each one.
void Draw(Cal3DEnv& env, iMeshWrapper* mesh, int frames) {
  for (int i = 0; i < frames; ++i) env.DrawFrame(mesh);
}

// The tiny model mounted at /tiny, in the format of the test's parameter.
class Cal3DTinyTest : public ::testing::TestWithParam<bool> {
 protected:
  Cal3DTinyTest() : model(GetParam()) { EXPECT_TRUE(env.vfs->Mount("/tiny", model.Dir().c_str())); }
  csRef<iSpriteCal3DFactoryState> Load() { return env.Load("/tiny/tiny.cfg"); }

  Cal3DEnv env;
  TinyCal3DModel model;
};

TEST_P(Cal3DTinyTest, LoadsTheWholeModel) {
  csRef<iSpriteCal3DFactoryState> factory = Load();
  ASSERT_TRUE(factory.IsValid());
  EXPECT_STREQ(factory->GetFileName(), "/tiny/tiny.cfg");
  EXPECT_EQ(factory->GetAnimCount(), 4);
  EXPECT_EQ(factory->GetVertexCount(), 8u);
  EXPECT_EQ(factory->GetTriangleCount(), 4u);
  // The material names a texture the model does not have: a warning, and
  // the model still loads, untextured.
  EXPECT_EQ(env.reports->Count(CS_REPORTER_SEVERITY_WARNING, {"/tiny/tiny.png"}), 1);

  csRef<iMeshWrapper> mesh = env.Place(factory);
  csRef<iSpriteCal3DState> state = SpriteState(mesh);
  ASSERT_TRUE(state.IsValid());
  EXPECT_EQ(state->GetAnimCount(), 4);
  EXPECT_STREQ(state->GetAnimName(1), "walk");
  EXPECT_EQ(state->FindAnim("jump"), 3);
  EXPECT_EQ(state->FindAnim("run"), -1);

  const std::vector<csRenderMesh>& pieces = mesh->GetMeshObject()->GetRenderMeshes();
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].vertices.size(), 8u);
  EXPECT_EQ(pieces[0].indices.size(), 12u);
  EXPECT_FALSE(pieces[0].material.texture.IsValid());
  EXPECT_NEAR(pieces[0].material.baseColor.green, 200.0f / 255.0f, 1e-4f);
  csBox3 box = mesh->GetMeshObject()->GetObjectBoundingBox();
  EXPECT_TRUE(box.In({0, 0, 0}) && box.In({1, 1, 0})) << "the bind pose fits its box";
}

TEST_P(Cal3DTinyTest, CyclesAndActionsAndUnknownNames) {
  csRef<iSpriteCal3DFactoryState> factory = Load();
  ASSERT_TRUE(factory.IsValid());
  csRef<iMeshWrapper> mesh = env.Place(factory);
  csRef<iSpriteCal3DState> state = SpriteState(mesh);
  EXPECT_EQ(ActiveAnimations(state), Strings{});

  EXPECT_TRUE(state->SetAnimCycle("stand", 1.0f));
  EXPECT_EQ(ActiveAnimations(state), Strings{"stand"});
  EXPECT_FALSE(state->SetAnimCycle("dance", 1.0f));
  EXPECT_FALSE(state->SetAnimAction("wave", 0, 0));
  EXPECT_FALSE(state->SetAnimCycle(nullptr, 1.0f));
  EXPECT_EQ(ActiveAnimations(state), Strings{"stand"}) << "unknown names change nothing";

  // An action plays once over the cycle: gone after its length, even when
  // the sprite is not drawn (the clock alone moves it on).
  EXPECT_TRUE(state->SetAnimAction("shoot", 0.05f, 0.1f));
  EXPECT_EQ(ActiveAnimations(state), (Strings{"stand", "shoot"}));
  for (int i = 0; i < 30; ++i) env.clock->Advance();  // 0.3 s of 0.5 s
  EXPECT_EQ(ActiveAnimations(state), (Strings{"stand", "shoot"}));
  for (int i = 0; i < 30; ++i) env.clock->Advance();
  EXPECT_EQ(ActiveAnimations(state), Strings{"stand"});

  // A new cycle fades the old one out.
  EXPECT_TRUE(state->SetAnimCycle("jump", 1.0f));
  EXPECT_EQ(ActiveAnimations(state), Strings{"jump"});
  Draw(env, mesh, 40);
  EXPECT_NEAR(state->GetCycleWeight("jump"), 1.0f, 1e-3f);
  EXPECT_EQ(state->GetCycleWeight("stand"), 0.0f);
}

TEST_P(Cal3DTinyTest, SkinningPosesTheArm) {
  csRef<iSpriteCal3DFactoryState> factory = Load();
  ASSERT_TRUE(factory.IsValid());
  csRef<iMeshWrapper> mesh = env.Place(factory);
  csRef<iSpriteCal3DState> state = SpriteState(mesh);
  iMeshObject* object = mesh->GetMeshObject();
  const csVector3 shoulder(0, TinyCal3DModel::kShoulderY, 0);
  const csVector3 bindTip = object->GetRenderMeshes()[0].vertices[6].position;
  EXPECT_NEAR(bindTip.x, TinyCal3DModel::kArmTipX, 1e-4f);

  // The walk swings the arm 1.2 rad about the shoulder at half its second.
  ASSERT_TRUE(state->SetAnimCycle("walk", 1.0f));
  uint32_t version = object->GetGeometryVersion();
  Draw(env, mesh, 50);
  EXPECT_GT(object->GetGeometryVersion(), version) << "skinned vertices are a new version";
  csVector3 tip = object->GetRenderMeshes()[0].vertices[6].position;
  csVector3 a = bindTip - shoulder, b = tip - shoulder;
  EXPECT_NEAR(b.Norm(), a.Norm(), 1e-3f) << "the arm keeps its length";
  float angle = std::acos(std::clamp(csDot(a, b) / (a.Norm() * b.Norm()), -1.0f, 1.0f));
  EXPECT_NEAR(angle, 1.2f, 0.06f);
  EXPECT_NEAR(object->GetRenderMeshes()[0].vertices[0].position.y, 0.0f, 1e-4f)
      << "the body's bone does not move";
}

TEST_P(Cal3DTinyTest, WalkFollowsTheGroundSpeed) {
  csRef<iSpriteCal3DFactoryState> factory = Load();
  ASSERT_TRUE(factory.IsValid());
  struct Row {
    float speed;
    float walkWeight;
  };
  for (const Row& row : {Row{0, 0}, Row{0.25f, 0.25f}, Row{0.5f, 0.5f}, Row{1, 1}, Row{3, 1}}) {
    SCOPED_TRACE(row.speed);
    csRef<iMeshWrapper> mesh = env.Place(factory);
    csRef<iSpriteCal3DState> state = SpriteState(mesh);
    state->SetAnimCycle("stand", 1.0f);
    const float step = row.speed * Cal3DEnv::kStepMs / 1000.0f;
    for (int i = 0; i < 100; ++i) {
      iMovable* movable = mesh->GetMovable();
      movable->SetPosition(movable->GetPosition() + csVector3(step * 0.6f, 0, -step * 0.8f));
      env.DrawFrame(mesh);
    }
    EXPECT_NEAR(state->GetGroundSpeed(), row.speed, 0.01f);
    EXPECT_NEAR(state->GetCycleWeight("walk"), row.walkWeight, 0.03f);
    EXPECT_NEAR(state->GetCycleWeight("stand"), 1 - row.walkWeight, 0.03f);
    Strings expected = row.walkWeight > 0 ? Strings{"stand", "walk"} : Strings{"stand"};
    EXPECT_EQ(ActiveAnimations(state), expected);

    // Standing again: the walk fades out.
    Draw(env, mesh, 100);
    EXPECT_EQ(state->GetGroundSpeed(), 0.0f);
    EXPECT_EQ(state->GetCycleWeight("walk"), 0.0f);
    EXPECT_EQ(ActiveAnimations(state), Strings{"stand"});
  }
}

TEST_P(Cal3DTinyTest, TeleportIsNoWalk) {
  csRef<iSpriteCal3DFactoryState> factory = Load();
  ASSERT_TRUE(factory.IsValid());
  csRef<iMeshWrapper> mesh = env.Place(factory);
  csRef<iSpriteCal3DState> state = SpriteState(mesh);
  state->SetAnimCycle("stand", 1.0f);
  Draw(env, mesh, 5);
  mesh->GetMovable()->SetPosition({100, 0, 100});
  Draw(env, mesh, 5);
  EXPECT_EQ(state->GetGroundSpeed(), 0.0f);
  EXPECT_EQ(ActiveAnimations(state), Strings{"stand"});
}

INSTANTIATE_TEST_SUITE_P(Formats, Cal3DTinyTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Xml" : "Binary");
                         });

// Broken models: each fails with one error report naming the file at fault.
struct BrokenModel {
  const char* label;
  const char* file;         // the file of the tiny model to replace ("" for none)
  std::string content;      // its new content
  const char* named;        // the report must name this
  bool xml = true;          // the tiny model's format
  long at = -1;             // >= 0: `content` overwrites the file's bytes from here on
  bool mergingArm = false;  // the tiny model with levels of detail
};

using namespace std::string_literals;  // binary patches hold NUL bytes

// Where things are in the tiny model's binary files. Every file starts with
// magic and version. The skeleton (.csf) has its bone count, then the bones:
// name, transforms, parent, child count, children; "body" has one child.
constexpr long kBodyFirstChildAt = 85;
constexpr long kArmParentAt = 153;
// The mesh (.cmf) has its submesh count, then the first submesh's material
// thread, its vertex, face, level-of-detail, spring and texture coordinate
// set counts, 8 vertices of 52 bytes and then the faces.
constexpr long kFirstSubmeshVertexCountAt = 16;
constexpr size_t kSubmeshCountsBytes = 20;
constexpr long kFirstFaceAt = 452;
// A vertex: position, normal, the vertex it merges into at coarser levels
// of detail and the triangles that merge removes, then its texture
// coordinate and influences.
constexpr long kFirstSubmeshLodCountAt = 24;
constexpr long kLastVertexCollapseAt = 36 + 7 * 52 + 24;
// The material (.crf): colours, shininess, map count, then "tiny.png" with
// its length and NUL.
constexpr long kMapNameNulAt = 40;
// An animation (.caf): duration, track count, then the track's bone, key
// count and keys of 32 bytes: time, translation, rotation.
constexpr long kSecondKeyTimeAt = 56;
constexpr long kSecondKeyRotationAt = 72;
// Read as Cal3D's signed count this is -1, which its reader passes on to
// std::vector as the largest size there is.
constexpr const char* kHugeCount = "\xFF\xFF\xFF\xFF";
const std::string kFloatFive = "\x00\x00\xA0\x40"s;
const std::string kFloatInfinity = "\x00\x00\x80\x7F"s;
// TinyXML parses nested elements by recursion: this deep, it would run out
// of stack.
constexpr int kDeepNesting = 100000;

// The tiny skeleton in XML, with the arm bone's parent and children as given.
std::string XmlSkeleton(const std::string& armParent, const std::string& armChildren) {
  const std::string pose =
      "<TRANSLATION>0 0 0</TRANSLATION><ROTATION>0 0 0 1</ROTATION>"
      "<LOCALTRANSLATION>0 0 0</LOCALTRANSLATION><LOCALROTATION>0 0 0 1</LOCALROTATION>";
  return "<SKELETON VERSION=\"1100\" NUMBONES=\"2\"><BONE ID=\"0\" NAME=\"body\" "
         "NUMCHILDS=\"1\">" +
         pose + "<PARENTID>-1</PARENTID><CHILDID>1</CHILDID></BONE><BONE ID=\"1\" NAME=\"arm\">" +
         pose + "<PARENTID>" + armParent + "</PARENTID>" + armChildren + "</BONE></SKELETON>";
}

// The tiny skeleton in XML with the body's rotation of no length.
std::string XmlSkeletonWithZeroRotation() {
  std::string xml = XmlSkeleton("0", "");
  const std::string unit = "<ROTATION>0 0 0 1</ROTATION>";
  xml.replace(xml.find(unit), unit.size(), "<ROTATION>0 0 0 0</ROTATION>");
  return xml;
}

std::string DeeplyNestedSkeleton() {
  std::string xml = "<SKELETON VERSION=\"1100\" NUMBONES=\"1\">";
  for (int i = 0; i < kDeepNesting; ++i) xml += "<BONE>";
  for (int i = 0; i < kDeepNesting; ++i) xml += "</BONE>";
  return xml + "</SKELETON>";
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Cal3DBrokenTest : public ::testing::TestWithParam<BrokenModel> {};

TEST_P(Cal3DBrokenTest, FailsCleanlyNamingTheFile) {
  const BrokenModel& p = GetParam();
  Cal3DEnv env;
  TinyCal3DModel model(p.xml, 0, false, p.mergingArm);
  ASSERT_TRUE(env.vfs->Mount("/tiny", model.Dir().c_str()));
  if (p.at >= 0) {
    std::string bytes = FileBytes(model.Dir() + "/" + p.file);
    const std::string patch = p.content;
    ASSERT_LE(static_cast<size_t>(p.at) + patch.size(), bytes.size());
    bytes.replace(static_cast<size_t>(p.at), patch.size(), patch);
    model.Overwrite(p.file, bytes);
  } else if (*p.file) {
    model.Overwrite(p.file, p.content);
  }
  csRef<iSpriteCal3DFactoryState> factory = env.Load("/tiny/tiny.cfg");
  EXPECT_FALSE(factory.IsValid());
  EXPECT_EQ(env.reports->Count(CS_REPORTER_SEVERITY_ERROR, {p.named}), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Cal3DBrokenTest,
    ::testing::Values(
        BrokenModel{"BadCfgLine", "tiny.cfg", "skeleton=tiny.xsf\nmesh=tiny.xmf\nhat=red\n",
                    "/tiny/tiny.cfg:3: unknown key 'hat'"},
        BrokenModel{"MissingSkeleton", "tiny.cfg", "skeleton=gone.xsf\nmesh=tiny.xmf\n",
                    "/tiny/gone.xsf: cannot read the file"},
        BrokenModel{"GarbageSkeleton", "tiny.xsf", "<SKELETON><BONE", "/tiny/tiny.xsf"},
        BrokenModel{"EmptyMesh", "tiny.xmf", "", "/tiny/tiny.xmf"},
        BrokenModel{"GarbageAnimation", "walk.xaf", "not an animation", "/tiny/walk.xaf"},
        BrokenModel{"AnimationOfAMissingBone", "walk.xaf",
                    "<ANIMATION VERSION=\"1100\" DURATION=\"1\" NUMTRACKS=\"1\">"
                    "<TRACK BONEID=\"7\" NUMKEYFRAMES=\"1\"><KEYFRAME TIME=\"0\">"
                    "<TRANSLATION>0 0 0</TRANSLATION><ROTATION>0 0 0 1</ROTATION>"
                    "</KEYFRAME></TRACK></ANIMATION>",
                    "/tiny/walk.xaf"},
        BrokenModel{"HugeVertexCountInBinaryMesh", "tiny.cmf", kHugeCount,
                    "/tiny/tiny.cmf: damaged file", false, kFirstSubmeshVertexCountAt},
        // Cal3D works out a skeleton's pose as it reads it, by recursion
        // down the tree: a parent or child it cannot find crashes it, a loop
        // runs it out of stack.
        BrokenModel{"BinarySkeletonParentOutOfRange", "tiny.csf", "\x07\x00\x00\x00"s,
                    "/tiny/tiny.csf: damaged file: bone 1 has a bad parent", false, kArmParentAt},
        BrokenModel{"BinarySkeletonBoneIsItsOwnChild", "tiny.csf", "\x00\x00\x00\x00"s,
                    "/tiny/tiny.csf: damaged file: bone 0 has a bad child", false,
                    kBodyFirstChildAt},
        BrokenModel{"XmlSkeletonParentOutOfRange", "tiny.xsf", XmlSkeleton("7", ""),
                    "/tiny/tiny.xsf: damaged file: bone 1 has a bad parent"},
        BrokenModel{"XmlSkeletonZeroRotation", "tiny.xsf", XmlSkeletonWithZeroRotation(),
                    "/tiny/tiny.xsf: bone 0 has a rotation that is not a unit quaternion"},
        BrokenModel{"XmlSkeletonLoop", "tiny.xsf", XmlSkeleton("0", "<CHILDID>0</CHILDID>"),
                    "/tiny/tiny.xsf: damaged file: bone 1 has a bad child"},
        // Cal3D's binary mesh reader looks up the first face's vertices
        // before anything checks them.
        BrokenModel{"BinaryFaceOfAMissingVertex", "tiny.cmf", "\x63\x00\x00\x00"s,
                    "/tiny/tiny.cmf: damaged file: submesh 0: a face names a vertex it does not "
                    "have",
                    false, kFirstFaceAt},
        // Levels of detail merge the last vertices, each into one before
        // it (Cal3D follows the merges until it reaches a kept vertex). The
        // tiny model's arm merges away: vertices 7 and 6 into 4, a triangle
        // each.
        BrokenModel{"BinaryMeshMergesMoreVerticesThanItHas", "tiny.cmf", "\x09\x00\x00\x00"s,
                    "/tiny/tiny.cmf: submesh 0: more vertices to merge than it has", false,
                    kFirstSubmeshLodCountAt, true},
        BrokenModel{"BinaryMeshVertexMergesIntoItself", "tiny.cmf", "\x07\x00\x00\x00"s,
                    "/tiny/tiny.cmf: submesh 0: vertex 7 has a bad level-of-detail merge", false,
                    kLastVertexCollapseAt, true},
        BrokenModel{"BinaryMeshMergeRemovesTooManyTriangles", "tiny.cmf",
                    "\x04\x00\x00\x00\x05\x00\x00\x00"s,
                    "/tiny/tiny.cmf: submesh 0: its levels of detail remove more triangles than "
                    "it has",
                    false, kLastVertexCollapseAt, true},
        BrokenModel{"BinaryMeshWithoutTriangles", "tiny.cmf",
                    std::string(kSubmeshCountsBytes, '\0'),
                    "/tiny/tiny.cmf: a mesh without triangles", false, kFirstSubmeshVertexCountAt},
        // Cal3D copies a binary string up to its first NUL, wherever it is.
        BrokenModel{"BinaryMapNameWithoutNul", "tiny.crf", "x",
                    "/tiny/tiny.crf: damaged file: map 0 has a damaged name", false, kMapNameNulAt},
        // Cal3D sorts keys by insertion: reversed keys would take time
        // growing with the square of their count.
        BrokenModel{"BinaryKeyframesOutOfOrder", "walk.caf", kFloatFive,
                    "/tiny/walk.caf: damaged file: track 0: keyframes out of time order", false,
                    kSecondKeyTimeAt},
        BrokenModel{"BinaryNonFiniteKeyframe", "walk.caf", kFloatInfinity,
                    "/tiny/walk.caf: a non-finite keyframe", false, kSecondKeyRotationAt},
        // A rotation five long would scale the arm 25 times.
        BrokenModel{"BinaryKeyframeRotationNotUnit", "walk.caf", kFloatFive,
                    "/tiny/walk.caf: a keyframe rotation that is not a unit quaternion", false,
                    kSecondKeyRotationAt},
        // Cal3D's XML readers take a missing number as a null string, size
        // containers by the counts, and parse nested elements by recursion.
        BrokenModel{"XmlMeshWithoutVertexCount", "tiny.xmf",
                    "<MESH VERSION=\"1100\" NUMSUBMESH=\"1\"><SUBMESH NUMFACES=\"0\" "
                    "MATERIAL=\"0\" NUMLODSTEPS=\"0\" NUMSPRINGS=\"0\" NUMTEXCOORDS=\"0\"/></MESH>",
                    "/tiny/tiny.xmf: damaged file: SUBMESH: no NUMVERTICES"},
        BrokenModel{"XmlAnimationWithoutDuration", "walk.xaf",
                    "<ANIMATION VERSION=\"1100\" NUMTRACKS=\"0\"/>",
                    "/tiny/walk.xaf: damaged file: ANIMATION: no DURATION"},
        BrokenModel{"XmlCountPastItsElements", "tiny.xrf",
                    "<MATERIAL VERSION=\"1100\" NUMMAPS=\"1000000000\"><MAP>tiny.png</MAP>"
                    "</MATERIAL>",
                    "/tiny/tiny.xrf: damaged file: MATERIAL: NUMMAPS does not match its MAP "
                    "elements"},
        BrokenModel{"XmlNestedTooDeep", "tiny.xsf", DeeplyNestedSkeleton(),
                    "/tiny/tiny.xsf: damaged file: elements nested deeper than"},
        BrokenModel{"AbsolutePath", "tiny.cfg", "skeleton=/this/model/kelvox.csf\nmesh=x.xmf\n",
                    "not a path inside the data set"},
        BrokenModel{"EscapingPath", "tiny.cfg", "skeleton=../../../../etc/passwd\nmesh=x.xmf\n",
                    "not a path inside the data set"}),
    [](const ::testing::TestParamInfo<BrokenModel>& info) { return info.param.label; });

TEST(Cal3DLoadTest, MissingCfgFailsWithAReport) {
  Cal3DEnv env;
  EXPECT_FALSE(env.Load("/this/model/nothing.cfg").IsValid());
  EXPECT_EQ(env.reports->Count(CS_REPORTER_SEVERITY_ERROR, {"/this/model/nothing.cfg"}), 1);
}

TEST(Cal3DLoadTest, MeshBoundToABoneTheSkeletonLacksIsRejected) {
  Cal3DEnv env;
  TinyCal3DModel model;
  ASSERT_TRUE(env.vfs->Mount("/tiny", model.Dir().c_str()));
  // The tiny mesh binds its arm to bone 1; a one-bone skeleton lacks it.
  model.Overwrite("tiny.xsf",
                  "<SKELETON VERSION=\"1100\" NUMBONES=\"1\"><BONE ID=\"0\" NAME=\"body\" "
                  "NUMCHILDS=\"0\"><TRANSLATION>0 0 0</TRANSLATION><ROTATION>0 0 0 1</ROTATION>"
                  "<LOCALTRANSLATION>0 0 0</LOCALTRANSLATION><LOCALROTATION>0 0 0 1"
                  "</LOCALROTATION><PARENTID>-1</PARENTID></BONE></SKELETON>");
  model.WriteCfg("tiny.cfg", "skeleton=tiny.xsf\nmesh=tiny.xmf\n");
  EXPECT_FALSE(env.Load("/tiny/tiny.cfg").IsValid());
  EXPECT_EQ(env.reports->Count(CS_REPORTER_SEVERITY_ERROR, {"/tiny/tiny.xmf", "bone"}), 1);
}

// The game's own character, made by tools/model.
TEST(Cal3DLoadTest, KelvoxModelOfTheDataSet) {
  Cal3DEnv env;
  csRef<iSpriteCal3DFactoryState> factory = env.Load("/this/model/kelvox.cfg");
  ASSERT_TRUE(factory.IsValid());
  for (const ReportRecorder::Entry& e : env.reports->entries)
    EXPECT_NE(e.msgId, kCal3DMsgId) << "no warnings either: " << e.text;
  EXPECT_EQ(factory->GetVertexCount(), 4113u);
  EXPECT_EQ(factory->GetTriangleCount(), 5912u);
  csRef<iMeshWrapper> mesh = env.Place(factory);
  csRef<iSpriteCal3DState> state = SpriteState(mesh);
  for (const char* name : {"stand", "walk", "shoot", "jump"})
    EXPECT_GE(state->FindAnim(name), 0) << name;
  const std::vector<csRenderMesh>& pieces = mesh->GetMeshObject()->GetRenderMeshes();
  ASSERT_EQ(pieces.size(), 1u);
  ASSERT_TRUE(pieces[0].material.texture.IsValid());
  EXPECT_EQ(pieces[0].material.texture->GetWidth(), 512);
  csBox3 box = mesh->GetMeshObject()->GetObjectBoundingBox();
  EXPECT_TRUE(box.In({0, 0, 0}) && box.In({0, 1.2f, 0})) << "stands on its origin, 1.2 tall";
  EXPECT_LT(box.Max().y, 1.5f);

  // Standing, the skinned mesh stays within its box; walking moves it.
  state->SetAnimCycle("stand", 1.0f);
  Draw(env, mesh, 10);
  for (const csRenderVertex& v : mesh->GetMeshObject()->GetRenderMeshes()[0].vertices)
    ASSERT_TRUE(v.position.IsFinite() && box.In(v.position));
}

// The enemy, made by tools/model: cheap enough to draw a crowd of, about 1 long and
// 0.5 high, standing on its origin and looking down -Z.
class AntModelTest : public ::testing::Test {
 protected:
  static constexpr size_t kMaxVertices = 1500, kMaxTriangles = 2000;
  static constexpr float kEnemySpeed = 3.0f;  // units a second, as the game moves it

  void SetUp() override {
    factory = env.Load("/this/model/ant.cfg");
    ASSERT_TRUE(factory.IsValid());
    mesh = env.Place(factory);
    state = SpriteState(mesh);
    bind = Vertices();
  }

  const std::vector<csRenderVertex>& Vertices() {
    return mesh->GetMeshObject()->GetRenderMeshes()[0].vertices;
  }

  Cal3DEnv env;
  csRef<iSpriteCal3DFactoryState> factory;
  csRef<iMeshWrapper> mesh;
  csRef<iSpriteCal3DState> state;
  std::vector<csRenderVertex> bind;
};

TEST_F(AntModelTest, LoadsCheapAndWhole) {
  for (const ReportRecorder::Entry& e : env.reports->entries)
    EXPECT_NE(e.msgId, kCal3DMsgId) << "no warnings either: " << e.text;
  EXPECT_LE(factory->GetVertexCount(), kMaxVertices);
  EXPECT_LE(factory->GetTriangleCount(), kMaxTriangles);
  EXPECT_EQ(state->GetAnimCount(), 3);
  for (const char* name : {"stand", "walk", "shoot"}) EXPECT_GE(state->FindAnim(name), 0) << name;
  const std::vector<csRenderMesh>& pieces = mesh->GetMeshObject()->GetRenderMeshes();
  ASSERT_EQ(pieces.size(), 1u);
  ASSERT_TRUE(pieces[0].material.texture.IsValid()) << "the texture beside its material";
  EXPECT_GT(pieces[0].material.specular, 0.3f) << "glossy chitin";
}

TEST_F(AntModelTest, StandsOnItsOriginLookingDownMinusZ) {
  csBox3 box;
  for (const csRenderVertex& v : bind) box.AddBoundingVertex(v.position);
  EXPECT_NEAR(box.Min().y, 0, 0.002f) << "feet on the floor";
  // Built about 1 long and 0.5 high, shown half as large again.
  EXPECT_NEAR(box.GetSize().y, 0.75f, 0.08f);
  EXPECT_NEAR(box.GetSize().z, 1.5f, 0.15f);
  EXPECT_NEAR(box.GetCenter().x, 0, 0.01f);
  EXPECT_NEAR(box.GetCenter().z, 0, 0.1f);
  // Only the six feet touch the floor, one in each front, middle and back third of
  // each side; the abdomen does not drag.
  std::set<std::pair<int, int>> feet;
  for (const csRenderVertex& v : bind) {
    if (v.position.y > 0.01f) continue;
    EXPECT_GT(std::fabs(v.position.x), 0.25f) << "only legs reach the floor";
    feet.insert({v.position.x > 0, v.position.z < -0.25f ? 0 : (v.position.z < 0.1f ? 1 : 2)});
  }
  EXPECT_EQ(feet.size(), 6u);
  // The orange points of the jaws are at the front.
  iImage* texture = mesh->GetMeshObject()->GetRenderMeshes()[0].material.texture;
  float jawZ = 0;
  int jaws = 0;
  for (const csRenderVertex& v : bind) {
    int x = std::clamp(static_cast<int>(v.uv.x * texture->GetWidth()), 0, texture->GetWidth() - 1);
    int y =
        std::clamp(static_cast<int>(v.uv.y * texture->GetHeight()), 0, texture->GetHeight() - 1);
    const uint8_t* texel = texture->GetRGBA() + (y * texture->GetWidth() + x) * 4;
    if (texel[0] > 180 && texel[1] > 60 && texel[1] < 150 && texel[2] < 60) {
      jawZ += v.position.z;
      ++jaws;
    }
  }
  ASSERT_GT(jaws, 0);
  EXPECT_LT(jawZ / jaws, -0.4f);
}

// Moving at the enemy's speed, the walk takes over at a rate that keeps the planted
// feet where they are on the ground: the stride matches the sprite's stride speed.
TEST_F(AntModelTest, WalkKeepsPlantedFeetStillAtTheEnemySpeed) {
  state->SetAnimCycle("stand", 1.0f);
  const float step = kEnemySpeed * Cal3DEnv::kStepMs / 1000.0f;
  auto advance = [&] {
    iMovable* movable = mesh->GetMovable();
    movable->SetPosition(movable->GetPosition() + csVector3(0, 0, -step));
    env.DrawFrame(mesh);
  };
  for (int i = 0; i < 100; ++i) advance();
  EXPECT_NEAR(state->GetGroundSpeed(), kEnemySpeed, 0.05f);
  EXPECT_NEAR(state->GetCycleWeight("walk"), 1.0f, 0.03f);
  EXPECT_NEAR(state->GetCycleWeight("stand"), 0.0f, 0.03f);

  // Foot tips: the vertices on the floor in the bind pose.
  std::vector<size_t> tips;
  for (size_t i = 0; i < bind.size(); ++i)
    if (bind[i].position.y < 1e-3f) tips.push_back(i);
  ASSERT_FALSE(tips.empty());
  auto world = [&](size_t i) { return Vertices()[i].position + mesh->GetMovable()->GetPosition(); };
  std::vector<csVector3> before;
  for (size_t i : tips) before.push_back(world(i));
  int planted = 0;
  float worstSlide = 0, lowest = 0;
  for (int frame = 0; frame < 40; ++frame) {
    advance();
    for (size_t k = 0; k < tips.size(); ++k) {
      const csVector3 now = world(tips[k]);
      lowest = std::min(lowest, now.y);
      if (now.y < 0.004f && before[k].y < 0.004f) {
        ++planted;
        worstSlide =
            std::max(worstSlide, csVector3(now.x - before[k].x, 0, now.z - before[k].z).Norm());
      }
      before[k] = now;
    }
  }
  EXPECT_GT(planted, 100) << "feet spend much of the walk on the ground";
  EXPECT_LT(worstSlide, 0.1f * step) << "a planted foot slides while the body moves " << step;
  EXPECT_GT(lowest, -0.01f) << "no foot sinks into the ground";
}

// The shoot cycle rears the ant up over its planted hind feet, and loops.
TEST_F(AntModelTest, ShootRearsUpAndLoops) {
  float bindTop = 0;
  for (const csRenderVertex& v : bind) bindTop = std::max(bindTop, v.position.y);
  ASSERT_TRUE(state->SetAnimCycle("shoot", 1.0f));
  for (int second = 0; second < 3; ++second) {
    float top = 0, lowest = 1;
    for (int i = 0; i < 100; ++i) {
      env.DrawFrame(mesh);
      for (const csRenderVertex& v : Vertices()) {
        ASSERT_TRUE(v.position.IsFinite());
        top = std::max(top, v.position.y);
        lowest = std::min(lowest, v.position.y);
      }
    }
    EXPECT_GT(top, bindTop + 0.15f) << "second " << second;
    EXPECT_NEAR(lowest, 0, 0.01f) << "still on its feet in second " << second;
  }
  EXPECT_EQ(ActiveAnimations(state), Strings{"shoot"});
}

}  // namespace
