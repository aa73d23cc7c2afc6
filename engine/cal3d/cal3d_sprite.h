// The Cal3D mesh kind: a factory holding a loaded model and its bind pose,
// shared by sprites, each an animated instance of it. A drawn sprite poses
// its skeleton and hands the renderer the bone palette; it skins its
// vertices on the CPU only when someone asks for them (the renderer's
// fallback for models with more bones than its shaders take). Engine-internal:
// others use engine/api/cal3d.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/api/cal3d.h"
#include "engine/api/clock.h"
#include "engine/cal3d/cal3d_animator.h"
#include "engine/cal3d/cal3d_bind_pose.h"
#include "engine/cal3d/cal3d_loader.h"
#include "engine/cal3d/cal3d_reach.h"
#include "engine/scene/render_mesh.h"

class csSpriteCal3DFactory
    : public scfImplementation<csSpriteCal3DFactory, iSpriteCal3DFactoryState, iSkinnedGeometry> {
 public:
  csSpriteCal3DFactory(iObjectRegistry* reg, std::string fileName, csCal3DModel model);

  csPtr<iMeshObject> NewInstance() override;
  const char* GetFileName() const override { return fileName.c_str(); }
  int GetAnimCount() const override { return static_cast<int>(model.animationNames.size()); }
  size_t GetVertexCount() const override { return model.vertexCount; }
  size_t GetTriangleCount() const override { return model.triangleCount; }

  // iSkinnedGeometry
  const std::vector<csRenderMesh>& GetBindMeshes() override { return bind.Meshes(); }
  const std::vector<std::vector<csSkinInfluences>>& GetInfluences() override {
    return bind.Influences();
  }
  int GetPaletteSize() const override { return bind.PaletteSize(); }

  const csCal3DModel& Model() const { return model; }
  const csCal3DBindPose& BindPose() const { return bind; }
  // The box of every pose the animations reach (with some room for blends).
  const csBox3& Reach() const { return reach; }
  // The ground speed the walk plays at its own rate at (cal3d_stride.h).
  float StrideSpeed() const { return strideSpeed; }
  iVirtualClock* Clock() const { return clock; }

 private:
  std::string fileName;
  csCal3DModel model;
  csCal3DBindPose bind;
  csBox3 reach;
  float strideSpeed = 0;
  csRef<iVirtualClock> clock;
};

class csSpriteCal3D
    : public scfImplementation<csSpriteCal3D, iSkinnedMeshObject, iSpriteCal3DState> {
 public:
  explicit csSpriteCal3D(csSpriteCal3DFactory* factory);
  ~csSpriteCal3D() override;

  // iMeshObject: the box of every pose; GetRenderMeshes skins on the CPU,
  // and the geometry version counts poses.
  csBox3 GetObjectBoundingBox() override { return factory->Reach(); }
  const std::vector<csRenderMesh>& GetRenderMeshes() override;
  uint32_t GetGeometryVersion() const override { return poseVersion; }
  void NextFrame(csTicks now, iMovable* movable) override;
  // The walk's blend follows the ground speed, and the animations their
  // time, in every frame, drawn or not; posing waits for drawing.
  bool AdvancesUndrawn() const override { return true; }
  void Advance(csTicks now, iMovable* movable) override;

  // iSkinnedMeshObject
  iSkinnedGeometry* GetSkinnedGeometry() override { return factory; }
  // The box of the pose last drawn (the bind pose's before that).
  csBox3 GetPoseBoundingBox() override { return bounds; }
  const float* GetBonePalette() override { return palette.data(); }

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
  // Runs the animations up to `now` (virtual clock milliseconds).
  void CatchUp(csTicks now);
  void CatchUpToClock();
  // Measures how fast the mesh moves over the ground since the last frame.
  void MeasureGroundSpeed(csTicks now, iMovable* movable);
  // Puts the skeleton in the current blend of animations: palette, bounds.
  void Pose();
  // Writes the posed vertices and normals into the render meshes, which are
  // copied from the bind pose the first time.
  void Skin();

  csRef<csSpriteCal3DFactory> factory;
  std::unique_ptr<CalModel> model;
  csCal3DAnimator animator;
  std::vector<float> palette;
  csBox3 bounds;
  float slack = 0;  // how far the box reaches past the posed vertices
  uint32_t poseVersion = 0;
  bool posed = false;
  // The CPU-skinned copy, made on first request.
  std::vector<csRenderMesh> meshes;
  std::vector<float> scratch;  // positions and normals of one submesh
  uint32_t skinnedVersion = 0;
  bool skinned = false;

  bool timeStarted = false;
  csTicks animatedTo = 0;
  bool positionKnown = false;
  csVector3 lastPosition;
  csTicks positionTime = 0;
};
