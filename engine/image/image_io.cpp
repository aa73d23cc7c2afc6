/*
 * Turns encoded pictures in memory into RGBA image objects and writes RGBA pixels out as PNG
 * files. Load decodes into a vector that the new image takes over. SavePNG encodes in memory
 * before it touches the path, so a failed encoding leaves an existing file alone. Both clear the
 * error text first, so it describes the latest call.
 */
#include <stb/stb_image_write.h>

#include <string>
#include <vector>

#include "engine/api/image.h"
#include "engine/api/whole_file.h"

namespace {

constexpr int kChannels = 4;

class Image : public scfImplementation<Image, iImage> {
 public:
  // Does not check the buffer: callers must pass width * height * 4 bytes, as both creators here
  // do.
  Image(int w, int h, std::vector<uint8_t> pixels) : width(w), height(h), rgba(std::move(pixels)) {}
  int GetWidth() const override { return width; }
  int GetHeight() const override { return height; }
  // The pointer is borrowed and lasts only as long as the image.
  const uint8_t* GetRGBA() const override { return rgba.data(); }

 private:
  int width, height;
  std::vector<uint8_t> rgba;
};

class ImageIO : public scfImplementation<ImageIO, iImageIO> {
 public:
  csPtr<iImage> Load(const void* data, size_t size) override {
    lastError.clear();
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
    if (!csDecodeRGBA8(data, size, csDecodeLimits(), w, h, pixels, lastError))
      return csPtr<iImage>(nullptr);
    return csPtr<iImage>(new Image(w, h, std::move(pixels)));
  }

  bool SavePNG(const char* path, const uint8_t* rgba, int width, int height) override {
    lastError.clear();
    if (!path || !rgba || width <= 0 || height <= 0) {
      lastError = "nothing to save";
      return false;
    }
    std::vector<uint8_t> png;
    // stb passes the encoded bytes to this callback, and context is the png vector given below. It
    // captures nothing, so it converts to the plain function pointer stb needs.
    auto append = [](void* context, void* bytes, int size) {
      auto* out = static_cast<std::vector<uint8_t>*>(context);
      out->insert(out->end(), static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
    };
    // The last argument is the row stride in bytes, so rows must be packed without padding.
    if (!stbi_write_png_to_func(append, &png, width, height, kChannels, rgba, width * kChannels) ||
        png.empty()) {
      lastError = std::string("cannot encode '") + path + "'";
      return false;
    }
    return csWriteWholeFile(path, png.data(), png.size(), lastError);
  }

  // The pointer is into lastError, so the next Load or SavePNG can invalidate it.
  const char* GetLastError() const override { return lastError.c_str(); }

 private:
  std::string lastError;
};

}  // namespace

csPtr<iImage> csCreateImage(const uint8_t* rgba, int width, int height) {
  if (!rgba || width <= 0 || height <= 0) return csPtr<iImage>(nullptr);
  // Copies the pixels, so the caller may free its own afterwards. The cast makes the whole product
  // size_t instead of int.
  std::vector<uint8_t> pixels(rgba, rgba + static_cast<size_t>(width) * height * kChannels);
  return csPtr<iImage>(new Image(width, height, std::move(pixels)));
}

csPtr<iImageIO> csCreateImageIO() { return csPtr<iImageIO>(new ImageIO); }
