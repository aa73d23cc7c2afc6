// The map's readers one at a time, each on one element of a small map:
// materials and textures, the sector's light, air and start positions,
// terrain and placed meshes. What a whole map builds is loader_test's.
#include <gtest/gtest.h>

#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/loader/map_reading.h"
#include "engine/loader/material_reader.h"
#include "engine/loader/mesh_reader.h"
#include "engine/loader/sector_reader.h"
#include "engine/loader/terrain_reader.h"
#include "engine/scene/render_mesh.h"
#include "tests/engine/loader_env.h"

namespace {

using kelvox::loader::MapReading;
using kelvox::loader::MaterialReader;
using kelvox::loader::MeshReader;
using kelvox::loader::SectorReader;
using kelvox::loader::TerrainReader;

// Messages start with this path and a line number, and the file names in a map are taken relative
// to its directory, so textures/grey.png is the file written to level/textures. No map is written
// there: the text goes to Read directly.
constexpr const char* kMapPath = "/this/level/test";

// One small map's text, the readers' shared state over it, and the engine
// it is built into.
class MapReaderTest : public ::testing::Test {
 protected:
  // The files are in place before the window opens on their directory. The region collects what
  // the readers make, so the tests can find it by name.
  MapReaderTest() {
    data.WritePng("level/textures/grey.png", 4, 4, [](int, int) { return 128; });
    // Grey levels rise along x in integer steps: 0, 63, 127, 191, 255.
    data.WritePng("level/textures/ramp.png", 5, 5, [](int x, int) { return x * 255 / 4; });
    data.Write("level/meshes/tri.gltf", TriangleGltf());
    window = std::make_unique<SceneWindow>(64, 64, "null", data.Dir());
    region = window->engine->CreateRegion("test");
  }
  // Starts reading `text` as the map at kMapPath; its root is <world>.
  MapReading& Read(const std::string& text) {
    // Must run before Child or a reader is used. A second call would replace the reading, and
    // references to the former one would dangle.
    map = std::make_unique<MapReading>(window->env.reg, csXmlSource(kMapPath, text), region);
    // The document is parsed from the text the reading keeps, not from the argument, so a node's
    // offset in the document is also an offset into the kept source. EXPECT is used because ASSERT
    // cannot return from a function with a result.
    const std::string& kept = map->Source().GetText();
    EXPECT_TRUE(doc.load_buffer(kept.data(), kept.size()));
    return *map;
  }
  // Gives the first child of that name, or a null node when there is none; the tests reach later
  // ones with next_sibling.
  pugi::xml_node Child(const char* name) { return doc.document_element().child(name); }
  iSector* NewSector() { return window->engine->CreateSector("S", region); }
  // Every message so far, one a line.
  std::string Messages() { return window->env.log->AllText(); }

