// Every character written with Cal3D's saver and read back with its loader keeps its
// data, and its .cfg names what was written, in the character's own folder.
#include <cal3d/cal3d.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ant.h"
#include "cal3d_export.h"
#include "kelvox.h"
#include "model_config.h"

namespace model {
namespace {

// One test parameter: how to build a character, and what its export should look like on disk. The
// animation names are compared in order, so they must be listed as the .cfg lists them.
struct Character {
  const char* name;
  CharacterDef (*make)();
  const char* folder;  // where its files go, beside the .cfg
  std::vector<std::string> animations;
};

// GoogleTest finds this by argument lookup and prints the character's name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const Character& c, std::ostream* os) { *os << c.name; }

// A folder ends in a slash because it is put straight in front of file names; an empty one means
// the files lie beside the .cfg.
const Character kCharacters[] = {
    {"kelvox", makeKelvox, "", {"stand", "walk", "shoot", "jump"}},
    {"ant", makeAnt, "ant/", {"stand", "walk", "shoot"}},
};

// Each character is made and written once for all the tests.
class ExportTest : public ::testing::TestWithParam<Character> {
 protected:
  struct Written {
    std::string dir;
    CharacterDef character;
  };

  // The first test of a character builds and exports it; later ones find the entry filled and
  // reuse it. The tests must therefore leave the files and the definition unchanged.
  void SetUp() override {
    std::unique_ptr<Written>& w = written()[GetParam().name];
    if (!w) {
      w = std::make_unique<Written>();
      // The process id keeps test runs going on at the same time out of each other's folders.
      w->dir =
          (std::filesystem::temp_directory_path() /
           ("model_export_test_" + std::string(GetParam().name) + "_" + std::to_string(::getpid())))
              .string();
      w->character = GetParam().make();
      exportCharacter(w->character, w->dir);
    }
    dir_ = w->dir;
    // The entry is held by pointer, so this address stays good while the map grows, until the
    // suite is torn down.
    character_ = &w->character;
  }
  // Runs once after the suite's last test, so the exported files outlive each single test.
  static void TearDownTestSuite() {
    for (auto& [name, w] : written()) std::filesystem::remove_all(w->dir);
    written().clear();
  }
  // GoogleTest makes a new fixture object for every test, so what they share has to be static.
  static std::map<std::string, std::unique_ptr<Written>>& written() {
    static std::map<std::string, std::unique_ptr<Written>> all;
    return all;
  }

  // A file the .cfg names, by its name there.
  std::string path(const std::string& file) const { return dir_ + "/" + file; }
  // A file of the character's own, in its folder.
  std::string own(const std::string& file) const { return path(GetParam().folder + file); }

