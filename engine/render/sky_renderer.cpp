#include "engine/render/sky_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/sky_shaders.h"

namespace {

// Fine enough round and above the horizon for the clouds, which live in
// the vertex colours: the sky costs no more per pixel with them.
constexpr int kDomeSegments = 128;
// Rings of the dome by elevation in degrees: close together near the
// horizon, where the colours change fastest.
constexpr float kRingElevations[] = {-90, -40, -20, -12, -8, -5, -3, -1.5f, 0,  1.5f, 3,  4.5f,
                                     6,   8,   10,  12,  14, 16, 18, 20,    23, 26,   29, 32,
                                     36,  40,  44,  48,  53, 58, 64, 70,    77, 84,   90};
constexpr int kRings = sizeof(kRingElevations) / sizeof(kRingElevations[0]);
// The dome's patches: slices of this many segments round, and bands of
// rings between these (first ring of each band, then one past the last):
// far below the horizon (only the ground's colour, left to the clear), below
// it, round it, high above it.
constexpr int kSegmentsPerSlice = 8;
constexpr int kBandRings[] = {0, 3, 6, 19, kRings - 1};
constexpr int kBandCount = sizeof(kBandRings) / sizeof(kBandRings[0]);
static_assert(kDomeSegments % kSegmentsPerSlice == 0);
// The cloud layer: how many pattern cells span one unit of the layer seen
// straight up, and where clouds fade in above the horizon (sine of the
// elevation), where they would be too thin and too fine to draw.
constexpr float kCloudScale = 2.2f;
constexpr float kCloudFadeFrom = 0.04f, kCloudFadeTo = 0.3f;
constexpr int kCloudOctaves = 4;
const csColor kCloudLit(0.98f, 0.98f, 0.99f);
// The thick middle of a cloud: a little darker and bluer than its edge.
const csColor kCloudCore(0.84f, 0.86f, 0.91f);
constexpr float kDegrees = 3.14159265f / 180.0f;
// The wide glow round the sun, put into the dome's colours; the tight halo
// and the disc are drawn per pixel on a quad this many degrees across.
constexpr float kWideGlow = 0.22f;
constexpr float kSunQuadHalfAngle = 10.0f;
// Colours closer than this are the same once written to 8 bits a channel.
constexpr float kSameColour = 1.0f / 512.0f;

float Pow16(float c) {
  c *= c;
  c *= c;
  c *= c;
  return c * c;
}

float SmoothStep(float from, float to, float x) {
  float t = std::clamp((x - from) / (to - from), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// A repeatable value in [0, 1) for each lattice point.
float Lattice(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xffffffu) / 16777216.0f;
}

// Value noise: the lattice values blended smoothly between points.
float ValueNoise(float x, float y) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const float tx = SmoothStep(0, 1, x - fx), ty = SmoothStep(0, 1, y - fy);
  const float top = Lattice(ix, iy) + (Lattice(ix + 1, iy) - Lattice(ix, iy)) * tx;
  const float bottom = Lattice(ix, iy + 1) + (Lattice(ix + 1, iy + 1) - Lattice(ix, iy + 1)) * tx;
  return top + (bottom - top) * ty;
}

}  // namespace

float csSkyClouds(float cover, const csVector3& d) {
  if (cover <= 0 || d.y <= kCloudFadeFrom) return 0;
  // Where the view meets a flat layer overhead.
  float x = d.x / d.y * kCloudScale, y = d.z / d.y * kCloudScale;
  float n = 0, weight = 0.5f, total = 0;
  for (int o = 0; o < kCloudOctaves; ++o, weight *= 0.5f, x *= 2.03f, y *= 2.03f) {
    n += weight * ValueNoise(x, y);
    total += weight;
  }
  n /= total;
  // `cover` of the pattern lies above the threshold.
  const float threshold = 1 - cover;
  return SmoothStep(threshold - 0.08f, threshold + 0.22f, n) *
         SmoothStep(kCloudFadeFrom, kCloudFadeTo, d.y);
}

