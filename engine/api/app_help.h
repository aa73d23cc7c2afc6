// What the program says about itself: --help, --version and the manual page
// are all made from the application's description and the framework's own
// option table, so none of them can drift from the others.
#pragma once

#include <span>
#include <string>

struct csHelpEntry {
  const char* term;  // "Escape"
  const char* text;  // "quit from the menu, leave a level"
};

struct csApplicationHelp {
  const char* program = "application";  // the command name
  const char* title = "";               // the name players know
  const char* version = "";
  const char* summary = "";      // one line: what the program is
  const char* description = "";  // a paragraph for the manual page
  std::span<const csHelpEntry> controls;
};

// "kelvox 0.1\n".
std::string csFormatVersion(const csApplicationHelp& app);
// The text of --help: what the program is, its usage, options and controls.
std::string csFormatHelp(const csApplicationHelp& app);
// The same as a manual page in roff (man(7)), section 6.
std::string csFormatManPage(const csApplicationHelp& app);