  std::string dir_;
  const CharacterDef* character_ = nullptr;
};

TEST_P(ExportTest, ConfigNamesEveryFileWritten) {
  const std::string name = GetParam().name, folder = GetParam().folder;
  ModelConfig cfg;
  std::string error;
  ASSERT_TRUE(readModelConfig(path(name + ".cfg"), cfg, error)) << error;
  // Compared exactly, so the scale must be written with enough digits to read back as the same
  // float.
  EXPECT_EQ(cfg.scale, character_->scale) << "the character's own size";
  EXPECT_EQ(cfg.skeleton, folder + name + ".csf");
  ASSERT_EQ(cfg.meshes.size(), 1u);
  EXPECT_EQ(cfg.meshes[0], folder + name + "_body.cmf");
  ASSERT_EQ(cfg.materials.size(), 1u);
  EXPECT_EQ(cfg.materials[0], folder + name + ".crf");
  std::vector<std::string> names;
  for (const std::string& a : cfg.animations) names.push_back(animationName(a));
  EXPECT_EQ(names, GetParam().animations);
  for (const std::string& f : cfg.animations) EXPECT_TRUE(std::filesystem::exists(path(f))) << f;
  EXPECT_TRUE(std::filesystem::exists(path(cfg.skeleton)));
  EXPECT_TRUE(std::filesystem::exists(path(cfg.meshes[0])));
  EXPECT_TRUE(std::filesystem::exists(path(cfg.materials[0])));
  // The material names its texture relative to itself, as the game resolves it.
  EXPECT_TRUE(std::filesystem::exists(own(name + ".png")));
  // Nothing else lands beside the .cfg: another character's "walk.caf" could be there.
  if (!folder.empty()) {
    // For the ant only "ant.cfg" and the directory "ant" pass, the latter because adding a slash
    // gives "ant/". A character without a folder skips this, as its files belong here.
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      const std::string file = entry.path().filename().string();
      EXPECT_TRUE(file == name + ".cfg" || file + "/" == folder) << file;
    }
  }
}

// The game loads binary files many times faster than XML ones: each file starts with
// the magic of Cal3D's binary format for its kind.
TEST_P(ExportTest, FilesAreInCal3DBinaryFormats) {
  struct Written {
    std::string file;
    const char* magic;
  };
  const std::string name = GetParam().name;
  std::vector<Written> files = {
      {name + ".csf", "CSF"}, {name + "_body.cmf", "CMF"}, {name + ".crf", "CRF"}};
  for (const AnimationDef& a : character_->animations) files.push_back({a.name + ".caf", "CAF"});
  for (const Written& w : files) {
    std::ifstream in(own(w.file), std::ios::binary);
    // The magic is four bytes, three letters and the closing zero of the literal. The buffer
    // starts as zeros, so a file that is absent or too short fails the comparison below.
    char head[4] = {};
    in.read(head, sizeof head);
    EXPECT_EQ(std::string(head, sizeof head), std::string(w.magic, sizeof head)) << w.file;
  }
}

// Reads the mesh back with Cal3D and compares it with the definition in memory. The counts are
// asserted first, because the loops index both sides with the same number.
TEST_P(ExportTest, MeshSurvivesTheRoundTrip) {
  CalCoreMeshPtr mesh = CalLoader::loadCoreMesh(own(std::string(GetParam().name) + "_body.cmf"));
  ASSERT_TRUE(mesh) << CalError::getLastErrorDescription();
  ASSERT_EQ(mesh->getCoreSubmeshCount(), 1);
  CalCoreSubmesh* sub = mesh->getCoreSubmesh(0);
  const MeshData& src = character_->mesh;
  ASSERT_EQ(sub->getVertexCount(), static_cast<int>(src.vertices.size()));
  ASSERT_EQ(sub->getFaceCount(), static_cast<int>(src.triangles.size()));
  const auto& uv = sub->getVectorVectorTextureCoordinate().at(0);
  // Geometry is only sampled, every 97th vertex and one component of each attribute, enough to
  // notice shifted or reordered data.
  for (size_t i = 0; i < src.vertices.size(); i += 97) {
    const auto& v = sub->getVectorVertex()[i];
    EXPECT_NEAR(v.position.y, src.vertices[i].position.y, 1e-5f);
    EXPECT_NEAR(v.normal.z, src.vertices[i].normal.z, 1e-5f);
    EXPECT_NEAR(uv[i].v, src.vertices[i].v, 1e-5f);
    // An assertion rather than an expectation: the next line reads the first influence of both
    // lists.
    ASSERT_EQ(v.vectorInfluence.size(), src.vertices[i].influences.size());
    EXPECT_EQ(v.vectorInfluence[0].boneId, src.vertices[i].influences[0].bone);
  }
  // Levels of detail: the merges and what each removes, for every vertex.
  int merged = 0;
  // Every vertex is checked here, since one wrong merge target or face count would spoil the
  // coarser levels that build on it.
  for (size_t i = 0; i < src.vertices.size(); ++i) {
    const auto& v = sub->getVectorVertex()[i];
    ASSERT_EQ(v.collapseId, src.vertices[i].collapseId) << i;
    ASSERT_EQ(v.faceCollapseCount, src.vertices[i].faceCollapseCount) << i;
    merged += src.vertices[i].collapseId >= 0 ? 1 : 0;
  }
  // Each merging vertex has a collapse target of 0 or more, and the submesh must report exactly
  // that many levels.
  EXPECT_EQ(sub->getLodCount(), merged);
  // A spot check on the middle triangle shows that the faces kept their order.
  const auto& face = sub->getVectorFace()[src.triangles.size() / 2];
  EXPECT_EQ(static_cast<int>(face.vertexId[2]), src.triangles[src.triangles.size() / 2][2]);
}

// Loads the other parts into one core model. The skeleton goes first, because Cal3D refuses to
// load an animation into a model without one.
TEST_P(ExportTest, SkeletonMaterialAndAnimationsLoad) {
  const std::string name = GetParam().name;
  CalCoreModel core(name);
  ASSERT_TRUE(core.loadCoreSkeleton(own(name + ".csf"))) << CalError::getLastErrorDescription();
  const auto& bones = character_->skeleton.bones();
  ASSERT_EQ(core.getCoreSkeleton()->getVectorCoreBone().size(), bones.size());
  for (size_t i = 0; i < bones.size(); ++i) {
    CalCoreBone* b = core.getCoreSkeleton()->getCoreBone(static_cast<int>(i));
    EXPECT_EQ(b->getName(), bones[i].name);
    EXPECT_EQ(b->getParentId(), bones[i].parent);
    // The file holds offsets from the parent, so this absolute height matches only if the offsets
    // add up along the chain to the original joint.
    EXPECT_NEAR(b->getTranslationAbsolute().y, bones[i].joint.y, 1e-5f);
  }
  const int material = core.loadCoreMaterial(own(name + ".crf"));
  ASSERT_GE(material, 0);
  EXPECT_EQ(core.getCoreMaterial(material)->getMapFilename(0), name + ".png");
  for (const AnimationDef& a : character_->animations) {
    const int id = core.loadCoreAnimation(own(a.name + ".caf"));
    ASSERT_GE(id, 0) << a.name;
    EXPECT_FLOAT_EQ(core.getCoreAnimation(id)->getDuration(), a.duration);
    releaseTracks(core.getCoreAnimation(id));
  }
}

INSTANTIATE_TEST_SUITE_P(Characters, ExportTest, ::testing::ValuesIn(kCharacters),
                         [](const ::testing::TestParamInfo<Character>& info) {
                           // The name becomes the end of the test's name, as in
                           // "MeshSurvivesTheRoundTrip/ant", so it must be unique and use only
                           // letters, digits and underscores.
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace model
