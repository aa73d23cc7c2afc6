// The engine's own implementations of the scene interfaces. Engine-internal:
// everyone else goes through engine/api/scene.h.
#pragma once

#include <string>
#include <vector>

#include "engine/api/particles.h"
#include "engine/api/scene.h"

// Named ahead because the classes below point at one another: a mesh at its region, a region at
// its meshes.
class csEngine;
class csSector;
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
  // Owning references in the order added; ClearChildren relies on that order to release the newest
  // first.
  std::vector<csRef<iBase>> children;
};

// Where a mesh is: its transform and the sectors it stands in. It lives by value inside
// csMeshWrapper, so a pointer from GetMovable is good only as long as the mesh.
class csMovable : public iMovable {
 public:
  explicit csMovable(iMeshWrapper* owner) : owner(owner) {}
  // Hands out the live transform: edits through the reference take effect at once, but do not
  // raise the update number.
  csReversibleTransform& GetTransform() override { return transform; }
  void SetTransform(const csReversibleTransform& t) override { transform = t; }
  void SetPosition(iSector* sector, const csVector3& pos) override;
  // Leaves the sectors as they are, even when the new point lies outside them.
  void SetPosition(const csVector3& pos) override { transform.SetOrigin(pos); }
  csVector3 GetPosition() const override { return transform.GetOrigin(); }
  const std::vector<iSector*>& GetSectors() const override { return sectors; }
  void SetSector(iSector* sector) override;
  // The one place where the number goes up. The setters leave it alone, so whoever compares
  // numbers notices a move only after this call.
  void UpdateMove() override { ++updateNumber; }
  uint32_t GetUpdateNumber() const override { return updateNumber; }

  // Takes the mesh out of one sector (the sector is going away) or all.
  void ForgetSector(iSector* sector);
  void LeaveAllSectors();

 private:
  // Not a counted reference: the mesh contains this movable, and counting back would keep the mesh
  // alive forever.
  iMeshWrapper* owner;
  csReversibleTransform transform;
  // Raw pointers, so a sector must be taken out of here before it dies. SetSector leaves at most
  // one entry.
  std::vector<iSector*> sectors;
  uint32_t updateNumber = 0;
};

// Ties a mesh object to its place, its children and its flags. It holds the object and the
// children by reference, while sectors and regions know the wrapper only by raw pointer and do not
// keep it alive.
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
  // Kept and handed back as is; the wrapper neither reads nor frees it.
  void SetUserData(void* data) override { userData = data; }
  void* GetUserData() const override { return userData; }
  bool IsCollidable() const override { return collidable; }
  void SetCollidable(bool collide) override { collidable = collide; }
  iRegion* GetRegion() const override;
  bool IsInEngine() const override { return inEngine; }

  // The concrete type, for engine code that needs ForgetSector or LeaveAllSectors, which iMovable
  // does not offer.
  csMovable& Movable() { return movable; }
  csRegion* OwnRegion() const { return region; }
  // Sets the mesh's side only. The region's list has to be changed along with it, as csRegion::Add
  // does.
  void SetOwnRegion(csRegion* r) { region = r; }
  // While this is false, csRegion::Add refuses the mesh.
  void SetInEngine(bool in) { inEngine = in; }
  // Lets the children go early, while the mesh itself may still be referenced; the destructor's
  // own call then finds nothing left.
  void ClearChildren() { children->ClearChildren(); }
  // The mesh object's particle controls; null for other kinds.
  iParticleSystemState* Particles() const { return particles; }

 private:
  std::string name;
  csRef<iMeshObject> object;
  iParticleSystemState* particles = nullptr;  // borrowed from `object`
  // Gets `this` before the wrapper is fully built; csMovable's constructor only stores the
  // pointer.
  csMovable movable{this};
  csRef<csObjectChildren> children;
  csRegion* region = nullptr;
  void* userData = nullptr;
  bool hidden = false;
  bool collidable = true;
  bool inEngine = false;
};

// One class serves every light type, and the type is fixed at construction. The owning sector
// holds the reference.
class csLight : public scfImplementation<csLight, iLight> {
 public:
  csLight(const char* name, csLightType type, iSector* sector);
  const char* QueryObjectName() const override { return name.c_str(); }
  csLightType GetType() const override { return type; }
  const csVector3& GetCenter() const override { return center; }
  void SetCenter(const csVector3& pos) override { center = pos; }
  const csVector3& GetDirection() const override { return direction; }
  void SetDirection(const csVector3& dir) override;
  const csColor& GetColor() const override { return color; }
  void SetColor(const csColor& c) override { color = c; }
  float GetCutoffDistance() const override { return radius; }
  void SetCutoffDistance(float r) override { radius = r; }
  iSector* GetSector() const override { return sector; }
  // Called by the sector as it lets go of the light; GetSector returns null from then on.
  void ForgetSector() { sector = nullptr; }

