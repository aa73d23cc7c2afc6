#include "engine/collide/collide_system.h"

#include <algorithm>

#include "engine/collide/capsule_queries.h"
#include "engine/collide/query_callbacks.h"
#include "engine/scene/render_mesh.h"

namespace {

bool SameTransform(const csReversibleTransform& a, const csReversibleTransform& b) {
  const csMatrix3& m = a.GetThis2Other();
  const csMatrix3& n = b.GetThis2Other();
  return a.GetOrigin() == b.GetOrigin() && m.m11 == n.m11 && m.m12 == n.m12 && m.m13 == n.m13 &&
         m.m21 == n.m21 && m.m22 == n.m22 && m.m23 == n.m23 && m.m31 == n.m31 && m.m32 == n.m32 &&
         m.m33 == n.m33;
}

csShapeCollider* AsShape(iCollider* collider) { return dynamic_cast<csShapeCollider*>(collider); }

// Only queries run, so the pools of contact points and collision
// algorithms a simulation fills stay nearly empty; Bullet's default of
// 4096 each is 4 MB set aside for nothing.
constexpr int kPoolSize = 64;
// The tree of the map's static objects is rebuilt top-down, splitting down
// to groups this small (which Bullet then pairs bottom-up).
constexpr int kStaticTreeGroup = 32;
// A moving collider's bounds in the broadphase's tree reach this many of
// its half sizes ahead of it, so that a character walking on is put back
// in the tree every few frames rather than every frame (each time a walk
// through nodes spread over the heap). The capsule queries read the exact
// bounds from the grid of attached colliders.
constexpr btScalar kMovingBoundsAhead = 1;

btDefaultCollisionConstructionInfo SmallPools() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = kPoolSize;
  info.m_defaultMaxCollisionAlgorithmPoolSize = kPoolSize;
  return info;
}

}  // namespace

csCollideSystem::csCollideSystem()
    : configuration(std::make_unique<btDefaultCollisionConfiguration>(SmallPools())),
      dispatcher(std::make_unique<btCollisionDispatcher>(configuration.get())),
      // Only queries run here, never a simulation step: the broadphase
      // need not keep pairs of overlapping objects.
      pairs(std::make_unique<btNullPairCache>()),
      broadphase(std::make_unique<btDbvtBroadphase>(pairs.get())),
      world(std::make_unique<btCollisionWorld>(dispatcher.get(), broadphase.get(),
                                               configuration.get())) {
  broadphase->m_deferedcollide = true;
  broadphase->setVelocityPrediction(kMovingBoundsAhead);
}

csCollideSystem::~csCollideSystem() {
  if (engine && listening) engine->RemoveListener(this);
  for (auto& a : attached) TakeOut(*a);
  for (auto& [mesh, s] : statics) world->removeCollisionObject(s->Object());
  statics.clear();
}

bool csCollideSystem::Initialize(iObjectRegistry* reg) {
  object_reg = reg;
  clock = csQueryRegistry<iVirtualClock>(reg);
  Engine();
  return true;
}

iEngine* csCollideSystem::Engine() {
  if (!engine && object_reg && !listening) {
    csRef<iEngine> e = csQueryRegistry<iEngine>(object_reg);
    engine = e;
    if (engine) {
      engine->AddListener(this);
      listening = true;
    }
  }
  return engine;
}

// ---- Shapes ---------------------------------------------------------------------

csPtr<iCollider> csCollideSystem::CreateCollider(iPolygonMesh* mesh) {
  return csPtr<iCollider>(csShapeCollider::FromPolygonMesh(mesh).Release());
}

csPtr<iCollider> csCollideSystem::CreateCapsuleCollider(float radius, float height) {
  return csPtr<iCollider>(csShapeCollider::Capsule(radius, height).Release());
}

// ---- Keeping the world in step with the engine -------------------------------------

void csCollideSystem::SyncIfStale() {
  bool stale = worldChanged || !synced || !clock || clock->GetCurrentTicks() != syncedAt;
  if (stale) Synchronize();
}

