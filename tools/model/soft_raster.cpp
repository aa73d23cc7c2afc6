/*
 * Draws textured triangles into an RGB image on the CPU. Each triangle is turned into view space,
 * culled if it faces away, projected to pixels, then filled pixel by pixel against a depth buffer
 * that lives as long as the image. Ground lines only write colour, so they belong before the
 * triangles, which then cover them. The image type also serves as the texture source and as the
 * sheet that finished pictures are copied into.
 */
#include "soft_raster.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace model {

namespace {
// Being in view space, the light stays put relative to the camera while the model turns, so each
// view is lit from the same side.
const Vec3 kLightDir = normalize({0.45f, 0.75f, -0.6f});  // towards the light, view space
constexpr float kAmbient = 0.32f;
constexpr float kDiffuse = 0.78f;
const std::uint8_t kBackground[3] = {58, 64, 74};
}  // namespace

Image::Image(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    : width(w), height(h), rgb(w * h * 3) {
  for (int i = 0; i < w * h; ++i) {
    rgb[i * 3] = r;
    rgb[i * 3 + 1] = g;
    rgb[i * 3 + 2] = b;
  }
}

bool Image::load(const std::string& path) {
  int channels = 0;
  // The last argument asks for three channels whatever the file holds, which matches the three
  // bytes per pixel used throughout.
  unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 3);
  if (!data) return false;
  rgb.assign(data, data + width * height * 3);
  stbi_image_free(data);
  return true;
}

