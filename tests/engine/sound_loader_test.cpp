// The sound loader plug-in on the real track and on bytes that are not a
// whole Ogg Vorbis file: other formats, empty, and the track cut short at
// every kind of place (in the headers, in a page, at a page boundary).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/sound/ogg_pages.h"
#include "tests/engine/sound_env.h"

namespace {

using namespace sound_test;

// The track's own description (README.music.md): 44.1 kHz stereo, 40 bars
// of 4/4 at 126 BPM, 3,360,000 frames.
constexpr int kTrackFrequency = 44100;
constexpr int kTrackChannels = 2;
constexpr size_t kTrackFrames = 3360000;

csRef<iSndSysLoader> MakeLoader() {
  csRegisterEnginePlugins();
  csRef<iBase> plugin(csPluginCatalogue::Create(kLoaderId, nullptr));
  return csRef<iSndSysLoader>(scfQueryInterface<iSndSysLoader>(plugin));
}

csRef<iSndSysData> Load(iSndSysLoader* loader, const std::string& bytes) {
  csRef<iDataBuffer> buffer(csCreateDataBuffer(std::vector<char>(bytes.begin(), bytes.end())));
  return csRef<iSndSysData>(loader->LoadSound(buffer, "track"));
}

// The same bytes as an open file, checked a page at a time.
csRef<iSndSysData> LoadFromFile(iSndSysLoader* loader, const std::string& bytes) {
  csRef<iFile> file;
  file.AttachNew(csPtr<iFile>(new CountingFile(bytes)));
  return csRef<iSndSysData>(loader->LoadSoundFile(file, "track"));
}

const std::string& Track() {
  static const std::string bytes = ReadBytes(RealTrack());
  return bytes;
}

TEST(SoundLoaderTest, AcceptsTheTrackWithItsFormat) {
  csRef<iSndSysLoader> loader(MakeLoader());
  ASSERT_TRUE(loader);
  ASSERT_FALSE(Track().empty()) << RealTrack();
  for (const csRef<iSndSysData>& data : {Load(loader, Track()), LoadFromFile(loader, Track())}) {
    ASSERT_TRUE(data);
    EXPECT_STREQ(data->GetDescription(), "track");
    EXPECT_EQ(data->GetFrequency(), kTrackFrequency);
    EXPECT_EQ(data->GetChannels(), kTrackChannels);
    EXPECT_EQ(data->GetFrameCount(), kTrackFrames);
  }
}

// Decoders ignore what follows the end of the stream; so does the loader.
TEST(SoundLoaderTest, AcceptsBytesAfterTheEndOfTheStream) {
  csRef<iSndSysLoader> loader(MakeLoader());
  ASSERT_TRUE(loader);
  const std::string bytes = Track() + "trailing bytes";
  for (const csRef<iSndSysData>& data : {Load(loader, bytes), LoadFromFile(loader, bytes)}) {
    ASSERT_TRUE(data);
    EXPECT_EQ(data->GetFrameCount(), kTrackFrames);
  }
}

TEST(SoundLoaderTest, NullBufferGivesNull) {
  csRef<iSndSysLoader> loader(MakeLoader());
  ASSERT_TRUE(loader);
  EXPECT_FALSE(csRef<iSndSysData>(loader->LoadSound(nullptr, "none")));
  EXPECT_FALSE(csRef<iSndSysData>(loader->LoadSoundFile(nullptr, "none")));
}

struct RejectCase {
  const char* name;
  std::function<std::string()> bytes;
};
void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

// Where the last page of the track starts.
size_t LastPageStart() { return Track().rfind("OggS"); }

// The track with a change to its first codebook, and the checksum of the
// page put right so that only the codebook is wrong. Encoders never write
// such codebooks; libvorbis takes them and crashes once decoding starts.
std::string WithFirstCodebookChanged(const std::function<void(std::string&, size_t)>& change) {
  std::string bytes = Track();
  size_t setup = bytes.find("\x05vorbis");
  size_t book = bytes.find("BCV", setup);  // the codebook's sync pattern
  if (setup == std::string::npos || book == std::string::npos) return {};
  change(bytes, book);
  size_t page = bytes.rfind("OggS", book);
  auto* data = reinterpret_cast<uint8_t*>(bytes.data());
  size_t segments = data[page + 26];
  size_t size = 27 + segments;
  for (size_t i = 0; i < segments; ++i) size += data[page + 27 + i];
  uint32_t crc = kelvox::sound::OggPageChecksum(data + page, size);
  for (int i = 0; i < 4; ++i) data[page + 22 + size_t(i)] = uint8_t(crc >> (8 * i));
  return bytes;
}

std::string CodebookWithoutDimension() {
  return WithFirstCodebookChanged([](std::string& bytes, size_t book) {
    bytes[book + 3] = bytes[book + 4] = '\0';  // the 16 bits after the sync
  });
}

// The track's first codebook lists every codeword length (it is neither
// ordered nor sparse), the first at bit 66: one length one shorter leaves
// the lengths no longer a prefix code.
std::string CodebookLengthsNotAPrefixCode() {
  return WithFirstCodebookChanged([](std::string& bytes, size_t book) { bytes[book + 8] ^= 0x04; });
}

class SoundLoaderRejectTest : public ::testing::TestWithParam<RejectCase> {};

TEST_P(SoundLoaderRejectTest, GivesNull) {
  csRef<iSndSysLoader> loader(MakeLoader());
  ASSERT_TRUE(loader);
  ASSERT_FALSE(Track().empty()) << RealTrack();
  const std::string bytes = GetParam().bytes();
  EXPECT_FALSE(Load(loader, bytes)) << "held in memory";
  EXPECT_FALSE(LoadFromFile(loader, bytes)) << "read from its file";
}

INSTANTIATE_TEST_SUITE_P(
    NotAWholeOggVorbisFile, SoundLoaderRejectTest,
    ::testing::Values(
        RejectCase{"empty", [] { return std::string(); }},
        RejectCase{"text", [] { return std::string("this is not a sound\n"); }},
        RejectCase{"wave_header",
                   [] { return std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0", 20); }},
        RejectCase{"ogg_capture_only", [] { return std::string("OggS"); }},
        RejectCase{"cut_in_headers", [] { return Track().substr(0, 200); }},
        RejectCase{"cut_in_half", [] { return Track().substr(0, Track().size() / 2); }},
        RejectCase{"one_byte_short", [] { return Track().substr(0, Track().size() - 1); }},
        RejectCase{"cut_at_last_page", [] { return Track().substr(0, LastPageStart()); }},
        RejectCase{"last_page_damaged",
                   [] {
                     std::string bytes = Track();
                     bytes[bytes.size() - 10] ^= 0x5a;  // the page checksum no longer fits
                     return bytes;
                   }},
        RejectCase{"headers_zeroed",
                   [] {
                     std::string bytes = Track();
                     std::fill(bytes.begin() + 28, bytes.begin() + 4096, '\0');
                     return bytes;
                   }},
        RejectCase{"codebook_without_dimension", CodebookWithoutDimension},
        RejectCase{"codebook_lengths_not_a_prefix_code", CodebookLengthsNotAPrefixCode}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
