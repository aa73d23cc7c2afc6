// PNG chunk lengths forged or cut: both readers of PNG files (textures
// through iImageIO, height maps through the terrain builder) refuse them
// with the same message before stb sees them, and the data set's own files
// walk clean.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/api/image.h"
#include "engine/loader/terrain_builder.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kSignatureSize = 8;
// A chunk with L data bytes takes 12 + L bytes in the file. IEND carries no data, so it is exactly
// 12 bytes long, which the cases that cut or overrun the end count on.
constexpr size_t kChunkOverhead = 12;  // length, type, CRC
// The side limit passed to the height map reader. The test image is 4 pixels wide, so this limit
// is not what refuses it.
constexpr int kMaxHeightMapSide = 2049;

// A small grey image, as a real PNG from the game's own writer.
Bytes SmallPng() {
  constexpr int kSide = 4;
  std::vector<uint8_t> rgba(kSide * kSide * 4);
  // Every fourth byte is an opaque alpha. The others hold their own index, at most 62, so the
  // pixels differ and nothing wraps.
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : i);
  // One file per process: ctest runs the rows of this table side by side.
  std::string path = (std::filesystem::temp_directory_path() /
                      ("kelvox_chunks_" + std::to_string(getpid()) + ".png"))
                         .string();
  csRef<iImageIO> io(csCreateImageIO());
  // EXPECT rather than ASSERT, because gtest's fatal checks need a function that returns void.
  EXPECT_TRUE(io->SavePNG(path.c_str(), rgba.data(), kSide, kSide)) << io->GetLastError();
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  Bytes png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  return png;
}

