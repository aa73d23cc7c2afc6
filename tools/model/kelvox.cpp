/*
 * Assembles the player's character; the atlas must be painted before the body is built, because
 * each body part looks up its swatch's rectangle there by name.
 */
#include "kelvox.h"

namespace model {

namespace {
constexpr int kTextureSize = 512;
}

CharacterDef makeKelvox() {
  CharacterDef c;
  c.name = "kelvox";
  c.skeleton = kelvoxSkeleton();
  c.texture = std::make_unique<TextureAtlas>(kTextureSize);
  paintKelvox(*c.texture);
  c.meshName = "kelvox_body";
  c.mesh = buildKelvoxBody(c.skeleton, *c.texture);
  c.material.name = "kelvox";
  c.material.ambient = {0.45f, 0.45f, 0.45f};
  c.material.specular = {0.5f, 0.5f, 0.5f};
  c.material.shininess = 32;
  c.animations = kelvoxAnimations();
  return c;
}

}  // namespace model
