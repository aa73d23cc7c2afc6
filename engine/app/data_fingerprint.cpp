/*
 * Hashes a folder tree into 64 bits: it collects the relative paths of the regular files, sorts
 * them, then mixes in each name followed by the file's bytes.
 */
#include "engine/app/data_fingerprint.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kFnvOffset = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;
constexpr size_t kReadPiece = 64u << 10;

void Mix(uint64_t& hash, const char* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    // Without the cast, a byte above 127 would be sign-extended where char is signed, and the
    // result would depend on the platform.
    hash ^= static_cast<unsigned char>(bytes[i]);
    hash *= kFnvPrime;
  }
}

}  // namespace

std::string csDataFingerprint(const std::string& dir) {
  std::error_code ec;
  if (dir.empty() || !fs::is_directory(dir, ec)) return "";
  std::vector<fs::path> files;
  for (auto it =
           fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), dir, ec));
  // Directories are listed in no fixed order, and the hash depends on the order.
  std::sort(files.begin(), files.end());

  uint64_t hash = kFnvOffset;
  std::vector<char> piece(kReadPiece);
  for (const fs::path& file : files) {
    const std::string name = file.generic_string();
    Mix(hash, name.c_str(), name.size() + 1);  // with its terminator: names end somewhere
    std::ifstream in(fs::path(dir) / file, std::ios::binary);
    // The last, short read fails but still counts: 150000 bytes come as 65536, 65536 and 18928.
    while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0)
      Mix(hash, piece.data(), static_cast<size_t>(in.gcount()));
  }
  char hex[17];
  std::snprintf(hex, sizeof(hex), "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}
