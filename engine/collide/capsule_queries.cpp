#include "engine/collide/capsule_queries.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btContinuousConvexCollision.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "engine/collide/capsule_box.h"
#include "engine/collide/capsule_triangle.h"
#include "engine/collide/triangle_list_shape.h"

namespace {

// Overlapping triangles of one mesh kept at once; a capsule amid more
// leaves the mesh to Bullet.
constexpr int kMaxMeshContacts = 16;
// Bullet's own bound for "no direction" in a sweep (btSingleSweepCallback).
constexpr btScalar kNoDirection = BT_LARGE_FLOAT;
// Sweeps no longer than this many capsule heights look for objects and
// triangles in the box around the whole sweep, which is cheaper to search
// than along the path while the box stays small.
constexpr btScalar kShortSweepHeights = 2;

csUprightCapsule Dimensions(const btCapsuleShape& shape) {
  return {shape.getHalfHeight(), shape.getRadius()};
}

bool IsUnturned(const btTransform& t) {
  const btMatrix3x3& m = t.getBasis();
  return m[0] == btVector3(1, 0, 0) && m[1] == btVector3(0, 1, 0) && m[2] == btVector3(0, 0, 1);
}

const btBoxShape* AsBox(const btCollisionObject* object) {
  const btCollisionShape* shape = object->getCollisionShape();
  if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return nullptr;
  return static_cast<const btBoxShape*>(shape);
}

// The triangles of one static mesh of the map: a triangle mesh or list held
// in world coordinates, or a height field the object only moves.
struct WorldTriangles {
  const btConcaveShape* shape = nullptr;
  const btBvhTriangleMeshShape* mesh = nullptr;  // the same shape when it is a mesh
  btVector3 offset{0, 0, 0};                     // from the shape's coordinates to the world

  // Every triangle whose bounds meet the world box, in world coordinates.
  void Overlapping(btTriangleCallback* callback, const btVector3& boxMin,
                   const btVector3& boxMax) const {
    shape->processAllTriangles(callback, boxMin - offset, boxMax - offset);
  }
};

bool AsWorldTriangles(const btCollisionObject* object, WorldTriangles& out) {
  const btCollisionShape* shape = object->getCollisionShape();
  const btTransform& t = object->getWorldTransform();
  const bool inWorld = t.getOrigin().isZero() && IsUnturned(t);
  if (shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE && inWorld) {
    out.mesh = static_cast<const btBvhTriangleMeshShape*>(shape);
    out.shape = out.mesh;
    return true;
  }
  if (shape->getShapeType() == FAST_CONCAVE_MESH_PROXYTYPE && inWorld) {
    out.shape = static_cast<const csTriangleListShape*>(shape);
    return true;
  }
  if (shape->getShapeType() == TERRAIN_SHAPE_PROXYTYPE && IsUnturned(t)) {
    out.shape = static_cast<const btHeightfieldTerrainShape*>(shape);
    out.offset = t.getOrigin();
    return true;
  }
  return false;
}

// A triangle as the queries see it: moved from the shape's coordinates to
// the world's.
struct Placed {
  Placed(const btVector3* t, const btVector3& offset)
      : corners{t[0] + offset, t[1] + offset, t[2] + offset} {}
  btVector3 corners[3];
};

// Bullet's continuous collision of the capsule with one triangle, for the
// cases the exact distance leaves undecided.
bool BulletCastTriangle(const btCapsuleShape& capsule, const btVector3& from, const btVector3& to,
                        const btVector3* t, btScalar margin, btScalar& fraction, btVector3& normal,
                        btVector3& point) {
  btTriangleShape triangle(t[0], t[1], t[2]);
  triangle.setMargin(margin);
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver depth;
  btContinuousConvexCollision caster(&capsule, &triangle, &simplex, &depth);
  btConvexCast::CastResult cast;
  cast.m_fraction = 1;
  cast.m_allowedPenetration = 0;
  btTransform start = btTransform::getIdentity(), end = btTransform::getIdentity();
  start.setOrigin(from);
  end.setOrigin(to);
  const btTransform& still = btTransform::getIdentity();
  if (!caster.calcTimeOfImpact(start, end, still, still, cast)) return false;
  if (cast.m_normal.length2() <= btScalar(1e-4)) return false;
  fraction = cast.m_fraction;
  normal = cast.m_normal.normalized();
  point = cast.m_hitPoint;
  return true;
}

// The capsule's sweep against the triangles of one world mesh.
class MeshSweep : public btTriangleCallback {
 public:
  MeshSweep(const btCapsuleShape& shape, const btVector3& from, const btVector3& to,
            const btCollisionObject* object, const WorldTriangles& triangles,
            btCollisionWorld::ConvexResultCallback& result)
      : shape(shape),
        capsule(Dimensions(shape)),
        from(from),
        to(to),
        object(object),
        margin(triangles.shape->getMargin()),
        offset(triangles.offset),
        result(result) {}

