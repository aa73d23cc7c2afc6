// A short name for the contents of a data folder, so that a recorded game
// can tell whether it is replayed on the data it was recorded on: every
// file's path below the folder, its size and its bytes, in path order.
// Read only when a game is recorded or replayed (a few milliseconds for the
// game's data set).
#pragma once

#include <string>

// Sixteen hexadecimal digits; empty when `dir` is not a readable folder.
std::string csDataFingerprint(const std::string& dir);
