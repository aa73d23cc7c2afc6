/*
 * Moves an entity's mesh each frame in one of three ways: by plain velocity, by a character mover
 * with collision, or fixed to an anchor mesh. Pull reads the mesh's placement into position,
 * yRotation and sector, a frame's motion changes these, and Push writes them back, so moves made
 * by others become the new starting point. A placement given before the mesh exists stays pending
 * and then wins over the mesh's own. Once InitCD has made the mover, the kept height over the
 * ground plays no part.
 */
#include "entity/pc/linmove.h"

#include <algorithm>
#include <cmath>

#include "engine/api/reporter.h"

namespace {

constexpr const char* kMsgId = "cel.pcfactory.linmove";
constexpr float kPi = 3.14159265359f;
constexpr float kTwoPi = 2 * kPi;
// A mesh rotation further than this from the one written last was made by
// someone else; the Y rotation is then read back from the mesh.
constexpr float kRotationSlack = 1e-4f;
// A ground-following entity looks for the ground from this far above itself,
// so that it climbs a rising slope.
constexpr float kGroundClimb = 2.0f;

// `angle` in [0, 2π).
float Wrap(float angle) {
  if (!std::isfinite(angle)) return 0;
  angle = std::fmod(angle, kTwoPi);
  if (angle < 0) angle += kTwoPi;
  // A tiny negative angle plus 2π can round to 2π itself, which would lie outside the range, so it
  // becomes 0.
  return angle >= kTwoPi ? 0.0f : angle;
}

// The turn from `from` to `to` the shorter way round, in (−π, π].
float ShortestTurn(float from, float to) {
  // From 0.2 to 6.0 the difference 5.8 exceeds π and becomes about −0.48; from 6.0 to 0.2 it wraps
  // to about +0.48.
  float d = Wrap(to - from);
  return d > kPi ? d - kTwoPi : d;
}

// The product a·b: applied to a vector, it does b first and then a.
csMatrix3 Multiply(const csMatrix3& a, const csMatrix3& b) {
  return {
      a.m11 * b.m11 + a.m12 * b.m21 + a.m13 * b.m31, a.m11 * b.m12 + a.m12 * b.m22 + a.m13 * b.m32,
      a.m11 * b.m13 + a.m12 * b.m23 + a.m13 * b.m33, a.m21 * b.m11 + a.m22 * b.m21 + a.m23 * b.m31,
      a.m21 * b.m12 + a.m22 * b.m22 + a.m23 * b.m32, a.m21 * b.m13 + a.m22 * b.m23 + a.m23 * b.m33,
      a.m31 * b.m11 + a.m32 * b.m21 + a.m33 * b.m31, a.m31 * b.m12 + a.m32 * b.m22 + a.m33 * b.m32,
      a.m31 * b.m13 + a.m32 * b.m23 + a.m33 * b.m33};
}

}  // namespace

celPcLinearMovement::celPcLinearMovement(iObjectRegistry* reg)
    : celPcCommon(reg), clock(csQueryRegistry<iVirtualClock>(reg)) {
  if (pl) {
    pl->CallbackEveryFrame(this, CEL_EVENT_PRE);
    listening = true;
  }
}

celPcLinearMovement::~celPcLinearMovement() { Detach(); }

void celPcLinearMovement::Detach() {
  if (pl && listening) pl->RemoveCallbackEveryFrame(this, CEL_EVENT_PRE);
  listening = false;
}

// Looks the mesh property class up on demand, so it may be added to the entity after this one. The
// result can be null, and callers must check it.
iMeshWrapper* celPcLinearMovement::Mesh() {
  if (!pcmesh && entity) {
    csRef<iPcMesh> found = celQueryPropertyClassEntity<iPcMesh>(entity);
    pcmesh = found;
  }
  return pcmesh ? pcmesh->GetMesh() : nullptr;
}

bool celPcLinearMovement::InitCD(const csVector3& body, const csVector3& legs,
                                 const csVector3& shift, iPcCollisionDetection*) {
  if (!collideSystem) collideSystem = csQueryRegistry<iCollideSystem>(object_reg);
  if (!collideSystem) {
    csReport(object_reg, CS_REPORTER_SEVERITY_WARNING, kMsgId,
             "no collide system: entity '%s' moves without collision",
             entity ? entity->GetName() : "");
    return false;
  }
  celCharacterShape shape;
  // With body (0.8, 1.2, 0.6) and legs (0.5, 0.4, 0.5) the radius is 0.4, the height 1.6 and the
  // step height 0.4.
  shape.radius = 0.5f * std::max({body.x, body.z, legs.x, legs.z});
  shape.height = body.y + legs.y;
  shape.stepHeight = legs.y;
  shape.shift = shift;
  mover = std::make_unique<celCharacterMover>(collideSystem, shape);
  mover->SetGravity(gravity);
  Pull();
  state.feet = position;
  Settle();
  return mover->IsValid();
}

