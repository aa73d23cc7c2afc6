// The files a run is given and the record it makes: reading a script or a
// record whole (a size limit applied while reading, whatever kind of file),
// and setting up the record or the replay of a run before anything opens.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/api/objreg.h"
#include "engine/app/input_recorder.h"
#include "engine/app/input_replayer.h"
#include "engine/app/options.h"
#include "engine/app/script.h"

// False with `error` naming the file, the line and what is wrong.
bool csReadScript(const std::string& path, std::vector<csScriptCommand>& commands,
                  std::string& error);
bool csReadRecording(const std::string& path, csInputRecording& recording, std::string& error);

// What a replayed record says it was made on.
struct csRecordOrigin {
  std::string dataSet, version;
};

// Reads the record a replay plays, or creates the one a recording writes.
// A replay takes the recorded canvas size into `options`, whatever --mode
// says (the pointer's pixels belong to it); `recorded` is what the record
// names.
bool csSetUpRecord(csFrameworkOptions& options, std::unique_ptr<csInputReplayer>& replayer,
                   std::unique_ptr<csInputRecorder>& recorder, csRecordOrigin& recorded,
                   std::string& error);

// Once the data set is mounted: a record being made notes what it is made
// on, and a record replayed on other data or by another `version` says so
// once, before the first frame; with --replay-strict that is an error and
// the result is false.
bool csCheckRecordOrigin(iObjectRegistry* reg, const csFrameworkOptions& options,
                         const csRecordOrigin& recorded, const std::string& version,
                         csInputRecorder* recording);
