// "pcsolid" and "pccolldet": collision flags of an entity.
#pragma once

#include "entity/api/pc/solid.h"
#include "entity/pc/pc_common.h"

class celPcSolid : public celPcCommon<celPcSolid, iPcSolid> {
 public:
  explicit celPcSolid(iObjectRegistry* reg) : celPcCommon(reg) {}
  const char* GetName() const override { return "pcsolid"; }
  bool IsSolid() const override { return true; }
};

class celPcCollisionDetection : public celPcCommon<celPcCollisionDetection, iPcCollisionDetection> {
 public:
  explicit celPcCollisionDetection(iObjectRegistry* reg) : celPcCommon(reg) {}
  const char* GetName() const override { return "pccolldet"; }
  bool IsOnGround() const override { return true; }
};
