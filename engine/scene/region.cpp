/*
 * Answers look-ups in a region's lists, moves meshes from one region to another, and places a
 * camera at a stored start position. A position keeps two angles and builds its transform from
 * them on request; Load hands that to the camera along with the sector. The look-ups return null
 * when nothing fits.
 */
#include "engine/scene/region.h"

#include <cmath>

#include "engine/api/camera.h"
#include "engine/scene/mesh_wrapper.h"
#include "engine/scene/scene_lists.h"
#include "engine/scene/sector.h"

using kelvox::scene::Erase;
using kelvox::scene::NameIs;

// ---- csCameraPosition -------------------------------------------------------

csCameraPosition::csCameraPosition(const char* name, csRegion* region, iSector* sector,
                                   const csVector3& pos, float yrot, float pitch)
    : name(name ? name : ""),
      region(region),
      sector(sector),
      position(pos),
      yrot(yrot),
      pitch(pitch) {}

// With yaw 0 and pitch p the matrix sends (0, 0, 1) to (0, -sin p, cos p), so a positive pitch
// tips +Z downwards. Pitch is in radians.
csReversibleTransform csCameraPosition::GetTransform() const {
  // Turn about Y first, then tilt about the turned X axis: yaw * tilt.
  csMatrix3 yaw = csYRotMatrix3(yrot);
  float c = std::cos(pitch), s = std::sin(pitch);
  csMatrix3 tilt{1, 0, 0, 0, c, -s, 0, s, c};
  csMatrix3 m;
  const csMatrix3 tiltT = tilt.GetTranspose();
  // Rows of the transpose are the columns of tilt, so cols[k] is where tilt sends axis k.
  const csVector3 cols[3] = {{tiltT.m11, tiltT.m12, tiltT.m13},
                             {tiltT.m21, tiltT.m22, tiltT.m23},
                             {tiltT.m31, tiltT.m32, tiltT.m33}};
  // Column k of the product is yaw times column k of tilt.
  csVector3 k0 = yaw * cols[0], k1 = yaw * cols[1], k2 = yaw * cols[2];
  m = {k0.x, k1.x, k2.x, k0.y, k1.y, k2.y, k0.z, k1.z, k2.z};
  return csReversibleTransform(m, position);
}

bool csCameraPosition::Load(iCamera* camera) const {
  // The sector is held weakly and may be gone by now; the camera is then left untouched.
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
  // The first match in list order wins when names repeat.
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
  // A mesh already listed here is turned away, so it never gets a second entry; a detached region
  // takes none.
  if (!own || !engine || !own->IsInEngine() || own->OwnRegion() == this) return;
  // This must come before SetOwnRegion, which overwrites the only link to the old list.
  if (csRegion* old = own->OwnRegion()) Erase(old->meshes, own);
  own->SetOwnRegion(this);
  meshes.push_back(own);
}
