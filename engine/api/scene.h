// The scene: the engine that owns sectors, regions, meshes, lights and start
// positions; movables; and iMeshObject, the mesh-kind seam through which
// every kind of mesh (static geometry, Cal3D sprites, particles) hands its
// geometry to the renderer. What crosses that seam (csRenderMesh and the
// skinned and static mesh kinds) is the engine's own business:
// engine/scene/render_mesh.h.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/api/clock.h"
#include "engine/api/image.h"
#include "engine/api/math.h"
#include "engine/api/ref.h"

struct iSector;
struct iMeshWrapper;
struct iRegion;
struct iCamera;
struct csRenderMesh;
struct iStaticMeshObject;

// ---- Small value types ------------------------------------------------------

struct csVector2 {
  float x = 0, y = 0;
  constexpr csVector2() = default;
  constexpr csVector2(float x, float y) : x(x), y(y) {}
};

// A linear RGB colour; 1 is full intensity (lights may go above).
struct csColor {
  float red = 0, green = 0, blue = 0;
  constexpr csColor() = default;
  constexpr csColor(float r, float g, float b) : red(r), green(g), blue(b) {}
  constexpr bool operator==(const csColor& o) const {
    return red == o.red && green == o.green && blue == o.blue;
  }
};

struct csColor4 {
  float red = 1, green = 1, blue = 1, alpha = 1;
  constexpr csColor4() = default;
  constexpr csColor4(float r, float g, float b, float a = 1)
      : red(r), green(g), blue(b), alpha(a) {}
  constexpr csColor4(const csColor& c, float a = 1)
      : red(c.red), green(c.green), blue(c.blue), alpha(a) {}
};

// Where a mesh is: its transform and its sectors.
struct iMovable {
  virtual ~iMovable() = default;
  virtual csReversibleTransform& GetTransform() = 0;
  virtual void SetTransform(const csReversibleTransform& t) = 0;
  virtual void SetPosition(iSector* sector, const csVector3& pos) = 0;
  virtual void SetPosition(const csVector3& pos) = 0;
  virtual csVector3 GetPosition() const = 0;
  // The sectors the mesh is in; the first is its own. Empty when the mesh is
  // in no sector (not drawn, found by no search).
  virtual const std::vector<iSector*>& GetSectors() const = 0;
  // Puts the mesh in `sector` only (null: in no sector).
  virtual void SetSector(iSector* sector) = 0;
  // Tells the engine the transform changed (bounding boxes, listeners).
  virtual void UpdateMove() = 0;
  // Counts UpdateMove calls: lets attached objects (colliders) see a move.
  virtual uint32_t GetUpdateNumber() const = 0;
};

// ---- The mesh-kind seam -----------------------------------------------------

// The object a mesh draws: static geometry, a Cal3D sprite, particles. Each
// mesh kind implements this; the engine and the renderer know no more.
struct iMeshObject : public virtual iBase {
  SCF_INTERFACE(iMeshObject, 1, 0, 0)
  // The bounding box in the mesh's own coordinates; empty for no geometry.
  virtual csBox3 GetObjectBoundingBox() = 0;
  // What to draw, in the mesh's own coordinates. The renderer keeps a GPU
  // copy and uploads it again only when GetGeometryVersion changes, so a
  // dynamic mesh rewrites its vertices in place and bumps the version.
  virtual const std::vector<csRenderMesh>& GetRenderMeshes() = 0;
  virtual uint32_t GetGeometryVersion() const = 0;
  // Called once per drawn frame, before GetRenderMeshes, for meshes that are
  // about to be drawn: animation, skinning, particle motion. `now` is the
  // virtual clock's current time in milliseconds. Particle meshes are also
  // called every frame by the engine, drawn or not (iEngine::AdvanceParticles),
  // so a second call with the same `now` must change nothing but what a move
  // of the mesh since needs.
  virtual void NextFrame(csTicks now, iMovable* movable) = 0;
  // True for a mesh whose state moves on with time whether or not it is
  // drawn (an animated character): the engine then calls Advance every
  // frame, so that what the world says of it (its animation) is the same on
  // every video driver and wherever the camera looks. NextFrame after
  // Advance with the same `now` only adds what drawing needs.
  virtual bool AdvancesUndrawn() const { return false; }
  virtual void Advance(csTicks /*now*/, iMovable* /*movable*/) {}
};