  void processTriangle(btVector3* local, int part, int index) override {
    const Placed placed(local, offset);
    const btVector3* t = placed.corners;
    btScalar fraction = 1;
    csCapsuleContact contact;
    btVector3 normal, point;
    switch (CastCapsuleTriangle(capsule, from, to - from, t, margin, fraction, contact)) {
      case csCastOutcome::Miss:
        return;
      case csCastOutcome::Hit:
        normal = contact.normal;
        point = contact.onSurface;
        break;
      case csCastOutcome::Undecided:
        if (!BulletCastTriangle(shape, from, to, t, margin, fraction, normal, point)) return;
        break;
    }
    if (fraction >= 1 || fraction > result.m_closestHitFraction) return;
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = part;
    info.m_triangleIndex = index;
    btCollisionWorld::LocalConvexResult hit(object, &info, normal, point, fraction);
    result.addSingleResult(hit, true);
  }

 private:
  const btCapsuleShape& shape;
  csUprightCapsule capsule;
  btVector3 from, to;
  const btCollisionObject* object;
  btScalar margin;
  btVector3 offset;
  btCollisionWorld::ConvexResultCallback& result;
};

// The objects whose bounds the swept capsule passes. A short sweep finds
// them, and their triangles, in the box around the whole sweep; a long one
// along its path, as Bullet's own sweep does.
class SweepBroadphase : public btBroadphaseRayCallback {
 public:
  SweepBroadphase(const btCapsuleShape& shape, const btVector3& from, const btVector3& to,
                  btCollisionWorld::ConvexResultCallback& result)
      : shape(shape), from(from), to(to), result(result) {
    const btScalar height = 2 * (shape.getHalfHeight() + shape.getRadius());
    shortSweep = (to - from).length2() <= btPow(kShortSweepHeights * height, 2);
    shape.getAabb(btTransform::getIdentity(), boundsMin, boundsMax);
    sweptMin = boundsMin + from;
    sweptMax = boundsMax + from;
    sweptMin.setMin(boundsMin + to);
    sweptMax.setMax(boundsMax + to);
    const btVector3 path = to - from;
    const btVector3 dir = path.fuzzyZero() ? btVector3(0, 0, 0) : path.normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0 ? kNoDirection : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(path);
  }

  void Search(btBroadphaseInterface& broadphase, kelvox::collide::SharedSearch& search) {
    if (shortSweep)
      search.AabbTest(broadphase, sweptMin, sweptMax, *this);
    else
      broadphase.rayTest(from, to, *this, boundsMin, boundsMax);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    // Nothing comes before a contact at the start.
    if (result.m_closestHitFraction == 0) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!result.needsCollision(object->getBroadphaseHandle())) return true;
    WorldTriangles world;
    if (AsWorldTriangles(object, world)) {
      MeshSweep triangles(shape, from, to, object, world, result);
      // A height field finds the cells under the box around the sweep at
      // once, however long it is.
      if (shortSweep || !world.mesh)
        world.Overlapping(&triangles, sweptMin, sweptMax);
      else
        const_cast<btBvhTriangleMeshShape*>(world.mesh)
            ->performConvexcast(&triangles, from, to, boundsMin, boundsMax);
      return true;
    }
    const btBoxShape* box = AsBox(object);
    if (box && SweepBox(*box, object)) return true;
    btTransform start = btTransform::getIdentity(), end = btTransform::getIdentity();
    start.setOrigin(from);
    end.setOrigin(to);
    btCollisionWorld::objectQuerySingle(&shape, start, end, object, object->getCollisionShape(),
                                        object->getWorldTransform(), result, 0);
    return true;
  }

 private:
  // False when the box needs Bullet's answer instead.
  bool SweepBox(const btBoxShape& shape, const btCollisionObject* object) {
    csUprightBox box;
    if (!UprightBox(shape, object->getWorldTransform(), box)) return false;
    btScalar fraction = 1;
    csCapsuleContact contact;
    switch (CastCapsuleBox(Dimensions(this->shape), from, to - from, box, fraction, contact)) {
      case csCastOutcome::Undecided:
        return false;
      case csCastOutcome::Miss:
        return true;
      case csCastOutcome::Hit:
        break;
    }
    if (fraction < result.m_closestHitFraction) {
      btCollisionWorld::LocalConvexResult hit(object, nullptr, contact.normal, contact.onSurface,
                                              fraction);
      result.addSingleResult(hit, true);
    }
    return true;
  }

  const btCapsuleShape& shape;
  btVector3 from, to;
  btCollisionWorld::ConvexResultCallback& result;
  bool shortSweep = true;
  // The capsule's bounds around its centre, and around the whole sweep.
  btVector3 boundsMin, boundsMax, sweptMin, sweptMax;
};

// The triangles of one world mesh that the capsule overlaps.
class MeshOverlaps : public btTriangleCallback {
 public:
  MeshOverlaps(const btCapsuleShape& shape, const btVector3& centre,
               const WorldTriangles& triangles)
      : capsule(Dimensions(shape)),
        centre(centre),
        margin(triangles.shape->getMargin()),
        offset(triangles.offset) {}

