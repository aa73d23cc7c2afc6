// The collide system plug-in ("crystalspace.collisiondetection.opcode") on
// Bullet's collision module: a collision world holding the static geometry
// of the loaded regions and the colliders attached to meshes.
// Engine-internal.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/api/clock.h"
#include "engine/api/collide.h"
#include "engine/api/plugin.h"
#include "engine/api/scene.h"
#include "engine/collide/attached_colliders.h"
#include "engine/collide/pointer_index.h"
#include "engine/collide/shape_collider.h"
#include "engine/collide/shared_search.h"
#include "engine/collide/static_geometry.h"

// A static mesh of fewer triangles (a map's prop: a few hundred) is cheaper
// to keep as a list than to build a tree for.
inline constexpr size_t kTreeFromTriangles = 1024;

class csCollideSystem
    : public scfImplementation<csCollideSystem, iCollideSystem, iComponent, iAttachedColliders>,
      private iEngineListener {
 public:
  csCollideSystem();
  ~csCollideSystem() override;

  bool Initialize(iObjectRegistry* reg) override;

  csPtr<iCollider> CreateCollider(iPolygonMesh* mesh) override;
  csPtr<iCollider> CreateCapsuleCollider(float radius, float height) override;
  void Synchronize() override;
  void MeshMoved(iMeshWrapper* mesh) override;
  bool Sweep(iCollider* shape, const csVector3& from, const csVector3& to,
             const csCollisionFilter& filter, csSweepHit& hit) override;
  bool CollideRay(const csVector3& from, const csVector3& to, const csCollisionFilter& filter,
                  csSweepHit& hit) override;
  bool Penetration(iCollider* shape, const csVector3& pos, const csCollisionFilter& filter,
                   csPenetration& out) override;
  size_t GetStaticMeshCount() const override { return statics.size(); }
  size_t GetStaticTriangleCount() const override;
  size_t GetAttachedColliderCount() const override;

  // Upright capsules (walking characters) meet the map's triangles through
  // exact distances rather than Bullet's general convex algorithms (on by
  // default). Off, every query is Bullet's own: for tests and benchmarks
  // that compare the two.
  void SetExactCapsules(bool on) { exactCapsules = on; }
  // The collision shape made for a static mesh of a loaded map; null when it
  // has none. For tests of which shape a mesh gets.
  const btCollisionShape* GetStaticShape(iMeshWrapper* mesh);
  // Static meshes of this many triangles or more get a tree; smaller ones
  // are kept as a list. Applies to regions loaded afterwards; for tests
  // that compare the two.
  void SetTreeFrom(size_t triangles) { treeFrom = triangles; }
  // Capsule queries near each other share one search of the broadphase
  // (on by default). Off, each query searches on its own: for tests that
  // compare the two.
  void SetSharedSearch(bool on) { search.SetOn(on); }
  // Searches of the broadphase's trees the capsule queries made so far.
  size_t GetBroadphaseSearches() const { return search.Walks(); }

  void Attach(csColliderWrapper* wrapper) override;
  void Detach(csColliderWrapper* wrapper) override;
  iMeshWrapper* FindMesh(csColliderWrapper* wrapper) override;

 private:
  // A wrapper's collision object and the mesh it follows.
  struct Attached {
    csColliderWrapper* wrapper = nullptr;
    csShapeCollider* shape = nullptr;
    csWeakRef<iMeshWrapper> mesh;
    csCollisionOwner owner;
    btCollisionObject object;
    bool inWorld = false;
    bool bound = false;            // its mesh has been found (it may have died since)
    uint32_t gridId = 0;           // its place in the grid of attached colliders
    csReversibleTransform placed;  // the mesh transform last copied
  };

  // iEngineListener
  void RegionLoaded(iRegion* region) override;
  void RegionRemoving(iRegion* region) override;
  void MeshRemoving(iMeshWrapper* mesh) override;

  iEngine* Engine();
  void SyncIfStale();
  void AddRegionGeometry(iRegion* region);
  // Puts the static objects in the broadphase's tree of unmoving objects.
  void SettleStatics();
  void RemoveStatic(iMeshWrapper* mesh);
  void BindUnboundColliders();
  // Copies the mesh's place and visibility into the collision object.
  void Place(Attached& a, bool force);
  void TakeOut(Attached& a);
  // Forgets the mesh of a collider whose mesh has gone.
  void Unbind(Attached& a);
  // The capsule to query with exact distances; null for Bullet's own path.
  const btCapsuleShape* CapsuleShortcut(csShapeCollider* shape) const;

  iObjectRegistry* object_reg = nullptr;
  csWeakRef<iEngine> engine;
  bool listening = false;
  csRef<iVirtualClock> clock;
  csTicks syncedAt = 0;
  bool synced = false;
  bool worldChanged = true;

  std::unique_ptr<btDefaultCollisionConfiguration> configuration;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btNullPairCache> pairs;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btCollisionWorld> world;

  std::unordered_map<iMeshWrapper*, std::unique_ptr<csStaticCollisionMesh>> statics;
  std::vector<csWeakRef<iRegion>> knownRegions;
  std::vector<std::unique_ptr<Attached>> attached;
  csPointerIndex<iMeshWrapper, Attached> attachedByMesh;
  size_t unbound = 0;
  bool exactCapsules = true;
  kelvox::collide::AttachedGrid grid;
  std::vector<uint32_t> freeGridIds;
  uint32_t gridIds = 0;
  kelvox::collide::SharedSearch search{grid};
  size_t treeFrom = kTreeFromTriangles;
};
