// The .cfg reader of Cal3D models: what a model is made of, and a clear
// error naming the file and line for every malformed statement.
#include "engine/cal3d/cal3d_config.h"

#include <gtest/gtest.h>

namespace {

// Parses one well-formed text and checks each field it fills, covering a CRLF ending, a blank
// line, a leading tab, spaces around the equals sign and a last line with no line end. Files of
// one kind must keep their order.
TEST(Cal3DConfigTest, ReadsEveryStatementAndIgnoresCommentsAndBlanks) {
  const char* text =
      "# a model\r\n"
      "\n"
      "  scale = 0.5 \r\n"
      "skeleton=body.xsf\n"
      "mesh=a.xmf\n"
      "\tmesh = parts/b.cmf\n"
      "material=skin.xrf\n"
      "animation=anims/walk.xaf\n"
      "animation=stand.caf";  // no line end at the end of the file
  csCal3DConfig cfg;
  std::string error;
  ASSERT_TRUE(csParseCal3DConfig(text, "m.cfg", cfg, error)) << error;
  EXPECT_EQ(cfg.scale, 0.5f);
  EXPECT_EQ(cfg.skeleton, "body.xsf");
  EXPECT_EQ(cfg.meshes, (std::vector<std::string>{"a.xmf", "parts/b.cmf"}));
  EXPECT_EQ(cfg.materials, (std::vector<std::string>{"skin.xrf"}));
  // Stops the test on a wrong count, since the lines below index into the vector.
  ASSERT_EQ(cfg.animations.size(), 2u);
  EXPECT_EQ(cfg.animations[0].name, "walk");
  EXPECT_EQ(cfg.animations[0].file, "anims/walk.xaf");
  EXPECT_EQ(cfg.animations[1].name, "stand");
}

TEST(Cal3DConfigTest, AnimationNamesAreFileBaseNames) {
  EXPECT_EQ(csCal3DAnimationName("walk.xaf"), "walk");
  // Only the last extension is cut, so a dot inside the name survives.
  EXPECT_EQ(csCal3DAnimationName("dir/run.fast.caf"), "run.fast");
  EXPECT_EQ(csCal3DAnimationName("dir/noext"), "noext");
  // A leading dot starts the name, not an extension; cutting there would leave an empty name.
  EXPECT_EQ(csCal3DAnimationName(".hidden"), ".hidden");
}

struct BadConfig {
  // Becomes the test's name through the generator below, so it must be unique and hold only
  // letters, digits or underscores.
  const char* label;
  const char* text;
  const char* message;  // the whole error, file and line included
};

class Cal3DBadConfigTest : public ::testing::TestWithParam<BadConfig> {};

TEST_P(Cal3DBadConfigTest, FailsNamingFileLineAndFault) {
  csCal3DConfig cfg;
  std::string error;
  EXPECT_FALSE(csParseCal3DConfig(GetParam().text, "/this/model/m.cfg", cfg, error));
  EXPECT_EQ(error, GetParam().message);
}

// A faulty statement is reported ahead of what the file lacks: "scale=0" alone yields the bad
// scale, not the absent skeleton. Faults of the whole file carry no line number, and an absent
// skeleton is named before an absent mesh.
INSTANTIATE_TEST_SUITE_P(
    Statements, Cal3DBadConfigTest,
    ::testing::Values(
        BadConfig{"UnknownKey", "skeleton=s.xsf\nmesh=m.xmf\ncolour=red\n",
                  "/this/model/m.cfg:3: unknown key 'colour'"},
        BadConfig{"NoEquals", "skeleton s.xsf\n", "/this/model/m.cfg:1: expected key=value"},
        BadConfig{"EmptyValue", "# c\nskeleton=  \n",
                  "/this/model/m.cfg:2: empty value for 'skeleton'"},
        BadConfig{"SecondSkeleton", "skeleton=a.xsf\nskeleton=b.xsf\n",
                  "/this/model/m.cfg:2: second skeleton"},
        BadConfig{"NegativeScale", "scale=-1\n", "/this/model/m.cfg:1: bad scale '-1'"},
        BadConfig{"ZeroScale", "scale=0\n", "/this/model/m.cfg:1: bad scale '0'"},
        BadConfig{"WordScale", "scale=big\n", "/this/model/m.cfg:1: bad scale 'big'"},
        BadConfig{"TrailingScale", "scale=1.0x\n", "/this/model/m.cfg:1: bad scale '1.0x'"},
        BadConfig{"InfiniteScale", "scale=inf\n", "/this/model/m.cfg:1: bad scale 'inf'"},
        BadConfig{"SecondScale", "scale=1\nscale=2\n", "/this/model/m.cfg:2: second scale"},
        BadConfig{"SameAnimationTwice", "animation=a/walk.xaf\nanimation=b/walk.caf\n",
                  "/this/model/m.cfg:2: second animation named 'walk'"},
        BadConfig{"NoSkeleton", "mesh=m.xmf\n", "/this/model/m.cfg: no skeleton"},
        BadConfig{"NoMesh", "skeleton=s.xsf\n", "/this/model/m.cfg: no mesh"},
        BadConfig{"Empty", "", "/this/model/m.cfg: no skeleton"}),
    [](const ::testing::TestParamInfo<BadConfig>& info) { return info.param.label; });

TEST(Cal3DConfigTest, ZeroByteInsideALineIsAnError) {
  // The explicit length carries the text past its zero byte: 15 bytes for the first line and 13
  // for the second. Built from the pointer alone, the string would end after "mesh=m".
  const std::string text("skeleton=s.xsf\nmesh=m\0x.xmf\n", 28);
  csCal3DConfig cfg;
  std::string error;
  EXPECT_FALSE(csParseCal3DConfig(text, "m.cfg", cfg, error));
  EXPECT_EQ(error, "m.cfg:2: a zero byte in the line");
}

}  // namespace
