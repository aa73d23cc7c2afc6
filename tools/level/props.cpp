/*
 * Generates the prop models as lists of triangle parts, one material a part. Apart from the sea, a
 * plain quad, each maker builds its shape with Lathe or Icosphere, moves the vertices where needed
 * and computes normals last, because a later move would leave them stale. SmoothNormals serves
 * stones and plants, FlatShade the pillars and crystals. Variation comes from the seed through
 * LevelRng and the noise functions, so the order of the random draws is part of the result.
 */
#include "props.h"

#include <cmath>
#include <map>
#include <utility>

#include "engine/scene/render_mesh.h"
#include "level_rng.h"
#include "noise.h"

namespace {

constexpr float kTau = 6.2831853f;

// ---- Geometry helpers ---------------------------------------------------------

csVector3 Normalised(const csVector3& v) {
  float len = v.Norm();
  // A zero vector, as from a triangle with two equal corners, gets the up direction instead of a
  // division by zero.
  return len > 0 ? v / len : csVector3(0, 1, 0);
}

// Gives every triangle its own vertices and face normal: crisp facets.
void FlatShade(PropPart& part) {
  // Corners are copied with their colour and texture coordinates; only the normal is replaced. The
  // shared vertices are gone afterwards, so edits that rely on the ring layout must come before.
  std::vector<csRenderVertex> flat;
  std::vector<uint32_t> indices;
  for (size_t i = 0; i + 2 < part.indices.size(); i += 3) {
    csRenderVertex a = part.vertices[part.indices[i]];
    csRenderVertex b = part.vertices[part.indices[i + 1]];
    csRenderVertex c = part.vertices[part.indices[i + 2]];
    csVector3 n = Normalised(csCross(b.position - a.position, c.position - a.position));
    a.normal = b.normal = c.normal = n;
    auto base = static_cast<uint32_t>(flat.size());
    flat.insert(flat.end(), {a, b, c});
    indices.insert(indices.end(), {base, base + 1, base + 2});
  }
  part.vertices = std::move(flat);
  part.indices = std::move(indices);
}

// A surface of revolution about Y: `profile` holds (radius, height) from
// the bottom up; the rings are joined by quads. Caps close radius-0 ends.
void Lathe(PropPart& part, const std::vector<std::pair<float, float>>& profile, int sides,
           const csColor4& bottomColor, const csColor4& topColor, float twist = 0) {
  // Indices start after whatever the part already holds, which lets MakeFir stack several lathes
  // in one part.
  auto base = static_cast<uint32_t>(part.vertices.size());
  const float top = profile.back().second, bottom = profile.front().second;
  for (size_t r = 0; r < profile.size(); ++r) {
    // The colour follows height, not ring number, and isn't clamped: a ring lower than the first
    // gets a negative t.
    float t = top > bottom ? (profile[r].second - bottom) / (top - bottom) : 0;
    csColor4 c(bottomColor.red + (topColor.red - bottomColor.red) * t,
               bottomColor.green + (topColor.green - bottomColor.green) * t,
               bottomColor.blue + (topColor.blue - bottomColor.blue) * t, 1);
    // The first column is repeated at the end because its texture coordinate differs: u is 0 at
    // the start and 2 after the full turn. A ring therefore holds sides + 1 vertices.
    for (int s = 0; s <= sides; ++s) {
      float a = kTau * s / sides + twist * r;
      csRenderVertex v;
      v.position = csVector3(std::cos(a) * profile[r].first, profile[r].second,
                             -std::sin(a) * profile[r].first);
      v.uv = csVector2(static_cast<float>(s) / sides * 2.0f, profile[r].second * 0.5f);
      v.color = c;
      part.vertices.push_back(v);
    }
  }
  const auto ring = static_cast<uint32_t>(sides + 1);
  for (uint32_t r = 0; r + 1 < profile.size(); ++r)
    for (uint32_t s = 0; s < static_cast<uint32_t>(sides); ++s) {
      uint32_t a = base + r * ring + s, b = a + 1, c = a + ring, d = c + 1;
      // Counter-clockwise seen from outside.
      part.indices.insert(part.indices.end(), {a, b, d, a, d, c});
    }
}

// A unit icosphere with `levels` subdivisions.
void Icosphere(PropPart& part, int levels) {
  // The golden ratio places the twelve corners of a regular icosahedron. Each level turns one
  // triangle into four, so two levels give 320 triangles on 162 vertices.
  const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
  std::vector<csVector3> p = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                              {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                              {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  std::vector<uint32_t> tri = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                               4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                               6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
  for (csVector3& v : p) v = Normalised(v);
  for (int l = 0; l < levels; ++l) {
    // Two triangles share each edge, so its midpoint is looked up by the ordered index pair and
    // made only once. Without the map each inner edge would get two separate midpoints.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> mid;
    auto middle = [&](uint32_t a, uint32_t b) {
      auto key = std::minmax(a, b);
      auto it = mid.find(key);
      if (it != mid.end()) return it->second;
      p.push_back(Normalised((p[a] + p[b]) * 0.5f));
      auto index = static_cast<uint32_t>(p.size() - 1);
      mid[key] = index;
      return index;
    };
    std::vector<uint32_t> next;
    for (size_t i = 0; i < tri.size(); i += 3) {
      uint32_t a = tri[i], b = tri[i + 1], c = tri[i + 2];
      uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
      next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
    }
    tri = std::move(next);
  }
  auto base = static_cast<uint32_t>(part.vertices.size());
  // Only positions are set here. Being of unit length, they also serve the callers as directions.
  for (const csVector3& v : p) {
    csRenderVertex rv;
    rv.position = v;
    part.vertices.push_back(rv);
  }
  for (uint32_t i : tri) part.indices.push_back(base + i);
}

csColor4 Shade(const csColor4& c, float f) {
  return csColor4(c.red * f, c.green * f, c.blue * f, c.alpha);
}

}  // namespace

std::vector<PropPart> MakeRock(uint32_t seed) {
  PropPart rock;
  rock.materialName = "rock";
  rock.roughness = 0.85f;
  Icosphere(rock, 2);
  LevelRng rng(seed);
  const float squash = rng.Range(0.55f, 0.8f), stretch = rng.Range(1.0f, 1.4f);
  for (csRenderVertex& v : rock.vertices) {
    // The untouched direction feeds the noise and the tint, so neither depends on the stretching
    // below.
    csVector3 d = v.position;
    // The two layers keep the radius factor at roughly 0.62 to 1.38.
    float bump = 1.0f + 0.28f * Fbm3(d.x * 1.3f, d.y * 1.3f, d.z * 1.3f, 4, seed) +
                 0.1f * GradientNoise3(d.x * 5, d.y * 5, d.z * 5, seed + 7);
    csVector3 p = d * bump;
    p.x *= stretch;
    p.y = p.y * squash + 0.25f;
    if (p.y < 0) p.y *= 0.25f;  // a flat-ish underside that sits in the ground
    v.position = p;
    // Texture coordinates wrap around the stone; lichen-ish tint on top.
    v.uv = csVector2(std::atan2(d.z, d.x) / kTau * 3.0f, p.y * 1.2f);
    // Grows with the upward part of the direction and is 0 on the lower half; at 1 the tint is
    // (0.75, 0.95, 0.7).
    float moss = std::max(0.0f, d.y) * (0.5f + 0.5f * Fbm3(d.x * 3, d.y * 3, d.z * 3, 2, seed + 3));
    v.color = csColor4(1.0f - 0.25f * moss, 1.0f - 0.05f * moss, 1.0f - 0.3f * moss, 1);
  }
  kelvox::scene::SmoothNormals(rock.vertices, rock.indices);
  rock.baseColor = csColor4(1, 1, 1, 1);
  return {rock};
}

std::vector<PropPart> MakeFir(uint32_t seed) {
  LevelRng rng(seed);
  PropPart trunk;
  trunk.materialName = "bark";
  trunk.baseColor = csColor4(0.36f, 0.24f, 0.15f);
  Lathe(trunk, {{0.32f, -0.3f}, {0.26f, 1.6f}, {0.12f, 4.5f}}, 8, csColor4(0.8f, 0.8f, 0.8f),
        csColor4(1, 1, 1));
  kelvox::scene::SmoothNormals(trunk.vertices, trunk.indices);

  PropPart needles;
  needles.materialName = "needles";
  needles.baseColor = csColor4(1, 1, 1);
  const float hue = rng.Range(-0.04f, 0.04f);
  const csColor4 dark(0.10f, 0.27f + hue, 0.13f), light(0.22f, 0.45f + hue, 0.2f);
  // Each row is rim radius, rim height and tip height. The tiers overlap, the second starting at
  // 2.4, below the first tip at 3.3, so the foliage has no gaps.
  const float tiers[3][3] = {{2.0f, 1.1f, 3.3f}, {1.55f, 2.4f, 4.5f}, {1.05f, 3.6f, 6.0f}};
  for (const auto& tier : tiers) {
    // The rim lies 0.15 below the centre of the underside, so its t in Lathe is slightly negative
    // (-0.15 / 2.05, about -0.07, on the lowest tier) and it comes out a little darker than the
    // bottom colour.
    float r = tier[0] * rng.Range(0.9f, 1.1f);
    // Cone: skirt ring, then the tip; a slight droop at the rim.
    Lathe(needles,
          {{0.0f, tier[1] + 0.15f},
           {r, tier[1]},
           {r * 0.55f, tier[1] + (tier[2] - tier[1]) * 0.45f},
           {0.0f, tier[2]}},
          9, Shade(dark, 0.85f), light, 0.0f);
  }
  kelvox::scene::SmoothNormals(needles.vertices, needles.indices);
  return {trunk, needles};
}

std::vector<PropPart> MakeBroadleaf(uint32_t seed) {
  LevelRng rng(seed);
  PropPart trunk;
  trunk.materialName = "bark";
  trunk.baseColor = csColor4(0.40f, 0.30f, 0.20f);
  Lathe(trunk, {{0.38f, -0.3f}, {0.28f, 0.6f}, {0.22f, 2.4f}, {0.1f, 3.4f}}, 8,
        csColor4(0.8f, 0.8f, 0.8f), csColor4(1, 1, 1));
  kelvox::scene::SmoothNormals(trunk.vertices, trunk.indices);

  PropPart crown;
  crown.materialName = "leaves";
  crown.baseColor = csColor4(1, 1, 1);
  Icosphere(crown, 2);
  const float r = rng.Range(1.8f, 2.3f);
  for (csRenderVertex& v : crown.vertices) {
    csVector3 d = v.position;
    float bump = 1.0f + 0.22f * Fbm3(d.x * 1.7f, d.y * 1.7f, d.z * 1.7f, 3, seed);
    // The crown is centred at height 3.6 and flattened to 0.8, so the trunk's top at 3.4 ends
    // inside it.
    v.position = csVector3(d.x * r * bump, 3.6f + d.y * r * 0.8f * bump, d.z * r * bump);
    float t = 0.5f + 0.5f * d.y;
    v.color = csColor4(0.16f + 0.12f * t, 0.33f + 0.2f * t, 0.10f + 0.06f * t);
  }
  kelvox::scene::SmoothNormals(crown.vertices, crown.indices);
  return {trunk, crown};
}

std::vector<PropPart> MakePillar(bool broken, uint32_t seed) {
  LevelRng rng(seed);
  PropPart stone;
  stone.materialName = "sandstone";
  stone.baseColor = csColor4(1, 1, 1);
  stone.roughness = 0.7f;
  const csColor4 low(0.72f, 0.62f, 0.5f), high(0.9f, 0.82f, 0.68f);
  // Only a broken pillar draws its height. Even at 2.2 the shaft's upper ring sits at 1.6, above
  // the base ring at 0.6, which the bottom-up profile needs.
  const float height = broken ? rng.Range(2.2f, 3.8f) : 6.0f;
  // Base block, fluted shaft and (when whole) the capital, as one lathe.
  std::vector<std::pair<float, float>> profile = {
      {1.0f, -0.2f}, {1.0f, 0.35f}, {0.78f, 0.45f}, {0.62f, 0.6f}, {0.55f, height - 0.6f}};
  if (!broken) {
    profile.insert(
        profile.end(),
        {{0.75f, height - 0.35f}, {0.95f, height - 0.3f}, {0.95f, height}, {0.0f, height}});
  } else {
    profile.insert(profile.end(), {{0.5f, height}, {0.0f, height + 0.25f}});
  }
  Lathe(stone, profile, 12, low, high);
  // Fluting: push every other column of vertices in a little along the shaft.
  for (size_t i = 0; i < stone.vertices.size(); ++i) {
    csRenderVertex& v = stone.vertices[i];
    int s = static_cast<int>(i % 13);
    if (v.position.y > 0.7f && v.position.y < height - 0.7f && s % 2 == 1) {
      v.position.x *= 0.9f;
      v.position.z *= 0.9f;
    }
    // Moves the top ring and its centre only. The slope lifts the +X edge, at radius 0.5, by 0.175
    // and lowers the opposite edge as much, before the jitter.
    if (broken && v.position.y >= height - 0.01f)
      v.position.y += 0.35f * v.position.x + rng.Range(-0.1f, 0.1f);
  }
  FlatShade(stone);
  return {stone};
}

std::vector<PropPart> MakeCrystals(const csColor& color, uint32_t seed) {
  LevelRng rng(seed);
  PropPart glow;
  glow.materialName = "crystal";
  glow.baseColor = csColor4(1, 1, 1);
  glow.unlit = true;
  const int count = 5;
  for (int k = 0; k < count; ++k) {
    // The first crystal is the tall upright one in the middle; the other four lean out at headings
    // near 72, 144, 216 and 288 degrees.
    float len = k == 0 ? 3.2f : rng.Range(1.2f, 2.4f);
    float width = len * 0.18f;
    float lean = k == 0 ? 0.0f : rng.Range(0.25f, 0.6f);
    float heading = kTau * k / count + rng.Range(-0.3f, 0.3f);
    PropPart one;
    // A hexagonal prism with a pointed tip, standing on y = 0.
    Lathe(
        one, {{width * 0.8f, -0.3f}, {width, len * 0.7f}, {0.0f, len}}, 6,
        csColor4(color.red * 0.35f, color.green * 0.35f, color.blue * 0.35f),
        csColor4(std::min(1.0f, color.red * 1.3f + 0.2f), std::min(1.0f, color.green * 1.3f + 0.2f),
                 std::min(1.0f, color.blue * 1.3f + 0.2f)));
    // Lean it out from the centre, then turn it to its heading.
    float cl = std::cos(lean), sl = std::sin(lean), ch = std::cos(heading), sh = std::sin(heading);
    auto base = static_cast<uint32_t>(glow.vertices.size());
    for (csRenderVertex v : one.vertices) {
      csVector3 p = v.position;
      // Leaning tips +Y towards +X: a tip at height 2 with a lean of 0.5 moves to about x 0.96, y
      // 1.76.
      csVector3 leaned(p.x * cl + p.y * sl, -p.x * sl + p.y * cl, p.z);
      // Turning sends +X to the heading, and the push of 0.4 goes the same way, so the feet spread
      // as the tips do. Both steps are rotations, which keeps the winding that FlatShade takes its
      // normals from.
      v.position = csVector3(leaned.x * ch - leaned.z * sh + (k ? ch * 0.4f : 0), leaned.y,
                             leaned.x * sh + leaned.z * ch + (k ? sh * 0.4f : 0));
      glow.vertices.push_back(v);
    }
    for (uint32_t i : one.indices) glow.indices.push_back(base + i);
  }
  FlatShade(glow);
  return {glow};
}

std::vector<PropPart> MakeSea(float half) {
  PropPart sea;
  sea.materialName = "sea";
  sea.baseColor = csColor4(0.16f, 0.33f, 0.42f, 0.78f);
  sea.roughness = 0.1f;
  sea.blend = true;
  const float xz[4][2] = {{-half, -half}, {-half, half}, {half, half}, {half, -half}};
  for (const auto& p : xz) {
    csRenderVertex v;
    v.position = csVector3(p[0], 0, p[1]);
    v.normal = csVector3(0, 1, 0);
    // The texture repeats every 8 units, so a sea with half = 64 spans 16 repeats a side.
    v.uv = csVector2(p[0] / 8.0f, p[1] / 8.0f);
    sea.vertices.push_back(v);
  }
  // This order makes both triangles face up, matching the normals set above.
  sea.indices = {0, 1, 2, 0, 2, 3};
  return {sea};
}
