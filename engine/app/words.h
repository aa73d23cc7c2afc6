// Reading the framework's own text: command-line values, scripts, records.
#pragma once

#include <charconv>
#include <sstream>
#include <string>
#include <vector>

namespace kelvox::app {

// The whole of `text` as a number, nothing before or after it.
template <class T>
bool ParseNumber(const std::string& text, T& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// The words of a line, split at any white space (vertical tabs and form
// feeds too, so that a line of them counts as blank).
inline std::vector<std::string> SplitWords(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

}  // namespace kelvox::app