bool Image::savePng(const std::string& path) const {
  return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

Vec3 Image::sample(float u, float v) const {
  // Texel centres sit at half positions: in an image 4 wide, u = 0.5 gives x = 1.5, an even mix of
  // texels 1 and 2. The clamp repeats the border texels outside the image, which needs at least
  // one pixel.
  const float x = std::clamp(u * width - 0.5f, 0.0f, width - 1.0f);
  const float y = std::clamp(v * height - 0.5f, 0.0f, height - 1.0f);
  const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
  const float fx = x - x0, fy = y - y0;
  auto at = [&](int px, int py) {
    const std::uint8_t* p = &rgb[(py * width + px) * 3];
    return Vec3{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
  };
  return lerp(lerp(at(x0, y0), at(x1, y0), fx), lerp(at(x0, y1), at(x1, y1), fx), fy);
}

void Image::blit(const Image& src, int x, int y) {
  for (int row = 0; row < src.height; ++row) {
    const int ty = y + row;
    if (ty < 0 || ty >= height) continue;
    for (int col = 0; col < src.width; ++col) {
      const int tx = x + col;
      if (tx < 0 || tx >= width) continue;
      std::copy_n(&src.rgb[(row * src.width + col) * 3], 3, &rgb[(ty * width + tx) * 3]);
    }
  }
}

Rasterizer::Rasterizer(int width, int height)
    : image_(width, height, kBackground[0], kBackground[1], kBackground[2]),
      depth_(width * height, std::numeric_limits<float>::infinity()) {}

// Colour and depth are reset together; old depths would hide new triangles behind ones no longer
// visible.
void Rasterizer::clear() {
  image_ = Image(image_.width, image_.height, kBackground[0], kBackground[1], kBackground[2]);
  std::fill(depth_.begin(), depth_.end(), std::numeric_limits<float>::infinity());
}

Quat Rasterizer::turnOf(const View& view) {
  // Looking down tips the model's top towards the camera at -Z.
  return axisAngle({1, 0, 0}, -degrees(view.pitchDeg)) * axisAngle({0, 1, 0}, degrees(view.yawDeg));
}

Vec3 Rasterizer::toScreen(Vec3 p, const View& view) const {
  const Vec3 q = rotate(turnOf(view), p - view.centre);
  // Camera on -Z looking at +Z: the model's +X shows on the image's left.
  return {image_.width * 0.5f - q.x * view.pixelsPerUnit,
          image_.height * 0.5f - q.y * view.pixelsPerUnit, q.z};
}

void Rasterizer::drawGroundLines(const View& view, float topY) {
  if (view.pitchDeg != 0) {
    // Seen from above, the floor is a grid around the origin.
    constexpr float kGridHalf = 1.0f, kGridStep = 0.25f, kDotStep = 0.004f;
    for (float a = -kGridHalf; a <= kGridHalf + 1e-4f; a += kGridStep) {
      // Dots lie 0.004 units apart, so up to 250 pixels per unit they are no more than a pixel
      // apart and read as solid lines.
      for (float b = -kGridHalf; b <= kGridHalf; b += kDotStep) {
        for (const Vec3& p : {Vec3{a, 0, b}, Vec3{b, 0, a}}) {
          const Vec3 q = toScreen(p, view);
          const int x = static_cast<int>(q.x), y = static_cast<int>(q.y);
          if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) continue;
          std::uint8_t* px = &image_.rgb[(y * image_.width + x) * 3];
          px[0] = px[1] = px[2] = 110;
        }
      }
    }
    return;
  }
  // In a level view a height maps to a single row whatever its depth, so one row stands for the
  // whole plane: solid for the floor, every third pixel for the top line.
  for (float y : {0.0f, topY}) {
    const int row = static_cast<int>(std::lround(toScreen({0, y, 0}, view).y));
    if (row < 0 || row >= image_.height) continue;
    for (int x = 0; x < image_.width; x += (y == 0 ? 1 : 3)) {
      std::uint8_t* p = &image_.rgb[(row * image_.width + x) * 3];
      p[0] = p[1] = p[2] = (y == 0 ? 150 : 110);
    }
  }
}

void Rasterizer::draw(const Triangle& tri, const View& view, const Image& texture) {
  const Quat turn = turnOf(view);
  // The winding of the corners decides the facing here; the stored normals are used only for
  // shading.
  const Vec3 faceNormal = rotate(turn, cross(tri.p[1] - tri.p[0], tri.p[2] - tri.p[0]));
  if (faceNormal.z >= 0) return;  // faces away from the camera at -Z

  Vec3 s[3], n[3];
  for (int i = 0; i < 3; ++i) {
    s[i] = toScreen(tri.p[i], view);
    n[i] = rotate(turn, tri.n[i]);
  }
  // Twice the signed area. Its sign cancels in the weights below, so inside pixels get positive
  // weights for either sign, and slivers are skipped before they can cause a division by almost
  // zero.
  const float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
  if (std::fabs(area) < 1e-12f) return;
  const int minX = std::max(0, static_cast<int>(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
  const int maxX =
      std::min(image_.width - 1, static_cast<int>(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
  const int minY = std::max(0, static_cast<int>(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
  const int maxY =
      std::min(image_.height - 1, static_cast<int>(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
  for (int y = minY; y <= maxY; ++y) {
    for (int x = minX; x <= maxX; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      // Each weight is the share of the area opposite its corner. For corners (0,0), (4,0), (0,4)
      // the area is 16, and the pixel centre (0.5, 0.5) gets 12/16 = 0.75, then 0.125 and 0.125.
      const float w0 = ((s[1].x - px) * (s[2].y - py) - (s[2].x - px) * (s[1].y - py)) / area;
      const float w1 = ((s[2].x - px) * (s[0].y - py) - (s[0].x - px) * (s[2].y - py)) / area;
      const float w2 = 1 - w0 - w1;
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      const float z = w0 * s[0].z + w1 * s[1].z + w2 * s[2].z;
      float& d = depth_[y * image_.width + x];
      // At equal depth the triangle drawn first keeps the pixel, which also settles pixels exactly
      // on a shared edge.
      if (z >= d) continue;
      d = z;
      const Vec3 normal = normalize(n[0] * w0 + n[1] * w1 + n[2] * w2);
      const float light = kAmbient + kDiffuse * std::max(0.0f, dot(normal, kLightDir));
      const Vec3 c = texture.sample(w0 * tri.u[0] + w1 * tri.u[1] + w2 * tri.u[2],
                                    w0 * tri.v[0] + w1 * tri.v[1] + w2 * tri.v[2]) *
                     light;
      std::uint8_t* p = &image_.rgb[(y * image_.width + x) * 3];
      // Full light reaches 0.32 + 0.78 = 1.1, so bright texels can pass 255 and must be capped
      // before the narrowing cast.
      p[0] = static_cast<std::uint8_t>(std::min(255.0f, c.x * 255));
      p[1] = static_cast<std::uint8_t>(std::min(255.0f, c.y * 255));
      p[2] = static_cast<std::uint8_t>(std::min(255.0f, c.z * 255));
    }
  }
}

}  // namespace model
