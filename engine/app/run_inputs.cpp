/*
 * Prepares a run's script and record in two stages. csSetUpRecord loads a replay or opens a new
 * record, seeds rand and hands out what the replayed record says of its origin.
 * csCheckRecordOrigin later compares that origin with the mounted data and the running version,
 * and its result decides whether the run may go on.
 */
#include "engine/app/run_inputs.h"

#include <cstdint>
#include <cstdlib>

#include "engine/api/appframework.h"
#include "engine/api/vfs.h"
#include "engine/api/whole_file.h"
#include "engine/app/data_fingerprint.h"

namespace {

// A script is a few lines a frame; anything near this is not one.
constexpr std::uintmax_t kMaxScriptBytes = 16u << 20;
// An hour of play at 60 frames a second is a few megabytes.
constexpr std::uintmax_t kMaxRecordBytes = 256u << 20;
// The C library's own first seed: a recorded run draws what any run draws.
constexpr unsigned kRecordSeed = 1;

}  // namespace

bool csReadScript(const std::string& path, std::vector<csScriptCommand>& commands,
                  std::string& error) {
  std::string text;
  if (!csReadWholeFile(path, "script", kMaxScriptBytes, text, error)) return false;
  if (!csParseScript(text, commands, error)) {
    // The parser's message does not have the path, so it is put in front here.
    error = "script '" + path + "', " + error;
    return false;
  }
  return true;
}

bool csReadRecording(const std::string& path, csInputRecording& recording, std::string& error) {
  std::string text;
  if (!csReadWholeFile(path, "record", kMaxRecordBytes, text, error)) return false;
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
    // Everything needed from the recording is read before it is moved into the replayer below,
    // which leaves this local emptied.
    recorded = {recording.dataSet, recording.version};
    options.width = recording.width;
    options.height = recording.height;
    // The game's rand() draws must start from the recorded seed, or the replay would part from the
    // recorded game.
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
    // The same seed was given to the recorder, so a later replay starts from the same draws.
    std::srand(kRecordSeed);
  }
  return true;
}

bool csCheckRecordOrigin(iObjectRegistry* reg, const csFrameworkOptions& options,
                         const csRecordOrigin& recorded, const std::string& version,
                         csInputRecorder* recording) {
  // A run that neither records nor replays skips the work of the fingerprint.
  if (!recording && options.replayPath.empty()) return true;
  csRef<iVFS> vfs(csQueryRegistry<iVFS>(reg));
  const csRecordOrigin here{csDataFingerprint(vfs ? vfs->GetRealPath("/this") : ""), version};
  // This comes before the early returns below, because a new record needs its origin even when
  // nothing is replayed.
  if (recording) recording->SetOrigin(here.dataSet, here.version);
  if (options.replayPath.empty() || recorded.dataSet.empty()) return true;  // an older record
  // Both must match: the same data under another version still leads to the warning, or to the
  // error in strict mode.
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
