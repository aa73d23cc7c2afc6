// The Cal3D mesh kind: a factory holding a loaded model, and sprites, each
// an animated instance of it skinned on the CPU into the render geometry
// the renderer draws. Engine-internal: others use engine/api/cal3d.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/api/cal3d.h"
#include "engine/api/clock.h"
#include "engine/scene/cal3d_animator.h"
#include "engine/scene/cal3d_loader.h"

class csSpriteCal3DFactory
    : public scfImplementation<csSpriteCal3DFactory, iSpriteCal3DFactoryState> {
 public:
  csSpriteCal3DFactory(iObjectRegistry* reg, std::string fileName, csCal3DModel model);

  csPtr<iMeshObject> NewInstance() override;
  const char* GetFileName() const override { return fileName.c_str(); }
  int GetAnimCount() const override { return static_cast<int>(model.animationNames.size()); }
  size_t GetVertexCount() const override { return model.vertexCount; }
  size_t GetTriangleCount() const override { return model.triangleCount; }

  const csCal3DModel& Model() const { return model; }
  iVirtualClock* Clock() const { return clock; }

 private:
  std::string fileName;
  csCal3DModel model;
  csRef<iVirtualClock> clock;
};

class csSpriteCal3D : public scfImplementation<csSpriteCal3D, iMeshObject, iSpriteCal3DState> {
 public:
  explicit csSpriteCal3D(csSpriteCal3DFactory* factory);
  ~csSpriteCal3D() override;

  // iMeshObject
  csBox3 GetObjectBoundingBox() override { return factory->Model().bounds; }
  const std::vector<csRenderMesh>& GetRenderMeshes() override;
  uint32_t GetGeometryVersion() const override { return version; }
  void NextFrame(csTicks now, iMovable* movable) override;

  // iSpriteCal3DState
  bool SetAnimCycle(const char* name, float weight) override;
  bool SetAnimAction(const char* name, float delayIn, float delayOut) override;
  int GetAnimCount() override { return factory->GetAnimCount(); }
  const char* GetAnimName(int index) override;
  int FindAnim(const char* name) override { return animator.Find(name); }
  size_t GetActiveAnimCount() override;
  const char* GetActiveAnimName(size_t index) override;
  float GetCycleWeight(const char* name) override;
  float GetGroundSpeed() const override { return animator.GroundSpeed(); }

 private:
  // One submesh of the model drawn as one render mesh.
  struct Part {
    int mesh, submesh;
  };

  // Runs the animations up to `now` (virtual clock milliseconds).
  void CatchUp(csTicks now);
  void CatchUpToClock();
  // Measures how fast the mesh moves over the ground since the last frame.
  void MeasureGroundSpeed(csTicks now, iMovable* movable);
  // Fills the render meshes the first time they are needed.
  void BuildGeometry();
  // Writes the posed vertices and normals into the render meshes.
  void Skin();

  csRef<csSpriteCal3DFactory> factory;
  std::unique_ptr<CalModel> model;
  csCal3DAnimator animator;
  std::vector<Part> parts;
  std::vector<csRenderMesh> meshes;
  std::vector<float> scratch;  // positions and normals of one submesh
  uint32_t version = 0;
  bool built = false;

  bool timeStarted = false;
  csTicks animatedTo = 0;
  bool positionKnown = false;
  csVector3 lastPosition;
  csTicks positionTime = 0;
};
