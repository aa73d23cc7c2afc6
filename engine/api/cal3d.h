// Cal3D sprites: skeletal characters loaded from a Cal3D model (.cfg), one
// animated instance per mesh, posed by the renderer's vertex shader (see
// iSkinnedMeshObject in scene.h). A sprite's bounding box holds it through
// each of its animations, and with some room through blends of them, drawn
// or not.
//
//   csRef<iSpriteCal3DFactoryState> factory = csLoadSpriteCal3DFactory(reg,
//   "/this/model/kelvox.cfg"); csRef<iMeshObject> sprite = factory->NewInstance();
//   csRef<iMeshWrapper> mesh = engine->CreateMeshWrapper(sprite, "player", sector, pos);
//   csRef<iSpriteCal3DState> state = scfQueryInterface<iSpriteCal3DState>(mesh->GetMeshObject());
//   state->SetAnimCycle("stand", 1.0f);
#pragma once

#include <cstddef>

#include "engine/api/objreg.h"
#include "engine/api/scene.h"

// The animation controls of one Cal3D sprite, on Cal3D's mixer. Time comes
// from the virtual clock. Where the model has a "walk" animation, the sprite
// blends it in by the speed its mesh moves over the ground (measured each
// drawn frame) and plays it at the rate that keeps the feet from skating.
struct iSpriteCal3DState : public virtual iBase {
  SCF_INTERFACE(iSpriteCal3DState, 2, 0, 0)
  // Blends the looping animation `name` in at `weight` and fades every other
  // cycle out (the speed-driven walk stays). False, and nothing changes,
  // when the model has no animation of that name.
  virtual bool SetAnimCycle(const char* name, float weight) = 0;
  // Plays `name` once over the running cycles, fading in over `delayIn` and
  // out over `delayOut` seconds; playing it again restarts it. False for an
  // unknown name.
  virtual bool SetAnimAction(const char* name, float delayIn, float delayOut) = 0;
  // The animations the model has, by index, and the index of a name (-1
  // when it has none of that name).
  virtual int GetAnimCount() = 0;
  virtual const char* GetAnimName(int index) = 0;
  virtual int FindAnim(const char* name) = 0;
  // The animations playing now: the cycle set last, the walk while the
  // mesh moves, then the actions that have not finished.
  virtual size_t GetActiveAnimCount() = 0;
  virtual const char* GetActiveAnimName(size_t index) = 0;
  // The weight the mixer gives the cycle `name` now (0 when it is not
  // playing).
  virtual float GetCycleWeight(const char* name) = 0;
  // The ground speed (units a second) the walk follows, as last measured.
  virtual float GetGroundSpeed() const = 0;
};

// A loaded Cal3D model: makes any number of animated instances of it.
struct iSpriteCal3DFactoryState : public virtual iBase {
  SCF_INTERFACE(iSpriteCal3DFactoryState, 1, 0, 0)
  // A new sprite of this model, standing in its bind pose.
  virtual csPtr<iMeshObject> NewInstance() = 0;
  // The VFS path of the .cfg it was loaded from.
  virtual const char* GetFileName() const = 0;
  virtual int GetAnimCount() const = 0;
  virtual size_t GetVertexCount() const = 0;
  virtual size_t GetTriangleCount() const = 0;
};

// Loads the Cal3D model described by the .cfg file at the VFS path
// `cfgPath`: skeleton, meshes, materials with their textures, animations,
// scale. Its files are VFS paths relative to the .cfg's directory. Null
// after a report (error severity, naming the file and what is wrong) when
// the model cannot be loaded; a texture that cannot be read is only a
// warning and leaves the surface untextured.
csPtr<iSpriteCal3DFactoryState> csLoadSpriteCal3DFactory(iObjectRegistry* reg, const char* cfgPath);

// The reporter message id of Cal3D model problems.
inline constexpr const char* kCal3DMsgId = "crystalspace.mesh.sprite.cal3d";
