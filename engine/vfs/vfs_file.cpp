/*
 * Reads and seeks one open PhysicsFS handle, tracking the byte position itself and clearing the
 * last error at the start of each Read or SetPos.
 */
#include "engine/vfs/vfs_file.h"

namespace kelvox::vfs {

namespace {
const char* LastPhysfsError() { return PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()); }
}  // namespace

VfsFile::VfsFile(PHYSFS_File* handle, const std::string& vpath, std::string name, size_t size)
    : mounts(MountsHolding(vpath)), handle(handle), name(std::move(name)), size(size) {
  std::string ignored;
  // MountsHolding has just listed these mounts, so each call finds its entry and only raises the
  // use count; no error can come back.
  for (const MountedDir& mount : mounts) AcquireMount(mount, ignored);
}

VfsFile::~VfsFile() {
  // Closed before the mounts are released, since PhysicsFS refuses to unmount a directory with
  // files still open.
  PHYSFS_close(handle);
  for (const MountedDir& mount : mounts) ReleaseMount(mount);
}

size_t VfsFile::Read(char* out, size_t bytes) {
  lastError.clear();
  if (!out || bytes == 0) return 0;
  PHYSFS_sint64 got = PHYSFS_readBytes(handle, out, bytes);
  if (got < 0) {
    lastError = "cannot read '" + name + "': " + LastPhysfsError();
    return 0;
  }
  pos += size_t(got);
  // A short read before the end still returns its bytes, with the error set beside them.
  if (size_t(got) < bytes && !PHYSFS_eof(handle))
    lastError = "cannot read '" + name + "': " + LastPhysfsError();
  return size_t(got);
}

bool VfsFile::SetPos(size_t to) {
  lastError.clear();
  if (to > size) {
    lastError = "cannot move to byte " + std::to_string(to) + " of '" + name + "': it has " +
                std::to_string(size);
    return false;
  }
  if (!PHYSFS_seek(handle, PHYSFS_uint64(to))) {
    lastError =
        "cannot move to byte " + std::to_string(to) + " of '" + name + "': " + LastPhysfsError();
    return false;
  }
  pos = to;
  return true;
}

}  // namespace kelvox::vfs
