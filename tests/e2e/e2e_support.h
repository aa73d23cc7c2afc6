// Runs the built program as a player would and reads what it left behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/no_player_settings.h"
#include "tests/support/temp_dir.h"

struct ProgramRun {
  int exitStatus = -1;
  std::string output;
};

// Runs a shell command line and captures what it prints and its status.
// The program sees an empty configuration folder unless the command names
// another (XDG_CONFIG_HOME=... before the program).
inline ProgramRun RunShell(const std::string& command) {
  UseEmptyConfigFolder();
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), pipe)) > 0) run.output.append(buf, n);
  int status = pclose(pipe);
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The program with the test data set and its arguments, as a command line.
inline std::string ProgramCommand(const std::string& args) {
  return std::string(KELVOX_BINARY) + " --data-dir=" KELVOX_DATA_DIR " " + args;
}

// Runs the program with `args` (a shell-quoted string) and captures its
// standard output and exit status.
// `env` is put before the program, as in "env -u DISPLAY".
inline ProgramRun RunProgram(const std::string& args, const std::string& env = "") {
  return RunShell(env + " ALSOFT_DRIVERS=null " + ProgramCommand(args) + " 2>&1");
}

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  const unsigned char* At(int x, int y) const { return &rgba[(y * width + x) * 4]; }
};

bool LoadPng(const std::string& path, Image& image);
