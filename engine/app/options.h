// The framework's command line, checked into its options record before
// anything opens. One table drives the parser, --help and the manual page, so
// they agree.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/api/options.h"

struct csOptionRow {
  const char* name;    // "--video"
  const char* value;   // "opengl|offscreen|null"; null for a switch
  const char* help;    // one line
  const char* detail;  // more for the manual page; may be null
  // Stores a value (or sets a switch); false with `error` set when bad.
  bool (*apply)(const std::string& value, csFrameworkOptions& out, std::string& error);
};

// Every option, in the order --help lists them.
std::span<const csOptionRow> csFrameworkOptionTable();

// "--name value" pairs become "--name=value" for options that take a value;
// everything else is kept as it is. argv[0] is kept.
std::vector<std::string> csJoinOptionValues(int argc, const char* const* argv);

// For a tool that takes options of its own beside the framework's: parses
// those of argv[1..] that are the framework's ("--name=value" or a switch)
// as csParseFrameworkOptions does, and leaves the rest to the tool.
bool csParseFrameworkArguments(int argc, const char* const* argv, csFrameworkOptions& out,
                               std::string& error);

// Parses argv[1..]. False with a message in `error` for an unknown option or
// a bad value; a help or version request is never an error.
bool csParseFrameworkOptions(int argc, const char* const* argv, csFrameworkOptions& out,
                             std::string& error);