// Overwrites four bytes in place, highest first: 0x7fffffff becomes 7f ff ff ff. The caller must
// make sure that at + 4 is within the file.
void PutBe32(Bytes& png, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) png[at + size_t(i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// Each byte is widened before its shift; as a plain int, a first byte of 0x80 or more would run
// into the sign bit.
uint32_t GetBe32(const Bytes& png, size_t at) {
  return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 |
         uint32_t(png[at + 3]);
}

// Where the chunk of `type` starts (its length field), walking the list.
size_t FindChunk(const Bytes& png, const char* type) {
  // The bound lets a last chunk without data end exactly at the file's end, and keeps the length
  // and type reads inside the buffer.
  for (size_t at = kSignatureSize; at + kChunkOverhead <= png.size();
       at += kChunkOverhead + GetBe32(png, at))
    if (std::string(png.begin() + long(at) + 4, png.begin() + long(at) + 8) == type) return at;
  // ADD_FAILURE does not stop the test, so the caller still needs an offset and gets that of the
  // first chunk.
  ADD_FAILURE() << "no " << type << " chunk";
  return kSignatureSize;
}

// A chunk of `type` holding `size` zero bytes, put in before IEND.
Bytes WithChunkBeforeEnd(Bytes png, const char* type, size_t size) {
  // The CRC stays zero too and is not computed; the cases built this way expect messages about
  // length, name or amount.
  Bytes chunk(kChunkOverhead + size, 0);
  PutBe32(chunk, 0, static_cast<uint32_t>(size));
  std::copy(type, type + 4, chunk.begin() + 4);
  png.insert(png.begin() + long(FindChunk(png, "IEND")), chunk.begin(), chunk.end());
  return png;
}

// Changes only the length field, not the data or the file's size. Walking past the forged chunk no
// longer works afterwards, so any FindChunk or insertion must come first.
Bytes WithLength(Bytes png, const char* type, uint32_t length) {
  PutBe32(png, FindChunk(png, type), length);
  return png;
}

struct ForgedCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  Bytes (*make)(const Bytes& png);
  const char* message;  // what both readers must say
};

class ForgedPngTest : public ::testing::TestWithParam<ForgedCase> {};

TEST_P(ForgedPngTest, BothReadersRefuseItWithTheSameMessage) {
  Bytes png = GetParam().make(SmallPng());
  std::string error;
  EXPECT_FALSE(csCheckPngChunks(png.data(), png.size(), error));
  // The table may give only part of the message; the readers below must then match the checker's
  // whole text.
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;

  csRef<iImageIO> io(csCreateImageIO());
  EXPECT_FALSE(csRef<iImage>(io->Load(png.data(), png.size())).IsValid());
  EXPECT_EQ(std::string(io->GetLastError()), error);

  csHeightField field;
  std::string heightError;
  EXPECT_FALSE(csDecodeHeightField(png.data(), png.size(), kMaxHeightMapSide, field, heightError));
  EXPECT_EQ(heightError, error);
}

// The case names become gtest names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, ForgedPngTest,
    ::testing::Values(
        ForgedCase{"idat_claims_2_gb",
                   [](const Bytes& png) { return WithLength(png, "IDAT", 0x7fffffff); },
                   "damaged PNG: chunk 'IDAT' is longer than the file"},
        ForgedCase{"idat_claims_4_gb",
                   [](const Bytes& png) { return WithLength(png, "IDAT", 0xffffffff); },
                   "damaged PNG: chunk 'IDAT' is longer than the file"},
        ForgedCase{"idat_one_byte_too_long",
                   [](const Bytes& png) {
                     // With IEND right behind IDAT, 12 more bytes swallow IEND and end exactly at
                     // the file's end; the extra 1 goes past it.
                     return WithLength(png, "IDAT", GetBe32(png, FindChunk(png, "IDAT")) + 1 + 12);
                   },
                   "damaged PNG: chunk 'IDAT' is longer than the file"},
        ForgedCase{"header_claims_2_gb",
                   [](const Bytes& png) { return WithLength(png, "IHDR", 0x7fffffff); },
                   "damaged PNG: chunk 'IHDR' is longer than the file"},
        ForgedCase{"text_chunk_claims_2_gb",
                   [](const Bytes& png) {
                     // The chunk goes in with its true length of 8 first, so that FindChunk can
                     // reach it to forge it.
                     return WithLength(WithChunkBeforeEnd(png, "tEXt", 8), "tEXt", 0x7ffffff0);
                   },
                   "damaged PNG: chunk 'tEXt' is longer than the file"},
        ForgedCase{"cut_before_the_end",
                   [](const Bytes& png) { return Bytes(png.begin(), png.end() - 12); },
                   "damaged PNG: it ends before its IEND chunk"},
        ForgedCase{"chunk_name_not_letters",
                   [](const Bytes& png) { return WithChunkBeforeEnd(png, "\x01\x02\x03\x04", 4); },
                   "has no name of four letters"},
        ForgedCase{"no_header_first",
                   [](const Bytes& png) {
                     Bytes b = png;
                     // Offset 12 is the first chunk's type, after the signature and the length.
                     // "iHDR" is still four letters and the length is intact, so only the missing
                     // IHDR is at fault.
                     std::copy_n("iHDR", 4, b.begin() + long(kSignatureSize) + 4);
                     return b;
                   },
                   "damaged PNG: it does not start with an IHDR chunk"},
        ForgedCase{"megabyte_of_image_data_for_16_pixels",
                   [](const Bytes& png) { return WithChunkBeforeEnd(png, "IDAT", 1 << 20); },
                   "bytes of IDAT is far more than the image's size needs"}),
    [](const auto& info) { return std::string(info.param.name); });

// Bytes that are not a PNG are the decoders' to judge; a whole PNG walks
// clean, bytes after its end included.
TEST(PngChunksTest, PassesWholePngsAndWhatIsNotAPng) {
  Bytes png = SmallPng();
  Bytes trailing = png;
  // Four bytes are too few for a chunk, so the walk must not demand another one after IEND.
  trailing.insert(trailing.end(), {'t', 'a', 'i', 'l'});
  const std::string jpegStart = "\xff\xd8\xff\xe0";
  struct Row {
    const char* name;
    Bytes bytes;
  };
  for (const Row& row :
       {Row{"small", png}, Row{"trailing_bytes", trailing},
        Row{"jpeg_start", Bytes(jpegStart.begin(), jpegStart.end())}, Row{"empty", Bytes()}}) {
    std::string error;
    EXPECT_TRUE(csCheckPngChunks(row.bytes.data(), row.bytes.size(), error)) << row.name << error;
  }
}

TEST(PngChunksTest, EveryPngOfTheDataSetWalksClean) {
  int seen = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(KELVOX_DATA_DIR)) {
    // The comparison is case-sensitive: a file ending in ".PNG" is passed over.
    if (entry.path().extension() != ".png") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    Bytes png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    EXPECT_TRUE(csCheckPngChunks(png.data(), png.size(), error)) << entry.path() << ": " << error;
    ++seen;
  }
  // Without this count, a folder holding no PNG would pass with nothing checked.
  EXPECT_GT(seen, 0) << "no PNG under " << KELVOX_DATA_DIR;
}

}  // namespace
