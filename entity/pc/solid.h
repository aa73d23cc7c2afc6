// "pcsolid" and "pccolldet": collision flags of an entity. Movement with
// collision lives in the linear movement (InitCD); these only answer for it.
#pragma once

#include "entity/api/pc/linmove.h"
#include "entity/api/pc/solid.h"
#include "entity/pc/pc_common.h"

// The entity's mesh blocks others: colliders are attached to meshes with
// csColliderWrapper, so this only records the wish.
class celPcSolid : public celPcCommon<celPcSolid, iPcSolid> {
 public:
  explicit celPcSolid(iObjectRegistry* reg) : celPcCommon(reg) {}
  const char* GetName() const override { return "pcsolid"; }
  bool IsSolid() const override { return true; }
};

// Whether the entity stands on the ground, as its linear movement knows.
class celPcCollisionDetection : public celPcCommon<celPcCollisionDetection, iPcCollisionDetection> {
 public:
  explicit celPcCollisionDetection(iObjectRegistry* reg) : celPcCommon(reg) {}
  const char* GetName() const override { return "pccolldet"; }
  bool IsOnGround() const override {
    csRef<iPcLinearMovement> move = celQueryPropertyClassEntity<iPcLinearMovement>(entity);
    return move && move->IsOnGround();
  }
};
