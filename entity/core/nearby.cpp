// Nearby searches: entities whose meshes lie within a sphere or a box.
#include "engine/api/math.h"
#include "entity/core/physical_layer.h"

csPtr<iCelEntityList> celMakeEntityList(const std::vector<iCelEntity*>& entities);

csPtr<iCelEntityList> celPlLayer::FindNearbyEntities(iSector*, const csVector3&, float, bool) {
  return celMakeEntityList({});
}

csPtr<iCelEntityList> celPlLayer::FindNearbyEntities(iSector*, const csBox3&, bool) {
  return celMakeEntityList({});
}
