// Scripts: timed input and inspection, one command a line.
//   <frame> key down|up <name>
//   <frame> click <x> <y>
//   <frame> move <x> <y>
//   <frame> pad down|up <button>   south, east, west, north, start, back, dpup,
//                                  dpdown, dpleft, dpright
//   <frame> axis <name> <value>    leftx or lefty, from -1 to 1
//   <frame> screenshot <path.png>
//   <frame> dump <path.json>
//   <frame> mark               prints "mark <frame>" once its image is finished
//   <frame> quit
#pragma once

#include <string>
#include <vector>

struct csScriptCommand {
  enum Kind { KeyDown, KeyUp, Click, Move, PadDown, PadUp, Axis, Screenshot, Dump, Mark, Quit };
  unsigned long frame = 0;
  Kind kind = Quit;
  int key = 0;       // raw key code for KeyDown/KeyUp
  int x = 0, y = 0;  // canvas pixel for Click and Move
  int pad = 0;       // kelvox::app::PadButton (PadDown, PadUp) or PadAxis (Axis)
  float value = 0;   // stick position for Axis
  std::string path;
  int line = 0;
};

// Parses a whole script. False with "line N: what is wrong" in `error`.
// Commands come back sorted by frame, keeping the file's order within one.
bool csParseScript(const std::string& text, std::vector<csScriptCommand>& out, std::string& error);
