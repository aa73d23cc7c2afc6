// The ant's paint job: near-black chitin with a reddish tinge and a glossy sheen along
// its back, acid-green bands between the abdomen's plates, a glowing acid tip and
// glowing green eyes, and jaws reddening to orange points.
#include <algorithm>
#include <cmath>

#include "ant.h"
#include "ant_swatches.h"
#include "paint_kit.h"

namespace model {

using namespace paint;
namespace sw = ant::swatch;

namespace {

const Rgb kChitinDark = rgb(14, 11, 13);
const Rgb kChitin = rgb(38, 27, 26);
const Rgb kChitinRed = rgb(78, 38, 26);
const Rgb kSheen = rgb(128, 120, 132);
const Rgb kAcid = rgb(124, 236, 32);
const Rgb kAcidDeep = rgb(34, 118, 8);
const Rgb kAcidGlow = rgb(206, 255, 96);
const Rgb kOrange = rgb(236, 112, 22);

// Where the abdomen's plates meet, from its front (t = 0) to its tip.
constexpr float kGasterSeams[] = {0.2f, 0.4f, 0.58f, 0.74f, 0.88f};

// Dark chitin, mottled, with a soft highlight along the top (s = 0.5) that reads as
// gloss even under flat light.
Rgb chitin(float s, float t, float scaleS, float scaleT, float sheen = 0.3f) {
  const float n = seamlessNoise(s, t, scaleS, scaleT);
  Rgb c = mix(kChitinDark, kChitin, 0.35f + 0.65f * n);
  c = mix(c, kChitinRed, 0.3f * smoothstep(0.55f, 0.8f, n));
  const float top = 1 - smoothstep(0.04f, 0.16f, turnDistance(s, 0.5f));
  return mix(c, kSheen, sheen * top);
}

Rgb gaster(float s, float t) {
  Rgb c = chitin(s, t, 24, 10, 0.34f);
  float seam = 0;
  for (float at : kGasterSeams) {
    // Each plate darkens into the seam behind it; the seam itself is a band of acid.
    c = mix(c, kChitinDark, 0.6f * band(t, at - 0.05f, at, 0.02f));
    seam = std::max(seam, line(t, at + 0.014f, 0.022f));
  }
  const float underside = 1 - smoothstep(0.15f, 0.3f, turnDistance(s, 0.0f));
  c = mix(c, mix(kAcidDeep, kAcid, seam), seam * (1 - 0.5f * underside));
  // A pair of acid spots on the back of the second and third plates.
  for (float at : {0.3f, 0.5f}) {
    for (float across : {0.44f, 0.56f}) {
      const float d = std::hypot((s - across) * 2.6f, t - at);
      c = mix(c, kAcid, 1 - smoothstep(0.022f, 0.034f, d));
    }
  }
  return c;
}

Rgb thorax(float s, float t) {
  Rgb c = chitin(s, t, 16, 8);
  // A ridge down the middle of the back and a seam before the rear hump.
  c = mix(c, kChitinDark, 0.7f * line(turnDistance(s, 0.5f), 0, 0.012f));
  return mix(c, kChitinDark, 0.8f * line(t, 0.42f, 0.02f));
}

Rgb head(float s, float t) {
  Rgb c = chitin(s, t, 14, 8, 0.25f);
  c = mix(c, kChitinDark, 0.7f * line(turnDistance(s, 0.5f), 0, 0.012f) * band(t, 0.2f, 0.8f));
  // The face reddens towards the jaws.
  return mix(c, kChitinRed, 0.8f * smoothstep(0.75f, 0.95f, t));
}

Rgb eye(float s, float t) {
  // The eye's lathe points outwards: t = 1 is its middle. Facets as a faint grid.
  Rgb c = mix(kAcidDeep, kAcidGlow, smoothstep(0.2f, 1.0f, t));
  const float facets = line(std::fmod(s * 24, 1.0f), 0.5f, 0.12f) * 0.25f;
  c = scale(c, 1 - facets * (1 - t));
  return mix(c, rgb(250, 255, 220),
             0.7f * band(turnDistance(s, 0.6f), 0, 0.06f, 0.02f) * band(t, 0.55f, 0.75f, 0.04f));
}

Rgb mandible(float s, float t) {
  Rgb c = mix(kChitin, kChitinRed, smoothstep(0.1f, 0.6f, t));
  c = mix(c, kOrange, smoothstep(0.65f, 0.95f, t));
  // Serrated inner edge.
  const float inner = 1 - smoothstep(0.05f, 0.12f, turnDistance(s, 0.75f));
  return mix(c, kChitinDark, 0.6f * inner * (0.5f + 0.5f * std::cos(t * 40)));
}

Rgb antenna(float s, float t) {
  Rgb c = chitin(s, t, 6, 6, 0.2f);
  return mix(c, kChitinRed, 0.6f * line(std::fmod(t * 8, 1.0f), 0.5f, 0.12f));
}

Rgb femur(float s, float t) {
  Rgb c = chitin(s, t, 8, 12, 0.28f);
  return mix(c, kChitinRed, 0.7f * (1 - smoothstep(0.0f, 0.14f, std::min(t, 1 - t))));
}

Rgb tibia(float s, float t) {
  Rgb c = chitin(s, t, 8, 14, 0.22f);
  // Bristles: short dark streaks along the shin.
  const float bristle = line(std::fmod(s * 10 + t * 3, 1.0f), 0.5f, 0.08f) *
                        band(std::fmod(t * 9, 1.0f), 0.2f, 0.6f, 0.05f);
  c = mix(c, kChitinDark, 0.6f * bristle);
  return mix(c, kChitinRed, 0.6f * (1 - smoothstep(0.0f, 0.12f, t)));
}

Rgb joint(float s, float t) { return mix(kChitinDark, kChitinRed, seamlessNoise(s, t, 6, 6)); }

Rgb acid(float, float t) { return mix(kAcid, kAcidGlow, smoothstep(0.3f, 1.0f, t)); }

}  // namespace

void paintAnt(TextureAtlas& atlas) {
  // Laid out shelf by shelf to fill the 256 x 256 atlas.
  atlas.add(sw::kGaster, 160, 96, gaster);
  atlas.add(sw::kHead, 80, 64, head);
  atlas.add(sw::kThorax, 96, 64, thorax);
  atlas.add(sw::kFemur, 64, 48, femur);
  atlas.add(sw::kTibia, 64, 48, tibia);
  atlas.add(sw::kMandible, 48, 32, mandible);
  atlas.add(sw::kAntenna, 32, 32, antenna);
  atlas.add(sw::kEye, 32, 32, eye);
  atlas.add(sw::kJoint, 32, 32, joint);
  atlas.add(sw::kAcid, 16, 16, acid);
}

}  // namespace model
