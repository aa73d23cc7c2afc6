/*
 * Generates the textures and models for a level directory in code and writes them out as PNG and
 * GLB files. Two small helpers join directory and name and pass failures back through one error
 * string.
 */
#include "assets.h"

#include <filesystem>

#include "png_out.h"
#include "props.h"
#include "textures.h"

namespace {

// Used both to make the textures and to write them, so Png() fits only square images of this size.
constexpr int kTileSize = 256;
constexpr float kSeaHalf = 320.0f;
// Each seeded asset adds its own offset, which gives the three rocks different shapes and repeats
// them on the next run. A new asset needs an unused offset.
constexpr uint32_t kSeed = 20240611;

bool Png(const std::string& dir, const char* name, const std::vector<uint8_t>& rgba,
         std::string& error) {
  std::string path = dir + "/" + name;
  if (!WritePngRgba(path, kTileSize, kTileSize, rgba)) {
    error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

bool Model(const std::string& dir, const char* name, const std::vector<PropPart>& parts,
           std::string& error) {
  return WriteGlb(dir + "/" + name, parts, error);
}

}  // namespace

bool MakeSharedAssets(const std::string& levelDir, std::string& error) {
  std::filesystem::create_directories(levelDir + "/textures");
  std::filesystem::create_directories(levelDir + "/meshes");
  const csColor teal(0.25f, 0.85f, 0.8f), violet(0.65f, 0.35f, 0.95f);
  // The && chain stops at the first failure, so `error` describes that one; files written before
  // it stay on disk.
  return Png(levelDir, asset::kDetail, MakeDetailTexture(kTileSize, kSeed), error) &&
         Png(levelDir, asset::kRock, MakeRockTexture(kTileSize, kSeed + 1), error) &&
         Png(levelDir, asset::kPaving, MakePavingTexture(kTileSize, kSeed + 2), error) &&
         Model(levelDir, asset::kRockModels[0], MakeRock(kSeed + 10), error) &&
         Model(levelDir, asset::kRockModels[1], MakeRock(kSeed + 11), error) &&
         Model(levelDir, asset::kRockModels[2], MakeRock(kSeed + 12), error) &&
         Model(levelDir, asset::kFir, MakeFir(kSeed + 20), error) &&
         Model(levelDir, asset::kBroadleaf, MakeBroadleaf(kSeed + 21), error) &&
         Model(levelDir, asset::kPillar, MakePillar(false, kSeed + 30), error) &&
         Model(levelDir, asset::kBrokenPillar, MakePillar(true, kSeed + 31), error) &&
         Model(levelDir, asset::kTealCrystals, MakeCrystals(teal, kSeed + 40), error) &&
         Model(levelDir, asset::kVioletCrystals, MakeCrystals(violet, kSeed + 41), error) &&
         Model(levelDir, asset::kSea, MakeSea(kSeaHalf), error);
}
