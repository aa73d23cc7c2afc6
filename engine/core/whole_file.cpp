#include "engine/api/whole_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

bool csWriteWholeFile(const std::string& path, const void* data, size_t size, std::string& error) {
  auto fail = [&](int code) {
    error = "cannot write '" + path + "': " + std::strerror(code);
    return false;
  };
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return fail(errno);
  int code = 0;
  if (size > 0 && std::fwrite(data, 1, size, file) != size) code = errno;
  // The buffered tail reaches the disk only here; /dev/full fails at this point.
  if (std::fflush(file) != 0 && code == 0) code = errno;
  if (std::fclose(file) != 0 && code == 0) code = errno;
  if (code == 0) return true;
  // Only a regular file is ours to remove: /dev/full is not.
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) std::remove(path.c_str());
  return fail(code);
}
