// Image reading and PNG writing: what decodes, what is refused, and that
// pixels survive a round trip.
#include "engine/api/image.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
  // A 2x1 RGB PNG: red, blue.
  const uint8_t rgb[] = {255, 0, 0, 0, 0, 255};
  Bytes png;
  auto append = [](void* out, void* data, int size) {
    auto* bytes = static_cast<uint8_t*>(data);
    static_cast<Bytes*>(out)->insert(static_cast<Bytes*>(out)->end(), bytes, bytes + size);
  };
  ASSERT_TRUE(stbi_write_png_to_func(append, &png, 2, 1, 3, rgb, 6));
  csRef<iImage> image(io->Load(png.data(), png.size()));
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
        RefusedCase{"ZeroWidth", [](const Bytes& png) { return WithHeaderSize(png, 0, 2); }},
        // Under the side limit, over the pixel limit.
        RefusedCase{"TooManyPixels",
                    [](const Bytes& png) { return WithHeaderSize(png, 5000, 5000); }},
        // Formats the data set never uses are not decoded, whatever the
        // file's name: each decoder is more code a damaged file can reach.
        // A 16-bit PNM once read past its buffer while converting to 8 bits.
        RefusedCase{"SixteenBitPnm",
                    [](const Bytes&) {
                      std::string s = "P6\n2 1\n65535\n";
                      Bytes b(s.begin(), s.end());
                      b.resize(b.size() + 12, 0x7f);
                      return b;
                    }},
        RefusedCase{"Bmp",
                    [](const Bytes&) {
                      return Bytes{'B', 'M', 62, 0, 0, 0, 0, 0, 0,   0,   54, 0, 0,  0, 40, 0,
                                   0,   0,   2,  0, 0, 0, 1, 0, 0,   0,   1,  0, 24, 0, 0,  0,
                                   0,   0,   8,  0, 0, 0, 0, 0, 0,   0,   0,  0, 0,  0, 0,  0,
                                   0,   0,   0,  0, 0, 0, 0, 0, 255, 255, 0,  0, 0,  0};
                    }},
        // A run-length TGA claiming 65535x65535 in a few bytes.
        RefusedCase{"Tga",
                    [](const Bytes&) {
                      Bytes b = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 32, 8};
                      b.resize(146, 0xff);
                      return b;
                    }}),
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

// Every way a PNG can fail to reach the disk is a failure naming the file,
// never a short file reported as written.
struct UnwritableCase {
  const char* name;
  std::string (*path)();  // where to save; may set the scene up first
};

class UnwritablePngTest : public ImageIOTest,
                          public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritablePngTest, FailsNamingTheFile) {
  std::string path = GetParam().path();
  EXPECT_FALSE(io->SavePNG(path.c_str(), kPattern.data(), kW, kH));
  EXPECT_NE(std::string(io->GetLastError()).find(path), std::string::npos) << io->GetLastError();
}

INSTANTIATE_TEST_SUITE_P(
    Places, UnwritablePngTest,
    ::testing::Values(UnwritableCase{"MissingDirectory",
                                     [] { return std::string("/nonexistent-dir/shot.png"); }},
                      UnwritableCase{"FullDisk", [] { return std::string("/dev/full"); }},
                      UnwritableCase{"FileWhereAFolderShouldBe",
                                     [] {
                                       std::string file = TempPath("plain_file");
                                       std::ofstream(file) << "x";
                                       return file + "/shot.png";
                                     }}),
    [](const ::testing::TestParamInfo<UnwritableCase>& info) { return info.param.name; });

TEST_F(ImageIOTest, SavingNothingFails) {
  std::string path = TempPath("empty.png");
  EXPECT_FALSE(io->SavePNG(path.c_str(), kPattern.data(), 0, kH));
  EXPECT_FALSE(io->SavePNG(path.c_str(), nullptr, kW, kH));
  EXPECT_TRUE(ReadFile(path).empty());
}

}  // namespace
