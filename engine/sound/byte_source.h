// Where a sound's encoded bytes come from: read, moved about and measured as
// a file is. Bytes held in memory (the short effects, decoded once) or a
// file of the VFS read a piece at a time (the music, never held whole).
#pragma once

#include <cstddef>
#include <memory>

#include "engine/api/vfs.h"

namespace kelvox::sound {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `size` bytes from the position; fewer only at the end or on a
  // failed read.
  virtual size_t Read(void* out, size_t size) = 0;
  // False when `pos` is past the end or the source cannot move there.
  virtual bool Seek(size_t pos) = 0;
  virtual size_t Tell() const = 0;
  virtual size_t Size() const = 0;
};

// Bytes that outlive the source.
std::unique_ptr<ByteSource> MakeMemorySource(const char* bytes, size_t size);
// A file that other sources may read as well: each keeps its own position
// and moves the file there before it reads.
std::unique_ptr<ByteSource> MakeFileSource(iFile* file);

// Reads until `size` bytes are in or the source gives no more; how many.
size_t ReadFully(ByteSource& source, void* out, size_t size);

}  // namespace kelvox::sound