void csCollideSystem::Synchronize() {
  if (iEngine* e = Engine()) {
    // Regions loaded before this system listened, or filled without the
    // loader's announcement.
    knownRegions.erase(std::remove_if(knownRegions.begin(), knownRegions.end(),
                                      [](const csWeakRef<iRegion>& r) { return !r; }),
                       knownRegions.end());
    if (knownRegions.size() != e->GetRegionCount()) {
      for (size_t i = 0; i < e->GetRegionCount(); ++i) {
        iRegion* region = e->GetRegion(i);
        bool known = std::any_of(knownRegions.begin(), knownRegions.end(),
                                 [region](const csWeakRef<iRegion>& r) { return r == region; });
        if (!known) RegionLoaded(region);
      }
    }
  }
  if (unbound > 0) BindUnboundColliders();
  for (auto& a : attached) {
    if (!a->mesh && a->owner.mesh) Unbind(*a);
    Place(*a, false);
  }
  synced = true;
  worldChanged = false;
  if (clock) syncedAt = clock->GetCurrentTicks();
}

void csCollideSystem::RegionLoaded(iRegion* region) {
  if (!region) return;
  if (std::none_of(knownRegions.begin(), knownRegions.end(),
                   [region](const csWeakRef<iRegion>& r) { return r == region; }))
    knownRegions.emplace_back(region);
  AddRegionGeometry(region);
  worldChanged = true;
}

void csCollideSystem::AddRegionGeometry(iRegion* region) {
  const size_t before = statics.size();
  for (size_t i = 0; i < region->GetMeshCount(); ++i) {
    iMeshWrapper* mesh = region->GetMesh(i);
    if (!mesh || !mesh->IsCollidable() || statics.count(mesh)) continue;
    csRef<iStaticMeshObject> geometry = scfQueryInterface<iStaticMeshObject>(mesh->GetMeshObject());
    if (!geometry) continue;
    std::unique_ptr<csStaticCollisionMesh> shape =
        csStaticCollisionMesh::Build(mesh, geometry, treeFrom);
    if (!shape) continue;
    world->addCollisionObject(shape->Object(), kStaticGroup, btBroadphaseProxy::AllFilter);
    statics.emplace(mesh, std::move(shape));
  }
  if (statics.size() != before) SettleStatics();
}

void csCollideSystem::SettleStatics() {
  // The broadphase keeps objects that have not moved for two of its
  // updates in a tree of their own. Only queries run here, never the update
  // that moves them there, so the map's static objects would share one tree
  // with the moving colliders, grown by insertion in load order: a deep
  // tree of large boxes that every query of every character walks. Two
  // updates move them (nothing is paired: the pair cache keeps nothing),
  // and the fixed tree is then built balanced once. A collider that moves
  // later goes back to the tree of moving objects by itself.
  broadphase->calculateOverlappingPairs(dispatcher.get());
  broadphase->calculateOverlappingPairs(dispatcher.get());
  broadphase->m_sets[1].optimizeTopDown(kStaticTreeGroup);
  search.Forget();
}

void csCollideSystem::RegionRemoving(iRegion* region) {
  for (auto it = statics.begin(); it != statics.end();) {
    iMeshWrapper* mesh = it->second->Mesh();
    if (!mesh || mesh->GetRegion() == region) {
      world->removeCollisionObject(it->second->Object());
      search.Forget();
      it = statics.erase(it);
    } else {
      ++it;
    }
  }
  knownRegions.erase(
      std::remove_if(knownRegions.begin(), knownRegions.end(),
                     [region](const csWeakRef<iRegion>& r) { return !r || r == region; }),
      knownRegions.end());
  worldChanged = true;
}

void csCollideSystem::MeshRemoving(iMeshWrapper* mesh) {
  RemoveStatic(mesh);
  if (Attached* a = attachedByMesh.Find(mesh)) Unbind(*a);
  worldChanged = true;
}

void csCollideSystem::RemoveStatic(iMeshWrapper* mesh) {
  auto it = statics.find(mesh);
  if (it == statics.end()) return;
  world->removeCollisionObject(it->second->Object());
  search.Forget();
  statics.erase(it);
}