// Ends any fall or jump, then lets the mover adjust the feet. The mesh is written again only if
// they changed, and a placement still pending is left alone.
void celPcLinearMovement::Settle() {
  state.verticalSpeed = 0;
  state.onGround = false;
  if (!mover || !Mesh() || pendingPlacement) return;
  if (mover->Place(state, Mesh()) && !(state.feet == position)) {
    position = state.feet;
    Push();
  }
}

// ---- Placement --------------------------------------------------------------------

bool celPcLinearMovement::Hidden() {
  Mesh();
  return pcmesh && !pcmesh->IsVisible();
}

void celPcLinearMovement::Pull() {
  iMeshWrapper* mesh = Mesh();
  if (!mesh) return;
  if (pendingPlacement) {
    // The mesh has appeared since the placement was asked for. Reading it now would overwrite that
    // placement, so it is written instead.
    Push();
    return;
  }
  iMovable* movable = mesh->GetMovable();
  position = movable->GetPosition();
  const auto& sectors = movable->GetSectors();
  sector = sectors.empty() ? nullptr : sectors.front();
  const csMatrix3& m = movable->GetTransform().GetThis2Other();
  // Comparing sine and cosine keeps the stored angle exact while the mesh still agrees with it,
  // even one beyond 2π such as 7.0. Only a real difference is read back, wrapped into [0, 2π).
  if (std::fabs(m.m11 - std::cos(yRotation)) > kRotationSlack ||
      std::fabs(m.m13 - std::sin(yRotation)) > kRotationSlack)
    yRotation = Wrap(std::atan2(m.m13, m.m11));
}

void celPcLinearMovement::Push() {
  iMeshWrapper* mesh = Mesh();
  if (!mesh) {
    // position, yRotation and sector keep the wanted placement until a later Pull or Push finds
    // the mesh.
    pendingPlacement = true;
    return;
  }
  pendingPlacement = false;
  iMovable* movable = mesh->GetMovable();
  movable->SetPosition(sector, position);
  movable->GetTransform().SetThis2Other(csYRotMatrix3(yRotation));
  movable->UpdateMove();
  if (collideSystem) collideSystem->MeshMoved(mesh);
}

void celPcLinearMovement::SetPosition(const csVector3& pos, float yrot, iSector* s) {
  if (!pos.IsFinite()) return;
  position = pos;
  yRotation = std::isfinite(yrot) ? yrot : 0.0f;
  sector = s;
  state.feet = pos;
  // The mesh must have its new place before Settle tests it against the world. The height to hover
  // at is then measured from there, so placing the entity higher makes it keep the greater height.
  Push();
  Settle();
  MeasureHover();
}

void celPcLinearMovement::SetGroundFollow(float reach) {
  if (!std::isfinite(reach) || reach < 0) return;
  bool wasFollowing = groundReach > 0;
  groundReach = reach;
  // A change of reach in flight keeps the height already held.
  if (!wasFollowing || !hovering) MeasureHover();
}

bool celPcLinearMovement::GroundUnder(const csVector3& at, float& height) {
  if (!groundProbe) groundProbe = csQueryRegistry<iCollideSystem>(object_reg);
  if (!groundProbe) return false;
  csCollisionFilter filter;
  filter.kinds = CS_COLLIDE_STATIC;
  filter.ignoreMesh = Mesh();
  csSweepHit hit;
  // With the entity at height 10 and a reach of 5, the ray runs from 12 down to 5. Only static
  // colliders count, and the entity's own mesh is left out.
  csVector3 top(at.x, at.y + kGroundClimb, at.z), bottom(at.x, at.y - groundReach, at.z);
  if (!groundProbe->CollideRay(top, bottom, filter, hit)) return false;
  height = hit.point.y;
  return true;
}

void celPcLinearMovement::MeasureHover() {
  hovering = false;
  if (groundReach <= 0 || mover || !sector) return;
  float ground = 0;
  if (!GroundUnder(position, ground)) return;
  // At height 3.0 over ground at 1.8 the kept height is 1.2; where the ground rises to 2.5,
  // Advance puts the entity at 3.7.
  hoverHeight = position.y - ground;
  hovering = true;
}

void celPcLinearMovement::GetLastPosition(csVector3& pos, float& yrot, iSector*& s) {
  Pull();
  pos = position;
  yrot = yRotation;
  s = sector;
}

csVector3 celPcLinearMovement::GetPosition() {
  Pull();
  return position;
}

float celPcLinearMovement::GetYRotation() {
  Pull();
  return yRotation;
}

iSector* celPcLinearMovement::GetSector() {
  Pull();
  return sector;
}

// ---- Motion ------------------------------------------------------------------------

void celPcLinearMovement::SetAngularVelocity(const csVector3& angvel) {
  angular = angvel;
  // Drops the target of an earlier call, so this turn goes on until the velocity changes.
  hasTargetYRotation = false;
}

void celPcLinearMovement::SetAngularVelocity(const csVector3& angvel, const csVector3& yrot) {
  angular = angvel;
  hasTargetYRotation = std::isfinite(yrot.y);
  targetYRotation = yrot.y;
}

