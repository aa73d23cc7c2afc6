// The level: a 240 x 240 valley of grass, dirt and rock under a bright
// sky, closed all round by rock cliffs too steep to climb or jump. Each of
// the four spawn points of the enemies is a den dug into the ground, its
// floor just under the point and a channel leading out towards the
// player's start. The ground round the start is level far enough that a
// shot, which flies level, meets the enemies that come near.
#include "world_map.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "assets.h"
#include "ground.h"
#include "map_xml.h"
#include "noise.h"
#include "scatter.h"
#include "spawn_den.h"
#include "terrain_kit.h"

namespace {

constexpr float kValleyHalf = 120.0f;  // the valley the game is played in
constexpr float kCliffDepth = 16.0f;   // the cliffs' ring outside it
constexpr float kCliffRise = 22.0f;    // their height over the valley's rim
constexpr float kSize = 2 * (kValleyHalf + kCliffDepth);
constexpr float kHalf = kSize / 2;
constexpr int kSamples = 137;  // a sample every 2 units
constexpr int kColorMapSize = 512;
constexpr float kDetailTiling = 68.0f;  // detail repeats every 4 units
constexpr uint32_t kSeed = 7331;
constexpr float kPi = 3.14159265f;

// Where enemies appear (the game's spawn points): each is a den.
struct Anchor {
  float x, y, z;
};
constexpr Anchor kSpawns[] = {{97, -20, 97}, {-105, -20, 88}, {-105, -10, -110}, {110, 5, -110}};
constexpr int kRimRocks = 5;            // boulders round the back of each den's rim
constexpr float kRimRockSpread = 2.4f;  // radians either side of straight behind
constexpr float kRimRockInset = 0.6f;   // in from the rim, over the wall's top
constexpr float kRimRockMargin = 6.0f;  // none nearer the level's edge than this
constexpr float kStartHeight = -4.0f;
constexpr float kStartFlat = 22.0f;
constexpr float kStartBlend = 52.0f;
constexpr float kStartYRot = 3.14159265f;  // facing +Z, down the valley

// The rough shape of the valley, before the hills: heights pulled towards
// these points, near ones more.
constexpr Anchor kShape[] = {{0, -4, 0},           {97, -20.3f, 97},  {-105, -20.3f, 88},
                             {-105, -10.3f, -110}, {110, 4.7f, -110}, {0, 1, -110},
                             {110, 0, 0},          {-110, -11, 0},    {0, -17, 110}};
constexpr float kShapeSoftness = 45.0f;

float Flatten(float h, float x, float z, const Anchor& a, float ground, float flat, float blend) {
  float d = std::hypot(x - a.x, z - a.z);
  float t = SmoothStep(flat, blend, d);
  return ground + (h - ground) * t;
}

// The valley before the dens and the start are shaped into it.
float NaturalHeight(float x, float z) {
  float sum = 0, weight = 0;
  for (const Anchor& a : kShape) {
    float d2 = (x - a.x) * (x - a.x) + (z - a.z) * (z - a.z);
    float w = 1.0f / (d2 + kShapeSoftness * kShapeSoftness);
    sum += w * a.y;
    weight += w;
  }
  float h = sum / weight;
  h += 6.5f * Fbm2(x / 70, z / 70, 4, kSeed) + 1.6f * Fbm2(x / 17, z / 17, 3, kSeed + 1);
  // Wooded hills close the valley in; higher in some places than others.
  float edge = std::max(std::fabs(x), std::fabs(z));
  float rim = SmoothStep(92, kValleyHalf + 4, std::min(edge, kValleyHalf));
  h += (7.0f + 5.0f * Fbm2(x / 40, z / 40, 2, kSeed + 2)) * rim * rim;
  // Past the valley's edge the cliffs rise, most of it in the first few
  // units, far steeper than anything walks up, with a ragged top.
  float cliff = SmoothStep(kValleyHalf, kValleyHalf + 8, edge);
  h += (kCliffRise + 6.0f * Fbm2(x / 23, z / 23, 3, kSeed + 3)) * std::sqrt(cliff);
  return h;
}

const std::vector<SpawnDen>& Dens() {
  static const std::vector<SpawnDen> dens = [] {
    std::vector<SpawnDen> list;
    for (const Anchor& s : kSpawns) list.emplace_back(csVector3(s.x, s.y, s.z), csVector2(0, 0));
    return list;
  }();
  return dens;
}

// How much the dens change the ground at (x, z).
float DenChange(float x, float z) {
  float change = 0, natural = NaturalHeight(x, z);
  for (const SpawnDen& den : Dens()) change = std::max(change, den.Change(x, z, natural));
  return change;
}

float Height(float x, float z) {
  float h = NaturalHeight(x, z);
  for (const SpawnDen& den : Dens()) h = den.Shape(x, z, h);
  return Flatten(h, x, z, {0, 0, 0}, kStartHeight, kStartFlat, kStartBlend);
}

// Dirt tracks from the middle out to each spawn point.
float TrackDistance(float x, float z) {
  float best = 1e9f;
  for (const Anchor& s : kSpawns) {
    float wobble = 3.0f * GradientNoise2(x / 20, z / 20, kSeed + 5);
    best = std::min(best, DistanceToSegment(x + wobble, z - wobble, {0, 0}, {s.x, s.z}));
  }
  return best;
}

float Mix(float a, float b, float t) { return a + (b - a) * t; }
csColor Mix(const csColor& a, const csColor& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {Mix(a.red, b.red, t), Mix(a.green, b.green, t), Mix(a.blue, b.blue, t)};
}

csColor Paint(float x, float z, float h, float slope) {
  const csColor lush(0.25f, 0.4f, 0.16f), grass(0.36f, 0.5f, 0.21f), dry(0.52f, 0.53f, 0.28f);
  const csColor dirt(0.5f, 0.41f, 0.29f), mud(0.4f, 0.34f, 0.26f), rock(0.46f, 0.45f, 0.42f);
  const csColor denFloor(0.35f, 0.29f, 0.22f);
  float broad = Fbm2(x / 28, z / 28, 4, kSeed + 10);
  float fine = Fbm2(x / 5, z / 5, 3, kSeed + 11);
  csColor c = Mix(lush, grass, broad * 1.4f + 0.55f);
  c = Mix(c, dry, (fine + broad) * 0.9f - 0.1f);
  // Low, wet ground by the southern spawn points.
  c = Mix(c, mud, SmoothStep(-14.0f, -19.5f, h) * (0.45f + 0.3f * fine));
  float track = 1.0f - SmoothStep(0.8f, 2.0f, TrackDistance(x, z) + 0.8f * fine);
  // Dens: trodden earth on the floor, dark soil where the ground was dug.
  float den = 0, dug = 0;
  for (const SpawnDen& d : Dens()) den = std::max(den, d.FloorShare(x + 0.6f * fine, z));
  if (den < 1) dug = SmoothStep(0.2f, 1.5f, DenChange(x, z) + fine);
  c = Mix(c, dirt, std::max(track * 0.85f, dug * 0.7f));
  c = Mix(c, rock, SmoothStep(0.14f, 0.3f, slope + 0.05f * fine));
  c = Mix(c, denFloor, den);
  return c;
}

bool NearKeptClear(float x, float z, float spawnGap, float startGap) {
  for (const Anchor& s : kSpawns)
    if (std::hypot(x - s.x, z - s.z) < spawnGap) return true;
  // Nothing grows or lies in a den or its channel.
  return std::hypot(x, z) < startGap || DenChange(x, z) > 0.1f;
}

}  // namespace

