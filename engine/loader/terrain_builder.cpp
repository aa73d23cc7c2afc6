/*
 * Turns a grey image into a height field and the field into terrain meshes, a grid of world
 * heights, or the height at a point. These all place samples by the same rule, and the height
 * query splits cells along the same diagonal as the full-detail mesh, so its answers lie on that
 * surface. Meshes are cut into chunks, each built at several levels of detail. Coarser levels get
 * skirts along their edges to cover gaps beside finer neighbours.
 */
#include "engine/loader/terrain_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/api/image.h"

namespace {

constexpr float kMax16 = 65535.0f;

// The first and last samples lie exactly on the edges of the terrain: with 257 samples over a size
// of 512, sample 128 is at 128 / 256 * 512 = 256 from the origin. Both sides of the field need at
// least 2 samples, or this divides by zero.
csVector3 SamplePoint(const csHeightField& f, const csTerrainShape& s, int x, int z) {
  float fx = static_cast<float>(x) / static_cast<float>(f.width - 1);
  float fz = static_cast<float>(z) / static_cast<float>(f.depth - 1);
  return csVector3(s.origin.x + fx * s.sizeX, s.origin.y + f.At(x, z) * s.height,
                   s.origin.z + fz * s.sizeZ);
}

// Smooth normal from the neighbouring samples (central differences), the
// same on both sides of a chunk edge.
csVector3 SampleNormal(const csHeightField& f, const csTerrainShape& s, int x, int z) {
  // At the border of the field the missing neighbour is replaced by the sample itself, which
  // leaves a one-sided difference.
  int x0 = std::max(x - 1, 0), x1 = std::min(x + 1, f.width - 1);
  int z0 = std::max(z - 1, 0), z1 = std::min(z + 1, f.depth - 1);
  csVector3 dx = SamplePoint(f, s, x1, z) - SamplePoint(f, s, x0, z);
  csVector3 dz = SamplePoint(f, s, x, z1) - SamplePoint(f, s, x, z0);
  // In this order the product of the z and x slopes points up; swapped, it would light the ground
  // from below.
  csVector3 n = csCross(dz, dx);
  float len = n.Norm();
  return len > 0 ? n / len : csVector3(0, 1, 0);
}

}  // namespace

bool csDecodeHeightField(const void* bytes, size_t size, int maxSide, csHeightField& out,
                         std::string& error) {
  csDecodeLimits limits;
  limits.what = "a height map";
  // Two samples a side is the least that makes a cell, and the divisions by width - 1 and depth -
  // 1 depend on it.
  limits.minSide = 2;
  limits.maxSide = maxSide;
  limits.maxPixels = static_cast<long long>(maxSide) * maxSide;
  std::vector<uint16_t> grey;
  int w = 0, h = 0;
  if (!csDecodeGrey16(bytes, size, limits, w, h, grey, error)) return false;
  out.width = w;
  out.depth = h;
  out.samples.resize(grey.size());
  // Samples end up between 0 and 1, black to white; the shape's height scales them to world units
  // later.
  for (size_t i = 0; i < grey.size(); ++i) out.samples[i] = grey[i] / kMax16;
  return true;
}

float csTerrainHeightAt(const csHeightField& f, const csTerrainShape& s, float x, float z) {
  if (f.width < 2 || f.depth < 2) return s.origin.y;
  float gx = (x - s.origin.x) / s.sizeX * static_cast<float>(f.width - 1);
  float gz = (z - s.origin.z) / s.sizeZ * static_cast<float>(f.depth - 1);
  // A point outside the terrain gets the height of the nearest edge.
  gx = std::clamp(gx, 0.0f, static_cast<float>(f.width - 1));
  gz = std::clamp(gz, 0.0f, static_cast<float>(f.depth - 1));
  // On the far edge gx equals width - 1, which starts no cell. The last cell is used instead with
  // tx = 1, so ix + 1 stays inside the field.
  int ix = std::min(static_cast<int>(gx), f.width - 2);
  int iz = std::min(static_cast<int>(gz), f.depth - 2);
  float tx = gx - ix, tz = gz - iz;
  // Each cell is split along the diagonal from (x+1, z) to (x, z+1).
  float h00 = f.At(ix, iz), h10 = f.At(ix + 1, iz), h01 = f.At(ix, iz + 1),
        h11 = f.At(ix + 1, iz + 1);
  float h;
  // The sum tells which triangle holds the point. With tx = 0.75 and tz = 0.5 it is 1.25, so the
  // height is built from h11 with weights 0.25 towards h01 and 0.5 towards h10.
  if (tx + tz <= 1.0f)
    h = h00 + (h10 - h00) * tx + (h01 - h00) * tz;
  else
    h = h11 + (h01 - h11) * (1.0f - tx) + (h10 - h11) * (1.0f - tz);
  return s.origin.y + h * s.height;
}