csColor csSkyGradient(const csSky& sky, const csVector3& d) {
  auto mix = [](const csColor& a, const csColor& b, float t) {
    return csColor(a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t,
                   a.blue + (b.blue - a.blue) * t);
  };
  if (d.y >= 0) {
    float below = 1 - d.y;
    return mix(sky.horizon, sky.zenith, 1 - below * below * below);
  }
  return mix(sky.horizon, sky.ground, std::clamp(-d.y * 6, 0.0f, 1.0f));
}

bool csSkyRenderer::EnsureGL(std::string& error) {
  if (ready) return true;
  if (failed) return false;
  if (!BuildPrograms(error)) {
    failed = true;
    return false;
  }
  BuildDome();
  BuildSun();
  ready = true;
  return true;
}

bool csSkyRenderer::BuildPrograms(std::string& error) {
  if (!dome.Build("sky dome", kDomeVertexShader, kDomeFragmentShader, error) ||
      !sunDisc.Build("sun", kSunVertexShader, kSunFragmentShader, error) ||
      !textured.Build("textured sky", kTexturedSkyVertexShader, kTexturedSkyFragmentShader, error))
    return false;
  domeRotProj = glGetUniformLocation(dome.Id(), "uRotProj");
  sunRotProj = glGetUniformLocation(sunDisc.Id(), "uRotProj");
  sunToSun = glGetUniformLocation(sunDisc.Id(), "uToSun");
  sunColor = glGetUniformLocation(sunDisc.Id(), "uSunColor");
  texInvRotProj = glGetUniformLocation(textured.Id(), "uInvRotProj");
  texZenith = glGetUniformLocation(textured.Id(), "uZenith");
  texHorizon = glGetUniformLocation(textured.Id(), "uHorizon");
  texGround = glGetUniformLocation(textured.Id(), "uGround");
  texTexture = glGetUniformLocation(textured.Id(), "uTexture");
  return true;
}

void csSkyRenderer::BuildDome() {
  // The dome's directions never change; its colours follow the sky.
  domeVertices.resize(static_cast<size_t>(kRings) * (kDomeSegments + 1));
  for (int r = 0; r < kRings; ++r) {
    float e = kRingElevations[r] * kDegrees;
    for (int s = 0; s <= kDomeSegments; ++s) {
      float a = 2 * 3.14159265f * s / kDomeSegments;
      DomeVertex& v = domeVertices[static_cast<size_t>(r) * (kDomeSegments + 1) + s];
      v.dir[0] = std::cos(e) * std::cos(a);
      v.dir[1] = std::sin(e);
      v.dir[2] = std::cos(e) * std::sin(a);
    }
  }
  // The dome in patches, each a slice round and a band of height, whose
  // triangles lie together in the index list: a frame draws only the
  // patches in view, in as few runs of indices as they make.
  std::vector<uint32_t> indices;
  const uint32_t row = kDomeSegments + 1;
  patches.clear();
  for (int band = 0; band + 1 < kBandCount; ++band)
    for (int slice = 0; slice < kDomeSegments / kSegmentsPerSlice; ++slice) {
      Patch patch;
      patch.first = static_cast<GLsizei>(indices.size());
      patch.firstRing = kBandRings[band];
      patch.lastRing = kBandRings[band + 1];
      patch.firstSegment = slice * kSegmentsPerSlice;
      patch.lastSegment = (slice + 1) * kSegmentsPerSlice;
      for (int s = slice * kSegmentsPerSlice; s < (slice + 1) * kSegmentsPerSlice; ++s)
        for (int r = kBandRings[band]; r < kBandRings[band + 1]; ++r) {
          uint32_t a = static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s), b = a + 1,
                   c = a + row, d = c + 1;
          indices.insert(indices.end(), {a, b, d, a, d, c});
          for (uint32_t v : {a, b, c, d})
            patch.box.AddBoundingVertex(
                csVector3(domeVertices[v].dir[0], domeVertices[v].dir[1], domeVertices[v].dir[2]));
        }
      patch.count = static_cast<GLsizei>(indices.size()) - patch.first;
      patches.push_back(patch);
    }
  glGenVertexArrays(1, &domeVao);
  glGenBuffers(1, &domeVbo);
  glGenBuffers(1, &domeIbo);
  glBindVertexArray(domeVao);
  glBindBuffer(GL_ARRAY_BUFFER, domeVbo);
  glBufferData(GL_ARRAY_BUFFER, domeVertices.size() * sizeof(DomeVertex), domeVertices.data(),
               GL_DYNAMIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, domeIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint32_t), indices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DomeVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(DomeVertex),
                        reinterpret_cast<const void*>(offsetof(DomeVertex, color)));
}

