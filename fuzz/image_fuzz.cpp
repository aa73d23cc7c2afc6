// Fuzzes image decoding: arbitrary bytes as a texture (through the image
// reader every texture, billboard and glTF image goes through) and as a
// terrain's height map. Whatever decodes must be the size it says and within
// the limits; seeded with the data set's own PNG files.
//
//   image_fuzz -max_total_time=60 fuzz/corpus/image_fuzz
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/api/image.h"
#include "engine/loader/terrain_builder.h"

namespace {
constexpr int kMaxHeightMapSide = 2049;  // as the map loader asks
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static csRef<iImageIO> io(csCreateImageIO());
  csRef<iImage> image(io->Load(bytes, size));
  if (image) {
    if (image->GetWidth() <= 0 || image->GetHeight() <= 0 || !image->GetRGBA()) __builtin_trap();
    // Touch every decoded byte: ASan sees any short buffer.
    const uint8_t* p = image->GetRGBA();
    size_t sum = 0, n = static_cast<size_t>(image->GetWidth()) * image->GetHeight() * 4;
    for (size_t i = 0; i < n; ++i) sum += p[i];
    if (sum == SIZE_MAX) __builtin_trap();
  } else if (*io->GetLastError() == '\0') {
    __builtin_trap();  // every refusal explains itself
  }

  csHeightField field;
  std::string error;
  if (csDecodeHeightField(bytes, size, kMaxHeightMapSide, field, error)) {
    if (field.width < 2 || field.depth < 2 || field.width > kMaxHeightMapSide ||
        field.depth > kMaxHeightMapSide ||
        field.samples.size() != static_cast<size_t>(field.width) * field.depth)
      __builtin_trap();
    for (float s : field.samples)
      if (!(s >= 0 && s <= 1)) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