csHeightGrid csTerrainGrid(const csHeightField& f, const csTerrainShape& s) {
  csHeightGrid grid;
  if (f.width < 2 || f.depth < 2) return grid;
  grid.width = f.width;
  grid.depth = f.depth;
  grid.originX = s.origin.x;
  grid.originZ = s.origin.z;
  grid.stepX = s.sizeX / static_cast<float>(f.width - 1);
  grid.stepZ = s.sizeZ / static_cast<float>(f.depth - 1);
  grid.heights.reserve(f.samples.size());
  // Stored row by row along x, with the vertical origin and height already applied.
  for (int z = 0; z < f.depth; ++z)
    for (int x = 0; x < f.width; ++x) grid.heights.push_back(SamplePoint(f, s, x, z).y);
  return grid;
}

namespace {

// One chunk at one level: every `step`-th sample from (cx, cz) over nx x nz
// cells of the full grid.
csRenderMesh BuildChunk(const csHeightField& f, const csTerrainShape& s, int cx, int cz, int nx,
                        int nz, int step, const csRenderMaterial& material) {
  csRenderMesh chunk;
  chunk.material = material;
  chunk.lightPerVertex = true;               // a sample every few units
  // `step` must divide nx and nz, or the chunk would stop short of its far edges; csBuildTerrain
  // sees to that.
  const int px = nx / step, pz = nz / step;  // cells at this level
  chunk.vertices.reserve(static_cast<size_t>(px + 1) * (pz + 1));
  for (int j = 0; j <= pz; ++j) {
    for (int i = 0; i <= px; ++i) {
      int x = cx + i * step, z = cz + j * step;
      csRenderVertex v;
      v.position = SamplePoint(f, s, x, z);
      // Normals come from the full-detail neighbours at every level, so a vertex keeps its shading
      // when the level changes.
      v.normal = SampleNormal(f, s, x, z);
      // Texture coordinates run from 0 to 1 over the whole terrain, not over the chunk, so a
      // texture continues across chunk edges.
      v.uv = csVector2(static_cast<float>(x) / static_cast<float>(f.width - 1),
                       static_cast<float>(z) / static_cast<float>(f.depth - 1));
      chunk.vertices.push_back(v);
    }
  }
  const auto row = static_cast<uint32_t>(px + 1);
  chunk.indices.reserve(static_cast<size_t>(px) * pz * 6);
  for (int z = 0; z < pz; ++z) {
    for (int x = 0; x < px; ++x) {
      uint32_t a = z * row + x;  // (x, z)
      uint32_t b = a + row;      // (x, z + 1)
      uint32_t c = a + 1;        // (x + 1, z)
      uint32_t d = b + 1;        // (x + 1, z + 1)
      // Counter-clockwise seen from above: both triangles face up.
      chunk.indices.insert(chunk.indices.end(), {a, b, c, c, b, d});
    }
  }
  const csVector3 start = SamplePoint(f, s, cx, cz);
  // Describes the regular layout of the indices: pz rows of px * 6 each, then the start and
  // spacing of the rows along z and of the cells along x. It holds because the loop above writes
  // the cells row by row, and skirt indices are only appended behind them.
  chunk.rows = {pz,      px * 6,
                start.z, SamplePoint(f, s, cx, cz + step).z - start.z,
                start.x, SamplePoint(f, s, cx + step, cz).x - start.x};
  return chunk;
}

// How far the full-detail edge from sample (x0, z0) to (x1, z1) dips below
// the straight line a coarse level draws between its samples `step` apart.
float EdgeDip(const csHeightField& f, const csTerrainShape& s, int x0, int z0, int x1, int z1,
              int step) {
  // The edge runs along x or along z, never both, so one of the two is 1 and the other 0.
  int dx = x1 > x0 ? 1 : 0, dz = z1 > z0 ? 1 : 0;
  int n = std::max(x1 - x0, z1 - z0);
  float dip = 0;
  for (int k = 0; k < n; k += step)
    for (int m = 1; m < step; ++m) {
      float a = f.At(x0 + dx * k, z0 + dz * k),
            b = f.At(x0 + dx * (k + step), z0 + dz * (k + step));
      // With step 2, samples 0.5, 0.2, 0.7 and a height of 10, the line passes the middle at 0.6
      // and the ground dips 4 below it. Ground above the line does not count, as the result starts
      // at 0.
      float line = a + (b - a) * static_cast<float>(m) / static_cast<float>(step);
      dip = std::max(dip, (line - f.At(x0 + dx * (k + m), z0 + dz * (k + m))) * s.height);
    }
  return dip;
}

// Hangs a strip down from the four edges of a coarse chunk, facing out.
// `chunk` holds (px + 1) x (pz + 1) grid vertices, row by row.
void AddSkirt(csRenderMesh& chunk, int px, int pz, float depth) {
  const auto row = static_cast<uint32_t>(px + 1);
  auto corner = [row](int i, int j) { return static_cast<uint32_t>(j) * row + i; };
  // Each edge walked so that the chunk lies on its left seen from above.
  std::vector<uint32_t> ring;
  // Each loop leaves out the corner that the next one starts with, so every border vertex appears
  // once. A single cell, px = pz = 1, gives the ring 0, 1, 3, 2.
  for (int i = 0; i < px; ++i) ring.push_back(corner(i, 0));
  for (int j = 0; j < pz; ++j) ring.push_back(corner(px, j));
  for (int i = px; i > 0; --i) ring.push_back(corner(i, pz));
  for (int j = pz; j > 0; --j) ring.push_back(corner(0, j));
  const auto base = static_cast<uint32_t>(chunk.vertices.size());
  for (uint32_t top : ring) {
    // The lowered copy keeps normal and texture coordinates, so the skirt is shaded like the edge
    // it hangs from.
    csRenderVertex v = chunk.vertices[top];
    v.position.y -= depth;
    chunk.vertices.push_back(v);
  }
  const auto n = static_cast<uint32_t>(ring.size());
  for (uint32_t k = 0; k < n; ++k) {
    // Copy k of the ring is at base + k, and the modulo closes the ring: for a single cell the
    // last quad joins vertices 2 and 0 with their copies 7 and 4.
    uint32_t a = ring[k], b = ring[(k + 1) % n];
    uint32_t la = base + k, lb = base + (k + 1) % n;
    chunk.indices.insert(chunk.indices.end(), {a, b, la, b, lb, la});
  }
}

}  // namespace

