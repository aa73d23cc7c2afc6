// The scene: sectors, meshes and their movables, the engine that owns them.
#pragma once

#include <vector>

#include "engine/api/math.h"
#include "engine/api/ref.h"

struct iSector;
struct iMeshWrapper;

// Where a mesh is: its transform and its sectors.
struct iMovable {
  virtual ~iMovable() = default;
  virtual csReversibleTransform& GetTransform() = 0;
  virtual void SetTransform(const csReversibleTransform& t) = 0;
  virtual void SetPosition(iSector* sector, const csVector3& pos) = 0;
  virtual csVector3 GetPosition() const = 0;
  // The sectors the mesh is in; the first is its own.
  virtual const std::vector<iSector*>& GetSectors() const = 0;
  virtual void SetSector(iSector* sector) = 0;
  // Tells the engine the transform changed (bounding boxes, colliders).
  virtual void UpdateMove() = 0;
};

// The object a mesh draws: static geometry, a Cal3D sprite, particles.
struct iMeshObject : public virtual iBase {
  SCF_INTERFACE(iMeshObject, 1, 0, 0)
  // The bounding box in the mesh's own coordinates; empty for no geometry.
  virtual csBox3 GetObjectBoundingBox() = 0;
};

// Something attached to a mesh that the mesh keeps alive (a collider).
struct iObject : public virtual iBase {
  SCF_INTERFACE(iObject, 1, 0, 0)
  virtual void ObjAdd(iBase* child) = 0;
  virtual void ObjRemove(iBase* child) = 0;
  // The first child offering the interface, borrowed.
  virtual iBase* GetChild(scfInterfaceID id, scfInterfaceVersion version) = 0;
};

struct iMeshWrapper : public virtual iBase {
  SCF_INTERFACE(iMeshWrapper, 1, 0, 0)
  virtual const char* QueryObjectName() const = 0;
  virtual iMovable* GetMovable() = 0;
  virtual iMeshObject* GetMeshObject() = 0;
  virtual iObject* QueryObject() = 0;
  virtual bool IsHidden() const = 0;
  virtual void SetHidden(bool hidden) = 0;
  // The bounding box in world coordinates.
  virtual csBox3 GetWorldBoundingBox() = 0;
};

struct iSector : public virtual iBase {
  SCF_INTERFACE(iSector, 1, 0, 0)
  virtual const char* QueryObjectName() const = 0;
  virtual size_t GetMeshCount() const = 0;
  virtual iMeshWrapper* GetMesh(size_t index) const = 0;
};

struct iEngine : public virtual iBase {
  SCF_INTERFACE(iEngine, 2, 0, 0)
  // The sector with that name, in any region; null when there is none.
  virtual iSector* FindSector(const char* name) = 0;
};
