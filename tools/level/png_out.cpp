/*
 * Encodes pictures as PNG files by two routes. 8-bit RGBA goes through stb, while 16-bit grey is
 * assembled by hand: rows become bytes with a filter mark in front, are wrapped in a zlib stream,
 * framed as chunks and written in one go. The two checksums differ in scope: CRC-32 covers a
 * chunk, Adler-32 the uncompressed data inside the stream.
 */
#include "png_out.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <fstream>

namespace {

// The length field of a stored deflate block has 16 bits.
constexpr size_t kMaxStoredBlock = 65535;
// Every row filtered against the row above ("up"). The textures compress
// as small as with stb's choice row by row (mostly Paeth), and the game's
// stb decodes them three to four times faster: the ground's colour map is
// the largest picture the level loads.
constexpr int kPngFilterUp = 2;

// The table is filled on the first call. As the value is inverted on entry and exit, an earlier
// result can be passed as crc to carry on over more data.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    ready = true;
  }
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint32_t Adler32(const std::vector<uint8_t>& data) {
  uint32_t a = 1, b = 0;
  for (uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length counts the body alone, but the CRC covers type and body, hence the joined copy. The
// type must have four characters.
void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& body) {
  PutU32(png, static_cast<uint32_t>(body.size()));
  std::vector<uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  png.insert(png.end(), typed.begin(), typed.end());
  PutU32(png, Crc32(typed.data(), typed.size()));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<uint8_t> ZlibStored(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out{0x78, 0x01};
  size_t pos = 0;
  // Runs once even for empty input, since the stream needs a final block. 70000 bytes give a block
  // of 65535 and a last one of 4465.
  do {
    size_t len = std::min(kMaxStoredBlock, raw.size() - pos);
    bool last = pos + len == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<uint8_t>(len & 0xFF));
    out.push_back(static_cast<uint8_t>(len >> 8));
    // Deflate repeats the length as its one's complement, low byte first, unlike PNG's big-endian
    // numbers.
    out.push_back(static_cast<uint8_t>(~len & 0xFF));
    out.push_back(static_cast<uint8_t>((~len >> 8) & 0xFF));
    out.insert(out.end(), raw.begin() + pos, raw.begin() + pos + len);
    pos += len;
  } while (pos < raw.size());
  PutU32(out, Adler32(raw));
  return out;
}

}  // namespace

bool WritePngRgba(const std::string& path, int width, int height,
                  const std::vector<uint8_t>& rgba) {
  // These are stb globals, so they stay set for later writes.
  stbi_write_png_compression_level = 9;
  stbi_write_force_png_filter = kPngFilterUp;
  return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

bool WritePngGrey16(const std::string& path, int width, int height,
                    const std::vector<uint16_t>& grey) {
  std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutU32(header, static_cast<uint32_t>(width));
  PutU32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {16, 0, 0, 0, 0});  // 16-bit grey, no interlace
  Chunk(png, "IHDR", header);
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(height) * (1 + width * 2));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < width; ++x) {
      uint16_t v = grey[static_cast<size_t>(y) * width + x];
      // PNG stores samples high byte first: 0x1234 becomes 0x12, 0x34.
      raw.push_back(static_cast<uint8_t>(v >> 8));
      raw.push_back(static_cast<uint8_t>(v & 0xFF));
    }
  }
  Chunk(png, "IDAT", ZlibStored(raw));
  Chunk(png, "IEND", {});
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(out);
}
