// A fresh temporary directory for a test, removed with everything in it
// when the object goes. `path` is empty when none could be made.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "kelvox-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The path of `name` in the directory.
  std::string File(const std::string& name) const { return (path / name).string(); }
  // Writes `text` to the file `name` in the directory; gives its path.
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(path / name) << text;
    return File(name);
  }

  std::filesystem::path path;
};
