// A file of the VFS open for reading a piece at a time, on a PhysicsFS
// handle. It holds a PhysicsFS session and a use of every mount over its
// path, so that neither the end of the VFS object that opened it nor an
// unmount pulls the handle from under it.
#pragma once

#include <physfs.h>

#include <string>
#include <vector>

#include "engine/api/vfs.h"
#include "engine/vfs/physfs_state.h"

namespace kelvox::vfs {

class VfsFile : public scfImplementation<VfsFile, iFile> {
 public:
  // Takes `handle`, open on the normalised path `vpath`, which `name` names.
  VfsFile(PHYSFS_File* handle, const std::string& vpath, std::string name, size_t size);
  ~VfsFile() override;

  const char* GetName() const override { return name.c_str(); }
  size_t GetSize() const override { return size; }
  size_t Read(char* out, size_t bytes) override;
  size_t GetPos() const override { return pos; }
  bool SetPos(size_t to) override;
  const char* GetLastError() const override { return lastError.c_str(); }

 private:
  PhysfsSession session;  // first in, last out: the handle closes before it
  std::vector<MountedDir> mounts;
  PHYSFS_File* handle;
  std::string name;
  size_t size;
  size_t pos = 0;
  std::string lastError;
};

}  // namespace kelvox::vfs
