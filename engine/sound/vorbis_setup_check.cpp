#include "engine/sound/vorbis_setup_check.h"

#include <cmath>
#include <cstring>

namespace kelvox::sound {

namespace {

// The setup header and its codebooks, from the Vorbis I format description
// (sections 4.2.4 and 3.2.1).
constexpr uint8_t kSetupPacketType = 5;
constexpr char kVorbis[] = {'v', 'o', 'r', 'b', 'i', 's'};
constexpr size_t kPreambleSize = 1 + sizeof kVorbis;
constexpr uint32_t kCodebookSync = 0x564342;
constexpr uint32_t kMaxCodewordLength = 32;
constexpr uint32_t kNoLookup = 0, kLatticeLookup = 1, kListLookup = 2;

// Reads bits least significant first, as Vorbis packs them.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data(data), bits(uint64_t(size) * 8) {}

  // False once a read would pass the end.
  bool Read(int count, uint32_t& value) {
    if (count < 0 || count > 32 || at + uint64_t(count) > bits) return false;
    value = 0;
    for (int i = 0; i < count; ++i, ++at) value |= uint32_t((data[at / 8] >> (at % 8)) & 1) << i;
    return true;
  }
  bool Skip(uint64_t count) {
    if (count > bits - at) return false;
    at += count;
    return true;
  }

 private:
  const uint8_t* data;
  uint64_t bits;
  uint64_t at = 0;
};

int Ilog(uint32_t v) {
  int n = 0;
  for (; v; v >>= 1) ++n;
  return n;
}

// The largest r with r to the power `dimensions` no more than `entries`.
uint64_t Lookup1Values(uint32_t entries, uint32_t dimensions) {
  auto fits = [&](uint64_t r) {
    if (r <= 1) return true;  // entries is at least 1
    uint64_t power = 1;
    for (uint32_t d = 0; d < dimensions; ++d)
      if ((power *= r) > entries) return false;
    return true;
  };
  auto r = uint64_t(std::floor(std::pow(double(entries), 1.0 / double(dimensions))));
  while (r > 0 && !fits(r)) --r;
  while (fits(r + 1)) ++r;
  return r;
}

// Reads the codeword lengths. They must make a whole prefix code (the sum
// of 2^-length over the used entries is exactly 1) unless a single entry
// is used: libvorbis refuses any other codebook only when decoding starts,
// and then leaves its decoding tables half built for the next attempt,
// which divides by the dimension of a codebook it never set up.
bool CodewordLengthsUsable(BitReader& in, uint32_t entries) {
  uint64_t kraftSum = 0;  // in units of 2^-kMaxCodewordLength
  uint32_t used = 0;
  auto use = [&](uint32_t length) {
    if (length > kMaxCodewordLength) return false;
    kraftSum += uint64_t(1) << (kMaxCodewordLength - length);
    ++used;
    return true;
  };
  uint32_t ordered = 0, value = 0;
  if (!in.Read(1, ordered)) return false;
  if (!ordered) {
    uint32_t sparse = 0;
    if (!in.Read(1, sparse)) return false;
    for (uint32_t e = 0; e < entries; ++e) {
      uint32_t present = 1;
      if (sparse && !in.Read(1, present)) return false;
      if (present && (!in.Read(5, value) || !use(value + 1))) return false;
    }
  } else {
    if (!in.Read(5, value)) return false;
    uint32_t length = value + 1;
    for (uint32_t entry = 0; entry < entries; ++length) {
      if (length > kMaxCodewordLength || !in.Read(Ilog(entries - entry), value) ||
          value > entries - entry)
        return false;
      for (uint32_t i = 0; i < value; ++i)
        if (!use(length)) return false;
      entry += value;
    }
  }
  return used <= 1 || kraftSum == uint64_t(1) << kMaxCodewordLength;
}

bool CodebookUsable(BitReader& in) {
  uint32_t sync = 0, dimensions = 0, entries = 0;
  if (!in.Read(24, sync) || sync != kCodebookSync || !in.Read(16, dimensions) ||
      !in.Read(24, entries) || dimensions == 0 || entries == 0)
    return false;
  if (!CodewordLengthsUsable(in, entries)) return false;
  uint32_t lookup = 0;
  if (!in.Read(4, lookup)) return false;
  if (lookup == kNoLookup) return true;
  if (lookup != kLatticeLookup && lookup != kListLookup) return false;
  uint32_t minimum = 0, delta = 0, valueBits = 0, sequence = 0;
  if (!in.Read(32, minimum) || !in.Read(32, delta) || !in.Read(4, valueBits) ||
      !in.Read(1, sequence))
    return false;
  uint64_t values = lookup == kLatticeLookup ? Lookup1Values(entries, dimensions)
                                             : uint64_t(entries) * dimensions;
  return in.Skip(values * (valueBits + 1));
}

}  // namespace

bool VorbisSetupCodebooksUsable(const uint8_t* packet, size_t size) {
  if (size < kPreambleSize || packet[0] != kSetupPacketType ||
      std::memcmp(packet + 1, kVorbis, sizeof kVorbis) != 0)
    return true;
  BitReader in(packet + kPreambleSize, size - kPreambleSize);
  uint32_t count = 0;
  if (!in.Read(8, count)) return false;
  for (uint32_t book = 0; book <= count; ++book)
    if (!CodebookUsable(in)) return false;
  return true;
}

}  // namespace kelvox::sound
