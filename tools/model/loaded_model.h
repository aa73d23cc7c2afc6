// A Cal3D model read back from its .cfg the way the game reads it, posed by the
// mixer at a chosen animation time, with its skinned triangles and bone positions.
#pragma once

#include <cal3d/cal3d.h>

#include <memory>
#include <string>
#include <vector>

#include "model_config.h"
#include "soft_raster.h"
#include "vec_math.h"

namespace model {

struct Bounds {
  Vec3 min{1e9f, 1e9f, 1e9f}, max{-1e9f, -1e9f, -1e9f};
  void add(Vec3 p);
};

class LoadedModel {
 public:
  // Throws std::runtime_error naming the file that failed.
  explicit LoadedModel(const std::string& cfgPath);
  ~LoadedModel();  // models from pose() must be gone by then

  LoadedModel(const LoadedModel&) = delete;
  LoadedModel& operator=(const LoadedModel&) = delete;

  CalCoreModel& core() { return *core_; }
  const ModelConfig& config() const { return config_; }
  const Image& texture() const { return texture_; }
  int animationId(const std::string& name);  // -1 when missing

  // Fresh instance posed `time` seconds into the animation: a cycle blended in, or an
  // action executed over the `under` cycle (-1 for none). No animation: bind pose.
  std::unique_ptr<CalModel> pose(int animation, float time, int under = -1);

  static std::vector<Triangle> skinnedTriangles(CalModel& model);
  Vec3 bonePosition(CalModel& model, const std::string& bone);
  Quat boneTurn(CalModel& model, const std::string& bone);  // model space

 private:
  ModelConfig config_;
  std::unique_ptr<CalCoreModel> core_;
  std::vector<int> meshIds_;
  Image texture_;
};

}  // namespace model
