// The one decoding path of the engine's pictures (textures, glTF images,
// height maps): structure checks, then size limits from the header, then
// stb.
#include <stb/stb_image.h>

#include <climits>
#include <string>

#include "engine/api/image.h"

namespace {

// The checks every picture passes before stb allocates anything; `w` and
// `h` are the header's size.
bool Inspect(const void* data, size_t size, const csDecodeLimits& limits, int& w, int& h,
             std::string& error) {
  if (!data || size == 0) {
    error = "no image data";
    return false;
  }
  // stb takes the length as an int, so this bound is what makes the later casts of size lossless.
  if (size > static_cast<size_t>(INT_MAX)) {
    error = "image file too large";
    return false;
  }
  // Each check accepts data that is not of its own format, so both can run on any picture.
  if (!csCheckPngChunks(data, size, error) || !csCheckJpegSegments(data, size, error)) return false;
  int comp = 0;
  // Reads only the header, so the limits below are applied before any pixels are decoded.
  if (!stbi_info_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &w, &h,
                             &comp)) {
    error = std::string("not a readable image (") + stbi_failure_reason() + ")";
    return false;
  }
  const std::string wxh = std::to_string(w) + "x" + std::to_string(h);
  if (w < limits.minSide || h < limits.minSide || w > limits.maxSide || h > limits.maxSide) {
    error = std::string(limits.what) + " must be " + std::to_string(limits.minSide) + " to " +
            std::to_string(limits.maxSide) + " pixels a side, not " + wxh;
    return false;
  }
  // Widened before multiplying, because the product of two int sides can exceed an int: 65536 x
  // 65536 is 2^32.
  if (static_cast<long long>(w) * h > limits.maxPixels) {
    error = std::string(limits.what) + " of " + wxh + " pixels has more than " +
            std::to_string(limits.maxPixels) + " pixels";
    return false;
  }
  return true;
}

// The size of Pixel picks stb's 8-bit or 16-bit loader, and channels is the count stb converts to,
// whatever the file holds. On failure out keeps its old contents, though width and height may
// already be set.
template <class Pixel>
bool Decode(const void* data, size_t size, const csDecodeLimits& limits, int channels, int& width,
            int& height, std::vector<Pixel>& out, std::string& error) {
  if (!Inspect(data, size, limits, width, height, error)) return false;
  auto* bytes = static_cast<const stbi_uc*>(data);
  const int len = static_cast<int>(size);
  int w = 0, h = 0, comp = 0;
  Pixel* decoded;
  if constexpr (sizeof(Pixel) == 1)
    decoded = stbi_load_from_memory(bytes, len, &w, &h, &comp, channels);
  else
    decoded = stbi_load_16_from_memory(bytes, len, &w, &h, &comp, channels);
  // The header and the decoder must agree on the size the limits judged.
  if (!decoded || w != width || h != height) {
    // stb's failure reason applies only when it returned nothing; a size mismatch comes with a
    // valid buffer and needs its own text.
    error = std::string("cannot decode ") + limits.what + " (" +
            (decoded ? "its size changed while decoding" : stbi_failure_reason()) + ")";
    // Covers both failures: a mismatched buffer is released, and freeing null does nothing.
    stbi_image_free(decoded);
    return false;
  }
  // Copies the pixels so that stb's buffer can be released here. The count is in elements, not
  // bytes: 2x3 pixels of 4 channels make 24.
  out.assign(decoded, decoded + static_cast<size_t>(w) * h * channels);
  stbi_image_free(decoded);
  return true;
}

}  // namespace

// Asks for four channels, so grey and RGB files arrive as RGBA too, with stb filling in opaque
// alpha.
bool csDecodeRGBA8(const void* data, size_t size, const csDecodeLimits& limits, int& width,
                   int& height, std::vector<uint8_t>& rgba, std::string& error) {
  return Decode(data, size, limits, 4, width, height, rgba, error);
}

// Asks for one 16-bit channel. stb widens 8-bit files by repeating the byte, so 255 becomes 65535,
// and reduces colour to brightness.
bool csDecodeGrey16(const void* data, size_t size, const csDecodeLimits& limits, int& width,
                    int& height, std::vector<uint16_t>& grey, std::string& error) {
  return Decode(data, size, limits, 1, width, height, grey, error);
}
