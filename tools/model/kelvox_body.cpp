// Kelvox's body: every part a lathe, placed on the rig's joints and skinned to them.
#include <algorithm>
#include <string>

#include "body_builder.h"
#include "kelvox.h"
#include "kelvox_rig.h"
#include "kelvox_swatches.h"
#include "lathe.h"

namespace model {

using namespace kelvox;
namespace sw = kelvox::swatch;

namespace {

constexpr Vec3 kUp{0, 1, 0};
constexpr Vec3 kForward{0, 0, -1};

// Tessellation: the head and torso carry the silhouette, limbs need less.
// The character fills a few hundred pixels of height at most, where smooth
// normals hide the facets; every vertex is skinned and every triangle
// rasterised every frame, on software renderers too. Long parts other than
// capsules get two thirds of the rings they ask for; short ones keep theirs,
// so that no ring falls where the blends of the joints at both ends meet.
constexpr int kHeroSegments = 14;
constexpr int kBodySegments = 10;
constexpr int kLimbSegments = 10;
constexpr int kSmallSegments = 6;
constexpr int kCapsuleRings = 12;

LatheShape lathe(Vec3 base, Vec3 tip, Profile profile, int rings, int segments,
                 Vec3 front = kForward) {
  LatheShape s;
  s.base = base;
  s.tip = tip;
  s.front = front;
  s.profile = std::move(profile);
  s.rings = rings > 8 ? rings * 2 / 3 : rings;
  s.segments = segments;
  return s;
}

// A capsule between two points with radii at each end. Capsules join the
// limbs at their blended joints and keep all their rings.
LatheShape capsule(Vec3 base, Vec3 tip, float rBase, float rTip, int segments, float depthScale = 1,
                   Vec3 front = kForward) {
  LatheShape s = lathe(base, tip, capsuleProfile(length(tip - base), rBase, rTip, depthScale),
                       kCapsuleRings, segments, front);
  s.rings = kCapsuleRings;
  return s;
}

// An ellipsoid centred at `centre` with half height `halfLength` along `axis`.
LatheShape ellipsoid(Vec3 centre, Vec3 axis, float halfLength, float rx, float rz, int rings,
                     int segments, Vec3 front = kForward) {
  const Vec3 a = normalize(axis) * halfLength;
  return lathe(centre - a, centre + a, ellipsoidProfile(rx, rz), rings, segments, front);
}

JointBlend across(int otherBone, Vec3 joint, Vec3 toward, float halfWidth) {
  return JointBlend{otherBone, joint, toward, halfWidth};
}

void torso(BodyBuilder& b) {
  const int hips = b.bone("hips"), spine = b.bone("spine"), chest = b.bone("chest");

  // Pelvis: a soft rounded block under the belt.
  b.part(lathe({0, 0.455f, 0}, {0, 0.66f, 0},
               keyedProfile({{0, 0, 0, -0.004f},
                             {0.04f, 0.06f, 0.04f, -0.004f},
                             {0.22f, 0.105f, 0.068f, -0.004f},
                             {0.5f, 0.125f, 0.08f, -0.002f},
                             {0.8f, 0.122f, 0.08f, 0},
                             {0.96f, 0.09f, 0.058f, 0},
                             {1, 0, 0, 0}},
                            2.4f),
               12, kBodySegments),
         sw::kPelvis, Skin{hips, {across(spine, kSpine, kUp, 0.05f)}});

  // Hip plates hanging from the belt on either side.
  for (float sign : {1.0f, -1.0f}) {
    b.part(ellipsoid({0.136f * sign, 0.55f, 0.004f}, {0.3f * sign, 1, 0}, 0.058f, 0.024f, 0.06f, 10,
                     kLimbSegments, kForward),
           sw::kPlate, Skin::rigid(hips));
  }

  // Belt with buckle and pouches.
  b.part(lathe({0, 0.578f, 0.005f}, {0, 0.632f, 0.005f},
               keyedProfile({{0, 0, 0},
                             {0.02f, 0.118f, 0.082f},
                             {0.2f, 0.134f, 0.094f},
                             {0.8f, 0.134f, 0.094f},
                             {0.98f, 0.118f, 0.082f},
                             {1, 0, 0}},
                            2.4f),
               6, kBodySegments),
         sw::kBelt, Skin::rigid(hips));

  // Abdomen: the undersuit between belt and chest plate.
  b.part(capsule({0, 0.57f, 0.01f}, {0, 0.83f, 0.01f}, 0.1f, 0.11f, kBodySegments, 0.72f),
         sw::kSuit,
         Skin{spine, {across(hips, kSpine, -kUp, 0.04f), across(chest, kChest, kUp, 0.05f)}});

  // Chest plate: broad at the shoulders, tapering to the waist, bulging forwards.
  b.part(lathe({0, 0.695f, 0}, {0, 0.945f, 0},
               keyedProfile({{0, 0, 0, -0.01f},
                             {0.015f, 0.1f, 0.07f, -0.01f},
                             {0.07f, 0.128f, 0.087f, -0.012f},
                             {0.33f, 0.148f, 0.1f, -0.016f},
                             {0.6f, 0.166f, 0.106f, -0.015f},
                             {0.8f, 0.156f, 0.095f, -0.008f},
                             {0.93f, 0.11f, 0.075f, 0},
                             {0.985f, 0.06f, 0.045f, 0},
                             {1, 0, 0, 0}},
                            2.6f),
               18, kHeroSegments),
         sw::kChest, Skin::rigid(chest));

  // Collar ring around the neck.
  b.part(lathe({0, 0.895f, 0.005f}, {0, 0.95f, 0.005f},
               keyedProfile({{0, 0, 0},
                             {0.05f, 0.068f, 0.064f},
                             {0.45f, 0.082f, 0.077f},
                             {0.9f, 0.074f, 0.07f},
                             {1, 0, 0}}),
               6, kBodySegments),
         sw::kAccent, Skin::rigid(chest));

  // Backpack with two glowing thruster tanks.
  b.part(lathe({0, 0.635f, 0.155f}, {0, 0.93f, 0.155f},
               keyedProfile({{0, 0, 0},
                             {0.03f, 0.09f, 0.045f},
                             {0.15f, 0.118f, 0.06f},
                             {0.8f, 0.124f, 0.064f},
                             {0.95f, 0.1f, 0.054f},
                             {1, 0, 0}},
                            4),
               12, kBodySegments),
         sw::kBackpack, Skin::rigid(chest));
  for (float sign : {1.0f, -1.0f}) {
    b.part(lathe({0.092f * sign, 0.6f, 0.215f}, {0.092f * sign, 0.87f, 0.215f},
                 keyedProfile({{0, 0, 0},
                               {0.02f, 0.022f, 0.022f},
                               {0.07f, 0.031f, 0.031f},
                               {0.14f, 0.034f, 0.034f},
                               {0.86f, 0.034f, 0.034f},
                               {0.96f, 0.026f, 0.026f},
                               {1, 0, 0}}),
                 10, kLimbSegments),
           sw::kTank, Skin::rigid(chest));
  }
}

void headParts(BodyBuilder& b) {
  const int chest = b.bone("chest"), neck = b.bone("neck"), head = b.bone("head");

  b.part(capsule({0, 0.86f, 0.005f}, {0, 1.0f, 0.005f}, 0.048f, 0.05f, kLimbSegments), sw::kSuit,
         Skin{neck, {across(chest, kNeck, -kUp, 0.03f), across(head, kHead, kUp, 0.03f)}});

  // Helmet: a full superellipsoid shell; the visor is a raised patch on its face.
  const Vec3 helmetCentre{0, 1.066f, -0.002f};
  constexpr float kHelmetHalfHeight = 0.134f, kHelmetRx = 0.126f, kHelmetRz = 0.13f;
  LatheShape helmet =
      lathe(helmetCentre - kUp * kHelmetHalfHeight, helmetCentre + kUp * kHelmetHalfHeight,
            superellipsoidProfile(kHelmetRx, kHelmetRz, 2.2f, 2.3f), 20, kHeroSegments);
  b.part(helmet, sw::kHelmet, Skin::rigid(head));

  LatheShape visor = helmet;
  visor.base = visor.base + Vec3{0, 0, -0.004f};
  visor.tip = visor.tip + Vec3{0, 0, -0.004f};
  visor.profile = superellipsoidProfile(kHelmetRx * 1.03f, kHelmetRz * 1.07f, 2.2f, 2.3f);
  visor.s0 = 0.5f - 0.16f;
  visor.s1 = 0.5f + 0.16f;
  visor.t0 = 0.37f;
  visor.t1 = 0.64f;
  visor.rings = 6;
  visor.segments = 14;
  b.part(visor, sw::kVisor, Skin::rigid(head));

  // Ear pods, and an antenna on the right one.
  for (float sign : {1.0f, -1.0f}) {
    b.part(lathe({0.105f * sign, 1.06f, 0.01f}, {0.15f * sign, 1.06f, 0.01f},
                 keyedProfile({{0, 0, 0},
                               {0.05f, 0.036f, 0.036f},
                               {0.5f, 0.044f, 0.044f},
                               {0.85f, 0.04f, 0.04f},
                               {0.97f, 0.026f, 0.026f},
                               {1, 0, 0}}),
                 8, kLimbSegments),
           sw::kAccent, Skin::rigid(head));
  }
  const Vec3 antennaBase{0.135f, 1.085f, 0.03f}, antennaTip{0.152f, 1.19f, 0.08f};
  b.part(capsule(antennaBase, antennaTip, 0.006f, 0.005f, 6), sw::kMetal, Skin::rigid(head));
  b.part(ellipsoid(antennaTip, antennaTip - antennaBase, 0.013f, 0.013f, 0.013f, 6, 10), sw::kGlow,
         Skin::rigid(head));
}

void arm(BodyBuilder& b, float sign) {
  const std::string sx = sideSuffix(sign);
  const int chest = b.bone("chest"), upper = b.bone("upperarm" + sx),
            lower = b.bone("lowerarm" + sx), hand = b.bone("hand" + sx);
  const Vec3 shoulder = side(kShoulder, sign), elbow = side(kElbow, sign),
             wrist = side(kWrist, sign);
  const Vec3 upperDir = normalize(elbow - shoulder), lowerDir = normalize(wrist - elbow);
  const Vec3 outward{sign, 0, 0};

  // Upper arm sleeve, bending into the forearm at the elbow.
  b.part(
      capsule(shoulder - upperDir * 0.035f, elbow + lowerDir * 0.05f, 0.047f, 0.04f, kLimbSegments),
      sw::kSuit,
      Skin{upper,
           {across(lower, elbow, lowerDir, 0.035f), across(chest, shoulder, -upperDir, 0.02f)}});

  // Shoulder pad: a dome tilted outwards over the joint.
  const Vec3 padAxis = normalize(Vec3{0.45f * sign, 1, 0});
  b.part(ellipsoid(shoulder + Vec3{0.02f * sign, 0.022f, 0.0f}, padAxis, 0.058f, 0.074f, 0.084f, 10,
                   kBodySegments),
         sw::kPad, Skin::rigid(upper));

  // Forearm gauntlet, flaring towards the wrist.
  b.part(lathe(elbow + lowerDir * 0.015f, wrist + lowerDir * 0.012f,
               keyedProfile({{0, 0, 0},
                             {0.03f, 0.036f, 0.036f},
                             {0.15f, 0.043f, 0.043f},
                             {0.75f, 0.049f, 0.047f},
                             {0.94f, 0.047f, 0.045f},
                             {1, 0, 0}}),
               10, kLimbSegments, kForward),
         sw::kGauntlet, Skin::rigid(lower));

  if (sign > 0) {
    // Wrist blaster on the outside of the right forearm, muzzle past the wrist.
    const Vec3 offset = outward * 0.042f + Vec3{0, 0, -0.012f};
    b.part(lathe(elbow + lowerDir * 0.05f + offset, wrist + lowerDir * 0.04f + offset,
                 keyedProfile({{0, 0, 0},
                               {0.04f, 0.018f, 0.018f},
                               {0.2f, 0.024f, 0.024f},
                               {0.85f, 0.022f, 0.022f},
                               {0.98f, 0.02f, 0.02f},
                               {1, 0, 0}}),
                 8, kSmallSegments),
           sw::kBlaster, Skin::rigid(lower));
  }

  // Gloved hand: a mitten with a thumb on the front side.
  const Vec3 handDir = lowerDir;
  b.part(lathe(wrist - handDir * 0.012f, wrist + handDir * 0.1f,
               keyedProfile({{0, 0, 0},
                             {0.05f, 0.022f, 0.03f},
                             {0.3f, 0.028f, 0.042f},
                             {0.65f, 0.026f, 0.04f},
                             {0.9f, 0.02f, 0.03f},
                             {1, 0, 0}}),
               10, kLimbSegments),
         sw::kGlove, Skin{hand, {across(lower, wrist, -handDir, 0.015f)}});
  const Vec3 thumbBase = wrist + handDir * 0.025f + Vec3{-0.008f * sign, 0, -0.03f};
  const Vec3 thumbTip = wrist + handDir * 0.065f + Vec3{-0.014f * sign, 0, -0.048f};
  b.part(capsule(thumbBase, thumbTip, 0.014f, 0.012f, kSmallSegments), sw::kGlove,
         Skin::rigid(hand));
}

void leg(BodyBuilder& b, float sign) {
  const std::string sx = sideSuffix(sign);
  const int hips = b.bone("hips"), upper = b.bone("upperleg" + sx), lower = b.bone("lowerleg" + sx),
            foot = b.bone("foot" + sx);
  const Vec3 hip = side(kHip, sign), knee = side(kKnee, sign), ankle = side(kAnkle, sign);

  b.part(capsule(hip + kUp * 0.05f, knee - kUp * 0.04f, 0.066f, 0.05f, kLimbSegments), sw::kSuit,
         Skin{upper, {across(hips, hip, kUp, 0.04f), across(lower, knee, -kUp, 0.035f)}});

  // Thigh plate hugging the front of the thigh.
  b.part(ellipsoid(lerp(hip, knee, 0.5f) + Vec3{0.004f * sign, 0, -0.04f}, kUp, 0.085f, 0.05f,
                   0.036f, 10, kLimbSegments),
         sw::kPlate, Skin::rigid(upper));

  b.part(capsule(knee + kUp * 0.03f, ankle, 0.05f, 0.038f, kLimbSegments), sw::kSuit,
         Skin{lower, {across(upper, knee, kUp, 0.035f)}});

  // Knee pad.
  b.part(ellipsoid(knee + Vec3{0, -0.008f, -0.043f}, {0, 1, -0.25f}, 0.05f, 0.048f, 0.024f, 8,
                   kLimbSegments),
         sw::kAccent, Skin::rigid(lower));

  // Boot: a shaft round the ankle and a foot with a flat sole at y = 0.
  b.part(lathe(Vec3{ankle.x, 0.05f, ankle.z}, Vec3{ankle.x, 0.235f, ankle.z},
               keyedProfile({{0, 0, 0},
                             {0.03f, 0.05f, 0.054f},
                             {0.3f, 0.055f, 0.058f},
                             {0.72f, 0.056f, 0.059f},
                             {0.88f, 0.063f, 0.066f},
                             {0.97f, 0.06f, 0.063f},
                             {1, 0, 0}}),
               10, kLimbSegments),
         sw::kBootShaft, Skin{lower, {across(foot, ankle, -kUp, 0.02f)}});

  constexpr float kSoleCentre = 0.045f;  // height of the foot lathe's axis
  // The smooth outline dips a little below its keys near the heel; lift the foot by that.
  constexpr float kSoleClearance = 0.002f;
  auto key = [](float h, float halfWidth, float halfHeight) {
    // Shift each section down so its underside stays on the ground.
    return ProfileKey{h, halfWidth, halfHeight, halfHeight - kSoleCentre};
  };
  b.part(lathe(Vec3{ankle.x, kSoleCentre + kSoleClearance, 0.075f},
               Vec3{ankle.x, kSoleCentre + kSoleClearance, -0.165f},
               keyedProfile({ProfileKey{0, 0, 0, 0.032f - kSoleCentre}, key(0.02f, 0.034f, 0.032f),
                             key(0.12f, 0.047f, 0.044f), key(0.45f, 0.052f, 0.046f),
                             key(0.75f, 0.053f, 0.037f), key(0.92f, 0.045f, 0.029f),
                             key(0.985f, 0.028f, 0.02f), ProfileKey{1, 0, 0, 0.02f - kSoleCentre}},
                            3),
               14, kLimbSegments, kUp),
         sw::kBoot, Skin::rigid(foot));
}

}  // namespace

MeshData buildKelvoxBody(const SkeletonDef& skeleton, const TextureAtlas& atlas) {
  BodyBuilder b(skeleton, atlas);
  torso(b);
  headParts(b);
  for (float sign : {1.0f, -1.0f}) {
    arm(b, sign);
    leg(b, sign);
  }
  return b.take();
}

}  // namespace model
