// Surfaces of revolution ("lathes") around an arbitrary axis: the one primitive every
// body part is made from. A profile gives, for t in [0, 1] from base to tip, where
// along the axis the ring sits and the ring's cross-section; capsules, ellipsoids,
// tapered limbs, rounded boxes and armour shells are all profiles.
#pragma once

#include <functional>
#include <vector>

#include "mesh_data.h"
#include "skinning.h"
#include "texture_atlas.h"
#include "vec_math.h"

namespace model {

struct Section {
  float h = 0;         // position along the axis, 0 at base and 1 at tip
  float rx = 0;        // half width towards the part's right
  float rz = 0;        // half depth towards the part's front
  float dx = 0;        // cross-section centre offset to the right
  float dz = 0;        // cross-section centre offset to the front
  float exponent = 2;  // superellipse exponent: 2 round, larger is boxier
};

using Profile = std::function<Section(float t)>;

struct LatheShape {
  Vec3 base, tip;
  Vec3 front{0, 0, -1};  // which way the cross-section's "front" faces
  Profile profile;
  int rings = 12;     // quads along the axis
  int segments = 20;  // quads around the axis
  // Part of the surface only (visors, plates): s runs around the axis with 0 at the
  // back, 0.25 at the right, 0.5 at the front; t runs from base to tip.
  float s0 = 0, s1 = 1, t0 = 0, t1 = 1;
};

// Appends the lathe to the mesh; its texture covers `uv` with painter coordinates
// s (around, 0 at the back seam) and t (base to tip, in proportion to the outline's
// length, so a band painted at t = 0.5 sits half way along the surface).
void addLathe(MeshData& mesh, const LatheShape& shape, const UvRect& uv, const Skin& skin);

// ---- profiles ----

// Ellipsoid filling the base..tip segment.
Profile ellipsoidProfile(float rx, float rz, float exponent = 2);

// Superellipsoid: like the ellipsoid, but `exponentAlong` > 2 makes its outline along
// the axis fuller (a helmet, a pod), < 2 more pointed.
Profile superellipsoidProfile(float rx, float rz, float exponentAround, float exponentAlong);

// Capsule whose round ends touch base and tip; radii may differ (tapered limb).
Profile capsuleProfile(float length, float rBase, float rTip, float depthScale = 1,
                       float exponent = 2);

struct ProfileKey {
  float h, rx, rz, dz = 0;
};

// Smooth (Catmull-Rom) interpolation through keys; t is spread evenly over the keys,
// so put keys closer where the outline bends. Keys with zero radius close the ends.
Profile keyedProfile(std::vector<ProfileKey> keys, float exponent = 2);

}  // namespace model
