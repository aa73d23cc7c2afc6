#include "engine/sound/ogg_pages.h"

#include <array>
#include <cstring>
#include <map>
#include <vector>

namespace kelvox::sound {

namespace {

// The page header of the Ogg format (RFC 3533).
constexpr char kCapture[] = {'O', 'g', 'g', 'S'};
constexpr size_t kHeaderSize = 27;  // up to the segment table
constexpr size_t kVersionAt = 4;
constexpr size_t kFlagsAt = 5;
constexpr size_t kSerialAt = 14;
constexpr size_t kChecksumAt = 22;
constexpr size_t kSegmentCountAt = 26;
constexpr uint8_t kContinued = 0x01;
constexpr uint8_t kEndOfStream = 0x04;
constexpr uint8_t kLastLacing = 255;  // a segment of 255 bytes continues its packet
constexpr uint32_t kCrcPolynomial = 0x04c11db7;

std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i << 24;
    for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ kCrcPolynomial : r << 1;
    table[i] = r;
  }
  return table;
}

uint32_t ReadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The size of the whole page at `page`, or 0 when there is none within
// `available` bytes.
size_t PageSize(const uint8_t* page, size_t available) {
  if (available < kHeaderSize || std::memcmp(page, kCapture, sizeof kCapture) != 0 ||
      page[kVersionAt] != 0)
    return 0;
  size_t segments = page[kSegmentCountAt];
  if (available < kHeaderSize + segments) return 0;
  size_t size = kHeaderSize + segments;
  for (size_t i = 0; i < segments; ++i) size += page[kHeaderSize + i];
  return size <= available ? size : 0;
}

// Puts together the header packets of one logical stream.
struct StreamHeaders {
  int done = 0;  // header packets complete
  std::vector<uint8_t> packet;
};

}  // namespace

uint32_t OggPageChecksum(const uint8_t* page, size_t size) {
  static const std::array<uint32_t, 256> table = MakeCrcTable();
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    uint8_t byte = (i >= kChecksumAt && i < kChecksumAt + 4) ? 0 : page[i];
    crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xff];
  }
  return crc;
}

bool WalkOggPages(const char* bytes, size_t size, const OggHeaderPacketFn& onHeader) {
  if (!bytes) return false;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes);
  std::map<uint32_t, StreamHeaders> streams;
  bool endsStream = false;
  for (size_t at = 0; at < size;) {
    const uint8_t* page = data + at;
    size_t pageSize = PageSize(page, size - at);
    if (pageSize == 0 || OggPageChecksum(page, pageSize) != ReadLe32(page + kChecksumAt)) break;
    endsStream = (page[kFlagsAt] & kEndOfStream) != 0;

    StreamHeaders& stream = streams[ReadLe32(page + kSerialAt)];
    // A page that carries on a packet the stream never started belongs to
    // no header: skip that piece.
    bool skipping = (page[kFlagsAt] & kContinued) && stream.packet.empty();
    const uint8_t* body = page + kHeaderSize + page[kSegmentCountAt];
    for (size_t s = 0; s < page[kSegmentCountAt] && stream.done < kOggHeaderPackets; ++s) {
      uint8_t lacing = page[kHeaderSize + s];
      if (!skipping) stream.packet.insert(stream.packet.end(), body, body + lacing);
      body += lacing;
      if (lacing == kLastLacing) continue;
      if (!skipping) {
        if (!onHeader(ReadLe32(page + kSerialAt), stream.done, stream.packet.data(),
                      stream.packet.size()))
          return false;
        ++stream.done;
      }
      stream.packet.clear();
      skipping = false;
    }
    at += pageSize;
  }
  return endsStream;
}

}  // namespace kelvox::sound
