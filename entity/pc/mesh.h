// "pcmesh": the entity's mesh in the world. Models (Cal3D .cfg files) and
// particle files are loaded once per file and engine (the factory cache)
// and each entity gets its own mesh of them; the mesh carries its entity in
// its user data for the nearby searches.
#pragma once

#include <string>

#include "engine/api/scene.h"
#include "entity/api/pc/mesh.h"
#include "entity/pc/pc_common.h"

class celPcMesh : public celPcCommon<celPcMesh, iPcMesh> {
 public:
  explicit celPcMesh(iObjectRegistry* reg);
  ~celPcMesh() override;

  const char* GetName() const override { return "pcmesh"; }
  void SetPath(const char* p) override { path = p ? p : ""; }
  bool SetMesh(const char* factoryName, const char* fileName) override;
  void CreateEmptyThing() override;
  iMeshWrapper* GetMesh() const override { return mesh; }
  void MoveMesh(iSector* sector, const csVector3& pos) override;
  void Show() override;
  void Hide() override;
  bool IsVisible() const override { return visible; }

  void Detach() override { RemoveMesh(); }
  // "mesh": position, Y rotation, sector, visibility, playing animations;
  // for particles their factory and live count.
  void DumpState(nlohmann::json& entity) override;
  // "path" and "file" (loads the model named by the file) from map files.
  bool SetPropertyValue(const char* name, const celData& value) override;

 private:
  // Makes `object` this entity's mesh, in the place of the old one.
  void Install(iMeshObject* object);
  void RemoveMesh();
  float YRotation() const;

  std::string path;
  csWeakRef<iEngine> engine;
  csRef<iMeshWrapper> mesh;
  bool visible = true;
};
