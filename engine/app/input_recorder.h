// Writes a record file as the game runs (see input_recording.h), line by
// line, so that a game that ends badly still leaves its record up to there.
#pragma once

#include <cstdio>
#include <string>

#include "engine/app/input_recording.h"

class csInputRecorder {
 public:
  ~csInputRecorder();
  // Creates the file. False with `error` set. The header is written with
  // the first frame, once the data set is known (SetOrigin).
  bool Open(const std::string& path, unsigned seed, int width, int height, std::string& error);
  // The data set's fingerprint and the program's version, for the header.
  void SetOrigin(const std::string& dataSet, const std::string& version);
  // The frame's elapsed time; written only when it differs from the last.
  void Step(unsigned long frame, csTicks ms);
  void Event(const csRecordedEvent& ev);
  // Hands what the last frame wrote to the file, so that a game that dies
  // leaves its record up to there. False the first time anything could not
  // be written (a full disk), with `error` set; later calls say nothing.
  bool Flush(std::string& error);
  // Writes the end line and closes the file. False with `error` set when
  // anything could not be written whole.
  bool Finish(unsigned long lastFrame, std::string& error);

 private:
  void Write(const std::string& line);
  void WriteHeaderOnce();

  std::FILE* file = nullptr;
  std::string path;
  bool stepWritten = false;
  csTicks lastStep = 0;
  bool failed = false;
  bool failureTold = false;
  bool headerWritten = false;
  unsigned seed = 1;
  int width = 0, height = 0;
  std::string dataSet, version;
};
