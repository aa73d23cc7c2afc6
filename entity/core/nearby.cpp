// Nearby searches: entities whose meshes lie within a sphere or a box. The
// engine finds the meshes; each entity's pcmesh leaves its entity in the
// mesh's user data, which is trusted only for entities still in play.
#include <algorithm>

#include "engine/api/math.h"
#include "engine/api/scene.h"
#include "entity/core/physical_layer.h"

namespace {

// Reused by every search: they run every frame and never nest.
std::vector<iMeshWrapper*>& MeshScratch() {
  static std::vector<iMeshWrapper*> meshes;
  return meshes;
}
std::vector<iCelEntity*>& EntityScratch() {
  static std::vector<iCelEntity*> entities;
  return entities;
}

bool InPlay(const celPlLayer& pl, iCelEntity* candidate) {
  for (size_t i = 0, n = pl.GetEntityCount(); i < n; ++i)
    if (pl.GetEntityByIndex(i) == candidate) return true;
  return false;
}

// The entities of `meshes`, each once, in the order the engine found them.
const std::vector<iCelEntity*>& EntitiesOfMeshes(const celPlLayer& pl,
                                                 const std::vector<iMeshWrapper*>& meshes) {
  std::vector<iCelEntity*>& found = EntityScratch();
  found.clear();
  for (iMeshWrapper* mesh : meshes) {
    auto* candidate = static_cast<iCelEntity*>(mesh->GetUserData());
    if (!candidate || std::find(found.begin(), found.end(), candidate) != found.end()) continue;
    if (InPlay(pl, candidate)) found.push_back(candidate);
  }
  return found;
}

}  // namespace

csPtr<iCelEntityList> celPlLayer::FindNearbyEntities(iSector* sector, const csVector3& pos,
                                                     float radius, bool includeHidden) {
  std::vector<iMeshWrapper*>& meshes = MeshScratch();
  meshes.clear();
  csRef<iEngine> engine(csQueryRegistry<iEngine>(object_reg));
  if (engine && sector) engine->GetNearbyMeshes(sector, pos, radius, includeHidden, meshes);
  return nearbyLists.Make(EntitiesOfMeshes(*this, meshes));
}

csPtr<iCelEntityList> celPlLayer::FindNearbyEntities(iSector* sector, const csBox3& box,
                                                     bool includeHidden) {
  std::vector<iMeshWrapper*>& meshes = MeshScratch();
  meshes.clear();
  csRef<iEngine> engine(csQueryRegistry<iEngine>(object_reg));
  if (engine && sector) engine->GetNearbyMeshes(sector, box, includeHidden, meshes);
  return nearbyLists.Make(EntitiesOfMeshes(*this, meshes));
}
