// Bullet result callbacks that honour a csCollisionFilter. Engine-internal.
#pragma once

#include "engine/api/collide.h"
#include "engine/collide/bullet_math.h"
#include "engine/collide/static_geometry.h"

// Contacts whose normal is this close to perpendicular to the motion (about
// three degrees) are grazing: the shape slides along the surface rather than
// into it. Sweeps across the inner edges of a triangle mesh report normals
// tilted by a degree or two, which must not stop a slide.
constexpr btScalar kGrazing = 0.05f;

// Broadphase groups of the two kinds of objects.
constexpr int kStaticGroup = 1 << 6;
constexpr int kAttachedGroup = 1 << 7;

inline int GroupMask(uint32_t kinds) {
  return ((kinds & CS_COLLIDE_STATIC) ? kStaticGroup : 0) |
         ((kinds & CS_COLLIDE_ATTACHED) ? kAttachedGroup : 0);
}

inline const csCollisionOwner* OwnerOf(const btCollisionObject* object) {
  return static_cast<const csCollisionOwner*>(object->getUserPointer());
}

inline bool Accepts(const csCollisionFilter& filter, const btCollisionObject* object) {
  const csCollisionOwner* owner = OwnerOf(object);
  return owner && (!filter.ignoreMesh || owner->mesh != filter.ignoreMesh);
}

inline void Describe(const btCollisionObject* object, csSweepHit& hit) {
  const csCollisionOwner* owner = OwnerOf(object);
  hit.mesh = owner ? owner->mesh : nullptr;
  hit.isStatic = owner && owner->isStatic;
}

// The closest contact of a sweep that the shape moves into, not away from.
class csSweepCallback : public btCollisionWorld::ClosestConvexResultCallback {
 public:
  csSweepCallback(const btVector3& from, const btVector3& to, const csCollisionFilter& filter)
      : ClosestConvexResultCallback(from, to), filter(filter), direction((to - from).normalized()) {
    m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
    m_collisionFilterMask = GroupMask(filter.kinds);
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return ClosestConvexResultCallback::needsCollision(proxy) &&
           Accepts(filter, static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                           bool normalInWorldSpace) override {
    btVector3 normal =
        normalInWorldSpace
            ? result.m_hitNormalLocal
            : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    // Touching a surface the shape slides along or leaves is no contact.
    if (normal.dot(direction) > -kGrazing * normal.length()) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
  }

 private:
  csCollisionFilter filter;
  btVector3 direction;
};

class csRayCallback : public btCollisionWorld::ClosestRayResultCallback {
 public:
  csRayCallback(const btVector3& from, const btVector3& to, const csCollisionFilter& filter)
      : ClosestRayResultCallback(from, to), filter(filter) {
    m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
    m_collisionFilterMask = GroupMask(filter.kinds);
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return ClosestRayResultCallback::needsCollision(proxy) &&
           Accepts(filter, static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }

 private:
  csCollisionFilter filter;
};

// Collects the overlaps of one probe object with the world.
class csContactCallback : public btCollisionWorld::ContactResultCallback {
 public:
  csContactCallback(const btCollisionObject* probe, const csCollisionFilter& filter)
      : probe(probe), filter(filter) {
    m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
    m_collisionFilterMask = GroupMask(filter.kinds);
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return ContactResultCallback::needsCollision(proxy) &&
           Accepts(filter, static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    const btScalar distance = cp.getDistance();
    if (distance >= 0) return 0;
    // The normal lies on B and points toward A: it pushes A out of B.
    btVector3 out = a->getCollisionObject() == probe ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    result.push += FromBullet(out * -distance);
    result.depth = std::max(result.depth, static_cast<float>(-distance));
    ++result.contacts;
    (void)b;
    return 0;
  }

  csPenetration result;

 private:
  const btCollisionObject* probe;
  csCollisionFilter filter;
};
