// A headless engine with the collide system and a map region the test fills
// with static geometry: floors, boxes and a bumpy terrain.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/api/appframework.h"
#include "engine/api/clock.h"
#include "engine/api/collide.h"
#include "engine/api/scene.h"
#include "engine/scene/render_mesh.h"

class CollideWorld {
 public:
  static constexpr const char* kCollideId = "crystalspace.collisiondetection.opcode";

  explicit CollideWorld(unsigned fixedStepMs = 16) {
    const std::string fixedStep = "--fixed-step=" + std::to_string(fixedStepMs);
    const char* argv[] = {"tests", "--video=null", "--data-dir=" KELVOX_DATA_DIR, fixedStep.c_str(),
                          nullptr};
    std::string error;
    reg = csInitializer::CreateEnvironment(4, argv, error);
    EXPECT_NE(reg, nullptr) << error;
    bool ok = csInitializer::RequestPlugins(
        reg, CS_REQUEST_PLUGIN("crystalspace.engine.3d", iEngine),
        CS_REQUEST_PLUGIN(kCollideId, iCollideSystem), CS_REQUEST_END);
    EXPECT_TRUE(ok);
    engine = csQueryRegistry<iEngine>(reg);
    collide = csQueryRegistry<iCollideSystem>(reg);
    clock = csQueryRegistry<iVirtualClock>(reg);
    region = engine->CreateRegion("testmap");
    sector = engine->CreateSector("Scene", region);
  }

  ~CollideWorld() {
    engine = nullptr;
    collide = nullptr;
    clock = nullptr;
    csInitializer::DestroyApplication(reg);
  }

  // A static mesh of the map from triangles in world coordinates.
  iMeshWrapper* AddTriangles(const char* name, const std::vector<csVector3>& vertices,
                             const std::vector<uint32_t>& indices) {
    csRef<iStaticMeshObject> object(engine->CreateStaticMeshObject());
    csRenderMesh piece;
    for (const csVector3& v : vertices) {
      csRenderVertex rv;
      rv.position = v;
      piece.vertices.push_back(rv);
    }
    piece.indices = indices;
    object->AddRenderMesh(std::move(piece));
    csRef<iMeshWrapper> mesh(engine->CreateMeshWrapper(object, name, sector));
    region->Add(mesh);
    return mesh;
  }

  // A flat square floor at height `y`, `half` units to each side of the
  // origin, facing up.
  iMeshWrapper* AddFloor(float y, float half = 50) {
    return AddTriangles("floor",
                        {{-half, y, -half}, {-half, y, half}, {half, y, half}, {half, y, -half}},
                        {0, 1, 2, 0, 2, 3});
  }

  // A solid box (twelve outward-facing triangles).
  iMeshWrapper* AddBox(const char* name, const csBox3& box) {
    std::vector<csVector3> v;
    for (int i = 0; i < 8; ++i)
      v.push_back({(i & 1) ? box.Max().x : box.Min().x, (i & 2) ? box.Max().y : box.Min().y,
                   (i & 4) ? box.Max().z : box.Min().z});
    return AddTriangles(name, v, {0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5, 0, 1, 5, 0, 5, 4,
                                  2, 6, 7, 2, 7, 3, 0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6});
  }

  // Rolling hills no steeper than 45 degrees: a height field of `cells`
  // squares a side over [-half, half]², triangulated like a terrain.
  static float HillHeight(float x, float z) {
    return 1.5f * std::sin(x * 0.3f) * std::cos(z * 0.25f) + 0.3f * std::sin(x * 0.9f + z * 0.9f);
  }
  iMeshWrapper* AddHills(float half = 30, int cells = 60) {
    std::vector<csVector3> v;
    std::vector<uint32_t> idx;
    const float step = 2 * half / static_cast<float>(cells);
    for (int j = 0; j <= cells; ++j)
      for (int i = 0; i <= cells; ++i) {
        float x = -half + static_cast<float>(i) * step, z = -half + static_cast<float>(j) * step;
        v.push_back({x, HillHeight(x, z), z});
      }
    auto at = [cells](int i, int j) { return static_cast<uint32_t>(j * (cells + 1) + i); };
    for (int j = 0; j < cells; ++j)
      for (int i = 0; i < cells; ++i) {
        // Counter-clockwise seen from above.
        idx.insert(idx.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1)});
        idx.insert(idx.end(), {at(i, j), at(i + 1, j + 1), at(i + 1, j)});
      }
    hillStep = step;
    return AddTriangles("terrain", v, idx);
  }
  // The hills' surface height at (x, z): the plane of the triangle below.
  float HillSurface(float x, float z, float half = 30) const {
    float fx = (x + half) / hillStep, fz = (z + half) / hillStep;
    float i = std::floor(fx), j = std::floor(fz);
    float u = fx - i, w = fz - j;
    auto h = [&](float a, float b) {
      return HillHeight(-half + a * hillStep, -half + b * hillStep);
    };
    // Triangles (i,j)-(i,j+1)-(i+1,j+1) where w >= u, else (i,j)-(i+1,j+1)-(i+1,j).
    if (w >= u) return h(i, j) + u * (h(i + 1, j + 1) - h(i, j + 1)) + w * (h(i, j + 1) - h(i, j));
    return h(i, j) + u * (h(i + 1, j) - h(i, j)) + w * (h(i + 1, j + 1) - h(i + 1, j));
  }

  // Announces the map as loaded, as the loader does.
  void Loaded() { engine->FireRegionLoaded(region); }

  // A run-time mesh (an entity's) with a box collider standing on its
  // origin.
  csRef<iMeshWrapper> AddCollidingMesh(const char* name, const csVector3& pos, const csBox3& box) {
    csRef<iMeshObject> empty(engine->CreateEmptyMeshObject());
    csRef<iMeshWrapper> mesh(engine->CreateMeshWrapper(empty, name, sector, pos));
    csRef<csPolygonMeshBox> shape(csPtr<csPolygonMeshBox>(new csPolygonMeshBox(box)));
    csRef<csColliderWrapper> wrapper(
        csPtr<csColliderWrapper>(new csColliderWrapper(mesh->QueryObject(), collide, shape)));
    return mesh;
  }

  iObjectRegistry* reg = nullptr;
  csRef<iEngine> engine;
  csRef<iCollideSystem> collide;
  csRef<iVirtualClock> clock;
  iRegion* region = nullptr;
  iSector* sector = nullptr;
  float hillStep = 1;
};
