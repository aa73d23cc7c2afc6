/*
 * Formatted lines go through one buffered file, and a failed write sets a flag that stays set for
 * Flush and Finish to report. Open comes first; the header waits for the first step or event, so
 * SetOrigin has effect only before that. A recorder destroyed without Finish closes the file but
 * leaves the record with no end line.
 */
#include "engine/app/input_recorder.h"

#include <cerrno>
#include <cstring>

csInputRecorder::~csInputRecorder() {
  if (file) std::fclose(file);
}

bool csInputRecorder::Open(const std::string& p, unsigned s, int w, int h, std::string& error) {
  path = p;
  seed = s;
  width = w;
  height = h;
  file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot write record '" + path + "': " + std::strerror(errno);
    return false;
  }
  return true;
}

void csInputRecorder::SetOrigin(const std::string& data, const std::string& programVersion) {
  dataSet = data;
  version = programVersion;
}

void csInputRecorder::WriteHeaderOnce() {
  if (headerWritten) return;
  headerWritten = true;
  Write(csFormatRecordHeader(seed, width, height, dataSet, version));
}

void csInputRecorder::Write(const std::string& line) {
  if (file && std::fwrite(line.data(), 1, line.size(), file) != line.size()) failed = true;
}

void csInputRecorder::Step(unsigned long frame, csTicks ms) {
  // With steps of 16, 16 and 17 ms, only frames 1 and 3 get a line. stepWritten lets a first step
  // of 0 through although lastStep also starts at 0.
  if (stepWritten && ms == lastStep) return;
  WriteHeaderOnce();
  stepWritten = true;
  lastStep = ms;
  Write(csFormatRecordStep(frame, ms));
}

void csInputRecorder::Event(const csRecordedEvent& ev) {
  WriteHeaderOnce();
  Write(csFormatRecordEvent(ev));
}

bool csInputRecorder::Flush(std::string& error) {
  if (file && std::fflush(file) != 0) failed = true;
  if (!failed || failureTold) return true;
  failureTold = true;
  error = "the record '" + path + "' cannot be written: " + std::strerror(errno) +
          "; the game goes on unrecorded from here";
  return false;
}

bool csInputRecorder::Finish(unsigned long lastFrame, std::string& error) {
  if (!file) return true;
  // A game that ended before its first frame still gets a readable record.
  if (!stepWritten) Step(1, 0);
  // The reader refuses frame 0, so a lastFrame of 0 is written as 1.
  Write(csFormatRecordEnd(lastFrame ? lastFrame : 1));
  if (std::fflush(file) != 0 || std::ferror(file)) failed = true;
  if (std::fclose(file) != 0) failed = true;
  file = nullptr;
  if (failed) error = "the record '" + path + "' could not be written whole";
  return !failed;
}