size_t csCollideSystem::GetStaticTriangleCount() const {
  size_t n = 0;
  for (const auto& [mesh, s] : statics) n += s->TriangleCount();
  return n;
}

const btCollisionShape* csCollideSystem::GetStaticShape(iMeshWrapper* mesh) {
  SyncIfStale();
  auto it = statics.find(mesh);
  return it == statics.end() ? nullptr : it->second->Object()->getCollisionShape();
}

size_t csCollideSystem::GetAttachedColliderCount() const {
  return static_cast<size_t>(
      std::count_if(attached.begin(), attached.end(), [](const auto& a) { return a->inWorld; }));
}

// ---- Attached colliders -------------------------------------------------------------

void csCollideSystem::Attach(csColliderWrapper* wrapper) {
  auto* shape = AsShape(wrapper->GetCollider());
  if (!shape) return;
  auto a = std::make_unique<Attached>();
  a->wrapper = wrapper;
  a->shape = shape;
  a->object.setCollisionShape(shape->Shape());
  a->object.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
  a->object.setUserPointer(&a->owner);
  if (freeGridIds.empty()) {
    a->gridId = gridIds++;
  } else {
    a->gridId = freeGridIds.back();
    freeGridIds.pop_back();
  }
  attached.push_back(std::move(a));
  ++unbound;
  worldChanged = true;
  // The mesh is usually placed already: find it now rather than next frame.
  BindUnboundColliders();
}

void csCollideSystem::Detach(csColliderWrapper* wrapper) {
  auto it = std::find_if(attached.begin(), attached.end(),
                         [wrapper](const auto& a) { return a->wrapper == wrapper; });
  if (it == attached.end()) return;
  Attached& a = **it;
  Unbind(a);
  if (!a.bound) --unbound;
  freeGridIds.push_back(a.gridId);
  std::swap(*it, attached.back());
  attached.pop_back();
}

iMeshWrapper* csCollideSystem::FindMesh(csColliderWrapper* wrapper) {
  if (unbound > 0) BindUnboundColliders();
  for (const auto& a : attached)
    if (a->wrapper == wrapper) return a->mesh;
  return nullptr;
}

void csCollideSystem::BindUnboundColliders() {
  iEngine* e = Engine();
  if (!e) return;
  // A wrapper knows only the object it hangs on; find the mesh whose
  // object that is among the meshes placed in sectors.
  for (size_t s = 0; s < e->GetSectorCount() && unbound > 0; ++s) {
    iSector* sector = e->GetSector(s);
    for (size_t m = 0; m < sector->GetMeshCount() && unbound > 0; ++m) {
      iMeshWrapper* mesh = sector->GetMesh(m);
      iObject* object = mesh->QueryObject();
      if (!object || object->GetChildCount() == 0 || attachedByMesh.Find(mesh)) continue;
      for (auto& a : attached) {
        if (a->bound || a->wrapper->GetParent() != object) continue;
        a->bound = true;
        a->mesh = mesh;
        a->owner.mesh = mesh;
        attachedByMesh.Set(mesh, a.get());
        --unbound;
        Place(*a, true);
        break;
      }
    }
  }
}

void csCollideSystem::MeshMoved(iMeshWrapper* mesh) {
  if (Attached* a = attachedByMesh.Find(mesh)) Place(*a, false);
}

void csCollideSystem::Place(Attached& a, bool force) {
  iMeshWrapper* mesh = a.mesh;
  if (!mesh || !mesh->IsInEngine() || mesh->IsHidden() ||
      mesh->GetMovable()->GetSectors().empty()) {
    TakeOut(a);
    return;
  }
  const csReversibleTransform& t = mesh->GetMovable()->GetTransform();
  bool moved = force || !a.inWorld || !SameTransform(t, a.placed);
  if (moved) {
    a.placed = t;
    btTransform bt = ToBullet(t);
    bt.setOrigin(bt * ToBullet(a.shape->Centre()));
    a.object.setWorldTransform(bt);
  }
  if (!a.inWorld) {
    world->addCollisionObject(&a.object, kAttachedGroup, btBroadphaseProxy::AllFilter);
    a.inWorld = true;
  } else if (moved) {
    world->updateSingleAabb(&a.object);
  } else {
    return;
  }
  const btBroadphaseProxy* proxy = a.object.getBroadphaseHandle();
  grid.Place(a.gridId, proxy, proxy->m_aabbMin, proxy->m_aabbMax);
  search.Forget();
}

