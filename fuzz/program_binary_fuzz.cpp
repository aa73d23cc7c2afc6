// The shader program cache's file reader on arbitrary bytes, under the key
// the bytes claim and under another. A file it accepts must write back to
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/render/program_binary.h"

namespace {
constexpr size_t kKeyOffset = 12;  // after the magic and the file version
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint64_t claimed = 0;
  if (size >= kKeyOffset + sizeof claimed)
    for (size_t i = 0; i < sizeof claimed; ++i)
      claimed |= uint64_t(data[kKeyOffset + i]) << (8 * i);
  for (uint64_t key : {claimed, claimed ^ 1}) {
    csProgramBinary binary;
    if (!csDecodeProgramBinary(data, size, key, binary)) continue;
    if (key != claimed) __builtin_trap();  // another key's file was taken
    std::vector<uint8_t> again = csEncodeProgramBinary(key, binary);
    if (again.size() != size || std::memcmp(again.data(), data, size) != 0) __builtin_trap();
  }
  return 0;
}
