#include "engine/app/run_inputs.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/api/appframework.h"
#include "engine/api/vfs.h"
#include "engine/app/data_fingerprint.h"

namespace {

// A script is a few lines a frame; anything near this is not one.
constexpr std::uintmax_t kMaxScriptBytes = 16u << 20;
// An hour of play at 60 frames a second is a few megabytes.
constexpr std::uintmax_t kMaxRecordBytes = 256u << 20;
// Input files are read this much at a time.
constexpr size_t kReadPiece = 64u << 10;
// The C library's own first seed: a recorded run draws what any run draws.
constexpr unsigned kRecordSeed = 1;

// Reads a file the player names (a script or a record) whole; `what` names
// it in messages.
bool ReadInputFile(const std::string& path, const char* what, std::uintmax_t maxBytes,
                   std::string& text, std::string& error) {
  const std::string cannot = std::string("cannot read ") + what + " '" + path + "': ";
  // A folder opens as a stream that reads nothing: it would pass as an
  // empty file.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = cannot + "it is a folder, not a file";
    return false;
  }
  std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > maxBytes) {
    error = cannot + "it is larger than " + std::to_string(maxBytes >> 20) + " MB";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = cannot + std::strerror(errno);
    return false;
  }
  // Read in pieces with the limit checked as it grows: a pipe, a device or
  // a FIFO has no size to check first, and may never end.
  text.clear();
  char piece[kReadPiece];
  while (in.read(piece, sizeof(piece)) || in.gcount() > 0) {
    text.append(piece, static_cast<size_t>(in.gcount()));
    if (text.size() > maxBytes) {
      text.clear();
      error = cannot + "it is larger than " + std::to_string(maxBytes >> 20) + " MB";
      return false;
    }
  }
  if (in.bad()) {
    error = cannot + "a read error";
    return false;
  }
  return true;
}

}  // namespace

bool csReadScript(const std::string& path, std::vector<csScriptCommand>& commands,
                  std::string& error) {
  std::string text;
  if (!ReadInputFile(path, "script", kMaxScriptBytes, text, error)) return false;
  if (!csParseScript(text, commands, error)) {
    error = "script '" + path + "', " + error;
    return false;
  }
  return true;
}

bool csReadRecording(const std::string& path, csInputRecording& recording, std::string& error) {
  std::string text;
  if (!ReadInputFile(path, "record", kMaxRecordBytes, text, error)) return false;
  if (!csParseRecording(text, recording, error)) {
    error = "record '" + path + "', " + error;
    return false;
  }
  return true;
}

bool csSetUpRecord(csFrameworkOptions& options, std::unique_ptr<csInputReplayer>& replayer,
                   std::unique_ptr<csInputRecorder>& recorder, csRecordOrigin& recorded,
                   std::string& error) {
  if (!options.replayPath.empty()) {
    csInputRecording recording;
    if (!csReadRecording(options.replayPath, recording, error)) return false;
    recorded = {recording.dataSet, recording.version};
    options.width = recording.width;
    options.height = recording.height;
    std::srand(recording.seed);
    if (recording.cut)
      csApplicationFramework::ReportWarning("record cut at frame %lu: replaying up to it",
                                            recording.end);
    replayer = std::make_unique<csInputReplayer>(std::move(recording));
  }
  if (!options.recordPath.empty()) {
    recorder = std::make_unique<csInputRecorder>();
    if (!recorder->Open(options.recordPath, kRecordSeed, options.width, options.height, error))
      return false;
    std::srand(kRecordSeed);
  }
  return true;
}

bool csCheckRecordOrigin(iObjectRegistry* reg, const csFrameworkOptions& options,
                         const csRecordOrigin& recorded, const std::string& version,
                         csInputRecorder* recording) {
  if (!recording && options.replayPath.empty()) return true;
  csRef<iVFS> vfs(csQueryRegistry<iVFS>(reg));
  const csRecordOrigin here{csDataFingerprint(vfs ? vfs->GetRealPath("/this") : ""), version};
  if (recording) recording->SetOrigin(here.dataSet, here.version);
  if (options.replayPath.empty() || recorded.dataSet.empty()) return true;  // an older record
  if (recorded.dataSet == here.dataSet && recorded.version == here.version) return true;
  const std::string what = "the record '" + options.replayPath + "' was made with data " +
                           recorded.dataSet + " and version " + recorded.version +
                           ", this is data " + here.dataSet + " and version " + here.version;
  if (options.replayStrict) {
    csApplicationFramework::ReportError("%s; --replay-strict refuses to play it", what.c_str());
    return false;
  }
  csApplicationFramework::ReportWarning("%s: the replay may not follow the recorded game",
                                        what.c_str());
  return true;
}