void csCollideSystem::Unbind(Attached& a) {
  TakeOut(a);
  if (attachedByMesh.Find(a.owner.mesh) == &a) attachedByMesh.Erase(a.owner.mesh);
  a.mesh = nullptr;
  a.owner.mesh = nullptr;
}

void csCollideSystem::TakeOut(Attached& a) {
  if (!a.inWorld) return;
  world->removeCollisionObject(&a.object);
  grid.Remove(a.gridId);
  search.Forget();
  a.inWorld = false;
}

// ---- Queries ----------------------------------------------------------------------

const btCapsuleShape* csCollideSystem::CapsuleShortcut(csShapeCollider* shape) const {
  return exactCapsules ? AsUprightCapsule(shape->Shape()) : nullptr;
}

bool csCollideSystem::Sweep(iCollider* collider, const csVector3& from, const csVector3& to,
                            const csCollisionFilter& filter, csSweepHit& hit) {
  csShapeCollider* shape = AsShape(collider);
  if (!shape || !from.IsFinite() || !to.IsFinite() || (to - from).SquaredNorm() == 0) return false;
  SyncIfStale();
  btVector3 a = ToBullet(from), b = ToBullet(to);
  csSweepCallback cb(a, b, filter);
  if (const btCapsuleShape* capsule = CapsuleShortcut(shape))
    SweepCapsule(*world, search, *capsule, a, b, cb);
  else
    world->convexSweepTest(shape->Shape(), Translation(from), Translation(to), cb);
  if (!cb.hasHit()) return false;
  hit.fraction = static_cast<float>(cb.m_closestHitFraction);
  hit.point = FromBullet(cb.m_hitPointWorld);
  btVector3 n = cb.m_hitNormalWorld;
  hit.normal = n.length2() > 0 ? FromBullet(n.normalized()) : csVector3(0, 1, 0);
  Describe(cb.m_hitCollisionObject, hit);
  return true;
}

bool csCollideSystem::CollideRay(const csVector3& from, const csVector3& to,
                                 const csCollisionFilter& filter, csSweepHit& hit) {
  if (!from.IsFinite() || !to.IsFinite() || (to - from).SquaredNorm() == 0) return false;
  SyncIfStale();
  csRayCallback cb(ToBullet(from), ToBullet(to), filter);
  world->rayTest(ToBullet(from), ToBullet(to), cb);
  if (!cb.hasHit()) return false;
  hit.fraction = static_cast<float>(cb.m_closestHitFraction);
  hit.point = FromBullet(cb.m_hitPointWorld);
  btVector3 n = cb.m_hitNormalWorld;
  hit.normal = n.length2() > 0 ? FromBullet(n.normalized()) : csVector3(0, 1, 0);
  Describe(cb.m_collisionObject, hit);
  return true;
}

bool csCollideSystem::Penetration(iCollider* collider, const csVector3& pos,
                                  const csCollisionFilter& filter, csPenetration& out) {
  out = csPenetration();
  csShapeCollider* shape = AsShape(collider);
  if (!shape || !pos.IsFinite()) return false;
  SyncIfStale();
  btCollisionObject probe;
  probe.setCollisionShape(shape->Shape());
  probe.setWorldTransform(Translation(pos));
  csContactCallback cb(&probe, filter);
  if (CapsuleShortcut(shape))
    CapsuleContacts(*world, search, probe, cb);
  else
    world->contactTest(&probe, cb);
  out = cb.result;
  return out.contacts > 0;
}
