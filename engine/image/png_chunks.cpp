// The chunk list of a PNG file, walked before a decoder sees the bytes.
// stb_image trusts a chunk's declared length: it grows its buffer for the
// image data to that length before it finds the file is shorter, so four
// forged bytes cost up to 2 GB and seconds of work per file.
#include <cstdint>
#include <string>

#include "engine/api/image.h"

namespace {

constexpr uint8_t kSignature[] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
constexpr size_t kLengthAndType = 8;
constexpr size_t kCrcSize = 4;
constexpr uint32_t kMaxChunkLength = 0x7fffffff;  // the format's own limit
constexpr uint32_t kHeaderLength = 13;
constexpr size_t kHeaderColourTypeAt = 9;
constexpr size_t kHeaderBitDepthAt = 8;
constexpr size_t kHeaderInterlaceAt = 12;
// Compressed image data larger than twice the raw rows plus this cannot come
// from any encoder: deflate's stored blocks add 5 bytes per block, zlib 6.
constexpr uint64_t kSlackBytes = 64 * 1024;

// Adam7: where each pass starts and how far apart its pixels are.
constexpr int kPasses = 7;
constexpr uint32_t kPassX[kPasses] = {0, 4, 0, 2, 0, 1, 0};
constexpr uint32_t kPassY[kPasses] = {0, 0, 4, 0, 2, 0, 1};
constexpr uint32_t kPassStepX[kPasses] = {8, 8, 4, 4, 2, 2, 1};
constexpr uint32_t kPassStepY[kPasses] = {8, 8, 8, 4, 4, 2, 2};

uint32_t ReadBe32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// A chunk type for a message: its four letters, anything else as '?'.
std::string TypeName(const uint8_t* type) {
  std::string name;
  for (int i = 0; i < 4; ++i) {
    char c = static_cast<char>(type[i]);
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    name += letter ? c : '?';
  }
  return name;
}

bool IsType(const uint8_t* type, const char* name) {
  for (int i = 0; i < 4; ++i)
    if (type[i] != static_cast<uint8_t>(name[i])) return false;
  return true;
}

int Channels(uint8_t colourType) {
  switch (colourType) {
    case 0:
      return 1;  // grey
    case 2:
      return 3;  // RGB
    case 3:
      return 1;  // palette
    case 4:
      return 2;  // grey and alpha
    case 6:
      return 4;  // RGBA
    default:
      return 0;
  }
}

// The filtered rows the image data inflates to: a filter byte and the
// packed pixels of every row of every pass. 0 when the header is not one a
// decoder accepts (the decoder then says why).
uint64_t RawImageBytes(const uint8_t* header) {
  uint64_t w = ReadBe32(header), h = ReadBe32(header + 4);
  uint64_t bits = uint64_t(Channels(header[kHeaderColourTypeAt])) * header[kHeaderBitDepthAt];
  if (bits == 0) return 0;
  auto rows = [bits](uint64_t width, uint64_t height) {
    if (width == 0 || height == 0) return uint64_t{0};
    return height * (1 + (width * bits + 7) / 8);
  };
  if (header[kHeaderInterlaceAt] == 0) return rows(w, h);
  uint64_t total = 0;
  for (int p = 0; p < kPasses; ++p) {
    uint64_t pw = w > kPassX[p] ? (w - kPassX[p] + kPassStepX[p] - 1) / kPassStepX[p] : 0;
    uint64_t ph = h > kPassY[p] ? (h - kPassY[p] + kPassStepY[p] - 1) / kPassStepY[p] : 0;
    total += rows(pw, ph);
  }
  return total;
}

}  // namespace

bool csCheckPngChunks(const void* data, size_t size, std::string& error) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (!bytes || size < sizeof kSignature) return true;
  for (size_t i = 0; i < sizeof kSignature; ++i)
    if (bytes[i] != kSignature[i]) return true;  // not a PNG: the decoders judge it

  uint64_t rawBytes = 0, imageData = 0;
  bool first = true;
  for (size_t at = sizeof kSignature;;) {
    size_t left = size - at;
    if (left < kLengthAndType + kCrcSize) {
      error = "damaged PNG: it ends before its IEND chunk";
      return false;
    }
    const uint8_t* type = bytes + at + 4;
    uint32_t length = ReadBe32(bytes + at);
    std::string name = TypeName(type);
    if (name.find('?') != std::string::npos) {
      error =
          "damaged PNG: the chunk at byte " + std::to_string(at) + " has no name of four letters";
      return false;
    }
    if (length > kMaxChunkLength || length > left - kLengthAndType - kCrcSize) {
      error = "damaged PNG: chunk '" + name + "' is longer than the file (" +
              std::to_string(length) + " bytes, " +
              std::to_string(left - kLengthAndType - kCrcSize) + " left)";
      return false;
    }
    const uint8_t* body = bytes + at + kLengthAndType;
    if (first != IsType(type, "IHDR")) {
      error = first ? "damaged PNG: it does not start with an IHDR chunk"
                    : "damaged PNG: it has a second IHDR chunk";
      return false;
    }
    if (first) {
      if (length != kHeaderLength) {
        error = "damaged PNG: its IHDR chunk is " + std::to_string(length) + " bytes, not 13";
        return false;
      }
      rawBytes = RawImageBytes(body);
      first = false;
    } else if (IsType(type, "IDAT")) {
      imageData += length;
      if (rawBytes > 0 && imageData > 2 * rawBytes + kSlackBytes) {
        error = "damaged PNG: " + std::to_string(imageData) +
                " bytes of IDAT is far more than the image's size needs";
        return false;
      }
    } else if (IsType(type, "IEND")) {
      return true;  // what follows is not read by any decoder
    }
    at += kLengthAndType + length + kCrcSize;
  }
}