// ---- Meshes and where they are ----------------------------------------------

// Something attached to a mesh that the mesh keeps alive (a collider).
struct iObject : public virtual iBase {
  SCF_INTERFACE(iObject, 1, 0, 0)
  virtual void ObjAdd(iBase* child) = 0;
  virtual void ObjRemove(iBase* child) = 0;
  // The first child offering the interface, borrowed.
  virtual iBase* GetChild(scfInterfaceID id, scfInterfaceVersion version) = 0;
  virtual size_t GetChildCount() const = 0;
  virtual iBase* GetChild(size_t index) = 0;
};

// The first child of `object` that offers T, borrowed; null when none does.
template <class T>
T* csGetChild(iObject* object) {
  if (!object) return nullptr;
  iBase* child = object->GetChild(T::InterfaceID(), T::InterfaceVersion());
  if (!child) return nullptr;
  T* itf = static_cast<T*>(child->QueryInterface(T::InterfaceID(), T::InterfaceVersion()));
  if (itf) itf->DecRef();  // the object keeps it alive
  return itf;
}

struct iMeshWrapper : public virtual iBase {
  SCF_INTERFACE(iMeshWrapper, 1, 0, 0)
  virtual const char* QueryObjectName() const = 0;
  virtual iMovable* GetMovable() = 0;
  virtual iMeshObject* GetMeshObject() = 0;
  virtual iObject* QueryObject() = 0;
  virtual bool IsHidden() const = 0;
  virtual void SetHidden(bool hidden) = 0;
  // The bounding box in world coordinates; empty when the mesh object's box
  // is empty.
  virtual csBox3 GetWorldBoundingBox() = 0;
  // A slot for whoever owns the mesh (the entity layer maps a mesh to its
  // entity); the engine never looks at it.
  virtual void SetUserData(void* data) = 0;
  virtual void* GetUserData() const = 0;
  // Whether colliders should be built from this mesh's geometry. Set by the
  // map (collide="no" turns it off); true by default.
  virtual bool IsCollidable() const = 0;
  virtual void SetCollidable(bool collide) = 0;
  // The region that loaded this mesh; null for meshes made at run time.
  virtual iRegion* GetRegion() const = 0;
  // False once the engine has removed the mesh (a reference outlived it).
  virtual bool IsInEngine() const = 0;
};

// ---- Lights, fog, sky ---------------------------------------------------------

enum class csLightType : uint8_t { Point, Directional };

struct iLight : public virtual iBase {
  SCF_INTERFACE(iLight, 1, 0, 0)
  virtual const char* QueryObjectName() const = 0;
  virtual csLightType GetType() const = 0;
  // Point lights: where the light is. Directional: unused.
  virtual const csVector3& GetCenter() const = 0;
  virtual void SetCenter(const csVector3& pos) = 0;
  // Directional lights: the direction the light travels (normalised).
  virtual const csVector3& GetDirection() const = 0;
  virtual void SetDirection(const csVector3& dir) = 0;
  virtual const csColor& GetColor() const = 0;
  virtual void SetColor(const csColor& color) = 0;
  // Point lights fade to nothing at this distance.
  virtual float GetCutoffDistance() const = 0;
  virtual void SetCutoffDistance(float radius) = 0;
  virtual iSector* GetSector() const = 0;
};

// Linear fog from `start` to `end` (distance from the eye); off when
// `enabled` is false.
struct csFog {
  bool enabled = false;
  csColor color{0.7f, 0.75f, 0.8f};
  float start = 50.0f;
  float end = 300.0f;
};

