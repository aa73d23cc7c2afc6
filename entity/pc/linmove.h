// "pclinearmovement": movement by velocity.
#pragma once

#include "entity/api/pc/linmove.h"
#include "entity/pc/pc_common.h"

class celPcLinearMovement : public celPcCommon<celPcLinearMovement, iPcLinearMovement> {
 public:
  explicit celPcLinearMovement(iObjectRegistry* reg) : celPcCommon(reg) {}

  const char* GetName() const override { return "pclinearmovement"; }
  bool InitCD(const csVector3& body, const csVector3& legs, const csVector3& shift,
              iPcCollisionDetection*) override {
    return true;
  }
  void SetPosition(const csVector3& p, float yrot, iSector* s) override {
    position = p;
    yRotation = yrot;
    sector = s;
  }
  void GetLastPosition(csVector3& p, float& yrot, iSector*& s) override {
    p = position;
    yrot = yRotation;
    s = sector;
  }
  csVector3 GetPosition() override { return position; }
  float GetYRotation() override { return yRotation; }
  iSector* GetSector() override { return sector; }
  void SetVelocity(const csVector3& v) override { velocity = v; }
  csVector3 GetVelocity() const override { return velocity; }
  void SetAngularVelocity(const csVector3& w) override { angular = w; }
  void SetAngularVelocity(const csVector3& w, const csVector3&) override { angular = w; }
  csVector3 GetAngularVelocity() const override { return angular; }
  void SetAnchor(iPcMesh*) override {}
  bool IsOnGround() const override { return true; }
  void AddVerticalVelocity(float) override {}

 private:
  csVector3 position, velocity, angular;
  float yRotation = 0;
  iSector* sector = nullptr;
};
