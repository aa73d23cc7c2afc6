/*
 * Builds a light and keeps its direction at unit length, straight down when given a zero vector.
 */
#include "engine/scene/light.h"

csLight::csLight(const char* name, csLightType type, iSector* sector)
    : name(name ? name : ""), type(type), sector(sector) {}

void csLight::SetDirection(const csVector3& dir) {
  float len = dir.Norm();
  direction = len > 0 ? dir / len : csVector3(0, -1, 0);
}