// The sky: a vertical gradient from the horizon colour up to the zenith,
// with an optional texture wrapped around the view direction.
struct csSky {
  bool enabled = false;
  csColor zenith{0.35f, 0.55f, 0.9f};
  csColor horizon{0.8f, 0.88f, 0.95f};
  // Colour below the horizon (seen where no ground covers it).
  csColor ground{0.45f, 0.45f, 0.42f};
  // How much of the sky clouds cover, 0 (none) to 1 (overcast).
  float clouds = 0;
  csRef<iImage> texture;
};

// ---- Sectors, regions, start positions ------------------------------------

struct iSector : public virtual iBase {
  SCF_INTERFACE(iSector, 1, 0, 0)
  virtual const char* QueryObjectName() const = 0;
  // The meshes in this sector, in the order they entered it.
  virtual size_t GetMeshCount() const = 0;
  virtual iMeshWrapper* GetMesh(size_t index) const = 0;
  virtual iMeshWrapper* FindMesh(const char* name) const = 0;
  // Lights belong to their sector and die with it.
  virtual iLight* AddPointLight(const char* name, const csVector3& pos, float radius,
                                const csColor& color) = 0;
  // Replaces the sector's sun (one directional light a sector).
  virtual iLight* SetSun(const csVector3& direction, const csColor& color) = 0;
  virtual iLight* GetSun() const = 0;
  virtual size_t GetLightCount() const = 0;  // point lights and the sun
  virtual iLight* GetLight(size_t index) const = 0;
  virtual void RemoveLight(iLight* light) = 0;
  virtual const csColor& GetAmbient() const = 0;
  virtual void SetAmbient(const csColor& color) = 0;
  virtual const csFog& GetFog() const = 0;
  virtual void SetFog(const csFog& fog) = 0;
  virtual const csSky& GetSky() const = 0;
  virtual void SetSky(const csSky& sky) = 0;
  virtual iRegion* GetRegion() const = 0;
};

// A named place to put a camera or a player: sector, position, facing.
struct iCameraPosition : public virtual iBase {
  SCF_INTERFACE(iCameraPosition, 1, 0, 0)
  virtual const char* QueryObjectName() const = 0;
  // The sector; null when it has been removed.
  virtual iSector* GetSector() const = 0;
  virtual const csVector3& GetPosition() const = 0;
  // Rotation about Y: facing (−sin θ, 0, −cos θ).
  virtual float GetYRotation() const = 0;
  // Looking up (positive) or down (negative), radians; cameras only.
  virtual float GetPitch() const = 0;
  // The camera transform at this position: Y rotation, then pitch.
  virtual csReversibleTransform GetTransform() const = 0;
  // Puts the camera here: sector and transform. False without a sector.
  virtual bool Load(iCamera* camera) const = 0;
  virtual iRegion* GetRegion() const = 0;
};

// The objects one map file loaded. Removing the region from the engine
// destroys all of them.
struct iRegion : public virtual iBase {
  SCF_INTERFACE(iRegion, 1, 0, 0)
  virtual const char* QueryObjectName() const = 0;
  virtual size_t GetSectorCount() const = 0;
  virtual iSector* GetSector(size_t index) const = 0;
  virtual iSector* FindSector(const char* name) const = 0;
  virtual size_t GetMeshCount() const = 0;
  virtual iMeshWrapper* GetMesh(size_t index) const = 0;
  virtual iMeshWrapper* FindMesh(const char* name) const = 0;
  virtual size_t GetCameraPositionCount() const = 0;
  virtual iCameraPosition* GetCameraPosition(size_t index) const = 0;
  virtual iCameraPosition* FindCameraPosition(const char* name) const = 0;
  // Makes an existing run-time mesh part of this region (it then dies with
  // the region).
  virtual void Add(iMeshWrapper* mesh) = 0;
  // False once the engine has removed the region.
  virtual bool IsInEngine() const = 0;
};

// ---- The engine ------------------------------------------------------------

// Told about regions and meshes coming and going (the collision module
// builds and drops colliders here). Plain interface: the listener must
// outlive its registration.
struct iEngineListener {
  virtual ~iEngineListener() = default;
  // A map has been loaded into `region` completely.
  virtual void RegionLoaded(iRegion* region) {}
  // `region` and everything in it is about to be destroyed.
  virtual void RegionRemoving(iRegion* region) {}
  // `mesh` is about to leave the engine (alone or with its region).
  virtual void MeshRemoving(iMeshWrapper* mesh) {}
};

