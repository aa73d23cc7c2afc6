// The virtual file system: the game's data is read through virtual paths.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/api/ref.h"

struct iDataBuffer : public virtual iBase {
  SCF_INTERFACE(iDataBuffer, 1, 0, 0)
  virtual size_t GetSize() const = 0;
  // The bytes, followed by one zero byte that is not counted in the size.
  virtual const char* GetData() const = 0;
};

csPtr<iDataBuffer> csCreateDataBuffer(std::vector<char> bytes);

// A file open for reading a piece at a time, for data too long to hold whole
// (the music). Closed when the last reference goes; it keeps what it was
// read from mounted until then.
struct iFile : public virtual iBase {
  SCF_INTERFACE(iFile, 1, 0, 0)
  // The virtual path it was opened with, for messages.
  virtual const char* GetName() const = 0;
  // The size in bytes when it was opened.
  virtual size_t GetSize() const = 0;
  // Reads up to `size` bytes at the position into `out` and moves past
  // them. Fewer only at the end of the file or when reading fails
  // (GetLastError then says why).
  virtual size_t Read(char* out, size_t size) = 0;
  virtual size_t GetPos() const = 0;
  // Moves to byte `pos`, at most GetSize(); false when it cannot.
  virtual bool SetPos(size_t pos) = 0;
  // Why the last Read or SetPos failed; "" after a success.
  virtual const char* GetLastError() const = 0;
};

struct iVFS : public virtual iBase {
  SCF_INTERFACE(iVFS, 3, 1, 0)
  // Mounts the real directory `realPath` at the virtual directory
  // `virtualPath`. A real path "$.$/" is the current directory ("$/" is the
  // path separator, "$." the current directory, as in "$.$/data$/").
  virtual bool Mount(const char* virtualPath, const char* realPath) = 0;
  virtual bool Unmount(const char* virtualPath, const char* realPath) = 0;
  // The whole file, or null when it cannot be read. A path that would leave
  // the mounted directories ("..", links out) is refused and reported.
  virtual csPtr<iDataBuffer> ReadFile(const char* path) = 0;
  // The file open for reading a piece at a time, with no limit on its size;
  // null when it cannot be opened, refused as ReadFile refuses.
  virtual csPtr<iFile> Open(const char* path) = 0;
  virtual bool Exists(const char* path) = 0;
  // The last error, for messages that name the file.
  virtual const char* GetLastError() const = 0;
  // The real directory last mounted at `virtualPath`; empty when none is.
  virtual std::string GetRealPath(const char* virtualPath) const = 0;
};

// Where the data set mounted at /this is looked for without --data-dir, in
// order: <program dir>/../share/kelvox (an installed program), kelvox/ in
// each XDG data folder, <program dir>/data (a build tree). Relative XDG
// entries are left out. The VFS mounts the first that holds a data set and
// passes over, with a warning, those that are there but hold none.
// `programDir` ends with '/'; the variables may be null.
std::vector<std::string> csDataDirectoryCandidates(const std::string& programDir,
                                                   const char* xdgDataHome, const char* xdgDataDirs,
                                                   const char* home);

// Joins `relative` onto the virtual directory `dir` and resolves "." and
// "..". Returns false when the result would climb above the root.
bool csVfsJoinPath(const std::string& dir, const std::string& relative, std::string& out);
