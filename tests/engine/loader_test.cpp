// The map loader on maps written by the test: a complete map builds exactly
// what it says, and every kind of bad input is reported with the file and
// line while the rest of the world is still built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <pugixml.hpp>

#include "engine/scene/render_mesh.h"
#include "tests/engine/loader_env.h"

namespace {

// Runs the map loader on maps written into a temporary data set, and on the game's own maps, then
// checks the built scene, the log and what an element handler was given. LoaderTest lays out
// textures and models first; Load then adds one map, opens a window if the test has none yet and
// loads into a region of the map's name. The log gathers records over all loads of one window, so
// checks after a second load search for that file's name or count totals. A table of bad elements
// drives one test through a fixed nine-line map.
constexpr float kEps = 1e-4f;

// `json` with its buffer read from the file `uri` instead of inline.
std::string WithBufferUri(std::string json, const std::string& uri) {
  // Cuts from the start of the data URI up to its closing quote, leaving both quotes in place. The
  // text must hold an inline buffer: without one, from is npos and replace throws
  // std::out_of_range.
  size_t from = json.find("data:application");
  size_t to = json.find('"', from);
  return json.replace(from, to - from, uri);
}

class LoaderTest : public ::testing::Test {
 protected:
  // Each file here serves some map below. secret.gltf is a valid model lying above level/, so a
  // map that names it is refused for its path and not because the file is missing. escape.gltf
  // sits inside the directory, but its buffer's path climbs two levels out. loop.gltf lists node 0
  // as its own child, twice.
  LoaderTest() {
    data.WritePng("level/textures/grey.png", 4, 4, [](int, int) { return 128; });
    // A 5 x 5 height map rising along X: 0, 64, 128, 191, 255.
    data.WritePng("level/textures/ramp.png", 5, 5, [](int x, int) { return x * 255 / 4; });
    data.Write("level/meshes/tri.gltf", TriangleGltf());
    data.Write("level/meshes/broken.gltf", "{ this is not json");
    data.Write("level/meshes/escape.gltf", WithBufferUri(TriangleGltf(), "../../secret.bin"));
    data.Write("level/meshes/loop.gltf", TriangleGltf("\"children\": [0, 0]"));
    data.Write("secret.gltf", TriangleGltf());
  }
  // Loads `text` as /this/level/<name> into a region of that name.
  bool Load(const std::string& name, const std::string& text) {
    // The map goes to disk before the loader is asked for it. A window that already exists is
    // kept, which lets a test attach a listener beforehand or load a second map into the same
    // engine and log.
    data.Write("level/" + name, text);
    if (!window) window = std::make_unique<SceneWindow>(64, 64, "null", data.Dir());
    // Replaces the pointer from any earlier load, so checks made afterwards look at the newest
    // region.
    region = window->engine->CreateRegion(name.c_str());
    return window->loader->LoadMapFile(("/this/level/" + name).c_str(), region);
  }
  // Both accessors dereference window, so they may be used only after Load or after the test has
  // made the window itself.
  csReportLog& Log() { return *window->env.log; }
  iEngine* Engine() { return window->engine; }

