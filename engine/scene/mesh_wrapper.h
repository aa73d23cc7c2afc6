// A mesh in the scene: its object, where it is (its movable) and the
// children it keeps alive. Engine-internal: everyone else goes through
// engine/api/scene.h.
#pragma once

#include <string>
#include <vector>

#include "engine/api/particles.h"
#include "engine/api/scene.h"

class csRegion;

// The children a mesh keeps alive (colliders and the like).
class csObjectChildren : public scfImplementation<csObjectChildren, iObject> {
 public:
  void ObjAdd(iBase* child) override;
  void ObjRemove(iBase* child) override;
  iBase* GetChild(scfInterfaceID id, scfInterfaceVersion version) override;
  size_t GetChildCount() const override { return children.size(); }
  iBase* GetChild(size_t index) override;
  // Drops every child (oldest last), so they can let go of the world now.
  void ClearChildren();

 private:
  std::vector<csRef<iBase>> children;
};

class csMovable : public iMovable {
 public:
  explicit csMovable(iMeshWrapper* owner) : owner(owner) {}
  csReversibleTransform& GetTransform() override { return transform; }
  void SetTransform(const csReversibleTransform& t) override { transform = t; }
  void SetPosition(iSector* sector, const csVector3& pos) override;
  void SetPosition(const csVector3& pos) override { transform.SetOrigin(pos); }
  csVector3 GetPosition() const override { return transform.GetOrigin(); }
  const std::vector<iSector*>& GetSectors() const override { return sectors; }
  void SetSector(iSector* sector) override;
  void UpdateMove() override { ++updateNumber; }
  uint32_t GetUpdateNumber() const override { return updateNumber; }

  // Takes the mesh out of one sector (the sector is going away) or all.
  void ForgetSector(iSector* sector);
  void LeaveAllSectors();

 private:
  iMeshWrapper* owner;
  csReversibleTransform transform;
  std::vector<iSector*> sectors;
  uint32_t updateNumber = 0;
};

class csMeshWrapper : public scfImplementation<csMeshWrapper, iMeshWrapper> {
 public:
  csMeshWrapper(iMeshObject* object, const char* name);
  ~csMeshWrapper() override;

  const char* QueryObjectName() const override { return name.c_str(); }
  iMovable* GetMovable() override { return &movable; }
  iMeshObject* GetMeshObject() override { return object; }
  iObject* QueryObject() override { return children; }
  bool IsHidden() const override { return hidden; }
  // A particle mesh starts afresh whenever it is hidden or shown.
  void SetHidden(bool h) override;
  csBox3 GetWorldBoundingBox() override;
  void SetUserData(void* data) override { userData = data; }
  void* GetUserData() const override { return userData; }
  bool IsCollidable() const override { return collidable; }
  void SetCollidable(bool collide) override { collidable = collide; }
  iRegion* GetRegion() const override;
  bool IsInEngine() const override { return inEngine; }

  csMovable& Movable() { return movable; }
  csRegion* OwnRegion() const { return region; }
  void SetOwnRegion(csRegion* r) { region = r; }
  void SetInEngine(bool in) { inEngine = in; }
  void ClearChildren() { children->ClearChildren(); }
  // The mesh object's particle controls; null for other kinds.
  iParticleSystemState* Particles() const { return particles; }

 private:
  std::string name;
  csRef<iMeshObject> object;
  iParticleSystemState* particles = nullptr;  // borrowed from `object`
  csMovable movable{this};
  csRef<csObjectChildren> children;
  csRegion* region = nullptr;
  void* userData = nullptr;
  bool hidden = false;
  bool collidable = true;
  bool inEngine = false;
};
