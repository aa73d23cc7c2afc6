// Kelvox written with Cal3D's saver and read back with its loader keeps its data,
// and its .cfg names what was written.
#include <cal3d/cal3d.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cal3d_export.h"
#include "kelvox.h"
#include "model_config.h"

namespace model {
namespace {

class KelvoxExportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new std::string((std::filesystem::temp_directory_path() /
                            ("kelvox_export_test_" + std::to_string(::getpid())))
                               .string());
    character_ = new CharacterDef(makeKelvox());
    exportCharacter(*character_, *dir_);
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*dir_);
    delete character_;
    delete dir_;
  }
  static std::string path(const std::string& file) { return *dir_ + "/" + file; }

  static std::string* dir_;
  static CharacterDef* character_;
};

std::string* KelvoxExportTest::dir_ = nullptr;
CharacterDef* KelvoxExportTest::character_ = nullptr;

TEST_F(KelvoxExportTest, ConfigNamesEveryFileWritten) {
  ModelConfig cfg;
  std::string error;
  ASSERT_TRUE(readModelConfig(path("kelvox.cfg"), cfg, error)) << error;
  EXPECT_EQ(cfg.scale, 1.0f);
  EXPECT_EQ(cfg.skeleton, "kelvox.csf");
  ASSERT_EQ(cfg.meshes.size(), 1u);
  EXPECT_EQ(cfg.meshes[0], "kelvox_body.cmf");
  ASSERT_EQ(cfg.materials.size(), 1u);
  EXPECT_EQ(cfg.materials[0], "kelvox.crf");
  std::vector<std::string> names;
  for (const std::string& a : cfg.animations) names.push_back(animationName(a));
  EXPECT_EQ(names, (std::vector<std::string>{"stand", "walk", "shoot", "jump"}));
  for (const std::string& f : cfg.animations) EXPECT_TRUE(std::filesystem::exists(path(f))) << f;
  EXPECT_TRUE(std::filesystem::exists(path(cfg.meshes[0])));
  EXPECT_TRUE(std::filesystem::exists(path(cfg.materials[0])));
  EXPECT_TRUE(std::filesystem::exists(path("kelvox.png")));
}

// The game loads binary files many times faster than XML ones: each file starts with
// the magic of Cal3D's binary format for its kind.
TEST_F(KelvoxExportTest, FilesAreInCal3DBinaryFormats) {
  struct Written {
    std::string file;
    const char* magic;
  };
  std::vector<Written> files = {
      {"kelvox.csf", "CSF"}, {"kelvox_body.cmf", "CMF"}, {"kelvox.crf", "CRF"}};
  for (const AnimationDef& a : character_->animations) files.push_back({a.name + ".caf", "CAF"});
  for (const Written& w : files) {
    std::ifstream in(path(w.file), std::ios::binary);
    char head[4] = {};
    in.read(head, sizeof head);
    EXPECT_EQ(std::string(head, sizeof head), std::string(w.magic, sizeof head)) << w.file;
  }
}

TEST_F(KelvoxExportTest, MeshSurvivesTheRoundTrip) {
  CalCoreMeshPtr mesh = CalLoader::loadCoreMesh(path("kelvox_body.cmf"));
  ASSERT_TRUE(mesh) << CalError::getLastErrorDescription();
  ASSERT_EQ(mesh->getCoreSubmeshCount(), 1);
  CalCoreSubmesh* sub = mesh->getCoreSubmesh(0);
  const MeshData& src = character_->mesh;
  ASSERT_EQ(sub->getVertexCount(), static_cast<int>(src.vertices.size()));
  ASSERT_EQ(sub->getFaceCount(), static_cast<int>(src.triangles.size()));
  const auto& uv = sub->getVectorVectorTextureCoordinate().at(0);
  for (size_t i = 0; i < src.vertices.size(); i += 97) {
    const auto& v = sub->getVectorVertex()[i];
    EXPECT_NEAR(v.position.y, src.vertices[i].position.y, 1e-5f);
    EXPECT_NEAR(v.normal.z, src.vertices[i].normal.z, 1e-5f);
    EXPECT_NEAR(uv[i].v, src.vertices[i].v, 1e-5f);
    ASSERT_EQ(v.vectorInfluence.size(), src.vertices[i].influences.size());
    EXPECT_EQ(v.vectorInfluence[0].boneId, src.vertices[i].influences[0].bone);
  }
  const auto& face = sub->getVectorFace()[src.triangles.size() / 2];
  EXPECT_EQ(static_cast<int>(face.vertexId[2]), src.triangles[src.triangles.size() / 2][2]);
}

TEST_F(KelvoxExportTest, SkeletonMaterialAndAnimationsLoad) {
  CalCoreModel core("kelvox");
  ASSERT_TRUE(core.loadCoreSkeleton(path("kelvox.csf"))) << CalError::getLastErrorDescription();
  const auto& bones = character_->skeleton.bones();
  ASSERT_EQ(core.getCoreSkeleton()->getVectorCoreBone().size(), bones.size());
  for (size_t i = 0; i < bones.size(); ++i) {
    CalCoreBone* b = core.getCoreSkeleton()->getCoreBone(static_cast<int>(i));
    EXPECT_EQ(b->getName(), bones[i].name);
    EXPECT_EQ(b->getParentId(), bones[i].parent);
    EXPECT_NEAR(b->getTranslationAbsolute().y, bones[i].joint.y, 1e-5f);
  }
  const int material = core.loadCoreMaterial(path("kelvox.crf"));
  ASSERT_GE(material, 0);
  EXPECT_EQ(core.getCoreMaterial(material)->getMapFilename(0), "kelvox.png");
  for (const AnimationDef& a : character_->animations) {
    const int id = core.loadCoreAnimation(path(a.name + ".caf"));
    ASSERT_GE(id, 0) << a.name;
    EXPECT_FLOAT_EQ(core.getCoreAnimation(id)->getDuration(), a.duration);
    releaseTracks(core.getCoreAnimation(id));
  }
}

}  // namespace
}  // namespace model
