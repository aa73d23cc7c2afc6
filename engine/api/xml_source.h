// One XML text being read, with its file name: the line index is made once,
// and every message about the text starts with its "file:line". The map
// loader, the particle reader and the entity layer all read through it;
// each parses the text with its own reader, whose nodes tell their byte
// offset (offset_debug()), so no parser's type is part of this surface.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct iObjectRegistry;

class csXmlSource {
 public:
  csXmlSource(std::string file, std::string text);

  const std::string& GetFile() const { return file; }
  const std::string& GetText() const { return text; }

  // The 1-based line of a byte offset into the text; 0 for a negative one.
  int LineAt(ptrdiff_t offset) const;
  template <class Node>
  int LineOf(const Node& node) const {
    return LineAt(node.offset_debug());
  }

  // "file:line" of the node, the prefix of every message about it.
  template <class Node>
  std::string Where(const Node& node) const {
    return file + ":" + std::to_string(LineOf(node));
  }

  // "file:line: what", or "file: what" when the line is not known (0).
  std::string Message(int line, const char* what) const;
  // Reports Message(line, printf of fmt) under `msgId`.
  void Report(iObjectRegistry* reg, int severity, const char* msgId, int line, const char* fmt,
              ...) const;

 private:
  std::string file;
  std::string text;
  std::vector<size_t> lineStarts{0};  // byte offset where each line begins
};
