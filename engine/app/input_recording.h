// A recorded game: every input event with the frame it reached the game in,
// and every frame's elapsed time, so that a replay runs the same game frame
// for frame. The file is text, one line each:
//
//   kelvox-record 1            the format and its version, always first
//   seed <n>                   the C library's random seed of the run
//   mode <width> <height>      the canvas the pointer's pixels belong to
//   data <fingerprint>         the data set the game ran on (optional)
//   version <version>          the program that recorded it (optional)
//   <frame> step <ms>          the frame and every later one advance <ms>
//   <frame> key down|up <key>  a key press or release (names as in scripts)
//   <frame> press|release <x> <y>   the left mouse button
//   <frame> move <x> <y>       the pointer
//   <frame> device pad|keyboard     the player changed hands
//   <frame> quit               the window was closed
//   <frame> end                the recorded game's last frame, always last
//
// Frames count from 1 and never go back; the first line with a frame is a
// step at frame 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/api/clock.h"
#include "engine/api/event.h"
#include "engine/api/objreg.h"

constexpr const char* kRecordMagic = "kelvox-record";
constexpr int kRecordVersion = 1;

struct csRecordedEvent {
  enum Kind { KeyDown, KeyUp, Press, Release, Move, Device, Quit };
  unsigned long frame = 0;
  Kind kind = Quit;
  int key = 0;       // raw code (KeyDown, KeyUp); 1 for the pad (Device)
  int x = 0, y = 0;  // canvas pixel (Press, Release, Move)
};

struct csRecordedStep {
  unsigned long frame = 0;  // from this frame on
  csTicks ms = 0;
};

struct csInputRecording {
  unsigned seed = 1;
  int width = 0, height = 0;
  // What the game was recorded on; empty in older records.
  std::string dataSet, version;
  std::vector<csRecordedStep> steps;
  std::vector<csRecordedEvent> events;
  unsigned long end = 0;
  // The file ended without its end line (the game died): it is replayed up
  // to its last whole line, and `end` is the last frame it names.
  bool cut = false;
};

// Parses a whole record file. False with "line N: what is wrong" in `error`.
// A file cut short (no end line, perhaps half a last line) is read up to
// its last whole line and marked `cut`; a bad line anywhere else is an error.
bool csParseRecording(const std::string& text, csInputRecording& out, std::string& error);

// The lines of a record, one at a time, as the run writes them.
std::string csFormatRecordHeader(unsigned seed, int width, int height,
                                 const std::string& dataSet = "", const std::string& version = "");
std::string csFormatRecordStep(unsigned long frame, csTicks ms);
std::string csFormatRecordEvent(const csRecordedEvent& ev);
std::string csFormatRecordEnd(unsigned long frame);

// The recorded form of a queue event, or false for an event that is not
// input (frame phases, broadcasts of the game's own).
bool csRecordedFromEvent(iObjectRegistry* reg, const iEvent& ev, unsigned long frame,
                         csRecordedEvent& out);
// The queue event a recorded one stands for.
iEvent csEventFromRecorded(iObjectRegistry* reg, const csRecordedEvent& ev);
