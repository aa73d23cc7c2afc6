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
constexpr size_t kMaxSegments = 255;
constexpr size_t kMaxPageSize = kHeaderSize + kMaxSegments + kMaxSegments * kLastLacing;
// Far beyond real files (a track has one stream, or a few links; a setup
// header some kilobytes), and all the memory a forged file can make the
// walk hold.
constexpr size_t kMaxStreams = 64;
constexpr size_t kMaxHeaderPacket = 4 << 20;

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

// Reads the next whole page into `page`; its size, or 0 when what follows
// is not a whole page.
size_t ReadPage(ByteSource& source, std::vector<uint8_t>& page) {
  uint8_t* p = page.data();
  if (ReadFully(source, p, kHeaderSize) != kHeaderSize ||
      std::memcmp(p, kCapture, sizeof kCapture) != 0 || p[kVersionAt] != 0)
    return 0;
  size_t segments = p[kSegmentCountAt];
  if (ReadFully(source, p + kHeaderSize, segments) != segments) return 0;
  size_t body = 0;
  for (size_t i = 0; i < segments; ++i) body += p[kHeaderSize + i];
  size_t size = kHeaderSize + segments + body;
  if (ReadFully(source, p + kHeaderSize + segments, body) != body) return 0;
  return size;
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

bool WalkOggPages(ByteSource& source, const OggHeaderPacketFn& onHeader) {
  if (!source.Seek(0)) return false;
  std::vector<uint8_t> buffer(kMaxPageSize);
  std::map<uint32_t, StreamHeaders> streams;
  bool endsStream = false;
  for (;;) {
    const uint8_t* page = buffer.data();
    size_t pageSize = ReadPage(source, buffer);
    if (pageSize == 0 || OggPageChecksum(page, pageSize) != ReadLe32(page + kChecksumAt)) break;
    endsStream = (page[kFlagsAt] & kEndOfStream) != 0;

    uint32_t serial = ReadLe32(page + kSerialAt);
    if (!streams.count(serial) && streams.size() == kMaxStreams) return false;
    StreamHeaders& stream = streams[serial];
    // A page that carries on a packet the stream never started belongs to
    // no header: skip that piece.
    bool skipping = (page[kFlagsAt] & kContinued) && stream.packet.empty();
    const uint8_t* body = page + kHeaderSize + page[kSegmentCountAt];
    for (size_t s = 0; s < page[kSegmentCountAt] && stream.done < kOggHeaderPackets; ++s) {
      uint8_t lacing = page[kHeaderSize + s];
      if (!skipping) stream.packet.insert(stream.packet.end(), body, body + lacing);
      if (stream.packet.size() > kMaxHeaderPacket) return false;
      body += lacing;
      if (lacing == kLastLacing) continue;
      if (!skipping) {
        if (!onHeader(serial, stream.done, stream.packet.data(), stream.packet.size()))
          return false;
        ++stream.done;
      }
      stream.packet.clear();
      skipping = false;
    }
  }
  return endsStream;
}

}  // namespace kelvox::sound
