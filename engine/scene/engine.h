// The engine: owns every region, sector, mesh and start position, and
// answers the searches the entity layer makes.
#pragma once

#include <vector>

#include "engine/api/event.h"
#include "engine/api/plugin.h"
#include "engine/api/scene.h"
#include "engine/scene/light.h"
#include "engine/scene/mesh_wrapper.h"
#include "engine/scene/region.h"
#include "engine/scene/render_mesh.h"
#include "engine/scene/sector.h"

class csEngine : public scfImplementation<csEngine, iEngine, iComponent> {
 public:
  csEngine();
  ~csEngine() override;

  // Listens for the 3D phase of every frame to step the particle meshes,
  // when the registry has an event queue and a clock.
  bool Initialize(iObjectRegistry* reg) override;

  iSector* CreateSector(const char* name, iRegion* region) override;
  iSector* FindSector(const char* name) override;
  size_t GetSectorCount() const override { return sectors.size(); }
  iSector* GetSector(size_t index) const override;
  void RemoveSector(iSector* sector) override;

  iRegion* CreateRegion(const char* name) override;
  iRegion* FindRegion(const char* name) override;
  size_t GetRegionCount() const override { return regions.size(); }
  iRegion* GetRegion(size_t index) const override;
  void RemoveRegion(iRegion* region) override;
  void FireRegionLoaded(iRegion* region) override;

  iCameraPosition* CreateCameraPosition(const char* name, iRegion* region, iSector* sector,
                                        const csVector3& pos, float yrot, float pitch) override;
  iCameraPosition* FindCameraPosition(const char* name, iRegion* region) override;

  csPtr<iStaticMeshObject> CreateStaticMeshObject() override;
  csPtr<iMeshObject> CreateEmptyMeshObject() override;

  csPtr<iMeshWrapper> CreateMeshWrapper(iMeshObject* object, const char* name, iSector* sector,
                                        const csVector3& pos) override;
  bool RemoveMesh(iMeshWrapper* mesh) override;
  void AdvanceParticles(csTicks now) override;
  // Advances the meshes whose state moves on undrawn (animated characters).
  void AdvanceAnimated(csTicks now);
  iMeshWrapper* FindMesh(const char* name) override;
  size_t GetMeshCount() const override { return meshes.size(); }

  void GetNearbyMeshes(iSector* sector, const csVector3& centre, float radius, bool includeHidden,
                       std::vector<iMeshWrapper*>& out) override;
  void GetNearbyMeshes(iSector* sector, const csBox3& box, bool includeHidden,
                       std::vector<iMeshWrapper*>& out) override;

  void AddListener(iEngineListener* listener) override;
  void RemoveListener(iEngineListener* listener) override;
  void DeleteAll() override;

 private:
  csRegion* OwnRegion(iRegion* region) const;
  void RemoveCameraPosition(csCameraPosition* position);
  class FrameListener;

  std::vector<csRef<csRegion>> regions;
  std::vector<csRef<csSector>> sectors;
  std::vector<csRef<csMeshWrapper>> meshes;
  std::vector<csRef<csCameraPosition>> positions;
  std::vector<iEngineListener*> listeners;
  // The meshes of `meshes` that are particle systems, stepped every frame.
  std::vector<csMeshWrapper*> particleMeshes;
  std::vector<csMeshWrapper*> animatedMeshes;
  csRef<FrameListener> frameListener;
  csWeakRef<iEventQueue> queue;
  csWeakRef<iVirtualClock> clock;
};
