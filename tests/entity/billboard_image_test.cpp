// Billboard pictures: billboards that name the same file share one picture
// (and one texture) while any of them lives, and nothing of it outlives the
// last one: its texture goes with it and the file is read afresh next time.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/render/gl_canvas.h"
#include "entity/api/pc/billboard.h"
#include "tests/entity/zone_env.h"

namespace {

// Billboards of their own entities, in one environment.
class Billboards {
 public:
  explicit Billboards(WorldEnvironment& env) : env(env) {}
  ~Billboards() {
    for (const csRef<iCelEntity>& e : entities)
      if (e) env.pl->RemoveEntity(e);
  }

  // A new billboard showing `file`; its index.
  size_t Add(const std::string& file) {
    csRef<RecordingBehaviour> behaviour;
    entities.push_back(
        env.Recorder(("board" + std::to_string(entities.size())).c_str(), behaviour));
    csRef<iPcBillboard> board(scfQueryInterface<iPcBillboard>(
        env.pl->CreatePropertyClass(entities.back(), "pcbillboard")));
    EXPECT_TRUE(board && board->SetImage(file.c_str())) << file;
    return entities.size() - 1;
  }
  void Remove(size_t index) {
    env.pl->RemoveEntity(entities[index]);
    entities[index] = nullptr;
  }
  // The size the billboard takes from its picture.
  std::pair<int, int> Size(size_t index) {
    nlohmann::json out;
    entities[index]->GetPropertyClassList()->FindByName("pcbillboard")->DumpState(out);
    return {out["billboard"]["width"], out["billboard"]["height"]};
  }

 private:
  WorldEnvironment& env;
  std::vector<csRef<iCelEntity>> entities;
};

// Writes a grey picture of `w` x `h` pixels as the scratch file `name`.
std::string Picture(WorldEnvironment& env, const char* name, int w, int h) {
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 128);
  EXPECT_TRUE(env.imageIO->SavePNG((env.dir / name).c_str(), rgba.data(), w, h));
  return std::string(WorldEnvironment::kMount) + "/" + name;
}

TEST(BillboardImages, SameFileSharesOnePictureOnlyWhileABillboardShowsIt) {
  WorldEnvironment env;
  Billboards boards(env);
  std::string file = Picture(env, "button.png", 3, 2);
  size_t first = boards.Add(file);
  Picture(env, "button.png", 5, 4);  // the file changes under the first billboard
  size_t second = boards.Add(file);
  EXPECT_EQ(boards.Size(second), std::make_pair(3, 2)) << "the picture shown already is shared";
  boards.Remove(first);
  size_t third = boards.Add(file);
  EXPECT_EQ(boards.Size(third), std::make_pair(3, 2)) << "still shown by the second billboard";

  boards.Remove(second);
  boards.Remove(third);
  size_t fresh = boards.Add(file);
  EXPECT_EQ(boards.Size(fresh), std::make_pair(5, 4)) << "nothing outlived the last billboard";
}

// How many textures the canvas holds after each step of billboards coming
// and going, drawn for real.
TEST(BillboardImages, TexturesFollowTheBillboardsShowingThem) {
  WorldEnvironment env("320x240", "offscreen");
  csRef<iGraphics3D> g3d(csQueryRegistry<iGraphics3D>(env.reg));
  if (!g3d || !g3d->Open()) GTEST_SKIP() << "no off-screen OpenGL context: " << env.log->All();
  auto* canvas = dynamic_cast<csGLCanvas*>(g3d->GetDriver2D());
  ASSERT_TRUE(canvas);
  const size_t before = canvas->Textures().Size();
  auto textures = [&] { return canvas->Textures().Size() - before; };

  Billboards boards(env);
  std::string a = Picture(env, "a.png", 4, 4), b = Picture(env, "b.png", 2, 2);
  size_t a1 = boards.Add(a);
  size_t a2 = boards.Add(a);
  EXPECT_EQ(textures(), 1u) << "two billboards of one file";
  size_t b1 = boards.Add(b);
  EXPECT_EQ(textures(), 2u);
  env.Frames(2);
  EXPECT_EQ(textures(), 2u) << "drawing makes no more";

  boards.Remove(a1);
  EXPECT_EQ(textures(), 2u) << "the other billboard of a.png still shows it";
  boards.Remove(b1);
  EXPECT_EQ(textures(), 1u) << "b.png's texture goes with its billboard";
  boards.Remove(a2);
  EXPECT_EQ(textures(), 0u);
  env.Frames(1);
  EXPECT_EQ(textures(), 0u);
  g3d->Close();
}

}  // namespace
