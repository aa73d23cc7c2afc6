#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine/api/image.h"
#include "engine/api/whole_file.h"

namespace {

// Larger images are refused before decoding: no texture of ours comes close,
// and a forged header must not make us allocate gigabytes.
constexpr int kMaxImageSide = 8192;
// 64 MB decoded: a 4096x4096 texture, or a long thin one.
constexpr long long kMaxImagePixels = 4096LL * 4096;
constexpr int kChannels = 4;

class Image : public scfImplementation<Image, iImage> {
 public:
  Image(int w, int h, std::vector<uint8_t> pixels) : width(w), height(h), rgba(std::move(pixels)) {}
  int GetWidth() const override { return width; }
  int GetHeight() const override { return height; }
  const uint8_t* GetRGBA() const override { return rgba.data(); }

 private:
  int width, height;
  std::vector<uint8_t> rgba;
};

class ImageIO : public scfImplementation<ImageIO, iImageIO> {
 public:
  csPtr<iImage> Load(const void* data, size_t size) override {
    lastError.clear();
    if (!data || size == 0) return Fail("no image data");
    if (size > static_cast<size_t>(INT_MAX)) return Fail("image file too large");
    std::string damaged;
    if (!csCheckPngChunks(data, size, damaged) || !csCheckJpegSegments(data, size, damaged))
      return Fail(damaged);
    auto bytes = static_cast<const stbi_uc*>(data);
    int len = static_cast<int>(size);

    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(bytes, len, &w, &h, &comp))
      return Fail(std::string("not a readable image (") + stbi_failure_reason() + ")");
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide)
      return Fail("image of " + std::to_string(w) + "x" + std::to_string(h) +
                  " pixels is larger than " + std::to_string(kMaxImageSide) + "x" +
                  std::to_string(kMaxImageSide));
    if (static_cast<long long>(w) * h > kMaxImagePixels)
      return Fail("image of " + std::to_string(w) + "x" + std::to_string(h) +
                  " pixels has more than " + std::to_string(kMaxImagePixels) + " pixels");

    stbi_uc* decoded = stbi_load_from_memory(bytes, len, &w, &h, &comp, kChannels);
    if (!decoded) return Fail(std::string("cannot decode image (") + stbi_failure_reason() + ")");
    std::vector<uint8_t> pixels(decoded, decoded + static_cast<size_t>(w) * h * kChannels);
    stbi_image_free(decoded);
    return csPtr<iImage>(new Image(w, h, std::move(pixels)));
  }

  bool SavePNG(const char* path, const uint8_t* rgba, int width, int height) override {
    lastError.clear();
    if (!path || !rgba || width <= 0 || height <= 0) {
      lastError = "nothing to save";
      return false;
    }
    std::vector<uint8_t> png;
    auto append = [](void* context, void* bytes, int size) {
      auto* out = static_cast<std::vector<uint8_t>*>(context);
      out->insert(out->end(), static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
    };
    if (!stbi_write_png_to_func(append, &png, width, height, kChannels, rgba, width * kChannels) ||
        png.empty()) {
      lastError = std::string("cannot encode '") + path + "'";
      return false;
    }
    return csWriteWholeFile(path, png.data(), png.size(), lastError);
  }

  const char* GetLastError() const override { return lastError.c_str(); }

 private:
  csPtr<iImage> Fail(std::string why) {
    lastError = std::move(why);
    return csPtr<iImage>(nullptr);
  }
  std::string lastError;
};

}  // namespace

csPtr<iImage> csCreateImage(const uint8_t* rgba, int width, int height) {
  if (!rgba || width <= 0 || height <= 0) return csPtr<iImage>(nullptr);
  std::vector<uint8_t> pixels(rgba, rgba + static_cast<size_t>(width) * height * kChannels);
  return csPtr<iImage>(new Image(width, height, std::move(pixels)));
}

csPtr<iImageIO> csCreateImageIO() { return csPtr<iImageIO>(new ImageIO); }