  // Declared before window so that it is destroyed after it: members go in reverse order, and the
  // window was opened on this directory.
  TempDataSet data;
  std::unique_ptr<SceneWindow> window;
  // Not owned by the fixture; null until a region is created.
  iRegion* region = nullptr;
};

// One map uses the main element kinds with distinctive values, and each value is then read back
// through the engine's interfaces. An attribute that was dropped or mixed up with another shows as
// a wrong number.
TEST_F(LoaderTest, ACompleteMapBuildsWhatItSays) {
  class Listener : public iEngineListener {
   public:
    // Keeps each notification, so that a repeated one would be seen as well as a missing one.
    void RegionLoaded(iRegion* r) override { loaded.push_back(r); }
    std::vector<iRegion*> loaded;
  } listener;
  // Made by hand, ahead of Load, because the listener has to be registered before the region is
  // loaded.
  window = std::make_unique<SceneWindow>(64, 64, "null", data.Dir());
  Engine()->AddListener(&listener);
  ASSERT_TRUE(Load("good", R"(<world>
  <texture name="grey" file="textures/grey.png"/>
  <material name="stone" texture="grey" color="1 0.5 0.25" specular="0.3" detail="grey"
            detailtiling="8" twosided="yes"/>
  <sector name="Scene">
    <ambient color="0.1 0.2 0.3"/>
    <sun direction="0 -2 0" color="#ff8000"/>
    <light name="lamp" pos="1 2 3" color="1 0 0" radius="7"/>
    <fog color="0.5 0.5 0.5" start="10" end="90"/>
    <sky zenith="0 0 1" horizon="1 1 1" texture="grey"/>
    <terrain name="ground" heightmap="textures/ramp.png" size="8" height="4"
             origin="-4 -1 -4" material="stone" lod="20"/>
    <mesh name="rock" file="meshes/tri.gltf" pos="5 0 5" yrot="1.5707963" scale="2"
          collide="no"/>
    <mesh name="rock2" file="meshes/tri.gltf" pos="-5 0 5" hidden="yes" material="stone"/>
    <start name="Camera" pos="0 1 2" yrot="3.14159" pitch="-0.2"/>
  </sector>
</world>
)")) << Log().AllText();
  // Stricter than a check for errors: a single warning about this valid map fails too.
  EXPECT_TRUE(Log().records.empty()) << Log().AllText();
  // Comparing with a one-element list demands exactly one notification, and for this region.
  EXPECT_EQ(listener.loaded, std::vector<iRegion*>{region});
  // The listener is a local of this test while the engine lives on in the fixture, so the engine
  // must let go of it first.
  Engine()->RemoveListener(&listener);

  iSector* s = region->FindSector("Scene");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetAmbient(), csColor(0.1f, 0.2f, 0.3f));
  ASSERT_NE(s->GetSun(), nullptr);
  // The map gives (0, -2, 0); the light is expected to hold it at unit length, hence -1.
  EXPECT_NEAR(s->GetSun()->GetDirection().y, -1, kEps);
  // The sun's colour is written in hex: the middle pair 80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(s->GetSun()->GetColor().green, 128 / 255.0f, kEps);
  ASSERT_EQ(s->GetLightCount(), 2u);  // the sun and the lamp
  // Takes whichever of the two lights is not the sun, so the test does not depend on their order.
  iLight* lamp = s->GetLight(0) == s->GetSun() ? s->GetLight(1) : s->GetLight(0);
  ASSERT_EQ(lamp->GetType(), csLightType::Point);
  EXPECT_EQ(lamp->GetCenter(), csVector3(1, 2, 3));
  EXPECT_EQ(lamp->GetCutoffDistance(), 7);
  EXPECT_TRUE(s->GetFog().enabled);
  EXPECT_EQ(s->GetFog().end, 90);
  EXPECT_TRUE(s->GetSky().enabled);
  EXPECT_NE(s->GetSky().texture, nullptr);

  iMeshWrapper* ground = region->FindMesh("ground");
  ASSERT_NE(ground, nullptr);
  EXPECT_TRUE(ground->IsCollidable());
  // Size 8 from origin x = -4 spans -4 to 4. The top is origin y plus height, -1 + 4 = 3, reached
  // where the ramp is 255.
  csBox3 box = ground->GetWorldBoundingBox();
  EXPECT_NEAR(box.Min().x, -4, kEps);
  EXPECT_NEAR(box.Max().x, 4, kEps);
  EXPECT_NEAR(box.Max().y, 3, kEps);  // white is origin + height
  auto* terrain = dynamic_cast<iStaticMeshObject*>(ground->GetMeshObject());
  ASSERT_NE(terrain, nullptr);
  std::vector<csVector3> vertices;
  std::vector<uint32_t> indices;
  terrain->GetCollisionTriangles(vertices, indices);
  // 5 x 5 samples make 4 x 4 cells of two triangles, 96 indices in all. The coarser level that
  // lod="20" asks for must add none.
  EXPECT_EQ(indices.size(), 4u * 4 * 2 * 3);  // full detail only
  const csRenderMaterial& groundMaterial = terrain->GetRenderMeshes()[0].material;
  // 0.5 is the green of the material "stone", which shows that the terrain found it by name.
  EXPECT_EQ(groundMaterial.baseColor.green, 0.5f);
  EXPECT_EQ(groundMaterial.detailTiling, 8);
  EXPECT_TRUE(groundMaterial.twoSided);

  iMeshWrapper* rock = region->FindMesh("rock");
  ASSERT_NE(rock, nullptr);
  EXPECT_FALSE(rock->IsCollidable());
  EXPECT_FALSE(rock->IsHidden());
  EXPECT_EQ(rock->GetMovable()->GetSectors().front(), s);
  // Scaled by 2 and turned a quarter: the model's +X edge now points to −Z.
  csBox3 rockBox = rock->GetWorldBoundingBox();
  // The edge is 1 long in the model and 2 after scaling. From the position (5, 0, 5) the box
  // therefore reaches down to 5 - 2 = 3 in both z and x, while x goes no higher than 5.
  EXPECT_NEAR(rockBox.Min().z, 3, 1e-3f);
  EXPECT_NEAR(rockBox.Min().x, 3, 1e-3f);
  EXPECT_NEAR(rockBox.Max().x, 5, 1e-3f);
  const csRenderMaterial& rockMaterial = rock->GetMeshObject()->GetRenderMeshes()[0].material;
  EXPECT_EQ(rockMaterial.baseColor.green, 0.25f);  // the model's own material
  iMeshWrapper* rock2 = region->FindMesh("rock2");
  ASSERT_NE(rock2, nullptr);
  EXPECT_TRUE(rock2->IsHidden());
  // rock2 uses the same model file but names "stone", so its green is 0.5. Together with the 0.25
  // above this shows that an override on one mesh leaves the other mesh of that model alone.
  EXPECT_EQ(rock2->GetMeshObject()->GetRenderMeshes()[0].material.baseColor.green, 0.5f);

  iCameraPosition* start = region->FindCameraPosition("Camera");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->GetSector(), s);
  EXPECT_EQ(start->GetPosition(), csVector3(0, 1, 2));
  EXPECT_NEAR(start->GetYRotation(), 3.14159f, kEps);
  EXPECT_NEAR(start->GetPitch(), -0.2f, kEps);
}