void celPcLinearMovement::AddVerticalVelocity(float speed) {
  // Adds to the present speed, so a push upwards during a fall first has to cancel the fall.
  // Without a mover it has no effect.
  if (mover && std::isfinite(speed)) state.verticalSpeed += speed;
}

void celPcLinearMovement::SetGravity(float g) {
  if (!std::isfinite(g) || g < 0) return;
  gravity = g;
  if (mover) mover->SetGravity(g);
}

void celPcLinearMovement::SetAnchor(iPcMesh* a) {
  anchor = a;
  anchorBound = false;
  // Keep the place relative to the anchor as it is now, before either moves.
  if (anchor) BindAnchor();
}

void celPcLinearMovement::BindAnchor() {
  iMeshWrapper* target = anchor->GetMesh();
  if (!target || !Mesh()) return;
  const csReversibleTransform& t = target->GetMovable()->GetTransform();
  Pull();
  // The transpose of a rotation is its inverse, so this is the entity's rotation as seen from the
  // anchor. FollowAnchor multiplies by the anchor's rotation to get it back.
  csMatrix3 rel = Multiply(t.GetThis2Other().GetTranspose(), csYRotMatrix3(yRotation));
  anchorOffset = csReversibleTransform(rel, t.Other2This(position));
  anchorBound = true;
}

void celPcLinearMovement::TickEveryFrame() {
  if (clock) Advance(clock->GetElapsedSeconds());
}

void celPcLinearMovement::Turn(float seconds) {
  if (!std::isfinite(angular.y) || angular.y == 0) return;
  if (!hasTargetYRotation) {
    // A positive angular velocity lowers the angle here. With a target, its sign is ignored and
    // the shorter way round decides.
    yRotation = Wrap(yRotation - angular.y * seconds);
    return;
  }
  float left = ShortestTurn(yRotation, targetYRotation);
  float step = std::fabs(angular.y) * seconds;
  // Testing against the whole step prevents overshooting: with 0.05 left and a step of 0.1 the
  // turn ends on the target instead of swinging around it.
  if (std::fabs(left) <= step) {
    // Arrived: exactly the rotation asked for, and the turn ends.
    yRotation = targetYRotation;
    angular = csVector3(0, 0, 0);
    hasTargetYRotation = false;
  } else {
    yRotation = Wrap(yRotation + (left > 0 ? step : -step));
  }
}

void celPcLinearMovement::Advance(float seconds) {
  if (!(seconds > 0) || !std::isfinite(seconds)) return;
  if (anchor) {
    FollowAnchor();
    return;
  }
  // Delivers a waiting placement even when the entity has no velocity and the next check would
  // return.
  if (pendingPlacement) Pull();
  bool moving = velocity.SquaredNorm() > 0 || angular.y != 0;
  // An entity with a mover goes on even at zero velocity, since gravity may still act on it.
  if (!moving && !mover) return;
  // A hidden walker takes no part in the world (its collider is out of it
  // too): it stands still, neither falling nor turning, and goes on with the
  // velocities it keeps once it is shown again.
  if (mover && Hidden()) return;
  Pull();
  Turn(seconds);
  // The velocity is relative to the entity, so it is rotated after Turn and follows this frame's
  // heading: (0, 0, −1) moves it the way it faces.
  csVector3 world = csYRotMatrix3(yRotation) * velocity;
  if (mover) {
    if (!(state.feet == position)) {
      // Placed or moved by someone else since the last frame.
      state.feet = position;
    }
    mover->Move(state, world, seconds, Mesh());
    position = state.feet;
  } else if (world.IsFinite()) {
    csVector3 next = position + world * seconds;
    float ground = 0;
    // Where no ground is found within reach, the height simply follows the velocity.
    if (hovering && GroundUnder(next, ground)) next.y = ground + hoverHeight;
    if (next.IsFinite()) position = next;
  }
  Push();
}

void celPcLinearMovement::FollowAnchor() {
  iMeshWrapper* target = anchor->GetMesh();
  iMeshWrapper* mesh = Mesh();
  if (!target || !mesh) return;
  // Binding fails while either mesh is absent, so it is tried again here once both exist.
  if (!anchorBound) BindAnchor();
  if (!anchorBound) return;
  const csReversibleTransform& t = target->GetMovable()->GetTransform();
  const auto& sectors = target->GetMovable()->GetSectors();
  sector = sectors.empty() ? nullptr : sectors.front();
  position = t.This2Other(anchorOffset.GetOrigin());
  iMovable* movable = mesh->GetMovable();
  movable->SetPosition(sector, position);
  csMatrix3 rot = Multiply(t.GetThis2Other(), anchorOffset.GetThis2Other());
  // Writes the full rotation, including any tilt of the anchor. Push would write only the Y
  // rotation, which is kept separately below.
  movable->GetTransform().SetThis2Other(rot);
  yRotation = Wrap(std::atan2(rot.m13, rot.m11));
  movable->UpdateMove();
}
