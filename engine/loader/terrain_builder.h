// Heightmap terrain: a grey image becomes a grid of triangles, cut into
// square chunks so the renderer can skip those out of view.
#pragma once

#include <string>
#include <vector>

#include "engine/api/scene.h"
#include "engine/scene/render_mesh.h"

struct csHeightField {
  int width = 0;               // samples along X
  int depth = 0;               // samples along Z
  std::vector<float> samples;  // 0..1, row by row, row 0 at the smallest Z
  float At(int x, int z) const { return samples[static_cast<size_t>(z) * width + x]; }
};

struct csTerrainShape {
  csVector3 origin;     // where sample (0, 0) at height 0 lies
  float sizeX = 1;      // distance from the first to the last sample on X
  float sizeZ = 1;      // and on Z
  float height = 1;     // the height of a white sample
  int chunkCells = 32;  // grid cells along each side of a chunk
  // Distances from a chunk's centre at which it changes to the next coarser
  // level (every 2nd, 4th, ... sample). Empty: full detail everywhere.
  std::vector<float> lodDistances;
};

// Decodes an 8- or 16-bit PNG (the one decoder built besides JPEG) as heights from its
// grey level. False with `error` set when it is not an image, or smaller
// than 2x2 or larger than `maxSide` samples on a side.
bool csDecodeHeightField(const void* bytes, size_t size, int maxSide, csHeightField& out,
                         std::string& error);

// The height of the terrain surface at world (x, z), interpolated across the
// grid's triangles as they are drawn; the nearest edge outside it.
float csTerrainHeightAt(const csHeightField& field, const csTerrainShape& shape, float x, float z);

// The full-detail grid of the terrain as heights, in the mesh's own
// coordinates: the heights are those of the built vertices exactly.
csHeightGrid csTerrainGrid(const csHeightField& field, const csTerrainShape& shape);

// Builds the terrain's pieces in the mesh's own coordinates (the origin is
// baked in), each with `material`. Texture coordinates run 0..1 across the
// whole terrain. With level-of-detail distances every chunk comes in several
// stand-ins; the coarser ones hang a skirt from their edges to hide the
// cracks where they meet finer neighbours, and leave out the detail texture,
// which averages out at their distance anyway.
void csBuildTerrain(const csHeightField& field, const csTerrainShape& shape,
                    const csRenderMaterial& material, std::vector<csRenderMesh>& out);
