// PhysicsFS has one state per process, while the engine may make several VFS
// objects one after another or side by side (tests build the application
// many times). This keeps PhysicsFS up while any VFS object lives and counts
// every mount, so that an object removes only what it added.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvox::vfs {

// Holds PhysicsFS initialised for as long as the session lives; the last
// session to end shuts it down.
class PhysfsSession {
 public:
  PhysfsSession();
  ~PhysfsSession();
  PhysfsSession(const PhysfsSession&) = delete;
  PhysfsSession& operator=(const PhysfsSession&) = delete;

  bool IsReady() const;
  // Why PhysicsFS did not start, when it did not.
  const std::string& StartError() const { return startError; }

 private:
  std::string startError;
};

struct MountedDir {
  std::string mountPoint;  // normalised virtual directory, "/this"
  std::string realDir;     // canonical real directory
};

// Adds one use of `realDir` at `mountPoint`, mounting it in PhysicsFS on the
// first use. False with `error` set when PhysicsFS refuses it.
bool AcquireMount(const MountedDir& mount, std::string& error);
// Drops one use; the last use unmounts it from PhysicsFS.
void ReleaseMount(const MountedDir& mount);
// Every mounted directory whose mount point holds the normalised `path`.
std::vector<MountedDir> MountsHolding(std::string_view path);

}  // namespace kelvox::vfs