// Sharing is checked by comparing mesh object pointers: equal for the same file and scale,
// different once the scale differs.
TEST_F(LoaderTest, TheSameModelAtTheSameScaleIsLoadedOnce) {
  ASSERT_TRUE(Load("shared", R"(<world><sector name="S">
    <mesh name="a" file="meshes/tri.gltf" pos="0 0 0"/>
    <mesh name="b" file="meshes/tri.gltf" pos="5 0 0"/>
    <mesh name="c" file="meshes/tri.gltf" pos="9 0 0" scale="3"/>
  </sector></world>)"));
  EXPECT_EQ(region->FindMesh("a")->GetMeshObject(), region->FindMesh("b")->GetMeshObject());
  EXPECT_NE(region->FindMesh("a")->GetMeshObject(), region->FindMesh("c")->GetMeshObject());
  // The file is read once; the other size is the same model grown three
  // times, facing the same way.
  const std::vector<csRenderMesh>& one = region->FindMesh("a")->GetMeshObject()->GetRenderMeshes();
  const std::vector<csRenderMesh>& three =
      region->FindMesh("c")->GetMeshObject()->GetRenderMeshes();
  // The sizes are asserted, not just expected, because the loops below index both lists with the
  // same numbers.
  ASSERT_EQ(one.size(), three.size());
  for (size_t p = 0; p < one.size(); ++p) {
    ASSERT_EQ(one[p].vertices.size(), three[p].vertices.size());
    for (size_t v = 0; v < one[p].vertices.size(); ++v) {
      // Scaling about the model's origin multiplies each position by 3, so the difference should
      // vanish. The normals are compared without a factor, since growing evenly in all directions
      // does not turn them or change their length.
      EXPECT_NEAR((one[p].vertices[v].position * 3 - three[p].vertices[v].position).Norm(), 0,
                  kEps);
      EXPECT_NEAR((one[p].vertices[v].normal - three[p].vertices[v].normal).Norm(), 0, kEps);
    }
  }
}

// Four ways for a whole file to fail: it is missing, it is cut off, it has the wrong root, or it
// is not XML at all. LoadMapFile returns false for these, unlike for a single bad element, where
// it returns true.
TEST_F(LoaderTest, AFileThatCannotBeReadOrParsedBuildsNothing) {
  // The first load names a file that was never written, so it cannot go through Load, which would
  // create it.
  window = std::make_unique<SceneWindow>(64, 64, "null", data.Dir());
  region = Engine()->CreateRegion("none");
  EXPECT_FALSE(window->loader->LoadMapFile("/this/level/missing", region));
  EXPECT_NE(Log().AllText().find("/this/level/missing"), std::string::npos) << Log().AllText();
  EXPECT_TRUE(Log().HasError(kMapLoaderMsgId));

  EXPECT_FALSE(Load("unclosed", "<world>\n<sector name=\"S\">\n"));
  // The log still holds the complaint about the missing file, so the search includes this map's
  // own name.
  EXPECT_NE(Log().AllText().find("/this/level/unclosed:"), std::string::npos) << Log().AllText();
  // The sector's opening tag was well formed, yet nothing of a file that breaks off may reach the
  // engine.
  EXPECT_EQ(Engine()->FindSector("S"), nullptr);

  EXPECT_FALSE(Load("notaworld", "<level><sector name=\"S\"/></level>"));
  EXPECT_NE(Log().AllText().find("/this/level/notaworld:1: the root element is <level>"),
            std::string::npos)
      << Log().AllText();
  // The length is given because the bytes include zeros; built from the bare literal, the string
  // would end at the first of them.
  EXPECT_FALSE(Load("binary", std::string("\x89PNG\r\n\x1a\n\0\0\0", 12)));
}

// ---- One bad element at a time ----------------------------------------------

struct BadCase {
  // Also the suffix of the generated test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* label;
  // Null here or in sectorLine puts an empty XML comment on that line, so the numbering of the map
  // never shifts.
  const char* worldLine;   // line 3 of the map, at the world level
  const char* sectorLine;  // line 6, inside the sector
  // Usually the line that carries the bad element, but for a duplicate it is the later of the two.
  int line;                // where the message must point
  const char* message;     // part of the message
};
// GoogleTest prints parameters with this operator; without it a failing case would be shown as raw
// bytes.
std::ostream& operator<<(std::ostream& os, const BadCase& c) { return os << c.label; }

// Takes the parameter through WithParamInterface because LoaderTest already derives from
// ::testing::Test, which TestWithParam would bring in a second time.
class BadMapElement : public LoaderTest, public ::testing::WithParamInterface<BadCase> {};

// Puts the case's element into a map that is otherwise valid, then looks for the one expected
// error and for the good elements on either side of it.
TEST_P(BadMapElement, IsReportedWithFileAndLineAndTheRestIsBuilt) {
  const BadCase& c = GetParam();
  // Each piece ends in one newline, so the trailing numbers are the file's real line numbers.
  // BadCase::line relies on this layout: adding or removing a line means changing the table.
  std::string map = std::string("<world>\n") +                                              // 1
                    "  <texture name=\"grey\" file=\"textures/grey.png\"/>\n" +             // 2
                    "  " + (c.worldLine ? c.worldLine : "<!-- -->") + "\n" +                // 3
                    "  <sector name=\"S\">\n" +                                             // 4
                    "    <mesh name=\"good\" file=\"meshes/tri.gltf\" pos=\"0 0 0\"/>\n" +  // 5
                    "    " + (c.sectorLine ? c.sectorLine : "<!-- -->") + "\n" +            // 6
                    "    <start name=\"Camera\" pos=\"0 0 0\"/>\n" +                        // 7
                    "  </sector>\n" +                                                       // 8
                    "</world>\n";                                                           // 9
  // A bad element does not fail the load; the error is found in the log alone.
  EXPECT_TRUE(Load("bad.map", map));
  std::string where = "/this/level/bad.map:" + std::to_string(c.line) + ":";
  bool found = false;
  // One and the same record must have the severity, the message id, the position at its very start
  // and the wanted words. Matches spread over several records do not count.
  for (const csReportRecord& r : Log().records)
    if (r.severity == CS_REPORTER_SEVERITY_ERROR && r.msgId == kMapLoaderMsgId &&
        r.text.find(where) == 0 && r.text.find(c.message) != std::string::npos)
      found = true;
  EXPECT_TRUE(found) << "wanted '" << where << " ... " << c.message << "', got:\n"
                     << Log().AllText();
  EXPECT_NE(region->FindMesh("good"), nullptr);
  EXPECT_NE(region->FindCameraPosition("Camera"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadMapElement,
    ::testing::Values(
        BadCase{"missing_attribute", nullptr, R"(<mesh name="m" file="meshes/tri.gltf"/>)", 6,
                "needs the attribute 'pos'"},
        BadCase{"bad_number", nullptr, R"(<light pos="1 2 x" radius="3"/>)", 6,
                "'x' is not a number"},
        BadCase{"too_few_numbers", nullptr, R"(<start name="A" pos="1 2"/>)", 6,
                "should be 3 numbers"},
        BadCase{"number_out_of_range", nullptr,
                R"(<mesh name="m" file="meshes/tri.gltf" pos="1e99 0 0"/>)", 6, "is not a number"},
        BadCase{"clouds_beyond_the_whole_sky", nullptr,
                R"(<sky zenith="0 0 1" horizon="1 1 1" clouds="1.5"/>)", 6,
                "clouds must lie between 0 and 1, not 1.5"},
        BadCase{"unknown_element_in_a_sector", nullptr, "<teapot/>", 6,
                "unknown element <teapot> in <sector>"},
        BadCase{"unknown_element_in_the_world", "<banana/>", nullptr, 3,
                "unknown element <banana> in <world>"},
        BadCase{"missing_model", nullptr, R"(<mesh name="m" file="meshes/none.gltf" pos="0 0 0"/>)",
                6, "cannot read 'meshes/none.gltf'"},
        BadCase{"broken_model", nullptr,
                R"(<mesh name="m" file="meshes/broken.gltf" pos="0 0 0"/>)", 6,
                "'/this/level/meshes/broken.gltf'"},
        BadCase{"model_outside_the_directory", nullptr,
                R"(<mesh name="m" file="../secret.gltf" pos="0 0 0"/>)", 6,
                "may not step out of its directory"},
        // tinygltf once said only "File not found" here.
        BadCase{"model_whose_buffer_leaves_the_data_set", nullptr,
                R"(<mesh name="m" file="meshes/escape.gltf" pos="0 0 0"/>)", 6,
                "may not step out of its directory"},
        BadCase{"absolute_model_path", nullptr,
                R"(<mesh name="m" file="/this/secret.gltf" pos="0 0 0"/>)", 6,
                "must be relative to the map's directory"},
        BadCase{"unknown_material", nullptr,
                R"(<mesh name="m" file="meshes/tri.gltf" pos="0 0 0" material="nope"/>)", 6,
                "no material named 'nope'"},
        BadCase{"bad_flag", nullptr,
                R"(<mesh name="m" file="meshes/tri.gltf" pos="0 0 0" collide="maybe"/>)", 6,
                "'maybe' is not yes or no"},
        BadCase{"height_map_that_is_no_image", nullptr,
                R"(<terrain name="t" heightmap="meshes/tri.gltf" size="9" height="1"/>)", 6,
                "not a readable image"},
        BadCase{
            "falling_level_of_detail_distances", nullptr,
            R"(<terrain name="t" heightmap="textures/ramp.png" size="9" height="1" lod="50 20"/>)",
            6, "must be rising distances"},
        BadCase{"light_without_reach", nullptr, R"(<light pos="0 0 0" radius="-1"/>)", 6,
                "radius must be above 0"},
        BadCase{"fog_ending_before_it_starts", nullptr,
                R"(<fog color="1 1 1" start="10" end="5"/>)", 6, "needs 0 <= start < end"},
        BadCase{"sun_without_direction", nullptr, R"(<sun direction="0 0 0"/>)", 6,
                "must not be zero"},
        BadCase{"duplicate_start", nullptr, R"(<start name="Camera" pos="0 0 0"/>)", 7,
                "already in this map"},
        BadCase{"missing_texture", R"(<texture name="t" file="textures/none.png"/>)", nullptr, 3,
                "cannot read 'textures/none.png'"},
        BadCase{"texture_that_is_no_image", R"(<texture name="t" file="meshes/tri.gltf"/>)",
                nullptr, 3, "not a readable image"},
        BadCase{"texture_outside_the_data_set", R"(<texture name="t" file="../../etc/passwd"/>)",
                nullptr, 3, "may not step out of its directory"},
        BadCase{"duplicate_texture", R"(<texture name="grey" file="textures/grey.png"/>)", nullptr,
                3, "already declared"},
        BadCase{"material_with_an_unknown_texture", R"(<material name="m" texture="nope"/>)",
                nullptr, 3, "no texture named 'nope'"},
        BadCase{"unknown_blend_mode", R"(<material name="m" blend="glow"/>)", nullptr, 3,
                "is not opaque, alpha or add"},
        BadCase{"nameless_sector", "<sector/>", nullptr, 3, "needs the attribute 'name'"}),
    [](const auto& info) { return std::string(info.param.label); });

// The broken model is asked for at scales 1, 2 and 3, the looping one at 1 and 2, and the missing
// texture is reached through a material used twice. Each must still leave a single record, so a
// failure has to be remembered per file and not per scale or use.
TEST_F(LoaderTest, ABadFileIsReportedOnceHoweverOftenItIsUsed) {
  EXPECT_TRUE(Load("props", R"(<world>
  <texture name="gone" file="textures/none.png"/>
  <material name="m" texture="gone"/>
  <sector name="S">
    <mesh name="a" file="meshes/broken.gltf" pos="0 0 0"/>
    <mesh name="b" file="meshes/broken.gltf" pos="1 0 0" scale="2"/>
    <mesh name="c" file="meshes/broken.gltf" pos="2 0 0" scale="3" material="m"/>
    <mesh name="d" file="meshes/loop.gltf" pos="3 0 0"/>
    <mesh name="e" file="meshes/loop.gltf" pos="4 0 0" scale="2" material="m"/>
  </sector>
</world>)"));
  // Each record adds 0 or 1 to a counter, so these count records, not mentions within a record.
  int broken = 0, loop = 0, texture = 0;
  for (const csReportRecord& r : Log().records) {
    broken += r.text.find("broken.gltf") != std::string::npos;
    loop += r.text.find("loop.gltf") != std::string::npos;
    // A message may give the texture's name, its file or both; the "or" keeps a record with both
    // from counting twice.
    texture +=
        r.text.find("gone") != std::string::npos || r.text.find("none.png") != std::string::npos;
  }
  EXPECT_EQ(broken, 1) << Log().AllText();
  EXPECT_EQ(loop, 1) << Log().AllText();  // loads, with one warning
  EXPECT_EQ(texture, 1) << Log().AllText();
  // What used the missing texture is built without it.
  EXPECT_NE(region->FindMesh("e"), nullptr);
}

// Both sectors carry a start of their own, which tells whether the second one's contents were
// skipped or merged into the first.
TEST_F(LoaderTest, ASecondSectorOfTheSameNameIsSkippedWithItsContents) {
  EXPECT_TRUE(Load("twice", R"(<world>
  <sector name="S"><start name="First" pos="0 0 0"/></sector>
  <sector name="S"><start name="Second" pos="0 0 0"/></sector>
</world>)"));
  EXPECT_NE(Log().AllText().find("/this/level/twice:3: a sector named 'S' is already in this map"),
            std::string::npos)
      << Log().AllText();
  EXPECT_EQ(region->GetSectorCount(), 1u);
  EXPECT_NE(region->FindCameraPosition("First"), nullptr);
  EXPECT_EQ(region->FindCameraPosition("Second"), nullptr);
}

// Moves on by one character after each match, so overlapping matches count as well: "aa" occurs
// twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// Takes the elements named, and notes what it was handed and when.
class RecordingHandler final : public iMapElementHandler {
 public:
  // Copies the names into strings, so the initializer list need not outlive the call.
  RecordingHandler(std::initializer_list<const char*> names, iRegion* region)
      : taken(names.begin(), names.end()), region(region) {}
  // Compares by content, as taken holds std::string. ReadElements uses the same test, so what is
  // recorded agrees with what was claimed.
  bool TakesElement(const char* name) const override {
    return std::find(taken.begin(), taken.end(), name) != taken.end();
  }
  // Parses the map's text afresh and records each claimed child of <world> with its line. The
  // ASSERT macros return from this function only, not from the test that started the load; a run
  // cut short shows up there as missing entries in read.
  void ReadElements(const csXmlSource& map) override {
    ++calls;
    file = map.GetFile();
    // The engine's part is built by then: the entities find their meshes.
    startBuilt = region && region->FindCameraPosition("Camera") != nullptr;
    const std::string& text = map.GetText();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(text.data(), text.size()));
    ASSERT_STREQ(doc.document_element().name(), "world");
    for (pugi::xml_node child : doc.document_element().children()) {
      if (!TakesElement(child.name())) continue;
      // The node's byte position in the parsed text, or negative if pugixml cannot tell, hence the
      // check before it is used as an index.
      const ptrdiff_t offset = child.offset_debug();
      ASSERT_GE(offset, 0);
      ASSERT_LT(static_cast<size_t>(offset), text.size());
      // The map's own line index agrees with a count of the lines before.
      const auto counted = std::count(text.begin(), text.begin() + offset, '\n') + 1;
      // The node comes from the parse made here, and LineOf must still give its line. The expected
      // value is the number of newlines before the node plus one.
      ASSERT_EQ(map.LineOf(child), counted);
      read.push_back(std::string(child.name()) + "@" + std::to_string(counted));
    }
  }

  std::vector<std::string> taken;
  // Not owned and may be null, in which case startBuilt stays false.
  iRegion* region;
  // Counted so that tests can tell a single call for the whole map from one call per element.
  int calls = 0;
  std::string file;
  bool startBuilt = false;
  std::vector<std::string> read;  // "name@line" in file order
};

// Loads the maps the game itself uses, with no temporary directory passed to the window. Any
// record fails the test, a warning included.
TEST_F(LoaderTest, TheGamesMapsLoadWithoutAComplaint) {
  for (const char* map : {"/this/level/startmenu", "/this/level/world"}) {
    // A new window for each map gives it an engine and a log of its own, so nothing from the first
    // map can hide or cause a failure in the second.
    SceneWindow game(64, 64, "null");
    iRegion* r = game.engine->CreateRegion("main");
    // Claims the elements the engine does not build itself; unclaimed, they would be logged as
    // unknown and break the check for an empty log.
    RecordingHandler entityPart({"entity", "behaviour"}, r);
    EXPECT_TRUE(game.loader->LoadMapFile(map, r, &entityPart)) << map;
    EXPECT_TRUE(game.env.log->records.empty()) << map << ":\n" << game.env.log->AllText();
    EXPECT_NE(r->FindCameraPosition("Camera"), nullptr) << map;
    EXPECT_EQ(entityPart.calls, 1) << map;
    EXPECT_FALSE(entityPart.read.empty()) << map << " has entities";
  }
}

// The handler claims two kinds of element and leaves <widget> unclaimed, which separates what is
// handed over from what is reported.
TEST_F(LoaderTest, ElementsTheEngineDoesNotKnowGoToTheHandlerOnceTheWorldIsBuilt) {
  const std::string map = R"(<world>
  <sector name="S">
    <start name="Camera" pos="0 0 0"/>
  </sector>
  <entity name="a"/>
  <behaviour name="b"/>
  <widget/>
  <entity name="c"/>
</world>)";
  // Written and loaded by hand because Load passes no handler.
  data.Write("level/other", map);
  window = std::make_unique<SceneWindow>(64, 64, "null", data.Dir());
  region = window->engine->CreateRegion("other");
  RecordingHandler handler({"entity", "behaviour"}, region);
  EXPECT_TRUE(window->loader->LoadMapFile("/this/level/other", region, &handler));
  EXPECT_EQ(handler.calls, 1);
  EXPECT_EQ(handler.file, "/this/level/other");
  // Set inside ReadElements, so it proves that the sector's start position could already be found
  // when the handler ran.
  EXPECT_TRUE(handler.startBuilt);
  EXPECT_EQ(handler.read, (std::vector<std::string>{"entity@5", "behaviour@6", "entity@8"}));
  EXPECT_EQ(Occurrences(Log().AllText(), "unknown element <widget> in <world>"), 1u)
      << Log().AllText();
  // The widget's complaint is the only record, so the claimed elements were not reported as well.
  EXPECT_EQ(Log().records.size(), 1u) << Log().AllText();

  // Without a handler, nobody takes them.
  EXPECT_TRUE(Load("bare", map));
  // The log still holds the first load's record, but that one names <widget>. Both matches
  // therefore come from this load, one for each <entity> in the map.
  EXPECT_EQ(Occurrences(Log().AllText(), "unknown element <entity> in <world>"), 2u)
      << Log().AllText();
}

}  // namespace
