// One XML text being read, with its file name: turns node offsets into the
// "file:line" that every message about the text starts with.
#pragma once

#include <algorithm>
#include <pugixml.hpp>
#include <string>
#include <vector>

class celXmlSource {
 public:
  celXmlSource(std::string file, const char* text, size_t size) : file(std::move(file)) {
    for (size_t i = 0; i < size; ++i)
      if (text[i] == '\n') lineStarts.push_back(i + 1);
  }

  const std::string& GetFile() const { return file; }

  // The 1-based line of a byte offset into the text.
  int LineAt(ptrdiff_t offset) const {
    if (offset < 0) return 0;
    auto after =
        std::upper_bound(lineStarts.begin(), lineStarts.end(), static_cast<size_t>(offset));
    return static_cast<int>(after - lineStarts.begin());
  }
  int LineOf(const pugi::xml_node& node) const { return LineAt(node.offset_debug()); }

  // "file:line" of the node, the prefix of every message about it.
  std::string Where(const pugi::xml_node& node) const {
    return file + ":" + std::to_string(LineOf(node));
  }

 private:
  std::string file;
  std::vector<size_t> lineStarts{0};  // byte offset where each line begins
};
