#pragma once

#include "engine/api/math.h"
#include "entity/api/propclass.h"

struct iMeshWrapper;
struct iSector;

// "pcmesh": the entity's mesh in the world.
struct iPcMesh : public virtual iCelPropertyClass {
  SCF_INTERFACE_EXTENDS(iPcMesh, iCelPropertyClass, 0, 0, 1)
  // The VFS directory model files are read from.
  virtual void SetPath(const char* path) = 0;
  // Loads the mesh factory `factoryName` from `fileName` (once per file) and
  // makes this entity's mesh of it. A Cal3D model (.cfg) is its file's only
  // factory; any other file is a particle file, whose system `factoryName`
  // is made (its first when the name is null). False when there is none.
  virtual bool SetMesh(const char* factoryName, const char* fileName) = 0;
  // A mesh with no geometry: a position only.
  virtual void CreateEmptyThing() = 0;
  virtual iMeshWrapper* GetMesh() const = 0;
  virtual void MoveMesh(iSector* sector, const csVector3& pos) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool IsVisible() const = 0;
};
