/*
 * Encodes float samples as an Ogg Vorbis file, in stereo or mono. Both entry points pass a list of
 * channel pointers to writeChannels, which drives one Encoder through start, writeHeaders and
 * writeAudio, in that order and once each. Samples go into libvorbis in chunks, come out as
 * packets, are gathered by libogg into pages and are written to the file. Failures come back as a
 * message, and an empty string means success.
 */
#include "ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace music {
namespace {

// A fixed stream serial number keeps the output byte-for-byte reproducible.
constexpr int kStreamSerial = 0x4B564F58;
constexpr int kChunkFrames = 4096;

// Closes the file on early returns, where the result of fclose no longer matters because an error
// is already being reported.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Owns the libvorbis and libogg encoder state for one file.
class Encoder {
 public:
  Encoder() {
    vorbis_info_init(&info_);
    vorbis_comment_init(&comment_);
  }
  ~Encoder() {
    // The stream, block and analysis state exist only after start() succeeded, while info_ and
    // comment_ are set up in the constructor and need clearing either way. The order is the
    // reverse of the setup, with info_ last because dsp_ refers to it.
    if (started_) {
      ogg_stream_clear(&stream_);
      vorbis_block_clear(&block_);
      vorbis_dsp_clear(&dsp_);
    }
    vorbis_comment_clear(&comment_);
    vorbis_info_clear(&info_);
  }
  // The libvorbis structs point at each other and own memory, so a copy would point into the old
  // object and free the same memory twice.
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  bool start(int channels, int sampleRate, float quality, const OggTags& tags) {
    // On refusal started_ stays false, so the destructor leaves the parts alone that were not
    // initialised.
    if (vorbis_encode_init_vbr(&info_, channels, sampleRate, quality) != 0) return false;
    for (const auto& [key, value] : tags.entries)
      vorbis_comment_add_tag(&comment_, key.c_str(), value.c_str());
    vorbis_analysis_init(&dsp_, &info_);
    vorbis_block_init(&dsp_, &block_);
    ogg_stream_init(&stream_, kStreamSerial);
    started_ = true;
    return true;
  }

  bool writeHeaders(std::FILE* file) {
    ogg_packet identification;
    ogg_packet comments;
    ogg_packet codebooks;
    vorbis_analysis_headerout(&dsp_, &comment_, &identification, &comments, &codebooks);
    // Vorbis requires these three packets first and in this order.
    ogg_stream_packetin(&stream_, &identification);
    ogg_stream_packetin(&stream_, &comments);
    ogg_stream_packetin(&stream_, &codebooks);
    // Audio must start on a fresh page.
    ogg_page page;
    // Flushing forces out pages that are not yet full, which pageout would hold back.
    while (ogg_stream_flush(&stream_, &page) != 0)
      if (!writePage(file, page)) return false;
    return true;
  }

  // One vector per channel, all of the same length.
  bool writeAudio(std::FILE* file, const std::vector<const std::vector<float>*>& channels) {
    // The first channel's length is used for all, so a shorter one would be read past its end. The
    // list must not be empty.
    const size_t length = channels.front()->size();
    for (size_t at = 0; at < length; at += kChunkFrames) {
      // The last chunk takes what is left: 10000 samples go in as 4096, 4096 and 1808.
      const size_t frames = std::min<size_t>(kChunkFrames, length - at);
      float** buffer = vorbis_analysis_buffer(&dsp_, static_cast<int>(frames));
      for (size_t c = 0; c < channels.size(); ++c)
        std::copy_n(channels[c]->begin() + static_cast<long>(at), frames, buffer[c]);
      vorbis_analysis_wrote(&dsp_, static_cast<int>(frames));
      // Draining after each chunk keeps libvorbis from piling up the whole track in memory.
      if (!drain(file)) return false;
    }
    // Without this mark the encoder would hold back its last samples and the final page would not
    // be flagged as the end. For empty input it is the only call made.
    vorbis_analysis_wrote(&dsp_, 0);  // end of stream
    return drain(file);
  }

 private:
  bool drain(std::FILE* file) {
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
      // No packet is taken here, because packets come from the bitrate manager in the next calls.
      vorbis_analysis(&block_, nullptr);
      vorbis_bitrate_addblock(&block_);
      while (vorbis_bitrate_flushpacket(&dsp_, &packet) != 0) {
        ogg_stream_packetin(&stream_, &packet);
        // Usually yields nothing until a page is full; after the end-of-stream packet it also
        // hands out the last, partly filled page.
        while (ogg_stream_pageout(&stream_, &page) != 0) {
          if (!writePage(file, page)) return false;
          if (ogg_page_eos(&page) != 0) break;
        }
      }
    }
    return true;
  }

  static bool writePage(std::FILE* file, const ogg_page& page) {
    return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file) ==
               static_cast<size_t>(page.header_len) &&
           std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file) ==
               static_cast<size_t>(page.body_len);
  }

  vorbis_info info_;
  vorbis_comment comment_;
  vorbis_dsp_state dsp_{};
  vorbis_block block_{};
  ogg_stream_state stream_{};
  bool started_ = false;
};

std::string writeChannels(const std::string& path,
                          const std::vector<const std::vector<float>*>& channels, int sampleRate,
                          float quality, const OggTags& tags) {
  Encoder encoder;
  // Runs before the file is opened, so refused settings leave an existing file at this path
  // untouched.
  if (!encoder.start(static_cast<int>(channels.size()), sampleRate, quality, tags))
    return "the Vorbis encoder refused its settings";
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return "cannot open " + path + " for writing";
  if (!encoder.writeHeaders(file.get()) || !encoder.writeAudio(file.get(), channels))
    return "write error on " + path;
  // Buffered data may only reach the disk on closing, so a full disk can first show up here.
  // release() gives up ownership so that the file is not closed twice.
  if (std::fclose(file.release()) != 0) return "write error on " + path;
  return {};
}

}  // namespace

std::string writeOggVorbis(const std::string& path, const std::vector<float>& left,
                           const std::vector<float>& right, int sampleRate, float quality,
                           const OggTags& tags) {
  // Checked here because writeAudio relies on equal lengths.
  if (left.size() != right.size()) return "the two channels differ in length";
  return writeChannels(path, {&left, &right}, sampleRate, quality, tags);
}

std::string writeOggVorbisMono(const std::string& path, const std::vector<float>& samples,
                               int sampleRate, float quality, const OggTags& tags) {
  return writeChannels(path, {&samples}, sampleRate, quality, tags);
}

}  // namespace music
