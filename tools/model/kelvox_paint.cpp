// Kelvox's paint job: white armour with orange trim over a navy undersuit, dark
// gloves and boots, a cyan visor and cyan lights on the backpack.
#include <algorithm>
#include <cmath>

#include "kelvox.h"
#include "kelvox_swatches.h"
#include "paint_kit.h"

namespace model {

using namespace paint;
namespace sw = kelvox::swatch;

namespace {

const Rgb kArmour = rgb(226, 229, 234);
const Rgb kArmourShade = rgb(188, 194, 204);
const Rgb kOrange = rgb(242, 122, 26);
const Rgb kSuitNavy = rgb(44, 56, 82);
const Rgb kSuitDark = rgb(30, 38, 58);
const Rgb kGloveGrey = rgb(58, 60, 66);
const Rgb kBootGrey = rgb(64, 62, 66);
const Rgb kRubber = rgb(24, 24, 26);
const Rgb kMetalGrey = rgb(128, 136, 148);
const Rgb kGunmetal = rgb(70, 76, 86);
const Rgb kPanelLine = rgb(90, 96, 110);
const Rgb kGlowCyan = rgb(90, 235, 255);
const Rgb kGlowDeep = rgb(10, 120, 170);

// Armour: slightly mottled white.
Rgb armour(float s, float t) {
  return mix(kArmourShade, kArmour, 0.75f + 0.25f * seamlessNoise(s, t, 12, 8));
}

Rgb fabric(Rgb base, float s, float t, float ribs) {
  const float rib = 0.5f + 0.5f * std::cos(t * ribs * 2 * kPi);
  const float grain = seamlessNoise(s, t, 40, 40);
  return scale(base, 0.82f + 0.12f * rib + 0.12f * grain);
}

Rgb helmet(float s, float t) {
  Rgb c = armour(s, t);
  // Crest over the crown, front and back, kept a constant width on the curved shell.
  const float ringRadius = std::max(0.15f, std::sin(kPi * t));
  const float crestHalf = 0.018f / ringRadius;
  auto crest = [&](float at, float fromT) {
    const float across = 1 - smoothstep(crestHalf * 0.8f, crestHalf * 1.2f, turnDistance(s, at));
    return across * smoothstep(fromT, fromT + 0.01f, t);
  };
  const float crestFront = crest(0.5f, 0.66f);
  const float crestBack = crest(0.0f, 0.32f);
  c = mix(c, kOrange, std::max(crestFront, crestBack));
  // Jaw seam and an orange rim at the bottom edge.
  c = mix(c, kPanelLine, line(t, 0.30f, 0.012f));
  c = mix(c, kOrange, band(t, 0.0f, 0.2f, 0.01f));
  c = mix(c, kPanelLine, line(t, 0.2f, 0.01f));
  return c;
}

Rgb visor(float s, float t) {
  // Deep cyan glass, glowing brighter towards the middle, with a diagonal glint.
  const float across = 1 - std::fabs(2 * t - 1);
  Rgb c = mix(kGlowDeep, kGlowCyan, smoothstep(0.0f, 0.8f, across));
  const float glint = line(s * 0.6f + t * 0.4f, 0.36f, 0.035f);
  c = mix(c, rgb(235, 255, 255), 0.8f * glint);
  // Dark frame around the glass.
  const float edge = std::min({s, 1 - s, t * 2, (1 - t) * 2});
  return mix(rgb(40, 44, 52), c, smoothstep(0.02f, 0.06f, edge));
}

Rgb chest(float s, float t) {
  Rgb c = armour(s, t);
  const float fromFront = turnDistance(s, 0.5f);
  // Emblem: an orange chevron over a cyan core light on the sternum.
  const float ex = fromFront * 8.0f, ey = (t - 0.55f) * 3.0f;
  const float chevron = band(std::fabs(ey + ex * 0.9f), 0.0f, 0.11f, 0.02f) *
                        band(ex, -1, 0.7f, 0.04f) * band(ey, -0.6f, 0.2f, 0.04f);
  c = mix(c, kOrange, chevron);
  const float core = 1 - smoothstep(0.05f, 0.08f, std::hypot(ex, (t - 0.5f) * 3.0f));
  c = mix(c, kGlowCyan, core);
  // Panel lines: side seams, a pectoral line and the orange hem.
  c = mix(c, kPanelLine, line(fromFront, 0.22f, 0.006f));
  c = mix(c, kPanelLine, line(t, 0.35f, 0.008f) * (fromFront < 0.2f ? 1.0f : 0.0f));
  // Orange hem along the lower rim (t below ~0.22 is the underside, inside the suit).
  c = mix(c, kOrange, band(t, 0.0f, 0.3f, 0.01f));
  c = mix(c, kPanelLine, line(t, 0.3f, 0.008f));
  return c;
}

Rgb accent(float s, float t) {
  Rgb c = scale(kOrange, 0.88f + 0.12f * seamlessNoise(s, t, 10, 6));
  return mix(c, scale(kOrange, 0.6f), line(t, 0.5f, 0.04f));
}

Rgb pelvis(float s, float t) {
  Rgb c = fabric(kSuitDark, s, t, 6);
  // Seams down the front and sides.
  c = mix(c, scale(kSuitDark, 0.6f), line(turnDistance(s, 0.5f), 0, 0.01f));
  c = mix(c, scale(kSuitDark, 0.6f), line(turnDistance(s, 0.25f), 0, 0.008f));
  return mix(c, scale(kSuitDark, 0.6f), line(turnDistance(s, 0.75f), 0, 0.008f));
}

Rgb plate(float s, float t) {
  Rgb c = armour(s, t);
  c = mix(c, kOrange, band(t, 0.68f, 0.76f, 0.008f));
  return mix(c, kPanelLine, line(t, 0.35f, 0.01f));
}

Rgb belt(float s, float t) {
  Rgb c = scale(rgb(52, 50, 54), 0.85f + 0.15f * seamlessNoise(s, t, 30, 4));
  c = mix(c, kPanelLine, line(t, 0.2f, 0.05f) + line(t, 0.8f, 0.05f));
  // Buckle at the front and pouches on the hips.
  c = mix(c, kOrange, band(turnDistance(s, 0.5f), 0, 0.045f, 0.005f) * band(t, 0.1f, 0.9f));
  c = mix(c, kGlowCyan, band(turnDistance(s, 0.5f), 0, 0.015f, 0.004f) * band(t, 0.35f, 0.65f));
  const float pouch = std::max(band(turnDistance(s, 0.3f), 0, 0.05f, 0.005f),
                               band(turnDistance(s, 0.7f), 0, 0.05f, 0.005f));
  return mix(c, kGunmetal, pouch * band(t, 0.05f, 0.95f));
}

Rgb pad(float s, float t) {
  Rgb c = armour(s, t);
  c = mix(c, kOrange, band(t, 0.32f, 0.5f, 0.01f));
  c = mix(c, kPanelLine, line(t, 0.5f, 0.01f) + line(t, 0.75f, 0.008f));
  return c;
}

Rgb gauntlet(float s, float t) {
  Rgb c = armour(s, t);
  c = mix(c, kOrange, band(t, 0.78f, 0.92f, 0.01f));
  c = mix(c, kPanelLine, line(t, 0.2f, 0.012f) + line(t, 0.76f, 0.01f));
  return c;
}

Rgb glove(float s, float t) {
  Rgb c = scale(kGloveGrey, 0.85f + 0.2f * seamlessNoise(s, t, 24, 12));
  c = mix(c, scale(kGloveGrey, 0.6f), line(std::fmod(t * 5, 1.0f), 0.5f, 0.06f) * 0.7f);
  return c;
}

Rgb boot(float s, float t) {
  // The foot's lathe runs heel to toe with s = 0.5 on top and s = 0 under the sole.
  Rgb c = scale(kBootGrey, 0.85f + 0.2f * seamlessNoise(s, t, 20, 10));
  const float fromSole = turnDistance(s, 0.0f);
  c = mix(c, kGunmetal,
          band(t, 0.74f, 1.0f, 0.02f) * band(fromSole, 0.2f, 0.5f, 0.02f));  // toe cap
  c = mix(c, kOrange, band(fromSole, 0.15f, 0.19f, 0.006f));                 // sole trim
  c = mix(c, kRubber, 1 - smoothstep(0.13f, 0.15f, fromSole));               // sole
  const float strap = band(t, 0.42f, 0.5f, 0.01f) * band(fromSole, 0.25f, 0.5f, 0.01f);
  return mix(c, kGunmetal, strap);
}

Rgb bootShaft(float s, float t) {
  Rgb c = scale(kBootGrey, 0.85f + 0.2f * seamlessNoise(s, t, 20, 10));
  c = mix(c, armour(s, t), band(t, 0.66f, 1.0f, 0.01f));  // armoured cuff
  c = mix(c, kOrange, band(t, 0.66f, 0.7f, 0.005f));
  return mix(c, kGunmetal, band(t, 0.3f, 0.38f, 0.01f));  // strap
}

Rgb backpack(float s, float t) {
  Rgb c = scale(kMetalGrey, 0.85f + 0.2f * seamlessNoise(s, t, 16, 10));
  const float fromBack = turnDistance(s, 0.0f);
  // Panel grid on the back face, a vent grille and a row of status lights.
  c = mix(c, kPanelLine,
          line(fromBack, 0.14f, 0.006f) + line(t, 0.18f, 0.01f) + line(t, 0.86f, 0.01f));
  const float vent = band(fromBack, 0, 0.1f, 0.005f) * band(t, 0.25f, 0.55f, 0.01f);
  c = mix(c, mix(kGunmetal, rgb(30, 32, 36), 0.5f + 0.5f * std::cos(t * 60)), vent);
  for (int i = 0; i < 3; ++i) {
    const float light =
        1 - smoothstep(0.012f, 0.02f, std::hypot(fromBack, (t - (0.64f + i * 0.06f)) * 0.4f));
    c = mix(c, i == 2 ? kOrange : kGlowCyan, light);
  }
  c = mix(c, kOrange, band(t, 0.9f, 1.0f, 0.01f));
  return c;
}

Rgb tank(float s, float t) {
  Rgb c = scale(kArmour, 0.8f + 0.15f * seamlessNoise(s, t, 10, 6));
  c = mix(c, kPanelLine, line(t, 0.3f, 0.01f) + line(t, 0.7f, 0.01f));
  c = mix(c, kGunmetal, band(t, 0.0f, 0.16f, 0.01f));
  return mix(c, kGlowCyan, band(t, 0.0f, 0.05f, 0.01f));
}

Rgb blaster(float s, float t) {
  Rgb c = scale(kGunmetal, 0.85f + 0.2f * seamlessNoise(s, t, 14, 8));
  c = mix(c, kOrange, band(t, 0.55f, 0.62f, 0.008f));
  c = mix(c, kPanelLine, line(t, 0.3f, 0.01f));
  return mix(c, kGlowCyan, band(t, 0.94f, 1.0f, 0.01f));
}

Rgb metal(float s, float t) { return scale(kMetalGrey, 0.8f + 0.25f * seamlessNoise(s, t, 8, 8)); }

Rgb glow(float, float t) { return mix(kGlowCyan, rgb(220, 255, 255), 0.5f + 0.5f * t); }

}  // namespace

void paintKelvox(TextureAtlas& atlas) {
  // Laid out shelf by shelf to fill the 512 x 512 atlas.
  atlas.add(sw::kHelmet, 248, 160, helmet);
  atlas.add(sw::kChest, 248, 160, chest);
  atlas.add(sw::kBackpack, 176, 128, backpack);
  atlas.add(sw::kPelvis, 128, 96, pelvis);
  atlas.add(sw::kSuit, 88, 96, [](float s, float t) { return fabric(kSuitNavy, s, t, 10); });
  atlas.add(sw::kPad, 88, 96, pad);
  atlas.add(sw::kBoot, 128, 96, boot);
  atlas.add(sw::kGauntlet, 96, 96, gauntlet);
  atlas.add(sw::kVisor, 128, 64, visor);
  atlas.add(sw::kTank, 64, 96, tank);
  atlas.add(sw::kPlate, 64, 96, plate);
  atlas.add(sw::kBelt, 160, 32, belt);
  atlas.add(sw::kBootShaft, 96, 64, bootShaft);
  atlas.add(sw::kGlove, 64, 64, glove);
  atlas.add(sw::kBlaster, 96, 64, blaster);
  atlas.add(sw::kAccent, 48, 48, accent);
  atlas.add(sw::kMetal, 32, 32, metal);
  atlas.add(sw::kGlow, 16, 16, glow);
}

}  // namespace model
