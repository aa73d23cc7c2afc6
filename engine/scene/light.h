// A light of a sector: a point light or the sun.
#pragma once

#include <string>

#include "engine/api/scene.h"

// The setters store what they are given unchecked, except SetDirection, which normalises.
class csLight : public scfImplementation<csLight, iLight> {
 public:
  csLight(const char* name, csLightType type, iSector* sector);
  const char* QueryObjectName() const override { return name.c_str(); }
  csLightType GetType() const override { return type; }
  const csVector3& GetCenter() const override { return center; }
  void SetCenter(const csVector3& pos) override { center = pos; }
  const csVector3& GetDirection() const override { return direction; }
  void SetDirection(const csVector3& dir) override;
  const csColor& GetColor() const override { return color; }
  void SetColor(const csColor& c) override { color = c; }
  float GetCutoffDistance() const override { return radius; }
  void SetCutoffDistance(float r) override { radius = r; }
  iSector* GetSector() const override { return sector; }
  // Only clears the pointer: nothing is unlinked on the sector's side, and GetSector returns null
  // afterwards.
  void ForgetSector() { sector = nullptr; }

 private:
  std::string name;
  csLightType type;
  // A plain pointer without a reference, so it must be cleared through ForgetSector before the
  // sector dies, or GetSector hands out a dangling pointer.
  iSector* sector;
  csVector3 center;
  // Unit length from the start, as SetDirection keeps it.
  csVector3 direction{0, -1, 0};
  csColor color{1, 1, 1};
  float radius = 10.0f;
};
