// Image reading and PNG writing: what decodes, what is refused, and that
// pixels survive a round trip.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/render_plugins.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kW = 3;
constexpr int kH = 2;
// Rows top first: red, green, blue / half-transparent white, black, grey.
const Bytes kPattern = {255, 0,   0,   255, 0, 255, 0, 255, 0,   0,   255, 255,
                        255, 255, 255, 128, 0, 0,   0, 255, 100, 100, 100, 255};

std::string TempPath(const char* name) {
  return ::testing::TempDir() + "kelvox_" + std::to_string(getpid()) + "_" + name;
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ImageIOTest : public ::testing::Test {
 protected:
  // The pattern above, encoded by the same writer the game's screenshots use.
  Bytes PatternPng() {
    std::string path = TempPath("pattern.png");
    EXPECT_TRUE(io->SavePNG(path.c_str(), kPattern.data(), kW, kH)) << io->GetLastError();
    Bytes png = ReadFile(path);
    std::remove(path.c_str());
    return png;
  }
  csRef<iImageIO> io{csCreateImageIO()};
};

TEST_F(ImageIOTest, PngRoundTripKeepsEveryPixel) {
  Bytes png = PatternPng();
  ASSERT_FALSE(png.empty());
  csRef<iImage> image(io->Load(png.data(), png.size()));
  ASSERT_TRUE(image.IsValid()) << io->GetLastError();
  EXPECT_STREQ(io->GetLastError(), "");
  ASSERT_EQ(image->GetWidth(), kW);
  ASSERT_EQ(image->GetHeight(), kH);
  EXPECT_EQ(Bytes(image->GetRGBA(), image->GetRGBA() + kPattern.size()), kPattern);
}

TEST_F(ImageIOTest, ImageWithoutAlphaLoadsOpaque) {
  // A 2x1 RGB BMP (24 bits per pixel, rows bottom first, padded to 4 bytes).
  const Bytes bmp = {'B', 'M', 62,  0,   0, 0, 0, 0, 0, 0, 54, 0, 0, 0,         // file header
                     40,  0,   0,   0,   2, 0, 0, 0, 1, 0, 0,  0, 1, 0, 24, 0,  // info header
                     0,   0,   0,   0,   8, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0,
                     0,   0,   0,   0,   0, 0, 0, 0,   //
                     0,   0,   255, 255, 0, 0, 0, 0};  // BGR red, BGR blue, padding
  csRef<iImage> image(io->Load(bmp.data(), bmp.size()));
  ASSERT_TRUE(image.IsValid()) << io->GetLastError();
  ASSERT_EQ(image->GetWidth(), 2);
  ASSERT_EQ(image->GetHeight(), 1);
  const uint8_t* p = image->GetRGBA();
  EXPECT_EQ(Bytes(p, p + 8), (Bytes{255, 0, 0, 255, 0, 0, 255, 255}));
}

struct RefusedCase {
  const char* name;
  Bytes (*make)(const Bytes& validPng);
};

class RefusedImageTest : public ImageIOTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedImageTest, GivesNoImageAndSaysWhy) {
  Bytes bytes = GetParam().make(PatternPng());
  csRef<iImage> image(io->Load(bytes.data(), bytes.size()));
  EXPECT_FALSE(image.IsValid());
  EXPECT_STRNE(io->GetLastError(), "");
}

// The PNG header's width and height are big-endian words at bytes 16 and 20.
Bytes WithHeaderSize(Bytes png, uint32_t w, uint32_t h) {
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
    png[20 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
  }
  return png;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, RefusedImageTest,
    ::testing::Values(
        RefusedCase{"Empty", [](const Bytes&) { return Bytes{}; }},
        RefusedCase{"Text",
                    [](const Bytes&) {
                      std::string s = "<level name='castle'>not an image</level>";
                      return Bytes(s.begin(), s.end());
                    }},
        RefusedCase{"Garbage",
                    [](const Bytes&) {
                      Bytes b(4096);
                      for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 37);
                      return b;
                    }},
        RefusedCase{"TruncatedPng",
                    [](const Bytes& png) { return Bytes(png.begin(), png.begin() + 40); }},
        RefusedCase{"HugeWidth", [](const Bytes& png) { return WithHeaderSize(png, 100000, 2); }},
        RefusedCase{"HugeBoth", [](const Bytes& png) { return WithHeaderSize(png, 9000, 9000); }},
        RefusedCase{"ZeroWidth", [](const Bytes& png) { return WithHeaderSize(png, 0, 2); }}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

TEST_F(ImageIOTest, HugeImageIsRefusedForItsSize) {
  Bytes png = WithHeaderSize(PatternPng(), 10000, 10000);
  csRef<iImage> image(io->Load(png.data(), png.size()));
  EXPECT_FALSE(image.IsValid());
  EXPECT_NE(std::string(io->GetLastError()).find("10000x10000"), std::string::npos)
      << io->GetLastError();
}

TEST_F(ImageIOTest, NullDataIsRefused) {
  csRef<iImage> image(io->Load(nullptr, 10));
  EXPECT_FALSE(image.IsValid());
  EXPECT_STRNE(io->GetLastError(), "");
}

TEST_F(ImageIOTest, SavingIntoAMissingDirectoryFails) {
  EXPECT_FALSE(io->SavePNG("/nonexistent-dir/shot.png", kPattern.data(), kW, kH));
  EXPECT_NE(std::string(io->GetLastError()).find("/nonexistent-dir/shot.png"), std::string::npos);
}

TEST_F(ImageIOTest, SavingNothingFails) {
  std::string path = TempPath("empty.png");
  EXPECT_FALSE(io->SavePNG(path.c_str(), kPattern.data(), 0, kH));
  EXPECT_FALSE(io->SavePNG(path.c_str(), nullptr, kW, kH));
  EXPECT_TRUE(ReadFile(path).empty());
}

}  // namespace
