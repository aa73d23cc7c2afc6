// "pcmesh": the entity's mesh.
#pragma once

#include <string>

#include "entity/api/pc/mesh.h"
#include "entity/pc/pc_common.h"

class celPcMesh : public celPcCommon<celPcMesh, iPcMesh> {
 public:
  explicit celPcMesh(iObjectRegistry* reg) : celPcCommon(reg) {}

  const char* GetName() const override { return "pcmesh"; }
  void SetPath(const char* p) override { path = p ? p : ""; }
  bool SetMesh(const char* factoryName, const char* fileName) override;
  void CreateEmptyThing() override {}
  iMeshWrapper* GetMesh() const override { return nullptr; }
  void MoveMesh(iSector*, const csVector3&) override {}
  void Show() override { visible = true; }
  void Hide() override { visible = false; }
  bool IsVisible() const override { return visible; }

 private:
  std::string path;
  bool visible = true;
};
