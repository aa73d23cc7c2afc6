/*
 * Creates, finds and removes the regions, sectors, meshes and start positions of the world, and
 * steps animated and particle meshes once per frame event. The engine's lists hold counted
 * references, while regions and the two stepping lists point to the same objects with raw
 * pointers, so each removal has to clear those pointers before the last reference goes. Removing a
 * region removes its meshes and positions, then its sectors. Listeners hear of a mesh or region
 * before it is taken apart.
 */
#include "engine/scene/engine.h"

#include <algorithm>
#include <cstring>

#include "engine/scene/static_mesh.h"

namespace {

// A null name matches nothing, not even another null, so unnamed objects are not found by name.
bool NameIs(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// Drops a raw pointer from a list without touching any reference count; an absent item changes
// nothing.
template <class T, class P>
void EraseRaw(std::vector<T*>& list, P* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Takes `item` out of a list of counted references, handing the reference
// to the caller so the object dies when the caller is done with it.
template <class T, class P>
csRef<T> TakeOut(std::vector<csRef<T>>& list, P* item) {
  auto it = std::find_if(list.begin(), list.end(), [item](const csRef<T>& r) { return r == item; });
  if (it == list.end()) return nullptr;
  // Moving the reference out first leaves an empty slot, so the erase releases nothing.
  csRef<T> ref = std::move(*it);
  list.erase(it);
  return ref;
}

}  // namespace

// Steps the particle meshes in the 3D phase of each frame: after the logic
// has moved everything, and (the engine being loaded before the entity
// layer, whose camera draws in the same phase) before the view is drawn.
// Were the order the other way round, the renderer would step the drawn
// meshes itself to the same time, so the particles come out the same.
class csEngine::FrameListener : public scfImplementation<FrameListener, iEventHandler> {
 public:
  explicit FrameListener(csEngine* engine) : engine(engine) {}
  bool HandleEvent(iEvent&) override {
    // The engine pointer is cleared when the engine dies, and the clock is held weakly, so either
    // may be gone when an event arrives.
    if (!engine || !engine->clock) return false;
    // One reading of the clock serves both steps, so all meshes advance to the same time.
    const csTicks now = engine->clock->GetCurrentTicks();
    engine->AdvanceAnimated(now);
    engine->AdvanceParticles(now);
    return false;
  }
  csEngine* engine;
};

csEngine::csEngine() = default;

csEngine::~csEngine() {
  // The queue may hold its own reference to the listener and outlive the engine, so the pointer
  // back is cut before anything else.
  if (frameListener) {
    frameListener->engine = nullptr;
    if (queue) queue->RemoveListener(frameListener);
  }
  // Listeners may already be gone while the registry is torn down.
  listeners.clear();
  DeleteAll();
}

bool csEngine::Initialize(iObjectRegistry* reg) {
  csRef<iEventQueue> q = csQueryRegistry<iEventQueue>(reg);
  csRef<iVirtualClock> c = csQueryRegistry<iVirtualClock>(reg);
  // Without a queue or clock the engine still works but steps nothing by itself, hence true. An
  // existing listener means an earlier call succeeded, and a second one would step every mesh
  // twice.
  if (!q || !c || frameListener) return true;
  queue = q;
  clock = c;
  frameListener.AttachNew(csPtr<FrameListener>(new FrameListener(this)));
  q->RegisterListener(frameListener, csEventNameRegistry::GetID(reg, csevents::kFrame3D));
  return true;
}

// ---- Sectors ------------------------------------------------------------------

iSector* csEngine::CreateSector(const char* name, iRegion* region) {
  // A null region, or one this engine does not own, yields a sector that belongs to no region.
  // Names are not checked for duplicates, and FindSector returns the first match.
  csRegion* own = OwnRegion(region);
  csRef<csSector> sector(csPtr<csSector>(new csSector(name, own)));
  sectors.push_back(sector);
  if (own) own->sectors.push_back(sector);
  return sector;
}

iSector* csEngine::FindSector(const char* name) {
  for (const csRef<csSector>& s : sectors)
    if (NameIs(s->QueryObjectName(), name)) return s;
  return nullptr;
}

iSector* csEngine::GetSector(size_t index) const {
  return index < sectors.size() ? static_cast<iSector*>(sectors[index]) : nullptr;
}

void csEngine::RemoveSector(iSector* sector) {
  // The sector leaves the list first, so searches no longer find it during the clean-up, while
  // `own` keeps it alive until the function returns.
  csRef<csSector> own = TakeOut(sectors, sector);
  if (!own) return;
  csRegion* region = own->OwnRegion();
  // Meshes of the same map that live here go with the sector; any other
  // mesh is only taken out of it.
  std::vector<iMeshWrapper*> inside = own->Meshes();
  // Works on a copy, because the loop unlinks meshes from the sector as it goes.
  for (iMeshWrapper* mesh : inside) {
    auto* m = static_cast<csMeshWrapper*>(mesh);
    const auto& its = m->Movable().GetSectors();
    // The first sector in a mesh's list counts as its home. A mesh of the same region listed in A
    // and then B is deleted with A, but only unlinked when B is removed.
    bool ownSector = !its.empty() && its.front() == sector;
    if (region && m->OwnRegion() == region && ownSector) {
      RemoveMesh(m);
    } else {
      own->UnlinkMesh(m);
      m->Movable().ForgetSector(sector);
    }
  }
  // Start positions of the same map in the sector die with it.
  std::vector<csCameraPosition*> placed;
  // Collected first and removed afterwards, since RemoveCameraPosition erases from `positions` and
  // would invalidate this iteration.
  for (const csRef<csCameraPosition>& p : positions)
    if (region && p->OwnRegion() == region && p->GetSector() == sector) placed.push_back(p);
  for (csCameraPosition* p : placed) RemoveCameraPosition(p);
  if (region) EraseRaw(region->sectors, static_cast<csSector*>(own));
  own->ForgetRegion();
  own->DropLights();
}

// ---- Regions ------------------------------------------------------------------

csRegion* csEngine::OwnRegion(iRegion* region) const {
  if (!region) return nullptr;
  for (const csRef<csRegion>& r : regions)
    if (r == region) return r;
  return nullptr;
}

iRegion* csEngine::CreateRegion(const char* name) {
  // Region names act as keys: asking for an existing name returns that region. A null name matches
  // none and creates a new region each time.
  if (iRegion* existing = FindRegion(name)) return existing;
  csRef<csRegion> region(csPtr<csRegion>(new csRegion(this, name)));
  regions.push_back(region);
  return region;
}

iRegion* csEngine::FindRegion(const char* name) {
  for (const csRef<csRegion>& r : regions)
    if (NameIs(r->QueryObjectName(), name)) return r;
  return nullptr;
}

iRegion* csEngine::GetRegion(size_t index) const {
  return index < regions.size() ? static_cast<iRegion*>(regions[index]) : nullptr;
}

void csEngine::RemoveRegion(iRegion* region) {
  csRegion* own = OwnRegion(region);
  if (!own) return;
  // Listeners may look at the region's contents one last time.
  std::vector<iEngineListener*> told = listeners;
  // Runs over a copy, so a listener may add or remove listeners during the call without disturbing
  // the loop.
  for (iEngineListener* l : told) l->RegionRemoving(own);

  // The three lists are copied because each removal erases its entry from the region's own list.
  // Sectors go last, when the region's meshes and positions have already left them.
  std::vector<csMeshWrapper*> ownMeshes = own->meshes;
  for (csMeshWrapper* m : ownMeshes) RemoveMesh(m);
  std::vector<csCameraPosition*> ownPositions = own->positions;
  for (csCameraPosition* p : ownPositions) RemoveCameraPosition(p);
  std::vector<csSector*> ownSectors = own->sectors;
  for (csSector* s : ownSectors) RemoveSector(s);

  own->Detach();
  // `last` holds the region until the function returns, so `own` stays valid up to here.
  csRef<csRegion> last = TakeOut(regions, own);
}

void csEngine::FireRegionLoaded(iRegion* region) {
  csRegion* own = OwnRegion(region);
  if (!own) return;
  std::vector<iEngineListener*> told = listeners;
  for (iEngineListener* l : told) l->RegionLoaded(own);
}

// ---- Start positions --------------------------------------------------------

iCameraPosition* csEngine::CreateCameraPosition(const char* name, iRegion* region, iSector* sector,
                                                const csVector3& pos, float yrot, float pitch) {
  csRegion* own = OwnRegion(region);
  csRef<csCameraPosition> position(
      csPtr<csCameraPosition>(new csCameraPosition(name, own, sector, pos, yrot, pitch)));
  positions.push_back(position);
  if (own) own->positions.push_back(position);
  return position;
}

iCameraPosition* csEngine::FindCameraPosition(const char* name, iRegion* region) {
  // A given region limits the search to itself: if the name is not there, or the region is
  // unknown, the result is null with no fallback to the whole engine.
  if (region) {
    csRegion* own = OwnRegion(region);
    return own ? own->FindCameraPosition(name) : nullptr;
  }
  for (const csRef<csCameraPosition>& p : positions)
    if (NameIs(p->QueryObjectName(), name)) return p;
  return nullptr;
}

void csEngine::RemoveCameraPosition(csCameraPosition* position) {
  // The region's raw pointer goes before the counted reference is taken out, so the region is not
  // left pointing at a dead object.
  if (csRegion* region = position->OwnRegion()) EraseRaw(region->positions, position);
  position->ForgetRegion();
  csRef<csCameraPosition> last = TakeOut(positions, position);
}

// ---- Meshes -------------------------------------------------------------------

csPtr<iStaticMeshObject> csEngine::CreateStaticMeshObject() {
  return csPtr<iStaticMeshObject>(new csStaticMeshObject);
}

csPtr<iMeshObject> csEngine::CreateEmptyMeshObject() {
  return csPtr<iMeshObject>(new csEmptyMeshObject);
}

csPtr<iMeshWrapper> csEngine::CreateMeshWrapper(iMeshObject* object, const char* name,
                                                iSector* sector, const csVector3& pos) {
  csRef<csMeshWrapper> mesh(csPtr<csMeshWrapper>(new csMeshWrapper(object, name)));
  mesh->SetInEngine(true);
  meshes.push_back(mesh);
  mesh->Movable().SetPosition(sector, pos);
  mesh->Movable().UpdateMove();
  // Both stepping lists are filled only here, from what the object reports at creation. They hold
  // raw pointers, which RemoveMesh erases while the mesh is still alive.
  if (mesh->Particles()) particleMeshes.push_back(mesh);
  if (object && object->AdvancesUndrawn()) animatedMeshes.push_back(mesh);
  iMeshWrapper* handed = mesh;
  // The extra count belongs to the caller through csPtr; the engine keeps its own in `meshes`.
  // Dropping the returned reference therefore does not remove the mesh from the world.
  handed->IncRef();
  return csPtr<iMeshWrapper>(handed);
}

bool csEngine::RemoveMesh(iMeshWrapper* mesh) {
  auto it = std::find_if(meshes.begin(), meshes.end(),
                         [mesh](const csRef<csMeshWrapper>& m) { return m == mesh; });
  // False means the mesh is not in this engine, for instance because it was already removed.
  if (it == meshes.end()) return false;
  // Keeps the mesh alive through the callbacks and the unlinking, even once the list has let go of
  // it.
  csRef<csMeshWrapper> own = *it;
  std::vector<iEngineListener*> told = listeners;
  // Called while the mesh is still in its sectors and region, so listeners can look at where it
  // was.
  for (iEngineListener* l : told) l->MeshRemoving(own);

  own->Movable().LeaveAllSectors();
  EraseRaw(particleMeshes, static_cast<csMeshWrapper*>(own));
  EraseRaw(animatedMeshes, static_cast<csMeshWrapper*>(own));
  if (csRegion* region = own->OwnRegion())
    EraseRaw(region->meshes, static_cast<csMeshWrapper*>(own));
  own->SetOwnRegion(nullptr);
  own->SetInEngine(false);
  // Colliders and the like let go of the world now, not when the last
  // reference to the mesh happens to go.
  own->ClearChildren();
  // Searches again instead of reusing `it`, because a listener may have changed `meshes` and made
  // the iterator invalid.
  TakeOut(meshes, static_cast<csMeshWrapper*>(own));
  return true;
}

void csEngine::AdvanceParticles(csTicks now) {
  for (csMeshWrapper* mesh : particleMeshes) {
    // Hidden or out of the world: stopped (showing it again restarts it).
    if (mesh->IsHidden() || mesh->Movable().GetSectors().empty()) continue;
    mesh->GetMeshObject()->NextFrame(now, &mesh->Movable());
  }
}

// Unlike AdvanceParticles this calls Advance, not NextFrame. A mesh in both lists gets both calls
// in a frame, Advance first.
void csEngine::AdvanceAnimated(csTicks now) {
  for (csMeshWrapper* mesh : animatedMeshes) {
    if (mesh->IsHidden() || mesh->Movable().GetSectors().empty()) continue;
    mesh->GetMeshObject()->Advance(now, &mesh->Movable());
  }
}

iMeshWrapper* csEngine::FindMesh(const char* name) {
  for (const csRef<csMeshWrapper>& m : meshes)
    if (NameIs(m->QueryObjectName(), name)) return m;
  return nullptr;
}

// ---- Searches -----------------------------------------------------------------

void csEngine::GetNearbyMeshes(iSector* sector, const csVector3& centre, float radius,
                               bool includeHidden, std::vector<iMeshWrapper*>& out) {
  // Cleared before any check, so a refused search gives an empty result instead of leftovers from
  // an earlier one.
  out.clear();
  auto* own = dynamic_cast<csSector*>(sector);
  // The negated test refuses a NaN radius as well as a negative one; zero is allowed and finds
  // boxes that touch the centre.
  if (!own || !(radius >= 0)) return;
  const float radius2 = radius * radius;
  for (iMeshWrapper* mesh : own->Meshes()) {
    if (mesh->IsHidden() && !includeHidden) continue;
    csBox3 box = mesh->GetWorldBoundingBox();
    // Squared distances avoid a root: with radius 5, a box 4 units away gives 16 <= 25 and is
    // taken. A mesh with an empty box is judged by its position.
    float d2 = box.Empty() ? (mesh->GetMovable()->GetPosition() - centre).SquaredNorm()
                           : box.SquaredDistance(centre);
    if (d2 <= radius2) out.push_back(mesh);
  }
}

void csEngine::GetNearbyMeshes(iSector* sector, const csBox3& area, bool includeHidden,
                               std::vector<iMeshWrapper*>& out) {
  out.clear();
  auto* own = dynamic_cast<csSector*>(sector);
  if (!own || area.Empty()) return;
  for (iMeshWrapper* mesh : own->Meshes()) {
    if (mesh->IsHidden() && !includeHidden) continue;
    csBox3 box = mesh->GetWorldBoundingBox();
    // As in the radius search, a mesh with an empty box counts as a point at its position.
    bool meets = box.Empty() ? area.In(mesh->GetMovable()->GetPosition()) : box.TestIntersect(area);
    if (meets) out.push_back(mesh);
  }
}

// ---- Listeners and clean-up ---------------------------------------------------

void csEngine::AddListener(iEngineListener* listener) {
  // Null and repeated listeners are ignored, so each is told once per event. The list owns
  // nothing, so a listener has to be removed before it is destroyed.
  if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
    listeners.push_back(listener);
}

void csEngine::RemoveListener(iEngineListener* listener) { EraseRaw(listeners, listener); }

// Regions go first and take their contents along; the later loops remove what belongs to no
// region. Each loop looks at the list afresh, because one removal can take further objects with
// it.
void csEngine::DeleteAll() {
  while (!regions.empty()) RemoveRegion(regions.back());
  while (!meshes.empty()) RemoveMesh(meshes.back());
  while (!positions.empty()) RemoveCameraPosition(positions.back());
  while (!sectors.empty()) RemoveSector(sectors.back());
}
