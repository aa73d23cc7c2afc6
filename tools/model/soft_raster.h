// A tiny software rasteriser for model previews: orthographic, z-buffered,
// textured, Lambert-lit triangles into an RGB image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vec_math.h"

namespace model {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;

  Image() = default;
  Image(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b);
  bool load(const std::string& path);
  bool savePng(const std::string& path) const;
  Vec3 sample(float u, float v) const;  // bilinear, clamped, v = 0 on the first row
  void blit(const Image& src, int x, int y);
};

// Where the camera looks from: the model turned by `yawDeg` about Y, then seen from
// -Z and `pitchDeg` above; `pixelsPerUnit` and the model point at the image centre
// frame it.
struct View {
  float yawDeg = 0;
  float pitchDeg = 0;
  float pixelsPerUnit = 200;
  Vec3 centre{0, 0.6f, 0};
};

struct Triangle {
  Vec3 p[3], n[3];
  float u[3], v[3];
};

class Rasterizer {
 public:
  Rasterizer(int width, int height);
  void clear();
  void drawGroundLines(const View& view, float topY);
  // Back faces (counter-clockwise winding seen from behind) are culled.
  void draw(const Triangle& tri, const View& view, const Image& texture);
  const Image& image() const { return image_; }

 private:
  static Quat turnOf(const View& view);
  Vec3 toScreen(Vec3 p, const View& view) const;

  Image image_;
  std::vector<float> depth_;
};

}  // namespace model