struct iEngine : public virtual iBase {
  SCF_INTERFACE(iEngine, 2, 0, 0)

  // Sectors. `region` may be null for a sector that belongs to no map.
  virtual iSector* CreateSector(const char* name, iRegion* region = nullptr) = 0;
  // The sector with that name, in any region (the oldest first); null when
  // there is none.
  virtual iSector* FindSector(const char* name) = 0;
  virtual size_t GetSectorCount() const = 0;
  virtual iSector* GetSector(size_t index) const = 0;
  // Destroys the sector, its lights and every mesh whose own sector it is
  // that belongs to its region; run-time meshes in it are left in no sector.
  virtual void RemoveSector(iSector* sector) = 0;

  // Regions. Names are unique: creating an existing name returns it.
  virtual iRegion* CreateRegion(const char* name) = 0;
  virtual iRegion* FindRegion(const char* name) = 0;
  virtual size_t GetRegionCount() const = 0;
  virtual iRegion* GetRegion(size_t index) const = 0;
  // Destroys the region and everything it holds; nothing of it stays in the
  // engine. Pointers into it are dangling afterwards, except counted and weak
  // references, which see IsInEngine() false or are cleared.
  virtual void RemoveRegion(iRegion* region) = 0;
  // Tells listeners the loader has filled `region`.
  virtual void FireRegionLoaded(iRegion* region) = 0;

  // Start positions. With a region, only that region's; with null, any.
  virtual iCameraPosition* CreateCameraPosition(const char* name, iRegion* region, iSector* sector,
                                                const csVector3& pos, float yrot,
                                                float pitch = 0) = 0;
  virtual iCameraPosition* FindCameraPosition(const char* name, iRegion* region = nullptr) = 0;

  // Mesh objects of the built-in kinds.
  virtual csPtr<iStaticMeshObject> CreateStaticMeshObject() = 0;
  // A mesh object with no geometry: a position only.
  virtual csPtr<iMeshObject> CreateEmptyMeshObject() = 0;

  // Makes a mesh of `object` (may be null: nothing to draw) at `pos` in
  // `sector` (may be null). The engine keeps its own reference until
  // RemoveMesh or until the mesh's region is removed.
  virtual csPtr<iMeshWrapper> CreateMeshWrapper(iMeshObject* object, const char* name,
                                                iSector* sector = nullptr,
                                                const csVector3& pos = csVector3(0, 0, 0)) = 0;
  // Takes the mesh out of the engine, its sectors and its region.
  virtual bool RemoveMesh(iMeshWrapper* mesh) = 0;
  // Steps every particle mesh that is visible and stands in a sector to
  // `now` (virtual clock milliseconds), drawn or not. An engine loaded with
  // an event queue and a clock in its registry does this itself in every
  // frame's 3D phase, before the view is drawn; a program without a run
  // loop calls it.
  virtual void AdvanceParticles(csTicks now) = 0;
  virtual iMeshWrapper* FindMesh(const char* name) = 0;
  virtual size_t GetMeshCount() const = 0;

  // Meshes in `sector` whose world bounding box meets the sphere (or box).
  // A mesh with an empty box counts as the point where it stands. Hidden
  // meshes only when `includeHidden`. `out` is cleared first.
  virtual void GetNearbyMeshes(iSector* sector, const csVector3& centre, float radius,
                               bool includeHidden, std::vector<iMeshWrapper*>& out) = 0;
  virtual void GetNearbyMeshes(iSector* sector, const csBox3& box, bool includeHidden,
                               std::vector<iMeshWrapper*>& out) = 0;

  virtual void AddListener(iEngineListener* listener) = 0;
  virtual void RemoveListener(iEngineListener* listener) = 0;

  // Destroys every region, sector, mesh and start position.
  virtual void DeleteAll() = 0;
};