 private:
  std::string name;
  csLightType type;
  // Not counted, since the sector already holds the light and a cycle would keep both alive.
  iSector* sector;
  csVector3 center;
  // Starts as the same straight-down vector that SetDirection falls back to.
  csVector3 direction{0, -1, 0};
  csColor color{1, 1, 1};
  float radius = 10.0f;
};

// Owns its lights but merely lists its meshes, which come and go through csMovable.
class csSector : public scfImplementation<csSector, iSector> {
 public:
  csSector(const char* name, csRegion* region);
  ~csSector() override;

  const char* QueryObjectName() const override { return name.c_str(); }
  size_t GetMeshCount() const override { return meshes.size(); }
  iMeshWrapper* GetMesh(size_t index) const override;
  iMeshWrapper* FindMesh(const char* name) const override;
  iLight* AddPointLight(const char* name, const csVector3& pos, float radius,
                        const csColor& color) override;
  iLight* SetSun(const csVector3& direction, const csColor& color) override;
  // Null until the first SetSun, and again after the sun is removed or the lights are dropped.
  iLight* GetSun() const override { return sun; }
  size_t GetLightCount() const override { return lights.size(); }
  iLight* GetLight(size_t index) const override;
  void RemoveLight(iLight* light) override;
  const csColor& GetAmbient() const override { return ambient; }
  void SetAmbient(const csColor& color) override { ambient = color; }
  const csFog& GetFog() const override { return fog; }
  void SetFog(const csFog& f) override { fog = f; }
  const csSky& GetSky() const override { return sky; }
  void SetSky(const csSky& s) override { sky = s; }
  iRegion* GetRegion() const override;

  // Kept in step by csMovable.
  void LinkMesh(iMeshWrapper* mesh);
  void UnlinkMesh(iMeshWrapper* mesh);
  const std::vector<iMeshWrapper*>& Meshes() const { return meshes; }
  csRegion* OwnRegion() const { return region; }
  // Cuts the back pointer, so that GetRegion gives null and not a dead region.
  void ForgetRegion() { region = nullptr; }
  void DropLights();

 private:
  std::string name;
  csRegion* region;
  // Not owned, and free of duplicates because LinkMesh checks first.
  std::vector<iMeshWrapper*> meshes;
  std::vector<csRef<csLight>> lights;
  // Also an entry of `lights`, which is what keeps it alive.
  csLight* sun = nullptr;
  csColor ambient{0.25f, 0.25f, 0.25f};
  csFog fog;
  csSky sky;
};

// A named viewpoint. It keeps the angles and builds the matrix anew on each GetTransform; after
// construction only the region link can change.
class csCameraPosition : public scfImplementation<csCameraPosition, iCameraPosition> {
 public:
  csCameraPosition(const char* name, csRegion* region, iSector* sector, const csVector3& pos,
                   float yrot, float pitch);
  const char* QueryObjectName() const override { return name.c_str(); }
  iSector* GetSector() const override { return sector; }
  const csVector3& GetPosition() const override { return position; }
  float GetYRotation() const override { return yrot; }
  float GetPitch() const override { return pitch; }
  csReversibleTransform GetTransform() const override;
  bool Load(iCamera* camera) const override;
  iRegion* GetRegion() const override;
  csRegion* OwnRegion() const { return region; }
  void ForgetRegion() { region = nullptr; }

 private:
  std::string name;
  csRegion* region;
  // Weak, so a stored view neither keeps its sector alive nor points at a dead one.
  csWeakRef<iSector> sector;
  csVector3 position;
  // In radians: yrot turns about Y, pitch tilts about the X axis so turned.
  float yrot, pitch;
};

// A named group of sectors, meshes and camera positions. The lists do not own their entries, so an
// object has to be taken out before it dies.
class csRegion : public scfImplementation<csRegion, iRegion> {
 public:
  csRegion(csEngine* engine, const char* name);

  const char* QueryObjectName() const override { return name.c_str(); }
  size_t GetSectorCount() const override { return sectors.size(); }
  iSector* GetSector(size_t index) const override;
  iSector* FindSector(const char* name) const override;
  size_t GetMeshCount() const override { return meshes.size(); }
  iMeshWrapper* GetMesh(size_t index) const override;
  iMeshWrapper* FindMesh(const char* name) const override;
  size_t GetCameraPositionCount() const override { return positions.size(); }
  iCameraPosition* GetCameraPosition(size_t index) const override;
  iCameraPosition* FindCameraPosition(const char* name) const override;
  void Add(iMeshWrapper* mesh) override;
  bool IsInEngine() const override { return engine != nullptr; }

  // Membership lists, kept by the engine.
  std::vector<csSector*> sectors;
  // Add keeps each mesh's OwnRegion in step with this list; code that edits the list directly has
  // to do the same.
  std::vector<csMeshWrapper*> meshes;
  std::vector<csCameraPosition*> positions;
  // Afterwards IsInEngine is false and Add does nothing. The lists are not emptied here.
  void Detach() { engine = nullptr; }

 private:
  csEngine* engine;
  std::string name;
};
