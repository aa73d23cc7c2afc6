#include "engine/vfs/physfs_state.h"

#include <physfs.h>

#include <algorithm>

#include "engine/vfs/vfs_path.h"

namespace kelvox::vfs {

namespace {

struct SharedMount {
  MountedDir dir;
  // PhysicsFS knows a mount only by the real path string it was given, and
  // ignores a second mount of the same string. The same directory under a
  // second mount point therefore gets its own spelling ("dir/./").
  std::string physfsName;
  int users = 0;
};

struct ProcessState {
  int sessions = 0;
  bool weStartedPhysfs = false;  // false when someone else initialised it
  std::vector<SharedMount> mounts;
};

ProcessState& State() {
  static ProcessState state;
  return state;
}

const char* LastPhysfsError() { return PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()); }

std::string UnusedSpelling(const std::string& realDir) {
  std::string name = realDir;
  if (name.back() != '/') name += '/';
  auto taken = [&name](const SharedMount& m) { return m.physfsName == name; };
  while (std::any_of(State().mounts.begin(), State().mounts.end(), taken)) name += "./";
  return name;
}

std::vector<SharedMount>::iterator FindMount(const MountedDir& dir) {
  return std::find_if(State().mounts.begin(), State().mounts.end(), [&dir](const SharedMount& m) {
    return m.dir.mountPoint == dir.mountPoint && m.dir.realDir == dir.realDir;
  });
}

}  // namespace

PhysfsSession::PhysfsSession() {
  ProcessState& state = State();
  ++state.sessions;
  if (!PHYSFS_isInit()) {
    // Linux finds the program through /proc/self/exe; argv[0] is not needed.
    if (!PHYSFS_init(nullptr)) {
      startError = LastPhysfsError();
      return;
    }
    state.weStartedPhysfs = true;
  }
  // Links inside the data set could lead anywhere on the disk.
  PHYSFS_permitSymbolicLinks(0);
}

PhysfsSession::~PhysfsSession() {
  ProcessState& state = State();
  if (--state.sessions > 0) return;
  for (const SharedMount& m : state.mounts) PHYSFS_unmount(m.physfsName.c_str());
  state.mounts.clear();
  if (state.weStartedPhysfs && PHYSFS_isInit()) PHYSFS_deinit();
  state.weStartedPhysfs = false;
}

bool PhysfsSession::IsReady() const { return PHYSFS_isInit() != 0; }

bool AcquireMount(const MountedDir& dir, std::string& error) {
  auto found = FindMount(dir);
  if (found != State().mounts.end()) {
    ++found->users;
    return true;
  }
  SharedMount mount{dir, UnusedSpelling(dir.realDir), 1};
  if (!PHYSFS_mount(mount.physfsName.c_str(), dir.mountPoint.c_str(), 1)) {
    error = LastPhysfsError();
    return false;
  }
  State().mounts.push_back(std::move(mount));
  return true;
}

void ReleaseMount(const MountedDir& dir) {
  auto found = FindMount(dir);
  if (found == State().mounts.end() || --found->users > 0) return;
  PHYSFS_unmount(found->physfsName.c_str());
  State().mounts.erase(found);
}

std::vector<MountedDir> MountsHolding(std::string_view path) {
  std::vector<MountedDir> holding;
  for (const SharedMount& m : State().mounts)
    if (IsWithin(path, m.dir.mountPoint)) holding.push_back(m.dir);
  return holding;
}

}  // namespace kelvox::vfs