  // Members are destroyed in reverse order: the document and the reading go first, then the window
  // with its engine, and the directory last. region is a plain pointer to something the engine
  // made, so it must not be used once window is gone.
  TempDataSet data;
  std::unique_ptr<SceneWindow> window;
  iRegion* region = nullptr;
  std::unique_ptr<MapReading> map;
  pugi::xml_document doc;
};

// ---- Materials and textures ----------------------------------------------------

struct MaterialCase {
  const char* name;
  const char* element;  // a <material name="m" ...>, after <texture name="grey">
  const char* error;    // part of the one report; null when it is declared
  csBlendMode blend;
  float alpha;
  float specular;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring a second ::testing::Test
// base beside the fixture's.
class MaterialReaderTest : public MapReaderTest,
                           public ::testing::WithParamInterface<MaterialCase> {};

TEST_P(MaterialReaderTest, DeclaresTheMaterialAsWrittenOrSaysWhy) {
  const MaterialCase& c = GetParam();
  Read(std::string("<world>\n<texture name=\"grey\" file=\"textures/grey.png\"/>\n") + c.element +
       "\n<mesh material=\"m\"/>\n</world>");
  MaterialReader materials(*map);
  materials.Texture(Child("texture"));
  materials.Material(Child("material"));
  // Checked before the look-up below, so that the messages are those of the two declarations.
  if (c.error) {
    EXPECT_NE(Messages().find(std::string(kMapPath) + ":3: "), std::string::npos) << Messages();
    EXPECT_NE(Messages().find(c.error), std::string::npos) << Messages();
  } else {
    EXPECT_EQ(Messages(), "");
  }
  csRenderMaterial found;
  // given tells whether the attribute is written at all, the return value whether its name is
  // known. A refused material therefore still sets given, while the look-up fails.
  bool given = false;
  const bool known = materials.LookUpMaterial(Child("mesh"), "material", found, given);
  EXPECT_TRUE(given);
  ASSERT_EQ(known, c.error == nullptr) << Messages();
  if (!known) return;
  EXPECT_EQ(found.blend, c.blend);
  EXPECT_FLOAT_EQ(found.baseColor.alpha, c.alpha);
  EXPECT_FLOAT_EQ(found.specular, c.specular);
}

// Out-of-range numbers are pulled to the nearest limit without a message: alpha 3 becomes 1 and
// specular -2 becomes 0. A name or flag that cannot be understood costs the whole material
// instead.
INSTANTIATE_TEST_SUITE_P(
    Elements, MaterialReaderTest,
    ::testing::Values(
        MaterialCase{"defaults", R"(<material name="m"/>)", nullptr, csBlendMode::Opaque, 1, 0.15f},
        MaterialCase{"textured_and_blended", R"(<material name="m" texture="grey" blend="alpha"
            alpha="0.5"/>)",
                     nullptr, csBlendMode::Alpha, 0.5f, 0.15f},
        MaterialCase{"added", R"(<material name="m" blend="add"/>)", nullptr, csBlendMode::Additive,
                     1, 0.15f},
        MaterialCase{"alpha_past_one_is_one", R"(<material name="m" alpha="3"/>)", nullptr,
                     csBlendMode::Opaque, 1, 0.15f},
        MaterialCase{"negative_specular_is_matte", R"(<material name="m" specular="-2"/>)", nullptr,
                     csBlendMode::Opaque, 1, 0},
        MaterialCase{"unknown_blend",
                     R"(<material name="m" blend="glow"/>)",
                     "blend 'glow' is not opaque, alpha or add",
                     {},
                     0,
                     0},
        MaterialCase{"unknown_texture",
                     R"(<material name="m" detail="nope"/>)",
                     "no texture named 'nope'",
                     {},
                     0,
                     0},
        MaterialCase{
            "bad_flag", R"(<material name="m" unlit="often"/>)", "attribute 'unlit'", {}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapReaderTest, ATextureThatFailedIsReportedOnceAndLeftOutOfWhatUsesIt) {
  Read(R"(<world>
<texture name="t" file="textures/none.png"/>
<material name="m" texture="t"/>
<texture name="t" file="textures/grey.png"/>
<mesh material="m"/>
</world>)");
  MaterialReader materials(*map);
  materials.Texture(Child("texture"));
  materials.Material(Child("material"));
  // Read after the material, so the material was made while t stood for the failed texture.
  materials.Texture(Child("texture").next_sibling("texture"));
  EXPECT_EQ(window->env.log->records.size(), 1u) << Messages();
  EXPECT_NE(Messages().find("/this/level/test:2: <texture>: cannot read 'textures/none.png'"),
            std::string::npos)
      << Messages();
  csRenderMaterial found;
  bool given = false;
  ASSERT_TRUE(materials.LookUpMaterial(Child("mesh"), "material", found, given));
  // The material is still declared, with no texture.
  EXPECT_FALSE(found.texture);
}

// ---- Sector contents -------------------------------------------------------------

struct SectorCase {
  const char* name;
  const char* element;  // one child of the sector, on line 3
  const char* error;    // part of the report; null when it is taken
};

class SectorReaderTest : public MapReaderTest, public ::testing::WithParamInterface<SectorCase> {};

TEST_P(SectorReaderTest, TakesTheElementOrSaysWhyWithItsLine) {
  const SectorCase& c = GetParam();
  Read(std::string("<world>\n<sector name=\"S\">\n") + c.element + "\n</sector>\n</world>");
  MaterialReader materials(*map);
  // The sector reader takes the material reader because a sky may name a texture. None is declared
  // here, so the name nope cannot be found.
  SectorReader(*map, materials).Sector(Child("sector"));
  // Holds for the refused elements too: a bad child is left out and the sector is still made.
  ASSERT_NE(region->FindSector("S"), nullptr);
  if (!c.error) {
    EXPECT_EQ(Messages(), "");
    return;
  }
  EXPECT_EQ(window->env.log->records.size(), 1u) << Messages();
  EXPECT_NE(Messages().find(std::string(kMapPath) + ":3: "), std::string::npos) << Messages();
  EXPECT_NE(Messages().find(c.error), std::string::npos) << Messages();
}

// Limits are tested at their edge: a light's radius of 0 is refused, and so is a fog whose start
// equals its end, 5 and 5, while a start of 0 is accepted.
INSTANTIATE_TEST_SUITE_P(
    Elements, SectorReaderTest,
    ::testing::Values(
        SectorCase{"ambient", R"(<ambient color="0.1 0.2 0.3"/>)", nullptr},
        SectorCase{"ambient_without_colour", "<ambient/>", "needs the attribute 'color'"},
        SectorCase{"sun", R"(<sun direction="0 -1 0"/>)", nullptr},
        SectorCase{"sun_without_direction", R"(<sun direction="0 0 0"/>)", "must not be zero"},
        SectorCase{"light", R"(<light pos="0 0 0" radius="2"/>)", nullptr},
        SectorCase{"light_without_reach", R"(<light pos="0 0 0" radius="0"/>)",
                   "radius must be above 0"},
        SectorCase{"fog", R"(<fog color="1 1 1" start="0" end="5"/>)", nullptr},
        SectorCase{"fog_backwards", R"(<fog color="1 1 1" start="5" end="5"/>)",
                   "needs 0 <= start < end"},
        SectorCase{"sky", R"(<sky zenith="0 0 1" horizon="1 1 1" clouds="1"/>)", nullptr},
        SectorCase{"sky_with_an_unknown_texture",
                   R"(<sky zenith="0 0 1" horizon="1 1 1" texture="nope"/>)",
                   "no texture named 'nope'"},
        SectorCase{"start", R"(<start name="A" pos="1 2 3" pitch="0.5"/>)", nullptr},
        SectorCase{"start_without_name", R"(<start pos="1 2 3"/>)", "needs the attribute 'name'"},
        SectorCase{"unknown", "<teapot/>", "unknown element <teapot> in <sector>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapReaderTest, TheSectorKeepsWhatItsElementsSay) {
  Read(R"(<world><sector name="S">
  <ambient color="0.1 0.2 0.3"/>
  <fog color="0.5 0.5 0.5" start="10" end="90"/>
  <sky zenith="0 0 1" horizon="1 1 1" clouds="0.25"/>
  <start name="A" pos="1 2 3"/>
</sector></world>)");
  MaterialReader materials(*map);
  SectorReader(*map, materials).Sector(Child("sector"));
  iSector* sector = region->FindSector("S");
  ASSERT_NE(sector, nullptr);
  EXPECT_FLOAT_EQ(sector->GetAmbient().green, 0.2f);
  EXPECT_TRUE(sector->GetFog().enabled);
  EXPECT_FLOAT_EQ(sector->GetFog().end, 90);
  EXPECT_TRUE(sector->GetSky().enabled);
  EXPECT_FLOAT_EQ(sector->GetSky().clouds, 0.25f);
  // Start positions are found through the region, not the sector, under the name the element
  // gives.
  EXPECT_NE(region->FindCameraPosition("A"), nullptr);
}

// ---- Terrain -----------------------------------------------------------------------

struct LodCase {
  const char* name;
  const char* lod;  // null: no attribute
  std::vector<float> distances;
  const char* error;  // part of the report; null when read
};

class TerrainLodTest : public MapReaderTest, public ::testing::WithParamInterface<LodCase> {};

TEST_P(TerrainLodTest, ReadsRisingDistancesOrSaysWhy) {
  const LodCase& c = GetParam();
  // A null lod leaves the attribute out altogether, which is a valid map: the read succeeds and
  // the list stays empty.
  std::string lod = c.lod ? std::string(" lod=\"") + c.lod + "\"" : "";
  Read("<world>\n<terrain" + lod + "/>\n</world>");
  std::vector<float> distances;
  const bool read = kelvox::loader::ReadLodDistances(*map, Child("terrain"), distances);
  EXPECT_EQ(read, c.error == nullptr) << Messages();
  if (c.error) {
    EXPECT_NE(Messages().find(std::string(kMapPath) + ":2: "), std::string::npos) << Messages();
    EXPECT_NE(Messages().find(c.error), std::string::npos) << Messages();
  } else {
    EXPECT_EQ(distances, c.distances);
  }
}

// Distances must rise strictly from above 0, so 20 20 fails as 50 20 does, and a lone 0 fails too.
// Four are taken and a fifth refuses the whole list. A word is reported with the same message as a
// wrong order.
INSTANTIATE_TEST_SUITE_P(
    Attributes, TerrainLodTest,
    ::testing::Values(LodCase{"absent", nullptr, {}, nullptr}, LodCase{"one", "20", {20}, nullptr},
                      LodCase{"commas_and_spaces", " 10, 20 ,40 ", {10, 20, 40}, nullptr},
                      LodCase{"four_at_most", "1 2 3 4", {1, 2, 3, 4}, nullptr},
                      LodCase{"five", "1 2 3 4 5", {}, "more than 4 distances"},
                      LodCase{"falling", "50 20", {}, "must be rising distances above 0"},
                      LodCase{"repeated", "20 20", {}, "must be rising distances above 0"},
                      LodCase{"zero", "0", {}, "must be rising distances above 0"},
                      LodCase{"word", "far", {}, "must be rising distances above 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapReaderTest, ATerrainOfAnOpaqueMaterialIsPlacedAndCollides) {
  Read(R"(<world>
<material name="glass" blend="alpha"/>
<terrain name="ground" heightmap="textures/ramp.png" size="8" height="4"/>
<terrain name="water" heightmap="textures/ramp.png" size="8" height="4" material="glass"/>
</world>)");
  MaterialReader materials(*map);
  // Declared before the terrains, since water looks it up by name.
  materials.Material(Child("material"));
  TerrainReader terrain(*map, materials);
  iSector* sector = NewSector();
  terrain.Terrain(Child("terrain"), sector);
  terrain.Terrain(Child("terrain").next_sibling("terrain"), sector);
  EXPECT_EQ(Messages(), "");
  iMeshWrapper* ground = region->FindMesh("ground");
  iMeshWrapper* water = region->FindMesh("water");
  ASSERT_NE(ground, nullptr);
  ASSERT_NE(water, nullptr);
  // True when the mesh's object can be asked for as a static mesh and has a collision grid; an
  // object without that interface counts as having none.
  auto grid = [](iMeshWrapper* mesh) {
    csRef<iStaticMeshObject> object(scfQueryInterface<iStaticMeshObject>(mesh->GetMeshObject()));
    return object && object->GetCollisionGrid() != nullptr;
  };
  // Both terrains share the height map and size, so the material makes the difference: ground
  // names none and gets a grid, while the alpha-blended glass leaves water without one.
  EXPECT_TRUE(grid(ground));
  EXPECT_FALSE(grid(water));
}

// ---- Meshes ------------------------------------------------------------------------

struct MeshCase {
  const char* name;
  const char* element;  // a <mesh name="m" file="meshes/tri.gltf" ...> on line 2
  const char* error;    // part of the report; null when placed
  // Compared when the mesh is placed; cases with an error set both to false as a filler.
  bool hidden;
  bool collidable;
};

class MeshReaderTest : public MapReaderTest, public ::testing::WithParamInterface<MeshCase> {};

TEST_P(MeshReaderTest, PlacesTheModelAsWrittenOrSaysWhy) {
  const MeshCase& c = GetParam();
  Read(std::string("<world>\n") + c.element + "\n</world>");
  MaterialReader materials(*map);
  MeshReader(*map, materials).Mesh(Child("mesh"), NewSector());
  iMeshWrapper* mesh = region->FindMesh("m");
  if (c.error) {
    EXPECT_EQ(mesh, nullptr);
    EXPECT_NE(Messages().find(std::string(kMapPath) + ":2: "), std::string::npos) << Messages();
    EXPECT_NE(Messages().find(c.error), std::string::npos) << Messages();
    return;
  }
  EXPECT_EQ(Messages(), "");
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->IsHidden(), c.hidden);
  EXPECT_EQ(mesh->IsCollidable(), c.collidable);
}

INSTANTIATE_TEST_SUITE_P(
    Elements, MeshReaderTest,
    ::testing::Values(
        MeshCase{"plain", R"(<mesh name="m" file="meshes/tri.gltf" pos="0 0 0"/>)", nullptr, false,
                 true},
        MeshCase{"hidden_and_passable",
                 R"(<mesh name="m" file="meshes/tri.gltf" pos="0 0 0" hidden="yes"
                  collide="no"/>)",
                 nullptr, true, false},
        MeshCase{"too_small", R"(<mesh name="m" file="meshes/tri.gltf" pos="0 0 0"
                  scale="0.00001"/>)",
                 "scale 1e-05 is out of range", false, false},
        MeshCase{"without_a_file", R"(<mesh name="m" pos="0 0 0"/>)", "needs the attribute 'file'",
                 false, false},
        MeshCase{"missing_file", R"(<mesh name="m" file="meshes/none.gltf" pos="0 0 0"/>)",
                 "cannot read 'meshes/none.gltf'", false, false},
        MeshCase{"unknown_material",
                 R"(<mesh name="m" file="meshes/tri.gltf" pos="0 0 0" material="nope"/>)",
                 "no material named 'nope'", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapReaderTest, AModelFileIsReadOnceAndEachScaleMadeOnce) {
  Read(R"(<world>
<mesh name="a" file="meshes/tri.gltf" pos="0 0 0"/>
<mesh name="b" file="meshes/tri.gltf" pos="1 0 0" scale="2"/>
<mesh name="c" file="meshes/tri.gltf" pos="2 0 0" scale="2"/>
</world>)");
  MaterialReader materials(*map);
  MeshReader meshes(*map, materials);
  iSector* sector = NewSector();
  // The budget counts down as files are read, so a cost is the amount before minus the amount
  // after.
  const size_t bytesAtStart = map->Budget().bytes;
  meshes.Mesh(Child("mesh"), sector);
  const size_t bytesOfOne = bytesAtStart - map->Budget().bytes;
  for (pugi::xml_node mesh = Child("mesh").next_sibling("mesh"); mesh;
       mesh = mesh.next_sibling("mesh"))
    meshes.Mesh(mesh, sector);
  EXPECT_EQ(Messages(), "");
  // A cost above 0 gives the next check its meaning: with nothing counted, 0 would equal 0. If b
  // and c read the file again at full cost, the total would be three times bytesOfOne.
  EXPECT_GT(bytesOfOne, 0u);
  EXPECT_EQ(bytesAtStart - map->Budget().bytes, bytesOfOne);
  ASSERT_NE(region->FindMesh("b"), nullptr);
  ASSERT_NE(region->FindMesh("c"), nullptr);
  // The scale is part of the made object: a at scale 1 and b at scale 2 differ, while b and c at
  // the same scale are one object placed twice, so a change to it reaches both.
  EXPECT_NE(region->FindMesh("a")->GetMeshObject(), region->FindMesh("b")->GetMeshObject());
  EXPECT_EQ(region->FindMesh("b")->GetMeshObject(), region->FindMesh("c")->GetMeshObject());
}

}  // namespace
