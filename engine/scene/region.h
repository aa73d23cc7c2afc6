// A region: the sectors, meshes and start positions one map loaded, and the
// start positions themselves.
#pragma once

#include <string>
#include <vector>

#include "engine/api/scene.h"

// The two classes refer to each other through plain pointers: a region lists its positions, and
// each position points back at its region. Neither side keeps the other alive, so links have to be
// cut explicitly, with ForgetRegion on a position and Detach on a region.
class csEngine;
class csSector;
class csMeshWrapper;
class csRegion;

class csCameraPosition : public scfImplementation<csCameraPosition, iCameraPosition> {
 public:
  csCameraPosition(const char* name, csRegion* region, iSector* sector, const csVector3& pos,
                   float yrot, float pitch);
  const char* QueryObjectName() const override { return name.c_str(); }
  iSector* GetSector() const override { return sector; }
  const csVector3& GetPosition() const override { return position; }
  float GetYRotation() const override { return yrot; }
  float GetPitch() const override { return pitch; }
  csReversibleTransform GetTransform() const override;
  bool Load(iCamera* camera) const override;
  // Defined in the .cpp because turning a csRegion pointer into an iRegion pointer needs the full
  // class, which is only declared at this point.
  iRegion* GetRegion() const override;
  csRegion* OwnRegion() const { return region; }
  void ForgetRegion() { region = nullptr; }

 private:
  std::string name;
  csRegion* region;
  // Weak, so a start position does not keep its sector alive; Load checks it before use.
  csWeakRef<iSector> sector;
  csVector3 position;
  float yrot, pitch;
};

class csRegion : public scfImplementation<csRegion, iRegion> {
 public:
  csRegion(csEngine* engine, const char* name);

  const char* QueryObjectName() const override { return name.c_str(); }
  size_t GetSectorCount() const override { return sectors.size(); }
  iSector* GetSector(size_t index) const override;
  iSector* FindSector(const char* name) const override;
  size_t GetMeshCount() const override { return meshes.size(); }
  iMeshWrapper* GetMesh(size_t index) const override;
  iMeshWrapper* FindMesh(const char* name) const override;
  size_t GetCameraPositionCount() const override { return positions.size(); }
  iCameraPosition* GetCameraPosition(size_t index) const override;
  iCameraPosition* FindCameraPosition(const char* name) const override;
  void Add(iMeshWrapper* mesh) override;
  bool IsInEngine() const override { return engine != nullptr; }

  // Membership lists, kept by the engine.
  std::vector<csSector*> sectors;
  // Plain pointers that own nothing: a mesh must be taken out before it is destroyed. Add keeps
  // this list in step with each mesh's OwnRegion.
  std::vector<csMeshWrapper*> meshes;
  std::vector<csCameraPosition*> positions;
  // Afterwards IsInEngine is false and Add does nothing, but the lists keep their entries.
  void Detach() { engine = nullptr; }

 private:
  csEngine* engine;
  std::string name;
};
