/*
 * Places a mesh in at most one sector at a time and holds references to its children.
 * csMovable::SetSector unlinks the owner from its old sector before it records and links the new
 * one, so both sides stay in step. When a mesh dies, its children are released first and its
 * sectors left afterwards.
 */
#include "engine/scene/mesh_wrapper.h"

#include <algorithm>

#include "engine/scene/region.h"
#include "engine/scene/scene_lists.h"
#include "engine/scene/sector.h"

using kelvox::scene::Erase;

namespace {

csSector* Own(iSector* sector) { return dynamic_cast<csSector*>(sector); }

}  // namespace

// ---- csObjectChildren -------------------------------------------------------

void csObjectChildren::ObjAdd(iBase* child) {
  if (child) children.emplace_back(child);
}

// Drops the first match only, so a child added twice needs two removals.
void csObjectChildren::ObjRemove(iBase* child) {
  auto it = std::find_if(children.begin(), children.end(),
                         [child](const csRef<iBase>& c) { return c == child; });
  if (it != children.end()) children.erase(it);
}

iBase* csObjectChildren::GetChild(scfInterfaceID id, scfInterfaceVersion version) {
  for (const csRef<iBase>& child : children) {
    if (void* itf = child->QueryInterface(id, version)) {
      child->DecRef();  // the query's reference; we keep ours
      (void)itf;
      return child;
    }
  }
  return nullptr;
}

iBase* csObjectChildren::GetChild(size_t index) {
  return index < children.size() ? static_cast<iBase*>(children[index]) : nullptr;
}

void csObjectChildren::ClearChildren() {
  // Newest first, and out of the list before they die, so that a child's
  // destructor sees a consistent object.
  while (!children.empty()) {
    csRef<iBase> last = std::move(children.back());
    children.pop_back();
  }
}

// ---- csMovable --------------------------------------------------------------

void csMovable::SetPosition(iSector* sector, const csVector3& pos) {
  SetSector(sector);
  transform.SetOrigin(pos);
}

void csMovable::SetSector(iSector* sector) {
  // Already in just this sector, so the mesh is not unlinked and linked again.
  if (sectors.size() == 1 && sectors[0] == sector) return;
  LeaveAllSectors();
  if (!sector) return;
  sectors.push_back(sector);
  // A sector of another class is still listed in `sectors`, but has no LinkMesh to call.
  if (csSector* own = Own(sector)) own->LinkMesh(owner);
}

// Changes this side only; UnlinkMesh is not called on the sector.
void csMovable::ForgetSector(iSector* sector) { Erase(sectors, sector); }

void csMovable::LeaveAllSectors() {
  for (iSector* s : sectors)
    if (csSector* own = Own(s)) own->UnlinkMesh(owner);
  sectors.clear();
}

// ---- csMeshWrapper ----------------------------------------------------------

csMeshWrapper::csMeshWrapper(iMeshObject* object, const char* name)
    : name(name ? name : ""),
      object(object),
      children(csPtr<csObjectChildren>(new csObjectChildren)) {
  if (csRef<iParticleSystemState> state = scfQueryInterface<iParticleSystemState>(object))
    particles = state;  // `object` keeps it alive
}

void csMeshWrapper::SetHidden(bool h) {
  // Without this test, a repeated SetHidden(false) would restart the particles each time.
  if (h == hidden) return;
  hidden = h;
  if (particles) particles->Restart();
}

csMeshWrapper::~csMeshWrapper() {
  // Done while the mesh is still linked to its sector and its members are alive.
  children->ClearChildren();
  movable.LeaveAllSectors();
}

csBox3 csMeshWrapper::GetWorldBoundingBox() {
  csBox3 local = object ? object->GetObjectBoundingBox() : csBox3();
  // An empty box is returned as it is, since it has no corners to transform.
  if (local.Empty()) return local;
  return csTransformBox(local, movable.GetTransform());
}

iRegion* csMeshWrapper::GetRegion() const { return region; }
