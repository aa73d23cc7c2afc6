#include "engine/api/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Read this much at a time.
constexpr size_t kReadPiece = 64u << 10;

std::string Megabytes(std::uintmax_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

// Writes all of `size` bytes to `fd`, going on after a short write.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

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

bool csReplaceWholeFile(const std::string& path, const std::string& text, std::string& error) {
  auto fail = [&](int code) {
    error = "cannot write '" + path + "': " + std::strerror(code);
    return false;
  };
  const std::filesystem::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) {
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) return fail(ec.value());
  }
  std::string temporary = path + ".XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) return fail(errno);
  int code = 0;
  if (!WriteAll(fd, text.data(), text.size())) code = errno;
  // The bytes must be on the disk before the name moves to them, or a crash
  // could leave an empty file under the old name.
  if (code == 0 && ::fsync(fd) != 0) code = errno;
  if (::close(fd) != 0 && code == 0) code = errno;
  if (code == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) code = errno;
  if (code == 0) return true;
  ::unlink(temporary.c_str());
  return fail(code);
}

bool csReadWholeFile(const std::string& path, const char* what, std::uintmax_t maxBytes,
                     std::string& text, std::string& error) {
  const std::string cannot = std::string("cannot read ") + what + " '" + path + "': ";
  text.clear();
  // Opened without blocking, so a FIFO nobody writes to reads as empty
  // instead of hanging; blocking reads again after that.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = cannot + std::strerror(errno);
    return false;
  }
  struct stat info;
  const bool known = ::fstat(fd, &info) == 0;
  if (known && S_ISDIR(info.st_mode)) {
    ::close(fd);
    error = cannot + "it is a folder, not a file";
    return false;
  }
  if (known && S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
    ::close(fd);
    error = cannot + "it is larger than " + Megabytes(maxBytes);
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  char piece[kReadPiece];
  bool failed = false;
  for (;;) {
    ssize_t got = ::read(fd, piece, sizeof(piece));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = cannot + std::strerror(errno);
      failed = true;
      break;
    }
    if (got == 0) break;
    text.append(piece, static_cast<size_t>(got));
    if (text.size() > maxBytes) {
      error = cannot + "it is larger than " + Megabytes(maxBytes);
      failed = true;
      break;
    }
  }
  ::close(fd);
  if (failed) text.clear();
  return !failed;
}
