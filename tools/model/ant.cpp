#include "ant.h"

#include "ant_rig.h"
#include "progressive_mesh.h"

namespace model {

namespace {
constexpr int kTextureSize = 256;
}

CharacterDef makeAnt() {
  CharacterDef c;
  c.name = "ant";
  c.folder = "ant";
  c.skeleton = antSkeleton();
  c.texture = std::make_unique<TextureAtlas>(kTextureSize);
  paintAnt(*c.texture);
  c.meshName = "ant_body";
  // A crowd of ants stands far off: the engine draws those small on screen
  // at Cal3D's coarsest level, a quarter of the triangles.
  c.mesh = progressiveLayout(buildAntBody(c.skeleton, *c.texture));
  // Glossy chitin: a strong highlight over a dark texture.
  c.material.name = "ant";
  c.material.ambient = {0.5f, 0.5f, 0.5f};
  c.material.specular = {0.9f, 0.9f, 0.9f};
  c.material.shininess = 48;
  c.animations = antAnimations(c.skeleton);
  c.scale = ant::kAntScale;
  return c;
}

}  // namespace model
