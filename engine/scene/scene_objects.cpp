/*
 * Implements the objects of a scene: meshes placed in sectors by their movable, lights owned by a
 * sector, stored camera views, and regions that group them. Placement runs through
 * csMovable::SetSector, which edits the movable's sector list and the sector's mesh list together
 * so that the two agree. Those lists hold raw pointers, while lights and mesh children are
 * reference-counted. A light's link back to its sector is a raw pointer too, so teardown has to
 * cut such links explicitly.
 */
#include "engine/scene/scene_objects.h"

#include <algorithm>
#include <cstring>

#include "engine/api/camera.h"

namespace {

// Removes every equal entry and keeps the order of the rest; an item that is not in the list
// changes nothing.
template <class T>
void Erase(std::vector<T>& list, const T& item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// A null on either side never matches, so a lookup by a null name finds nothing.
bool NameIs(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// Gives null for a null sector or one implemented by another class; the callers then skip the
// sector's half of the link.
csSector* Own(iSector* sector) { return dynamic_cast<csSector*>(sector); }

}  // namespace

// ---- csObjectChildren -------------------------------------------------------

void csObjectChildren::ObjAdd(iBase* child) {
  if (child) children.emplace_back(child);
}

// Drops only the first match, so a child added twice stays held once.
void csObjectChildren::ObjRemove(iBase* child) {
  auto it = std::find_if(children.begin(), children.end(),
                         [child](const csRef<iBase>& c) { return c == child; });
  if (it != children.end()) children.erase(it);
}

// Asks the children in the order they were added. The result is the child's iBase, not the
// interface that was asked for, and it carries no reference for the caller.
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
    // Children added as A, B, C are released as C, B, A. A child that someone else still holds
    // lives on.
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
  // Already there and nowhere else: leaving and rejoining would only move the mesh to the end of
  // the sector's list.
  if (sectors.size() == 1 && sectors[0] == sector) return;
  LeaveAllSectors();
  // A null sector takes the mesh out of the world: it has left its old sectors and joins none.
  if (!sector) return;
  sectors.push_back(sector);
  if (csSector* own = Own(sector)) own->LinkMesh(owner);
}

// Changes this side only; unlike LeaveAllSectors, it does not touch the sector's own mesh list.
void csMovable::ForgetSector(iSector* sector) { Erase(sectors, sector); }

void csMovable::LeaveAllSectors() {
  // UnlinkMesh edits the sector's list and not this one, so `sectors` can be walked meanwhile and
  // is cleared afterwards.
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
  // Setting the same state again must not restart the particles.
  if (h == hidden) return;
  hidden = h;
  if (particles) particles->Restart();
}

// Children go first, while the movable and the mesh object still exist for any child that reaches
// back. Then the sectors drop their raw pointers to this mesh, which would otherwise dangle.
csMeshWrapper::~csMeshWrapper() {
  children->ClearChildren();
  movable.LeaveAllSectors();
}

csBox3 csMeshWrapper::GetWorldBoundingBox() {
  csBox3 local = object ? object->GetObjectBoundingBox() : csBox3();
  if (local.Empty()) return local;
  const csReversibleTransform& t = movable.GetTransform();
  csBox3 world;
  for (int corner = 0; corner < 8; ++corner) {
    // Each bit of the counter picks max or min on one axis: corner 5 (binary 101) is max x, min y,
    // max z. All eight are needed, since under a rotation any of them can become an extreme.
    csVector3 p((corner & 1) ? local.Max().x : local.Min().x,
                (corner & 2) ? local.Max().y : local.Min().y,
                (corner & 4) ? local.Max().z : local.Min().z);
    world.AddBoundingVertex(t.This2Other(p));
  }
  return world;
}

iRegion* csMeshWrapper::GetRegion() const { return region; }

// ---- csLight ----------------------------------------------------------------

csLight::csLight(const char* name, csLightType type, iSector* sector)
    : name(name ? name : ""), type(type), sector(sector) {}

// Stores a unit vector: (0, -3, 4) has length 5 and becomes (0, -0.6, 0.8). A zero vector has no
// direction and becomes straight down instead of dividing by zero.
void csLight::SetDirection(const csVector3& dir) {
  float len = dir.Norm();
  direction = len > 0 ? dir / len : csVector3(0, -1, 0);
}

// ---- csSector ---------------------------------------------------------------

csSector::csSector(const char* name, csRegion* region) : name(name ? name : ""), region(region) {}

csSector::~csSector() { DropLights(); }

iMeshWrapper* csSector::GetMesh(size_t index) const {
  return index < meshes.size() ? meshes[index] : nullptr;
}

iMeshWrapper* csSector::FindMesh(const char* meshName) const {
  for (iMeshWrapper* m : meshes)
    if (NameIs(m->QueryObjectName(), meshName)) return m;
  return nullptr;
}

iLight* csSector::AddPointLight(const char* lightName, const csVector3& pos, float radius,
                                const csColor& color) {
  csRef<csLight> light(csPtr<csLight>(new csLight(lightName, csLightType::Point, this)));
  light->SetCenter(pos);
  light->SetCutoffDistance(radius);
  light->SetColor(color);
  lights.push_back(light);
  return light;
}

iLight* csSector::SetSun(const csVector3& direction, const csColor& color) {
  // Only the first call makes a light. Later calls change that same one, so pointers to it stay
  // good.
  if (!sun) {
    csRef<csLight> light(csPtr<csLight>(new csLight("sun", csLightType::Directional, this)));
    lights.push_back(light);
    sun = light;
  }
  sun->SetDirection(direction);
  sun->SetColor(color);
  return sun;
}

iLight* csSector::GetLight(size_t index) const {
  return index < lights.size() ? static_cast<iLight*>(lights[index]) : nullptr;
}

void csSector::RemoveLight(iLight* light) {
  auto it = std::find_if(lights.begin(), lights.end(),
                         [light](const csRef<csLight>& l) { return l == light; });
  if (it == lights.end()) return;
  // `sun` is a bare pointer to an entry of `lights`, so it is cleared before the erase can free
  // the light. The next SetSun then makes a new one.
  if (*it == sun) sun = nullptr;
  (*it)->ForgetSector();
  lights.erase(it);
}

// A light can outlive the sector if someone else holds a reference, so each loses its back pointer
// before the list lets go.
void csSector::DropLights() {
  for (csRef<csLight>& l : lights) l->ForgetSector();
  lights.clear();
  sun = nullptr;
}

iRegion* csSector::GetRegion() const { return region; }

void csSector::LinkMesh(iMeshWrapper* mesh) {
  if (std::find(meshes.begin(), meshes.end(), mesh) == meshes.end()) meshes.push_back(mesh);
}

void csSector::UnlinkMesh(iMeshWrapper* mesh) { Erase(meshes, mesh); }

// ---- csCameraPosition -------------------------------------------------------

csCameraPosition::csCameraPosition(const char* name, csRegion* region, iSector* sector,
                                   const csVector3& pos, float yrot, float pitch)
    : name(name ? name : ""),
      region(region),
      sector(sector),
      position(pos),
      yrot(yrot),
      pitch(pitch) {}

csReversibleTransform csCameraPosition::GetTransform() const {
  // Turn about Y first, then tilt about the turned X axis: yaw * tilt.
  csMatrix3 yaw = csYRotMatrix3(yrot);
  float c = std::cos(pitch), s = std::sin(pitch);
  csMatrix3 tilt{1, 0, 0, 0, c, -s, 0, s, c};
  csMatrix3 m;
  // The rows of the transpose are the columns of tilt.
  const csMatrix3 tiltT = tilt.GetTranspose();
  const csVector3 cols[3] = {{tiltT.m11, tiltT.m12, tiltT.m13},
                             {tiltT.m21, tiltT.m22, tiltT.m23},
                             {tiltT.m31, tiltT.m32, tiltT.m33}};
  // Column k of the product is yaw times column k of tilt.
  csVector3 k0 = yaw * cols[0], k1 = yaw * cols[1], k2 = yaw * cols[2];
  // The matrix is filled row by row, so each column vector is spread over three rows. With pitch 0
  // tilt is the identity and m equals yaw.
  m = {k0.x, k1.x, k2.x, k0.y, k1.y, k2.y, k0.z, k1.z, k2.z};
  return csReversibleTransform(m, position);
}

bool csCameraPosition::Load(iCamera* camera) const {
  // The weak sector reference reads as null once the sector is gone; the camera is then left
  // untouched.
  if (!camera || !sector) return false;
  camera->SetSector(sector);
  camera->SetTransform(GetTransform());
  return true;
}

iRegion* csCameraPosition::GetRegion() const { return region; }

// ---- csRegion ---------------------------------------------------------------

csRegion::csRegion(csEngine* engine, const char* name) : engine(engine), name(name ? name : "") {}

iSector* csRegion::GetSector(size_t index) const {
  return index < sectors.size() ? sectors[index] : nullptr;
}

iSector* csRegion::FindSector(const char* sectorName) const {
  for (csSector* s : sectors)
    if (NameIs(s->QueryObjectName(), sectorName)) return s;
  return nullptr;
}

iMeshWrapper* csRegion::GetMesh(size_t index) const {
  return index < meshes.size() ? meshes[index] : nullptr;
}

iMeshWrapper* csRegion::FindMesh(const char* meshName) const {
  for (csMeshWrapper* m : meshes)
    if (NameIs(m->QueryObjectName(), meshName)) return m;
  return nullptr;
}

iCameraPosition* csRegion::GetCameraPosition(size_t index) const {
  return index < positions.size() ? positions[index] : nullptr;
}

iCameraPosition* csRegion::FindCameraPosition(const char* posName) const {
  for (csCameraPosition* p : positions)
    if (NameIs(p->QueryObjectName(), posName)) return p;
  return nullptr;
}

void csRegion::Add(iMeshWrapper* mesh) {
  auto* own = dynamic_cast<csMeshWrapper*>(mesh);
  // Only a mesh of our own class that is in the engine can join, and only while this region is
  // still attached.
  if (!own || !engine || !own->IsInEngine() || own->OwnRegion() == this) return;
  // A mesh is in one region at most, so it leaves the old list before its back pointer changes.
  if (csRegion* old = own->OwnRegion()) Erase(old->meshes, own);
  own->SetOwnRegion(this);
  meshes.push_back(own);
}
