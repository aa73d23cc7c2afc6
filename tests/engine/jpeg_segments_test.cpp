// JPEG segments are walked before stb sees them: a Huffman table claiming
// more than 256 codes made stb write past its tables (found by image_fuzz).
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/api/image.h"
#include "engine/loader/terrain_builder.h"

namespace {

// A real 16 x 16 JPEG, as an encoder writes it.
std::vector<uint8_t> SmallJpeg() {
  // 16 x 16 pixels of three channels make 768 bytes. The cast keeps i * 7 modulo 256, so byte 36
  // is 252 and byte 37 wraps to 3, which gives the encoder varied data with no random source.
  std::vector<uint8_t> rgb(16 * 16 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> out;
  // stb hands the file over in pieces, calling back more than once, so the callback appends to the
  // vector that comes in through context. It captures nothing because stb takes a plain function
  // pointer.
  stbi_write_jpg_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<uint8_t*>(data);
        static_cast<std::vector<uint8_t>*>(context)->insert(
            static_cast<std::vector<uint8_t>*>(context)->end(), bytes, bytes + size);
      },
      &out, 16, 16, 3, rgb.data(), 90);
  return out;
}

// Where the first DHT segment's first code count is.
size_t FirstHuffmanCounts(const std::vector<uint8_t>& jpeg) {
  // A plain byte scan from just past the two-byte start marker, not a walk by segment lengths.
  // With the marker at 100, the length is at 102, the class byte at 104 and the sixteen counts
  // start at 105. A result of 0 means no table was found.
  for (size_t i = 2; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC4) return i + 5;  // marker, length, class
  return 0;
}

struct ForgedJpeg {
  const char* name;
  std::vector<uint8_t> (*forge)(std::vector<uint8_t>);
  const char* message;
};

class ForgedJpegTest : public ::testing::TestWithParam<ForgedJpeg> {};

TEST_P(ForgedJpegTest, IsRefusedBeforeDecoding) {
  const std::vector<uint8_t> jpeg = GetParam().forge(SmallJpeg());
  std::string error;
  EXPECT_FALSE(csCheckJpegSegments(jpeg.data(), jpeg.size(), error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
  csRef<iImageIO> io = csCreateImageIO();
  csRef<iImage> image = io->Load(jpeg.data(), jpeg.size());
  EXPECT_FALSE(image);
  EXPECT_NE(std::string(io->GetLastError()).find("damaged JPEG"), std::string::npos);
  // Height maps are refused the same way.
  csHeightField field;
  // Emptied so that the text left by the segment check above cannot satisfy the search below.
  error.clear();
  EXPECT_FALSE(csDecodeHeightField(jpeg.data(), jpeg.size(), 2049, field, error));
  EXPECT_NE(error.find("damaged JPEG"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ForgedJpegTest,
    ::testing::Values(ForgedJpeg{"fuzz_finding",
                                 [](std::vector<uint8_t>) {
                                   return std::vector<uint8_t>{0xff, 0xd8, 0xff, 0xc4, 0x0d, 0x00,
                                                               0x00, 0x00, 0xff, 0xff, 0x1a, 0x06};
                                 },
                                 "longer than the file"},
                      // Fill bytes before the start marker:
                      // stb reads on, so the walk must.
                      ForgedJpeg{"second_fuzz_finding_fill_bytes_first",
                                 [](std::vector<uint8_t>) {
                                   return std::vector<uint8_t>{
                                       0xff, 0xff, 0xff, 0xff, 0xd8, 0xff, 0xc4, 0x3b, 0x00,
                                       0x00, 0x00, 0x00, 0x00, 0x00, 0xa6, 0x00, 0x00, 0xed,
                                       0x00, 0x00, 0x00, 0x00, 0x9d, 0x00, 0x00, 0x00, 0x00,
                                       0x00, 0x00, 0x00, 0x00, 0x00, 0x83, 0xf0, 0xf6, 0xd8,
                                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06};
                                 },
                                 "damaged JPEG"},
                      ForgedJpeg{"fill_bytes_then_300_codes",
                                 [](std::vector<uint8_t> j) {
                                   size_t at = FirstHuffmanCounts(j);
                                   // Fifteen counts of 20 and a last one of 0 add up to 300, above
                                   // the 256 a table may hold. The segment's length is left as it
                                   // was, so the sum alone gives the forgery away.
                                   for (int i = 0; i < 16; ++i) j[at + i] = i < 15 ? 20 : 0;
                                   // Put in after the counts are written, because the two extra
                                   // bytes shift the file and would make the offset in at stale.
                                   j.insert(j.begin(), {0xff, 0xff});
                                   return j;
                                 },
                                 "claims 300 codes"},
                      ForgedJpeg{"huffman_table_of_300_codes",
                                 [](std::vector<uint8_t> j) {
                                   size_t at = FirstHuffmanCounts(j);
                                   for (int i = 0; i < 16; ++i) j[at + i] = i < 15 ? 20 : 0;
                                   return j;
                                 },
                                 "claims 300 codes"},
                      ForgedJpeg{"cut_inside_a_segment",
                                 [](std::vector<uint8_t> j) {
                                   // Keeps the table's header and four of its sixteen counts, so
                                   // the length the segment states runs past the new end.
                                   j.resize(FirstHuffmanCounts(j) + 4);
                                   return j;
                                 },
                                 "longer than the file"}),
    [](const ::testing::TestParamInfo<ForgedJpeg>& info) { return std::string(info.param.name); });

TEST(JpegSegmentsTest, AWholeJpegPassesAndDecodes) {
  const std::vector<uint8_t> jpeg = SmallJpeg();
  ASSERT_GT(jpeg.size(), 100u);
  // The forged cases write at this offset; 0 would put their counts over the start of the file
  // instead of into a table.
  ASSERT_NE(FirstHuffmanCounts(jpeg), 0u);
  std::string error;
  EXPECT_TRUE(csCheckJpegSegments(jpeg.data(), jpeg.size(), error)) << error;
  csRef<iImageIO> io = csCreateImageIO();
  csRef<iImage> image = io->Load(jpeg.data(), jpeg.size());
  ASSERT_TRUE(image) << io->GetLastError();
  EXPECT_EQ(image->GetWidth(), 16);
  // Bytes that do not begin as a JPEG pass, since the check refuses damaged JPEGs and leaves other
  // formats alone.
  const uint8_t notJpeg[] = {'G', 'I', 'F', '8'};
  EXPECT_TRUE(csCheckJpegSegments(notJpeg, sizeof notJpeg, error));
}

}  // namespace
