// The built-in mesh kinds: static triangle geometry (maps, terrain, props)
// and the empty mesh that only marks a position.
#pragma once

#include <vector>

#include "engine/api/scene.h"
#include "engine/scene/render_mesh.h"

// Holds render meshes together with the box around them and an optional height grid for collision.
// The geometry does not animate, so NextFrame has nothing to do.
class csStaticMeshObject : public scfImplementation<csStaticMeshObject, iStaticMeshObject> {
 public:
  csBox3 GetObjectBoundingBox() override { return box; }
  const std::vector<csRenderMesh>& GetRenderMeshes() override { return meshes; }
  // Starts at 1 and rises with AddRenderMesh and Clear; setting the collision grid does not change
  // it.
  uint32_t GetGeometryVersion() const override { return version; }
  void NextFrame(csTicks, iMovable*) override {}

  void AddRenderMesh(csRenderMesh mesh) override;
  void Clear() override;
  void GetCollisionTriangles(std::vector<csVector3>& vertices,
                             std::vector<uint32_t>& indices) override;
  size_t GetTriangleCount() const override;
  void SetCollisionGrid(csHeightGrid grid) override;
  const csHeightGrid* GetCollisionGrid() const override;

 private:
  std::vector<csRenderMesh> meshes;
  csHeightGrid grid;  // none while it has no samples
  // Grows with each added mesh and is reset only by Clear.
  csBox3 box;
  uint32_t version = 1;
};

// Has no geometry: its box is empty and its version stays 0.
class csEmptyMeshObject : public scfImplementation<csEmptyMeshObject, iMeshObject> {
 public:
  csBox3 GetObjectBoundingBox() override { return csBox3(); }
  const std::vector<csRenderMesh>& GetRenderMeshes() override { return none; }
  uint32_t GetGeometryVersion() const override { return 0; }
  void NextFrame(csTicks, iMovable*) override {}

 private:
  // Stays empty; it exists because GetRenderMeshes has to return a reference to something that
  // outlives the call.
  std::vector<csRenderMesh> none;
};
