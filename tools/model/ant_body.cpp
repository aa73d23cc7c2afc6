// The ant's body: every part a lathe on the rig's joints, kept coarse (a crowd of ants
// is drawn by software rasterisers too). Body parts run from their back end to their
// front end with their "front" facing up, so a painter's s = 0.5 is the back of the
// animal and s = 0 its belly.
#include <string>

#include "ant.h"
#include "ant_rig.h"
#include "ant_swatches.h"
#include "body_builder.h"
#include "lathe.h"

namespace model {

using namespace ant;
namespace sw = ant::swatch;

namespace {

constexpr Vec3 kUp{0, 1, 0};
constexpr Vec3 kForward{0, 0, -1};

// Tessellation: the abdomen carries the silhouette, legs need only a few sides.
constexpr int kBigSegments = 14;
constexpr int kBodySegments = 12;
constexpr int kLegSegments = 5;
constexpr int kThinSegments = 5;

LatheShape lathe(Vec3 base, Vec3 tip, Profile profile, int rings, int segments, Vec3 front = kUp) {
  LatheShape s;
  s.base = base;
  s.tip = tip;
  s.front = front;
  s.profile = std::move(profile);
  s.rings = rings;
  s.segments = segments;
  return s;
}

// A limb segment from `base` to `tip`, thickest a third of the way along.
LatheShape segment(Vec3 base, Vec3 tip, float rBase, float rMid, float rTip, int rings,
                   int segments, float flatten = 1) {
  return lathe(base, tip,
               keyedProfile({{0, 0, 0},
                             {0.05f, rBase, rBase * flatten},
                             {0.35f, rMid, rMid * flatten},
                             {0.9f, rTip, rTip * flatten},
                             {1, 0, 0}}),
               rings, segments);
}

JointBlend across(int otherBone, Vec3 joint, Vec3 toward, float halfWidth) {
  return JointBlend{otherBone, joint, toward, halfWidth};
}

void body(BodyBuilder& b) {
  const int thorax = b.bone("thorax"), head = b.bone("head"), petiole = b.bone("petiole"),
            gaster = b.bone("gaster");

  // Thorax: the high shield behind the head, a saddle, and the rear hump the waist hangs
  // from.
  b.part(lathe({0, 0.262f, 0.035f}, {0, 0.272f, -0.255f},
               keyedProfile({{0, 0, 0, 0},
                             {0.04f, 0.028f, 0.028f, 0.004f},
                             {0.16f, 0.046f, 0.05f, 0.012f},
                             {0.33f, 0.05f, 0.056f, 0.014f},
                             {0.5f, 0.042f, 0.046f, 0.002f},
                             {0.7f, 0.062f, 0.064f, 0.012f},
                             {0.86f, 0.058f, 0.054f, 0.008f},
                             {0.96f, 0.036f, 0.03f, 0.002f},
                             {1, 0, 0, 0}},
                            2.2f),
               10, kBodySegments),
         sw::kThorax, Skin::rigid(thorax));

  // Neck.
  b.part(segment({0, 0.27f, -0.215f}, {0, 0.29f, -0.285f}, 0.026f, 0.028f, 0.026f, 4, kLegSegments),
         sw::kJoint, Skin{thorax, {across(head, kHead, kForward, 0.02f)}});

  // Head: wide at the back, narrowing to the jaws, a little flattened.
  b.part(lathe({0, 0.302f, -0.245f}, {0, 0.28f, -0.435f},
               keyedProfile({{0, 0, 0},
                             {0.06f, 0.056f, 0.048f},
                             {0.3f, 0.1f, 0.076f, 0.004f},
                             {0.6f, 0.096f, 0.07f, 0.002f},
                             {0.85f, 0.074f, 0.052f},
                             {0.97f, 0.046f, 0.03f},
                             {1, 0, 0}},
                            2.3f),
               8, kBodySegments),
         sw::kHead, Skin::rigid(head));

  // Compound eyes, bulging from the sides of the head.
  for (float sign : {1.0f, -1.0f}) {
    const Vec3 centre{0.088f * sign, 0.322f, -0.335f};
    const Vec3 out{0.026f * sign, 0, 0};
    b.part(lathe(centre - out, centre + out, ellipsoidProfile(0.03f, 0.024f), 4, 6, kUp), sw::kEye,
           Skin::rigid(head));
  }

  // Waist: a stalk with an upright node on it.
  b.part(segment({0, 0.258f, 0.015f}, {0, 0.272f, 0.1f}, 0.016f, 0.018f, 0.02f, 4, kLegSegments),
         sw::kJoint,
         Skin{petiole,
              {across(thorax, kPetiole, kForward, 0.012f),
               across(gaster, kGaster, -kForward, 0.012f)}});
  b.part(lathe({0, 0.275f, 0.075f}, {0, 0.275f, 0.035f},
               keyedProfile({{0, 0, 0},
                             {0.1f, 0.024f, 0.03f, 0.01f},
                             {0.5f, 0.03f, 0.04f, 0.014f},
                             {0.9f, 0.024f, 0.03f, 0.01f},
                             {1, 0, 0}}),
               4, kLegSegments),
         sw::kThorax, Skin::rigid(petiole));

  // Abdomen: the big glossy gaster, its tip glowing with acid.
  b.part(lathe({0, 0.278f, 0.08f}, {0, 0.258f, 0.475f},
               keyedProfile({{0, 0, 0},
                             {0.03f, 0.05f, 0.046f},
                             {0.15f, 0.116f, 0.104f, 0.004f},
                             {0.4f, 0.15f, 0.134f, 0.008f},
                             {0.65f, 0.146f, 0.128f, 0.006f},
                             {0.85f, 0.112f, 0.096f, 0.002f},
                             {0.96f, 0.056f, 0.048f},
                             {1, 0, 0}}),
               12, kBigSegments),
         sw::kGaster, Skin::rigid(gaster));
  b.part(lathe({0, 0.258f, 0.465f}, {0, 0.254f, 0.5f},
               keyedProfile({{0, 0, 0}, {0.1f, 0.022f, 0.02f}, {0.6f, 0.014f, 0.013f}, {1, 0, 0}}),
               3, kThinSegments),
         sw::kAcid, Skin::rigid(gaster));
}

void jawsAndFeelers(BodyBuilder& b, float sign) {
  const std::string sx = sideSuffix(sign);
  const int mandible = b.bone("mandible" + sx), antenna = b.bone("antenna" + sx),
            flagellum = b.bone("flagellum" + sx);

  // Mandible: a flat blade reaching forwards and out, then hooking in to a point.
  const Vec3 jaw = side(kMandible, sign);
  const Vec3 bend = side({0.098f, 0.246f, -0.478f}, sign);
  const Vec3 point = side({0.03f, 0.24f, -0.555f}, sign);
  b.part(segment(jaw - Vec3{0.008f * sign, 0, -0.014f}, bend, 0.03f, 0.028f, 0.021f, 4,
                 kLegSegments, 0.5f),
         sw::kMandible, Skin::rigid(mandible));
  b.part(segment(bend - normalize(point - bend) * 0.016f, point, 0.021f, 0.018f, 0.006f, 4,
                 kLegSegments, 0.45f),
         sw::kMandible, Skin::rigid(mandible));

  // Antenna: the long scape up from the head, then the feeler bending forwards to a club.
  const Vec3 base = side(kAntenna, sign), elbow = side(kAntennaElbow, sign),
             tip = side(kAntennaTip, sign);
  b.part(segment(base, elbow + normalize(elbow - base) * 0.008f, 0.011f, 0.011f, 0.01f, 4,
                 kThinSegments),
         sw::kAntenna, Skin::rigid(antenna));
  b.part(lathe(elbow, tip,
               keyedProfile({{0, 0, 0},
                             {0.04f, 0.009f, 0.009f},
                             {0.65f, 0.008f, 0.008f},
                             {0.86f, 0.013f, 0.013f},
                             {0.97f, 0.009f, 0.009f},
                             {1, 0, 0}}),
               4, kThinSegments),
         sw::kAntenna, Skin{flagellum, {across(antenna, elbow, base - elbow, 0.006f)}});
}

void leg(BodyBuilder& b, float sign, int pair) {
  const int thorax = b.bone("thorax"), femur = b.bone(legBone("femur", sign, pair)),
            tibia = b.bone(legBone("tibia", sign, pair));
  const LegJoints& j = kLegs[pair];
  const Vec3 hip = side(j.hip, sign), knee = side(j.knee, sign), ankle = side(j.ankle, sign),
             foot = side(j.foot, sign);
  const Vec3 upDir = normalize(knee - hip), downDir = normalize(ankle - knee);

  b.part(
      segment(hip - upDir * 0.02f, knee + upDir * 0.012f, 0.026f, 0.03f, 0.021f, 5, kLegSegments),
      sw::kFemur,
      Skin{femur, {across(thorax, hip, -upDir, 0.015f), across(tibia, knee, downDir, 0.014f)}});
  b.part(segment(knee - downDir * 0.012f, ankle, 0.02f, 0.019f, 0.013f, 5, kLegSegments),
         sw::kTibia, Skin{tibia, {across(femur, knee, -downDir, 0.014f)}});
  // The tarsus ends in a point on the floor.
  b.part(lathe(ankle - normalize(foot - ankle) * 0.006f, foot,
               keyedProfile({{0, 0, 0}, {0.1f, 0.012f, 0.012f}, {0.6f, 0.009f, 0.009f}, {1, 0, 0}}),
               3, 4),
         sw::kJoint, Skin::rigid(tibia));
}

}  // namespace

MeshData buildAntBody(const SkeletonDef& skeleton, const TextureAtlas& atlas) {
  BodyBuilder b(skeleton, atlas);
  body(b);
  for (float sign : {1.0f, -1.0f}) {
    jawsAndFeelers(b, sign);
    for (int pair = 0; pair < kLegPairs; ++pair) leg(b, sign, pair);
  }
  return b.take();
}

}  // namespace model
