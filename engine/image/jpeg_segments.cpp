// The JPEG check that runs before stb sees the bytes: stb's Huffman table
// builder trusts a table's code counts, and counts adding up to more than
// 256 codes write past its tables.
#include <cstdint>
#include <string>

#include "engine/api/image.h"

namespace {

constexpr int kMaxHuffmanCodes = 256;
constexpr int kCodeLengths = 16;

bool Damaged(std::string& error, const std::string& why) {
  error = "damaged JPEG: " + why;
  return false;
}

// Every Huffman table of one DHT segment's body.
bool CheckHuffmanTables(const uint8_t* p, size_t size, std::string& error) {
  size_t at = 0;
  while (at < size) {
    if (size - at < 1 + kCodeLengths) return Damaged(error, "a Huffman table is cut short");
    int codes = 0;
    for (int i = 0; i < kCodeLengths; ++i) codes += p[at + 1 + i];
    if (codes > kMaxHuffmanCodes)
      return Damaged(error, "a Huffman table claims " + std::to_string(codes) + " codes");
    at += 1 + kCodeLengths;
    if (size - at < static_cast<size_t>(codes))
      return Damaged(error, "a Huffman table is longer than its segment");
    at += codes;
  }
  return true;
}

}  // namespace

bool csCheckJpegSegments(const void* data, size_t size, std::string& error) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (!p) return true;
  // The start marker, after as many fill bytes as there are: stb takes
  // FF FF D8 for a JPEG too, so this walk must.
  size_t at = 0;
  while (at < size && p[at] == 0xFF) ++at;
  if (at == 0 || at >= size || p[at] != 0xD8) return true;  // not a JPEG
  ++at;
  while (at + 1 < size) {
    if (p[at] != 0xFF) {
      ++at;  // entropy-coded data after a scan
      continue;
    }
    const uint8_t marker = p[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    at += 2;
    // Markers without a segment: stuffed zero, restarts, start and end.
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) {
      if (marker == 0xD9) return true;
      continue;
    }
    if (size - at < 2) return Damaged(error, "a segment is cut short");
    const size_t length = (size_t{p[at]} << 8) | p[at + 1];
    if (length < 2 || length > size - at)
      return Damaged(error, "a segment is longer than the file");
    if (marker == 0xC4 && !CheckHuffmanTables(p + at + 2, length - 2, error)) return false;
    at += length;
  }
  return true;
}
