// Linked shader programs kept on disk between runs as the driver hands them
// back (glGetProgramBinary). Loading one skips the GLSL compiler, whose
// first use in a process costs a software renderer about 20 ms of
// start-up. Each file holds one program under a key made from the driver's
// name and the program's sources; a file that does not match its key, or
// that the driver refuses, is simply compiled again and rewritten.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct csProgramBinary {
  uint32_t format = 0;  // the driver's binary format enum
  std::vector<uint8_t> bytes;
};

// The bytes of a cache file holding `binary` under `key`.
std::vector<uint8_t> csEncodeProgramBinary(uint64_t key, const csProgramBinary& binary);
// False unless `bytes` are exactly one cache file written under `key`.
bool csDecodeProgramBinary(const uint8_t* bytes, size_t size, uint64_t key, csProgramBinary& out);

class csProgramBinaryCache {
 public:
  // Files go under `dir` (made when the first one is stored); `driver`
  // names the driver and its version, so another driver never reads them.
  csProgramBinaryCache(std::string dir, std::string driver);

  // $XDG_CACHE_HOME/kelvox/shaders, else ~/.cache/kelvox/shaders; empty
  // with neither variable set.
  static std::string DefaultDir();

  uint64_t Key(const std::string& prelude, const char* vertexSource,
               const char* fragmentSource) const;
  bool Load(uint64_t key, csProgramBinary& out) const;
  // A cache is only ever a saving: a program that cannot be stored (a full
  // disk, a folder not writable) is compiled again next time.
  void Store(uint64_t key, const csProgramBinary& binary) const;

  const std::string& Dir() const { return dir; }
  std::string PathOf(uint64_t key) const;

 private:
  std::string dir;
  std::string driver;
};
