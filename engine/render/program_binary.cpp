#include "engine/render/program_binary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "engine/api/whole_file.h"

namespace {

constexpr char kMagic[8] = {'K', 'X', 'G', 'L', 'P', 'R', 'O', 'G'};
constexpr uint32_t kFileVersion = 1;
// magic, file version, key, binary format, binary length
constexpr size_t kHeaderSize = sizeof(kMagic) + 4 + 8 + 4 + 4;
// Far above any program the game links (about 10 KiB each with Mesa).
constexpr uint32_t kMaxBinaryBytes = 16u << 20;
constexpr const char* kSuffix = ".glprog";

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint32_t Get32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(p[i]) << (8 * i);
  return v;
}
uint64_t Get64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
}

// FNV-1a, each part followed by a zero byte so that moving text from one
// part to the next changes the key.
struct Fnv1a {
  uint64_t hash = 0xcbf29ce484222325ull;
  void Add(const char* text) {
    for (const char* c = text; *c; ++c) Byte(static_cast<uint8_t>(*c));
    Byte(0);
  }
  void Byte(uint8_t b) {
    hash ^= b;
    hash *= 0x100000001b3ull;
  }
};

}  // namespace

std::vector<uint8_t> csEncodeProgramBinary(uint64_t key, const csProgramBinary& binary) {
  std::vector<uint8_t> out(kMagic, kMagic + sizeof(kMagic));
  out.reserve(kHeaderSize + binary.bytes.size());
  Put32(out, kFileVersion);
  Put64(out, key);
  Put32(out, binary.format);
  Put32(out, static_cast<uint32_t>(binary.bytes.size()));
  out.insert(out.end(), binary.bytes.begin(), binary.bytes.end());
  return out;
}

bool csDecodeProgramBinary(const uint8_t* bytes, size_t size, uint64_t key, csProgramBinary& out) {
  if (size < kHeaderSize || std::memcmp(bytes, kMagic, sizeof(kMagic)) != 0) return false;
  const uint8_t* p = bytes + sizeof(kMagic);
  if (Get32(p) != kFileVersion || Get64(p + 4) != key) return false;
  uint32_t format = Get32(p + 12);
  uint32_t length = Get32(p + 16);
  if (length == 0 || length > kMaxBinaryBytes || size - kHeaderSize != length) return false;
  out.format = format;
  out.bytes.assign(bytes + kHeaderSize, bytes + size);
  return true;
}

csProgramBinaryCache::csProgramBinaryCache(std::string dir, std::string driver)
    : dir(std::move(dir)), driver(std::move(driver)) {}

std::string csProgramBinaryCache::DefaultDir() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && *cache == '/') return std::string(cache) + "/kelvox/shaders";
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return std::string(home) + "/.cache/kelvox/shaders";
  return {};
}

uint64_t csProgramBinaryCache::Key(const std::string& prelude, const char* vertexSource,
                                   const char* fragmentSource) const {
  Fnv1a h;
  h.Add(driver.c_str());
  h.Add(prelude.c_str());
  h.Add(vertexSource);
  h.Add(fragmentSource);
  return h.hash;
}

std::string csProgramBinaryCache::PathOf(uint64_t key) const {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(key));
  return dir + "/" + name + kSuffix;
}

bool csProgramBinaryCache::Load(uint64_t key, csProgramBinary& out) const {
  if (dir.empty()) return false;
  // Opened without waiting and read only if it is a plain file: a FIFO in
  // the cache would otherwise hold start-up until something writes to it.
  int fd = open(PathOf(key).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  std::vector<uint8_t> bytes;
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
            info.st_size <= static_cast<off_t>(kHeaderSize + kMaxBinaryBytes);
  if (ok) {
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
      ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    ok = got == bytes.size();
  }
  close(fd);
  return ok && csDecodeProgramBinary(bytes.data(), bytes.size(), key, out);
}

void csProgramBinaryCache::Store(uint64_t key, const csProgramBinary& binary) const {
  if (dir.empty() || binary.bytes.empty() || binary.bytes.size() > kMaxBinaryBytes) return;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return;
  // Written whole under a name of this process's own, then renamed over the
  // old file: another game starting at the same time reads either file
  // whole, never half of one.
  const std::string path = PathOf(key);
  const std::string partial = path + "." + std::to_string(getpid());
  std::vector<uint8_t> file = csEncodeProgramBinary(key, binary);
  std::string error;
  if (!csWriteWholeFile(partial, file.data(), file.size(), error)) return;
  std::filesystem::rename(partial, path, ec);
  if (ec) std::filesystem::remove(partial, ec);
}
