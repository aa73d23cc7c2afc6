/*
 * Turns an application's description into three texts: the version line, the --help screen and the
 * source of the man page. The help and the man page walk the same data in the same order, first
 * csFrameworkOptionTable(), then the application's controls, then the framework's own keys, so an
 * entry added to one of these lists appears in both. The functions return strings and print
 * nothing themselves.
 */
#include "engine/api/app_help.h"

#include <cstdio>

#include "engine/app/options.h"

namespace {

// Where the description of an option or a control starts in --help.
constexpr size_t kHelpColumn = 32;
// Keys the framework itself answers, whatever the application.
constexpr csHelpEntry kFrameworkControls[] = {
    {"F11, Alt+Return", "full screen on and off"},
    {"F3", "frame times on and off"},
};

std::string OptionTerm(const csOptionRow& row) {
  std::string term = row.name;
  if (row.value) term += std::string("=") + row.value;
  return term;
}

void AppendColumns(std::string& out, const std::string& term, const char* text) {
  std::string line = "  " + term;
  // Pads up to kHelpColumn: "  F3" is 4 characters long and gets 28 spaces, so its text starts at
  // 32. A term too long for the column gets one space, and its text starts further right.
  line += line.size() + 1 < kHelpColumn ? std::string(kHelpColumn - line.size(), ' ') : " ";
  out += line + text + "\n";
}

// Roff treats '-' as a hyphen and a leading '.' or '\'' as a request.
std::string Roff(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '-' || c == '\\') out += '\\';
    out += c;
  }
  // The zero-width \& keeps roff from taking the line as a request: ".x-y" comes out as "\&.x\-y".
  // It is put in after the loop, which would have escaped its backslash.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string Upper(const char* text) {
  std::string out = text;
  // Changes ASCII letters alone, whatever the locale.
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

std::string csFormatVersion(const csApplicationHelp& app) {
  return std::string(app.program) + " " + app.version + "\n";
}

std::string csFormatHelp(const csApplicationHelp& app) {
  std::string out = std::string(app.title) + " " + app.version + ": " + app.summary + "\n\n";
  out += std::string("Usage: ") + app.program + " [options]\n\nOptions:\n";
  for (const csOptionRow& row : csFrameworkOptionTable())
    AppendColumns(out, OptionTerm(row), row.help);
  out += "\nControls:\n";
  for (const csHelpEntry& entry : app.controls) AppendColumns(out, entry.term, entry.text);
  for (const csHelpEntry& entry : kFrameworkControls) AppendColumns(out, entry.term, entry.text);
  return out;
}

std::string csFormatManPage(const csApplicationHelp& app) {
  std::string out;
  out += ".TH " + Upper(app.program) + " 6 \"\" \"" + Roff(app.program) + " " + Roff(app.version) +
         "\" \"Games\"\n";
  out += ".SH NAME\n" + Roff(app.program) + " \\- " + Roff(app.summary) + "\n";
  out += ".SH SYNOPSIS\n.B " + Roff(app.program) + "\n[\\fIoptions\\fR]\n";
  out += ".SH DESCRIPTION\n" + Roff(app.description) + "\n";
  out += ".SH OPTIONS\n";
  for (const csOptionRow& row : csFrameworkOptionTable()) {
    // One word: the name bold, "=" plain and the value in italics.
    out += ".TP\n\\fB" + Roff(row.name) + "\\fR";
    if (row.value) out += "=\\fI" + Roff(row.value) + "\\fR";
    // The full stop is added here; --help shows the same text without one.
    out += "\n" + Roff(row.help) + ".\n";
    if (row.detail) out += Roff(row.detail) + "\n";
  }
  out += ".SH CONTROLS\n";
  auto control = [&](const csHelpEntry& entry) {
    out += ".TP\n.B " + Roff(entry.term) + "\n" + Roff(entry.text) + "\n";
  };
  for (const csHelpEntry& entry : app.controls) control(entry);
  for (const csHelpEntry& entry : kFrameworkControls) control(entry);
  return out;
}