void csSkyRenderer::BuildSun() {
  glGenVertexArrays(1, &sunVao);
  glGenBuffers(1, &sunVbo);
  glBindVertexArray(sunVao);
  glBindBuffer(GL_ARRAY_BUFFER, sunVbo);
  glBufferData(GL_ARRAY_BUFFER, 4 * 3 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
  glGenVertexArrays(1, &emptyVao);
  glBindVertexArray(0);
}

void csSkyRenderer::Release() {
  dome.Destroy();
  sunDisc.Destroy();
  textured.Destroy();
  GLuint buffers[] = {domeVbo, domeIbo, sunVbo};
  glDeleteBuffers(3, buffers);
  GLuint arrays[] = {domeVao, sunVao, emptyVao};
  glDeleteVertexArrays(3, arrays);
  domeVbo = domeIbo = sunVbo = domeVao = sunVao = emptyVao = 0;
  colouredOnce = false;
  ready = failed = false;
}

void csSkyRenderer::ColourDome(const Look& look) {
  csSky sky;
  sky.zenith = look.zenith;
  sky.horizon = look.horizon;
  sky.ground = look.ground;
  for (DomeVertex& v : domeVertices) {
    csVector3 d(v.dir[0], v.dir[1], v.dir[2]);
    csColor c = csSkyGradient(sky, d);
    if (float cloud = csSkyClouds(look.clouds, d); cloud > 0) {
      auto mix = [](float a, float b, float t) { return a + (b - a) * t; };
      const csColor cc(mix(kCloudLit.red, kCloudCore.red, cloud),
                       mix(kCloudLit.green, kCloudCore.green, cloud),
                       mix(kCloudLit.blue, kCloudCore.blue, cloud));
      c = csColor(mix(c.red, cc.red, cloud), mix(c.green, cc.green, cloud),
                  mix(c.blue, cc.blue, cloud));
    }
    if (look.hasSun) {
      float glow = kWideGlow * Pow16(std::max(csDot(d, look.toSun), 0.0f));
      c = csColor(c.red + look.sunColor.red * glow, c.green + look.sunColor.green * glow,
                  c.blue + look.sunColor.blue * glow);
    }
    v.color[0] = c.red;
    v.color[1] = c.green;
    v.color[2] = c.blue;
  }
  // Patches of the ground's colour alone are left to the clear.
  auto isGround = [&look](const DomeVertex& v) {
    return std::fabs(v.color[0] - look.ground.red) < kSameColour &&
           std::fabs(v.color[1] - look.ground.green) < kSameColour &&
           std::fabs(v.color[2] - look.ground.blue) < kSameColour;
  };
  for (Patch& patch : patches) {
    patch.plainGround = true;
    for (int r = patch.firstRing; r <= patch.lastRing && patch.plainGround; ++r)
      for (int s = patch.firstSegment; s <= patch.lastSegment && patch.plainGround; ++s)
        patch.plainGround =
            isGround(domeVertices[static_cast<size_t>(r) * (kDomeSegments + 1) + s]);
  }
  glBindBuffer(GL_ARRAY_BUFFER, domeVbo);
  glBufferSubData(GL_ARRAY_BUFFER, 0, domeVertices.size() * sizeof(DomeVertex),
                  domeVertices.data());
  coloured = look;
  colouredOnce = true;
}

bool csSkyRenderer::Draw(const csSky& sky, iLight* sun, const glm::mat4& rotProj,
                         csTextureCache& textures, std::string& error) {
  if (!EnsureGL(error)) return false;
  Look look;
  look.zenith = sky.zenith;
  look.horizon = sky.horizon;
  look.ground = sky.ground;
  look.clouds = sky.clouds;
  look.hasSun = sun != nullptr;
  if (sun) {
    look.toSun = -sun->GetDirection();
    look.sunColor = sun->GetColor();
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  if (sky.texture) {
    glUseProgram(textured.Id());
    glm::mat4 inv = glm::inverse(rotProj);
    glUniformMatrix4fv(texInvRotProj, 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3f(texZenith, sky.zenith.red, sky.zenith.green, sky.zenith.blue);
    glUniform3f(texHorizon, sky.horizon.red, sky.horizon.green, sky.horizon.blue);
    glUniform3f(texGround, sky.ground.red, sky.ground.green, sky.ground.blue);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures.Get(sky.texture));
    glUniform1i(texTexture, 0);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  } else {
    glBindVertexArray(domeVao);
    if (!colouredOnce || !(coloured == look)) ColourDome(look);
    glUseProgram(dome.Id());
    glUniformMatrix4fv(domeRotProj, 1, GL_FALSE, glm::value_ptr(rotProj));
    DrawPatchesInView(rotProj);
  }
  if (look.hasSun) DrawSun(look, rotProj);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  return true;
}

void csSkyRenderer::DrawPatchesInView(const glm::mat4& rotProj) {
  // The view's four side planes; they pass through the eye, so directions
  // are tested as points at any distance.
  glm::vec4 sides[4];
  const glm::vec4 w(rotProj[0][3], rotProj[1][3], rotProj[2][3], rotProj[3][3]);
  for (int axis = 0; axis < 2; ++axis) {
    const glm::vec4 a(rotProj[0][axis], rotProj[1][axis], rotProj[2][axis], rotProj[3][axis]);
    sides[axis * 2] = w + a;
    sides[axis * 2 + 1] = w - a;
  }
  auto inView = [&sides](const csBox3& box) {
    for (const glm::vec4& p : sides) {
      const csVector3 far(p.x >= 0 ? box.Max().x : box.Min().x,
                          p.y >= 0 ? box.Max().y : box.Min().y,
                          p.z >= 0 ? box.Max().z : box.Min().z);
      if (p.x * far.x + p.y * far.y + p.z * far.z + p.w < 0) return false;
    }
    return true;
  };
  GLsizei runFirst = 0, runCount = 0;
  auto flush = [&] {
    if (runCount > 0)
      glDrawElements(
          GL_TRIANGLES, runCount, GL_UNSIGNED_INT,
          reinterpret_cast<const void*>(static_cast<uintptr_t>(runFirst) * sizeof(uint32_t)));
    runCount = 0;
  };
  for (const Patch& patch : patches) {
    if (patch.plainGround || !inView(patch.box)) continue;
    if (runCount > 0 && runFirst + runCount != patch.first) flush();
    if (runCount == 0) runFirst = patch.first;
    runCount += patch.count;
  }
  flush();
}

void csSkyRenderer::DrawSun(const Look& look, const glm::mat4& rotProj) {
  csVector3 s = look.toSun / look.toSun.Norm();
  csVector3 helper = std::fabs(s.y) < 0.9f ? csVector3(0, 1, 0) : csVector3(1, 0, 0);
  csVector3 u = csCross(s, helper);
  u = u / u.Norm();
  csVector3 v = csCross(u, s);
  float t = std::tan(kSunQuadHalfAngle * kDegrees);
  float corners[4][3];
  const float signs[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    csVector3 d = s + (u * signs[i][0] + v * signs[i][1]) * t;
    corners[i][0] = d.x;
    corners[i][1] = d.y;
    corners[i][2] = d.z;
  }
  glBindVertexArray(sunVao);
  glBindBuffer(GL_ARRAY_BUFFER, sunVbo);
  glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof corners, corners);
  glUseProgram(sunDisc.Id());
  glUniformMatrix4fv(sunRotProj, 1, GL_FALSE, glm::value_ptr(rotProj));
  glUniform3f(sunToSun, s.x, s.y, s.z);
  glUniform3f(sunColor, look.sunColor.red, look.sunColor.green, look.sunColor.blue);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}