  void processTriangle(btVector3* local, int part, int index) override {
    const Placed placed(local, offset);
    const btVector3* t = placed.corners;
    if (undecided || !CapsuleMayTouch(capsule, centre, t, margin)) return;
    csCapsuleContact contact;
    if (!CapsuleTriangleContact(capsule, centre, t, margin, contact) || count == kMaxMeshContacts) {
      undecided = true;
      return;
    }
    if (contact.distance >= 0) return;
    found[count++] = {contact, part, index};
  }

  struct Found {
    csCapsuleContact contact;
    int part = 0, index = 0;
  };
  Found found[kMaxMeshContacts];
  int count = 0;
  // Some triangle needs Bullet's answer: the whole mesh goes to Bullet.
  bool undecided = false;

 private:
  csUprightCapsule capsule;
  btVector3 centre;
  btScalar margin;
  btVector3 offset;
};

// The objects whose bounds the capsule overlaps, as Bullet's contact test
// finds them.
class ContactBroadphase : public btBroadphaseAabbCallback {
 public:
  ContactBroadphase(btCollisionWorld& world, btCollisionObject& probe, const btVector3& boundsMin,
                    const btVector3& boundsMax, btCollisionWorld::ContactResultCallback& result)
      : world(world),
        probe(probe),
        shape(*static_cast<const btCapsuleShape*>(probe.getCollisionShape())),
        boundsMin(boundsMin),
        boundsMax(boundsMax),
        result(result) {}

  bool process(const btBroadphaseProxy* proxy) override {
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (object == &probe || !result.needsCollision(object->getBroadphaseHandle())) return true;
    WorldTriangles triangles;
    if (AsWorldTriangles(object, triangles) && ReportMesh(triangles, object)) return true;
    const btBoxShape* box = AsBox(object);
    if (box && ReportBox(*box, object)) return true;
    world.contactPairTest(&probe, object, result);
    return true;
  }

 private:
  // False when the box needs Bullet's answer instead.
  bool ReportBox(const btBoxShape& shape, const btCollisionObject* object) {
    csUprightBox box;
    csCapsuleContact contact;
    if (!UprightBox(shape, object->getWorldTransform(), box) ||
        !CapsuleBoxContact(Dimensions(this->shape), Centre(), box, contact))
      return false;
    if (contact.distance < 0) Report(object, contact, -1, -1);
    return true;
  }

  // False when the mesh needs Bullet's answer instead.
  bool ReportMesh(const WorldTriangles& triangles, const btCollisionObject* object) {
    MeshOverlaps overlaps(shape, Centre(), triangles);
    triangles.Overlapping(&overlaps, boundsMin, boundsMax);
    if (overlaps.undecided) return false;
    for (int i = 0; i < overlaps.count; ++i) {
      const MeshOverlaps::Found& f = overlaps.found[i];
      Report(object, f.contact, f.part, f.index);
    }
    return true;
  }

  const btVector3& Centre() const { return probe.getWorldTransform().getOrigin(); }

  // One overlap of the capsule (object A) with `object` (B), as Bullet's
  // contact test reports it.
  void Report(const btCollisionObject* object, const csCapsuleContact& contact, int part,
              int index) {
    btCollisionObjectWrapper a(nullptr, &shape, &probe, probe.getWorldTransform(), -1, -1);
    btCollisionObjectWrapper b(nullptr, object->getCollisionShape(), object,
                               object->getWorldTransform(), part, index);
    const btVector3 onCapsule = contact.onSurface + contact.normal * contact.distance;
    btManifoldPoint point(onCapsule - Centre(),
                          object->getWorldTransform().invXform(contact.onSurface), contact.normal,
                          contact.distance);
    point.m_positionWorldOnA = onCapsule;
    point.m_positionWorldOnB = contact.onSurface;
    result.addSingleResult(point, &a, -1, -1, &b, part, index);
  }

  btCollisionWorld& world;
  btCollisionObject& probe;
  const btCapsuleShape& shape;
  btVector3 boundsMin, boundsMax;
  btCollisionWorld::ContactResultCallback& result;
};

}  // namespace

const btCapsuleShape* AsUprightCapsule(const btCollisionShape* shape) {
  if (!shape || shape->getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return nullptr;
  const auto* capsule = static_cast<const btCapsuleShape*>(shape);
  return capsule->getUpAxis() == 1 ? capsule : nullptr;
}

void SweepCapsule(const btCollisionWorld& world, kelvox::collide::SharedSearch& search,
                  const btCapsuleShape& capsule, const btVector3& from, const btVector3& to,
                  btCollisionWorld::ConvexResultCallback& result) {
  SweepBroadphase objects(capsule, from, to, result);
  // Bullet's own sweep searches the same non-const broadphase from a const
  // world.
  objects.Search(*const_cast<btBroadphaseInterface*>(world.getBroadphase()), search);
}

void CapsuleContacts(btCollisionWorld& world, kelvox::collide::SharedSearch& search,
                     btCollisionObject& probe, btCollisionWorld::ContactResultCallback& result) {
  btVector3 boundsMin, boundsMax;
  probe.getCollisionShape()->getAabb(probe.getWorldTransform(), boundsMin, boundsMax);
  ContactBroadphase objects(world, probe, boundsMin, boundsMax, result);
  search.AabbTest(*world.getBroadphase(), boundsMin, boundsMax, objects);
}
