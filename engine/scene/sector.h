// A sector: the meshes and lights of one space, its ambient light, fog and
// sky.
#pragma once

#include <string>
#include <vector>

#include "engine/api/scene.h"
#include "engine/scene/light.h"

class csRegion;

// Lights belong to the sector and go with it unless someone else holds them; meshes are listed
// without being kept alive. The sector does not remove itself from a mesh's movable when it is
// destroyed, so that link has to be cut from the movable's side.
class csSector : public scfImplementation<csSector, iSector> {
 public:
  csSector(const char* name, csRegion* region);
  ~csSector() override;

  const char* QueryObjectName() const override { return name.c_str(); }
  size_t GetMeshCount() const override { return meshes.size(); }
  iMeshWrapper* GetMesh(size_t index) const override;
  iMeshWrapper* FindMesh(const char* name) const override;
  iLight* AddPointLight(const char* name, const csVector3& pos, float radius,
                        const csColor& color) override;
  iLight* SetSun(const csVector3& direction, const csColor& color) override;
  // Null while the sector has no sun.
  iLight* GetSun() const override { return sun; }
  size_t GetLightCount() const override { return lights.size(); }
  iLight* GetLight(size_t index) const override;
  void RemoveLight(iLight* light) override;
  const csColor& GetAmbient() const override { return ambient; }
  void SetAmbient(const csColor& color) override { ambient = color; }
  const csFog& GetFog() const override { return fog; }
  void SetFog(const csFog& f) override { fog = f; }
  const csSky& GetSky() const override { return sky; }
  void SetSky(const csSky& s) override { sky = s; }
  iRegion* GetRegion() const override;

  // Kept in step by csMovable.
  void LinkMesh(iMeshWrapper* mesh);
  // Does nothing for a mesh that is not listed.
  void UnlinkMesh(iMeshWrapper* mesh);
  const std::vector<iMeshWrapper*>& Meshes() const { return meshes; }
  csRegion* OwnRegion() const { return region; }
  // After this GetRegion returns null.
  void ForgetRegion() { region = nullptr; }
  void DropLights();

 private:
  std::string name;
  csRegion* region;
  // Raw pointers in linking order, without duplicates.
  std::vector<iMeshWrapper*> meshes;
  std::vector<csRef<csLight>> lights;
  // Points at an entry of `lights` and holds no reference, so it must be cleared whenever that
  // entry goes.
  csLight* sun = nullptr;
  csColor ambient{0.25f, 0.25f, 0.25f};
  csFog fog;
  csSky sky;
};
