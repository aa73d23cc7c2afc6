/*
 * Serves encoded sound bytes through one read-and-seek interface, from a memory block or a VFS
 * file. Both sources hold their position in a member that Seek sets and Read advances by the bytes
 * delivered. A decoder pulls data through Read, while ReadFully repeats it for callers that need
 * an exact amount.
 */
#include "engine/sound/byte_source.h"

#include <algorithm>
#include <cstring>

namespace kelvox::sound {

namespace {

class MemorySource : public ByteSource {
 public:
  MemorySource(const char* bytes, size_t size) : bytes(bytes), size(bytes ? size : 0) {}
  size_t Read(void* out, size_t wanted) override {
    // Cannot wrap below zero, because Seek and Read both keep the position within the size; at the
    // end this gives 0.
    size_t n = std::min(wanted, size - at);
    if (n > 0) std::memcpy(out, bytes + at, n);
    at += n;
    return n;
  }
  bool Seek(size_t pos) override {
    if (pos > size) return false;
    at = pos;
    return true;
  }
  size_t Tell() const override { return at; }
  size_t Size() const override { return size; }

 private:
  const char* bytes;
  size_t size;
  size_t at = 0;
};

class FileSource : public ByteSource {
 public:
  explicit FileSource(iFile* file) : file(file) {}
  size_t Read(void* out, size_t wanted) override {
    if (!file || wanted == 0) return 0;
    // Another source sharing the file may have moved it since the last read; Seek itself leaves
    // the file alone.
    if (file->GetPos() != at && !file->SetPos(at)) return 0;
    size_t got = file->Read(static_cast<char*>(out), wanted);
    at += got;
    return got;
  }
  bool Seek(size_t pos) override {
    if (!file || pos > file->GetSize()) return false;
    at = pos;
    return true;
  }
  size_t Tell() const override { return at; }
  size_t Size() const override { return file ? file->GetSize() : 0; }

 private:
  csRef<iFile> file;
  size_t at = 0;
};

}  // namespace

std::unique_ptr<ByteSource> MakeMemorySource(const char* bytes, size_t size) {
  return std::make_unique<MemorySource>(bytes, size);
}

std::unique_ptr<ByteSource> MakeFileSource(iFile* file) {
  return std::make_unique<FileSource>(file);
}

size_t ReadFully(ByteSource& source, void* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    size_t got = source.Read(static_cast<char*>(out) + done, size - done);
    if (got == 0) break;
    done += got;
  }
  return done;
}

}  // namespace kelvox::sound