void csBuildTerrain(const csHeightField& f, const csTerrainShape& s,
                    const csRenderMaterial& material, std::vector<csRenderMesh>& out) {
  if (f.width < 2 || f.depth < 2) return;
  constexpr float kSkirtMargin = 0.05f;
  const int cells = std::max(s.chunkCells, 1);
  csRenderMaterial coarse = material;
  // Levels above the first are drawn without the detail texture.
  coarse.detailTexture = nullptr;
  for (int cz = 0; cz < f.depth - 1; cz += cells) {
    for (int cx = 0; cx < f.width - 1; cx += cells) {
      // The last chunk of a row takes what is left: 69 cells in chunks of 32 give 32, 32 and 5.
      int nx = std::min(cells, f.width - 1 - cx);  // cells in this chunk
      int nz = std::min(cells, f.depth - 1 - cz);
      csVector3 centre = (SamplePoint(f, s, cx, cz) + SamplePoint(f, s, cx + nx, cz + nz)) * 0.5f;
      // All levels of a chunk share this centre, at half the height range, so that their distances
      // are measured from the same point.
      centre.y = s.origin.y + s.height * 0.5f;
      float nearDistance = 0;
      int step = 1;
      for (size_t level = 0;; ++level) {
        // The next level needs a distance to start at and a doubled step that divides both sides.
        // A chunk 5 cells wide therefore has full detail only, while one of 32 x 32 can go up to a
        // step of 32.
        bool last = level >= s.lodDistances.size() || nx % (step * 2) || nz % (step * 2);
        csRenderMesh chunk = BuildChunk(f, s, cx, cz, nx, nz, step, step > 1 ? coarse : material);
        if (step > 1) {
          float dip = std::max({EdgeDip(f, s, cx, cz, cx + nx, cz, step),
                                EdgeDip(f, s, cx + nx, cz, cx + nx, cz + nz, step),
                                EdgeDip(f, s, cx, cz + nz, cx + nx, cz + nz, step),
                                EdgeDip(f, s, cx, cz, cx, cz + nz, step)});
          // The margin gives the skirt some depth even where the edge does not dip at all.
          AddSkirt(chunk, nx / step, nz / step, dip + kSkirtMargin);
        }
        chunk.lodNear = nearDistance;
        chunk.lodCentre = centre;
        // Each level ends where the next begins: distances 100 and 300 give 0 to 100, 100 to 300,
        // and from 300 on. The last level keeps the default lodFar.
        if (!last) chunk.lodFar = nearDistance = s.lodDistances[level];
        out.push_back(std::move(chunk));
        if (last) break;
        step *= 2;
      }
    }
  }
}