bool MakeWorldMap(const std::string& levelDir, const std::string& fragmentDir, std::string& error) {
  TerrainKit kit = BuildTerrainKit(kSamples, kSize, -kHalf, -kHalf, Height);
  const GroundLayout ground{"world", "ground", kColorMapSize, kDetailTiling, "60 130"};
  if (!WriteGroundImages(levelDir, ground, kit, Paint, error)) return false;

  MapXml map(" The game level: generated by tools/level/make_levels; see data/README.maps.md. ");
  pugi::xml_node world = map.World();
  AddGroundMaterials(map, ground);

  pugi::xml_node sector = map.Add(world, "sector", {{"name", "Scene"}});
  map.Add(sector, "ambient", {{"color", Col({0.42f, 0.45f, 0.52f})}});
  map.Add(sector, "sun",
          {{"direction", Vec({-0.62f, -0.6f, 0.35f})}, {"color", Col({1.0f, 0.93f, 0.8f})}});
  map.Add(sector, "sky",
          {{"zenith", Col({0.45f, 0.65f, 0.94f})},
           {"horizon", Col({0.84f, 0.9f, 0.96f})},
           {"ground", Col({0.6f, 0.64f, 0.66f})},
           {"clouds", "0.45"}});
  map.Add(sector, "fog", {{"color", Col({0.8f, 0.86f, 0.92f})}, {"start", "80"}, {"end", "340"}});
  AddTerrain(map, sector, ground, kit);

  LevelRng rng(kSeed);
  std::vector<csVector2> taken;
  const ScatterArea inside{-kValleyHalf + 8, kValleyHalf - 8, -kValleyHalf + 8, kValleyHalf - 8};
  auto treeOk = [&](float x, float z) {
    return !NearKeptClear(x, z, 12, 20) && TrackDistance(x, z) > 4 && kit.Slope(x, z) < 0.12f;
  };
  int n = 0;
  for (const csVector2& p : Scatter(rng, inside, 55, 6.0f, treeOk, taken)) {
    bool fir = rng.Unit() < 0.72f;
    float scale = rng.Range(0.8f, 1.35f);
    map.Add(sector, "mesh",
            {{"name", (fir ? "fir" : "tree") + std::to_string(n++)},
             {"file", fir ? asset::kFir : asset::kBroadleaf},
             {"pos", Vec({p.x, kit.Ground(p.x, p.y) - 0.1f, p.y})},
             {"yrot", Num(rng.Range(0, 6.28f))},
             {"scale", Num(scale)}});
  }
  auto rockOk = [&](float x, float z) {
    return !NearKeptClear(x, z, 9, 13) && TrackDistance(x, z) > 2.5f;
  };
  n = 0;
  for (const csVector2& p : Scatter(rng, inside, 40, 5.0f, rockOk, taken)) {
    float scale = rng.Range(0.5f, 1.6f);
    if (rng.Unit() < 0.2f) scale *= 1.8f;
    map.Add(sector, "mesh",
            {{"name", "rock" + std::to_string(n++)},
             {"file", asset::kRockModels[rng.Next() % 3]},
             {"material", "rock"},
             {"pos", Vec({p.x, kit.Ground(p.x, p.y) - 0.2f * scale, p.y})},
             {"yrot", Num(rng.Range(0, 6.28f))},
             {"scale", Num(scale)}});
  }
  // Boulders on the rim round the back of each den, like a burrow's spoil.
  n = 0;
  for (const SpawnDen& den : Dens()) {
    for (int k = 0; k < kRimRocks; ++k) {
      float turn = kPi - kRimRockSpread + 2 * kRimRockSpread * k / (kRimRocks - 1);
      csVector2 rim = den.Rim(turn + rng.Range(-0.15f, 0.15f), NaturalHeight);
      csVector2 in(rim.x - den.Spawn().x, rim.y - den.Spawn().z);
      float len = std::sqrt(in.x * in.x + in.y * in.y);
      csVector2 p(rim.x - in.x / len * kRimRockInset, rim.y - in.y / len * kRimRockInset);
      float scale = rng.Range(1.1f, 2.2f);
      if (std::max(std::fabs(p.x), std::fabs(p.y)) > kValleyHalf - kRimRockMargin) continue;
      map.Add(sector, "mesh",
              {{"name", "den_rock" + std::to_string(n++)},
               {"file", asset::kRockModels[rng.Next() % 3]},
               {"material", "rock"},
               {"pos", Vec({p.x, kit.Ground(p.x, p.y) - 0.3f * scale, p.y})},
               {"yrot", Num(rng.Range(0, 6.28f))},
               {"scale", Num(scale)}});
    }
  }
  map.Add(sector, "start",
          {{"name", "Camera"},
           {"pos", Vec({0, kit.Ground(0, 0) + 0.05f, 0})},
           {"yrot", Num(kStartYRot)}});

  if (!map.PasteEntities(fragmentDir + "/world_entities.xml", error)) return false;
  return map.Save(levelDir + "/world", error);
}
