// The files both maps share: tileable textures and the prop models.
#pragma once

#include <string>

// Paths of the shared files, relative to the level directory (as the maps
// name them).
namespace asset {
inline constexpr const char* kDetail = "textures/detail.png";
inline constexpr const char* kRock = "textures/rock.png";
inline constexpr const char* kPaving = "textures/paving.png";
inline constexpr const char* kRockModels[] = {"meshes/rock1.glb", "meshes/rock2.glb",
                                              "meshes/rock3.glb"};
inline constexpr const char* kFir = "meshes/fir.glb";
inline constexpr const char* kBroadleaf = "meshes/broadleaf.glb";
inline constexpr const char* kPillar = "meshes/pillar.glb";
inline constexpr const char* kBrokenPillar = "meshes/pillar_broken.glb";
inline constexpr const char* kTealCrystals = "meshes/crystals_teal.glb";
inline constexpr const char* kVioletCrystals = "meshes/crystals_violet.glb";
inline constexpr const char* kSea = "meshes/sea.glb";
}  // namespace asset

// Writes every shared file under `levelDir`. False with `error` set.
bool MakeSharedAssets(const std::string& levelDir, std::string& error);
