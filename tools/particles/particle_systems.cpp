#include "particle_systems.h"

#include <cstdio>

namespace {

// Speeds of what the effects follow in the game (units a second).
constexpr float kProjectileSpeed = 4.0f;
constexpr float kSpitSpeed = 10.0f;
constexpr float kGravity = -9.8f;

// The projectile: a ball about 0.3 across, each particle living a fifth of
// a second or so, so that at the projectile's speed the trail is about a
// unit long and fades as it shrinks.
SystemDef Projectile() {
  SystemDef s;
  s.name = "partSphere";
  s.maxParticles = 96;
  s.texture = "particles/glow.png";
  s.blend = "additive";
  s.shape = "sphere";
  s.radius = 0.04f;
  s.burst = 0;
  s.rate = 220;
  s.duration = 0;
  s.lifeMin = 0.12f;
  s.lifeMax = 1.2f / kProjectileSpeed;
  s.speedMin = 0;
  s.speedMax = 0.25f;
  s.spread = 180;
  s.spinMin = s.spinMax = 0;
  s.sizeVariation = 0.15f;
  s.gravityY = 0;
  s.drag = 0;
  s.sizes = {{0, 0.34f}, {0.3f, 0.24f}, {1, 0.04f}};
  s.colors = {{0, 1, 0.97f, 0.85f, 1},
              {0.25f, 1, 0.7f, 0.25f, 0.9f},
              {0.7f, 0.95f, 0.3f, 0.06f, 0.5f},
              {1, 0.6f, 0.12f, 0.02f, 0}};
  return s;
}

// An explosion's colours: a white-hot flash through orange fire into grey
// smoke that thins away. `fire` is the share of the life spent burning.
std::vector<ColorKey> FireToSmoke(float fire) {
  return {{0, 1, 0.97f, 0.8f, 1},
          {fire * 0.3f, 1, 0.8f, 0.32f, 1},
          {fire * 0.7f, 1, 0.45f, 0.1f, 0.95f},
          {fire, 0.55f, 0.36f, 0.26f, 0.85f},
          {fire + (1 - fire) * 0.4f, 0.46f, 0.44f, 0.42f, 0.6f},
          {1, 0.42f, 0.41f, 0.4f, 0}};
}

// The hit: a burst that throws fire about a unit out, slowed by drag, the
// smoke rising a little and gone within two and a half seconds.
SystemDef Explosion() {
  SystemDef s;
  s.name = "partExplosion";
  s.maxParticles = 64;
  s.texture = "particles/smoke.png";
  s.blend = "alpha";
  s.shape = "sphere";
  s.radius = 0.15f;
  s.burst = 32;
  s.rate = 64;
  s.duration = 0.25f;
  s.lifeMin = 0.9f;
  s.lifeMax = 2.3f;
  s.speedMin = 0.8f;
  s.speedMax = 2.6f;
  s.spread = 180;
  s.spinMin = -90;
  s.spinMax = 90;
  s.sizeVariation = 0.3f;
  s.gravityY = 0.4f;
  s.drag = 2.6f;
  s.sizes = {{0, 0.45f}, {0.15f, 1.0f}, {1, 1.5f}};
  s.colors = FireToSmoke(0.4f);
  return s;
}

// The big blast (a radius of about 10 in the game): five or six units of
// fire and smoke that outlast the small one, gone within four seconds.
SystemDef BigExplosion() {
  SystemDef s;
  s.name = "partBigExplosion";
  s.maxParticles = 200;
  s.texture = "particles/smoke.png";
  s.blend = "alpha";
  s.shape = "sphere";
  s.radius = 0.6f;
  s.burst = 130;
  s.rate = 150;
  s.duration = 0.4f;
  s.lifeMin = 1.6f;
  s.lifeMax = 3.8f;
  s.speedMin = 1.2f;
  s.speedMax = 4.0f;
  s.spread = 180;
  s.spinMin = -60;
  s.spinMax = 60;
  s.sizeVariation = 0.3f;
  s.gravityY = 0.5f;
  s.drag = 1.7f;
  s.sizes = {{0, 0.9f}, {0.15f, 2.0f}, {1, 2.8f}};
  s.colors = FireToSmoke(0.45f);
  return s;
}

// The spit: green drops shed behind it, falling away; at the spit's speed
// the trail is about three units long.
SystemDef Acid() {
  SystemDef s;
  s.name = "partAcid";
  s.maxParticles = 80;
  s.texture = "particles/droplet.png";
  s.blend = "alpha";
  s.shape = "sphere";
  s.radius = 0.06f;
  s.burst = 0;
  s.rate = 110;
  s.duration = 0;
  s.lifeMin = 0.15f;
  s.lifeMax = 3.0f / kSpitSpeed;
  s.speedMin = 0.2f;
  s.speedMax = 0.9f;
  s.spread = 180;
  s.spinMin = s.spinMax = 0;
  s.sizeVariation = 0.35f;
  s.gravityY = kGravity * 0.6f;
  s.drag = 0.5f;
  s.sizes = {{0, 0.24f}, {0.4f, 0.16f}, {1, 0.06f}};
  s.colors = {{0, 0.75f, 1, 0.3f, 1}, {0.5f, 0.4f, 0.9f, 0.1f, 0.95f}, {1, 0.2f, 0.55f, 0.05f, 0}};
  return s;
}

std::string Number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

std::string Range(float lo, float hi) {
  return lo == hi ? Number(lo) : Number(lo) + " " + Number(hi);
}

}  // namespace

