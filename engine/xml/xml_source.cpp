/*
 * Turns byte offsets in a text into line numbers and puts file and line in front of messages. The
 * constructor indexes the line starts once, so each lookup is a binary search.
 */
#include "engine/api/xml_source.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "engine/api/reporter.h"

namespace {

constexpr size_t kMessageSize = 1024;

}  // namespace

csXmlSource::csXmlSource(std::string file, std::string text)
    : file(std::move(file)), text(std::move(text)) {
  // A line starts just after its newline: "a\nb\n" adds offsets 2 and 4.
  for (size_t i = 0; i < this->text.size(); ++i)
    if (this->text[i] == '\n') lineStarts.push_back(i + 1);
}

int csXmlSource::LineAt(ptrdiff_t offset) const {
  // Message leaves out a line of 0: "file: text", not "file:3: text".
  if (offset < 0) return 0;
  auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), static_cast<size_t>(offset));
  return static_cast<int>(after - lineStarts.begin());
}

std::string csXmlSource::Message(int line, const char* what) const {
  std::string where = line > 0 ? file + ":" + std::to_string(line) : file;
  return where + ": " + what;
}

void csXmlSource::Report(iObjectRegistry* reg, int severity, const char* msgId, int line,
                         const char* fmt, ...) const {
  char what[kMessageSize];
  va_list args;
  va_start(args, fmt);
  // Longer text is cut to 1023 characters plus the terminator.
  std::vsnprintf(what, sizeof what, fmt, args);
  va_end(args);
  csReport(reg, severity, msgId, "%s", Message(line, what).c_str());
}
