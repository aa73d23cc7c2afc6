// "pclinearmovement": moves the entity's mesh every frame (at the physical
// layer's CEL_EVENT_PRE point, by the virtual clock's elapsed time).
//
// Position convention: the position is the entity's feet, the origin of its
// mesh (models stand on their origin); with collision on, the collision
// volume stands on it. Y rotation θ faces (−sin θ, 0, −cos θ).
//
// Without InitCD the entity moves by its velocity alone: through everything,
// without gravity. After InitCD it walks: collision with the world and other
// meshes' colliders, gravity, ground, steps (celCharacterMover); while its
// mesh is hidden it stands still.
#pragma once

#include <memory>

#include "engine/api/clock.h"
#include "engine/api/collide.h"
#include "engine/api/scene.h"
#include "entity/api/pc/linmove.h"
#include "entity/api/pc/mesh.h"
#include "entity/pc/mover.h"
#include "entity/pc/pc_common.h"

class celPcLinearMovement
    : public celPcCommon<celPcLinearMovement, iPcLinearMovement, iCelTimerListener> {
 public:
  explicit celPcLinearMovement(iObjectRegistry* reg);
  ~celPcLinearMovement() override;

  const char* GetName() const override { return "pclinearmovement"; }
  void Detach() override;

  // The collision volume: a capsule as wide as the wider of body and legs,
  // as tall as both together, stepping over ledges up to the legs' height.
  bool InitCD(const csVector3& body, const csVector3& legs, const csVector3& shift,
              iPcCollisionDetection* pcCollDet) override;
  void SetPosition(const csVector3& pos, float yrot, iSector* sector) override;
  void GetLastPosition(csVector3& pos, float& yrot, iSector*& sector) override;
  csVector3 GetPosition() override;
  float GetYRotation() override;
  iSector* GetSector() override;
  // With collision on, the Y of the velocity is ignored: gravity and jumps
  // (AddVerticalVelocity) move the entity up and down.
  void SetVelocity(const csVector3& vel) override { velocity = vel; }
  csVector3 GetVelocity() const override { return velocity; }
  void SetAngularVelocity(const csVector3& angvel) override;
  void SetAngularVelocity(const csVector3& angvel, const csVector3& yrot) override;
  csVector3 GetAngularVelocity() const override { return angular; }
  void SetAnchor(iPcMesh* anchor) override;
  bool IsOnGround() const override { return mover && state.onGround; }
  void AddVerticalVelocity(float speed) override;
  void SetGravity(float g) override;
  float GetGravity() const override { return gravity; }
  void SetGroundFollow(float reach) override;
  float GetGroundFollow() const override { return groundReach; }

  void TickEveryFrame() override;

  // Moves by `seconds` now, as one frame does.
  void Advance(float seconds);

 private:
  iMeshWrapper* Mesh();
  // Whether the entity's mesh is hidden.
  bool Hidden();
  // Reads the mesh's placement, which others may have changed.
  void Pull();
  // Writes the placement to the mesh and tells the collide system.
  void Push();
  // A character just placed stands on the ground below it, if near.
  void Settle();
  void Turn(float seconds);
  void BindAnchor();
  // The height of the ground under `at` within the follow reach; false
  // where there is none.
  bool GroundUnder(const csVector3& at, float& height);
  // Takes the height over the ground the entity has now as the one to keep.
  void MeasureHover();
  void FollowAnchor();

  csRef<iVirtualClock> clock;
  csRef<iCollideSystem> collideSystem;
  csWeakRef<iPcMesh> pcmesh;
  bool listening = false;

  csVector3 position;
  float yRotation = 0;
  csWeakRef<iSector> sector;
  // Set while a placement waits for the entity's mesh to exist.
  bool pendingPlacement = false;

  csVector3 velocity;
  csVector3 angular;
  bool hasTargetYRotation = false;
  float targetYRotation = 0;

  float gravity = celCharacterMover::kGravity;
  std::unique_ptr<celCharacterMover> mover;
  celCharacterState state;

  // Following the ground without collision: how far down it is looked for
  // and the height over it that is kept (while `hovering`).
  csRef<iCollideSystem> groundProbe;
  float groundReach = 0;
  float hoverHeight = 0;
  bool hovering = false;

  csWeakRef<iPcMesh> anchor;
  bool anchorBound = false;
  csReversibleTransform anchorOffset;  // this mesh in the anchor's frame
};