std::vector<ParticleFileDef> GameParticleFiles() {
  return {{"fire", "the projectile: a glowing ball with a short trail", {Projectile()}},
          {"explosion", "the hit: fire turning to smoke", {Explosion()}},
          {"bigexplosion", "the big blast: a larger, longer explosion", {BigExplosion()}},
          {"acid", "the acid spit: green drops trailing behind", {Acid()}}};
}

std::string ParticleFileText(const ParticleFileDef& def) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  x += "<!-- " + def.file + ": " + def.about + ". Made by tools/particles/make_particles. -->\n";
  x += "<particles>\n";
  for (const SystemDef& s : def.systems) {
    x += "  <system name=\"" + s.name + "\" max=\"" + std::to_string(s.maxParticles) +
         "\" texture=\"" + s.texture + "\" blend=\"" + s.blend + "\">\n";
    x += "    <emitter shape=\"" + s.shape + "\" radius=\"" + Number(s.radius) + "\"";
    if (s.burst) x += " burst=\"" + std::to_string(s.burst) + "\"";
    if (s.rate > 0) x += " rate=\"" + Number(s.rate) + "\"";
    if (s.duration > 0) x += " duration=\"" + Number(s.duration) + "\"";
    x += "/>\n";
    x += "    <particle life=\"" + Range(s.lifeMin, s.lifeMax) + "\" speed=\"" +
         Range(s.speedMin, s.speedMax) + "\" spread=\"" + Number(s.spread) + "\"";
    if (s.spinMin != 0 || s.spinMax != 0) x += " spin=\"" + Range(s.spinMin, s.spinMax) + "\"";
    x += " sizevariation=\"" + Number(s.sizeVariation) + "\"/>\n";
    x += "    <motion gravity=\"0 " + Number(s.gravityY) + " 0\" drag=\"" + Number(s.drag) +
         "\"/>\n";
    for (const SizeKey& k : s.sizes)
      x += "    <size at=\"" + Number(k.at) + "\" value=\"" + Number(k.value) + "\"/>\n";
    for (const ColorKey& k : s.colors)
      x += "    <color at=\"" + Number(k.at) + "\" value=\"" + Number(k.r) + " " + Number(k.g) +
           " " + Number(k.b) + " " + Number(k.a) + "\"/>\n";
    x += "  </system>\n";
  }
  x += "</particles>\n";
  return x;
}
