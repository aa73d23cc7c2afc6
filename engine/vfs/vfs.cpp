// The virtual file system plug-in "crystalspace.kernel.vfs", on PhysicsFS.
// Reads never leave the mounted directories: ".." is refused, paths outside
// every mount point are refused, and PhysicsFS follows no symbolic links.
#include "engine/api/vfs.h"

#include <physfs.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/api/builtin_plugins.h"
#include "engine/api/cmdline.h"
#include "engine/api/options.h"
#include "engine/api/plugin.h"
#include "engine/api/reporter.h"
#include "engine/vfs/physfs_state.h"
#include "engine/vfs/vfs_file.h"
#include "engine/vfs/vfs_path.h"

namespace {

namespace fs = std::filesystem;
using namespace kelvox::vfs;

constexpr const char* kVfsClassId = "crystalspace.kernel.vfs";
constexpr const char* kMsgId = "crystalspace.kernel.vfs";
constexpr const char* kDataMountPoint = "/this";
constexpr const char* kDataBesideProgram = "data";  // a build tree: data/ beside the program
// An installed program: <prefix>/bin/kelvox with its data in <prefix>/share/kelvox,
// or wherever the build put the two (a distribution's games: /usr/games and
// /usr/share/games/kelvox).
#ifdef KELVOX_DATA_FROM_PROGRAM
constexpr const char* kDataBelowPrefix = KELVOX_DATA_FROM_PROGRAM;
#else
constexpr const char* kDataBelowPrefix = "../share/kelvox";
#endif
constexpr const char* kXdgDataName = "kelvox";
constexpr const char* kXdgDataDirsDefault = "/usr/local/share/:/usr/share/";
// What marks a folder found by the search as the game's data: the menu
// world's map. Every data set has it (the game cannot start without it), and
// an empty or half-copied folder, the usual stray, rarely does.
constexpr const char* kDataSetMark = "level/startmenu";
constexpr size_t kReadChunk = 64 * 1024;
// No file read whole comes near this (the music, read a piece at a time
// through Open, has no such limit); a bigger one is refused before it is
// read, not after gigabytes.
constexpr PHYSFS_sint64 kMaxFileBytes = PHYSFS_sint64{64} << 20;

bool IsDirectory(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// True when `dir` holds the mark of a data set as a file PhysicsFS will read
// (it follows no links).
bool HoldsDataSet(const std::string& dir) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(fs::path(dir) / kDataSetMark, ec));
}

// Whether `dir` holds nothing but what the game keeps for the player there
// (the best scores, and a scores file being replaced): $XDG_DATA_HOME/kelvox
// is both a place data may be copied to and where the scores live, so such a
// folder is no attempt at a data set and is passed over without a word.
bool HoldsOnlyPlayerFiles(const std::string& dir) {
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name != "scores" && name.rfind("scores.", 0) != 0) return false;
  }
  return !ec;
}

// The canonical form of the real directory `path`, relative paths taken
// from the current directory; empty when it is not an existing directory.
std::string CanonicalDirectory(const std::string& path) {
  if (path.empty()) return {};
  std::error_code ec;
  fs::path dir = fs::canonical(path, ec);
  if (ec || !IsDirectory(dir)) return {};
  return dir.string();
}

struct PhysfsFileCloser {
  void operator()(PHYSFS_File* file) const { PHYSFS_close(file); }
};
using PhysfsFile = std::unique_ptr<PHYSFS_File, PhysfsFileCloser>;

class Vfs : public scfImplementation<Vfs, iVFS, iComponent> {
 public:
  ~Vfs() override {
    for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) ReleaseMount(*it);
  }

  bool Initialize(iObjectRegistry* reg) override {
    registry = reg;
    if (!physfs.IsReady()) {
      csReport(registry, CS_REPORTER_SEVERITY_ERROR, kMsgId, "PhysicsFS did not start: %s",
               physfs.StartError().c_str());
      return false;
    }
    return MountDataDirectory();
  }

  bool Mount(const char* virtualPath, const char* realPath) override {
    lastError.clear();
    MountedDir dir;
    if (!ResolveMount(virtualPath, realPath, dir)) return false;
    return MountResolved(dir);
  }

  bool Unmount(const char* virtualPath, const char* realPath) override {
    lastError.clear();
    std::string mountPoint;
    if (!virtualPath || !csVfsJoinPath("/", virtualPath, mountPoint)) {
      lastError = "cannot unmount '" + std::string(virtualPath ? virtualPath : "") +
                  "': not a virtual directory";
      return false;
    }
    // Without a real path, everything this object mounted there goes.
    std::string realDir = realPath ? CanonicalDirectory(TranslateRealPath(realPath)) : "";
    auto ours = [&](const MountedDir& m) {
      return m.mountPoint == mountPoint && (!realPath || m.realDir == realDir);
    };
    auto first = std::stable_partition(mounts.begin(), mounts.end(),
                                       [&](const MountedDir& m) { return !ours(m); });
    if (first == mounts.end()) {
      lastError = "cannot unmount '" + std::string(realPath ? realPath : "") + "' from '" +
                  mountPoint + "': it is not mounted there";
      return false;
    }
    for (auto it = first; it != mounts.end(); ++it) ReleaseMount(*it);
    mounts.erase(first, mounts.end());
    return true;
  }

  csPtr<iDataBuffer> ReadFile(const char* path) override {
    lastError.clear();
    std::string vpath;
    PHYSFS_sint64 size = 0;
    PhysfsFile file(OpenChecked(path, vpath, size));
    if (!file) return csPtr<iDataBuffer>(nullptr);
    if (size > kMaxFileBytes) {
      lastError = TooLarge(path);
      return csPtr<iDataBuffer>(nullptr);
    }
    std::vector<char> bytes;
    switch (ReadAll(file.get(), bytes)) {
      case ReadResult::kWhole:
        break;
      case ReadResult::kTooLarge:  // grew while read, or its size was not known
        lastError = TooLarge(path);
        return csPtr<iDataBuffer>(nullptr);
      case ReadResult::kFailed:
        lastError = "cannot read '" + std::string(path) +
                    "': " + PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
        return csPtr<iDataBuffer>(nullptr);
    }
    return csCreateDataBuffer(std::move(bytes));
  }

  csPtr<iFile> Open(const char* path) override {
    lastError.clear();
    std::string vpath;
    PHYSFS_sint64 size = 0;
    PhysfsFile file(OpenChecked(path, vpath, size));
    if (!file) return csPtr<iFile>(nullptr);
    if (size < 0) size = PHYSFS_fileLength(file.get());
    if (size < 0) {
      lastError = "cannot open '" + std::string(path) + "': its size is not known";
      return csPtr<iFile>(nullptr);
    }
    return csPtr<iFile>(new VfsFile(file.release(), vpath, path, static_cast<size_t>(size)));
  }

  bool Exists(const char* path) override {
    lastError.clear();
    std::string vpath;
    return CheckReadPath(path, vpath, false) && PHYSFS_exists(vpath.c_str());
  }

  const char* GetLastError() const override { return lastError.c_str(); }

  std::string GetRealPath(const char* virtualPath) const override {
    std::string mountPoint;
    if (!virtualPath || !csVfsJoinPath("/", virtualPath, mountPoint)) return {};
    for (auto it = mounts.rbegin(); it != mounts.rend(); ++it)
      if (it->mountPoint == mountPoint) return it->realDir;
    return {};
  }

 private:
  // /this is the data set: the directory the options name, else the first
  // of csDataDirectoryCandidates that holds one. Finding none leaves /this
  // empty; the application says what it misses.
  bool MountDataDirectory() {
    csRef<iCommandLineParser> cmdline(csQueryRegistry<iCommandLineParser>(registry));
    const std::string chosen = csGetFrameworkOptions(registry).dataDir;
    std::string dataDir;
    if (!chosen.empty()) {
      dataDir = CanonicalDirectory(chosen);
      if (dataDir.empty()) {
        lastError = "data directory '" + chosen + "' is not an existing directory";
        csReport(registry, CS_REPORTER_SEVERITY_ERROR, kMsgId, "%s", lastError.c_str());
        return false;
      }
    } else {
      dataDir = SearchDataDirectory(cmdline ? cmdline->GetAppDir() : "");
      if (dataDir.empty()) return true;
    }
    if (!MountResolved({kDataMountPoint, dataDir})) {
      csReport(registry, CS_REPORTER_SEVERITY_ERROR, kMsgId, "%s", lastError.c_str());
      return false;
    }
    return true;
  }

  // The first candidate folder that holds a data set; a folder that exists
  // but holds none (a partly copied one) is passed over, said once.
  std::string SearchDataDirectory(const std::string& programDir) {
    std::vector<std::string> passedOver;
    for (const std::string& candidate :
         csDataDirectoryCandidates(programDir, std::getenv("XDG_DATA_HOME"),
                                   std::getenv("XDG_DATA_DIRS"), std::getenv("HOME"))) {
      std::string dir = CanonicalDirectory(candidate);
      if (dir.empty()) continue;
      if (HoldsDataSet(dir)) return dir;
      if (HoldsOnlyPlayerFiles(dir)) continue;
      if (std::find(passedOver.begin(), passedOver.end(), dir) != passedOver.end()) continue;
      passedOver.push_back(dir);
      csReport(registry, CS_REPORTER_SEVERITY_WARNING, kMsgId,
               "'%s' is not the game's data (no %s): passed over", dir.c_str(), kDataSetMark);
    }
    return {};
  }

  bool ResolveMount(const char* virtualPath, const char* realPath, MountedDir& dir) {
    std::string given = realPath ? realPath : "";
    std::string ignored;
    if (!virtualPath || !csVfsJoinPath("/", virtualPath, dir.mountPoint) ||
        NormaliseReadPath(dir.mountPoint, ignored) != ReadPathProblem::kNone) {
      lastError = "cannot mount '" + given + "': '" + (virtualPath ? virtualPath : "") +
                  "' is not a virtual directory";
      return false;
    }
    dir.realDir = CanonicalDirectory(TranslateRealPath(given));
    if (dir.realDir.empty()) {
      lastError = "cannot mount '" + given + "': not an existing directory";
      return false;
    }
    return true;
  }

  bool MountResolved(const MountedDir& dir) {
    std::string error;
    if (!AcquireMount(dir, error)) {
      lastError = "cannot mount '" + dir.realDir + "' at '" + dir.mountPoint + "': " + error;
      return false;
    }
    mounts.push_back(dir);
    return true;
  }

  // The regular file at `path` open for reading, its normalised path in
  // `vpath` and its size in `size`; null with the error set when it may not
  // be read or is not there.
  PHYSFS_File* OpenChecked(const char* path, std::string& vpath, PHYSFS_sint64& size) {
    if (!CheckReadPath(path, vpath, true)) return nullptr;
    PHYSFS_Stat stat;
    if (!PHYSFS_stat(vpath.c_str(), &stat)) {
      PHYSFS_ErrorCode code = PHYSFS_getLastErrorCode();
      if (code == PHYSFS_ERR_NOT_FOUND || code == PHYSFS_ERR_SYMLINK_FORBIDDEN ||
          code == PHYSFS_ERR_OK)
        ExplainMissing(path, vpath);
      else  // there, but not ours to read: say so, not "no such file"
        lastError = "cannot read '" + std::string(path) + "': " + PHYSFS_getErrorByCode(code);
      return nullptr;
    }
    if (stat.filetype != PHYSFS_FILETYPE_REGULAR) {
      lastError = "cannot read '" + std::string(path) + "': it is not a file";
      return nullptr;
    }
    PHYSFS_File* file = PHYSFS_openRead(vpath.c_str());
    if (!file) {
      lastError = "cannot open '" + std::string(path) +
                  "': " + PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
      return nullptr;
    }
    size = stat.filesize;
    return file;
  }

  // Normalises `path` into `vpath`; false (with the error set, and reported
  // when `report`) when the path may not be read.
  bool CheckReadPath(const char* path, std::string& vpath, bool report) {
    std::string given = path ? path : "";
    switch (NormaliseReadPath(given, vpath)) {
      case ReadPathProblem::kNone:
        break;
      case ReadPathProblem::kEmpty:
        lastError = "cannot read an empty path";
        return false;
      case ReadPathProblem::kParentStep:
        return Refuse(given, "'..' may not step out of a directory", report);
      case ReadPathProblem::kBadCharacter:
        return Refuse(given, "it holds '\\' or ':', which no virtual path may hold", report);
    }
    if (MountsHolding(vpath).empty())
      return Refuse(given, "it is outside every mounted directory", report);
    return true;
  }

  bool Refuse(const std::string& path, const std::string& why, bool report) {
    lastError = "refused to read '" + path + "': " + why;
    if (report) csReport(registry, CS_REPORTER_SEVERITY_WARNING, kMsgId, "%s", lastError.c_str());
    return false;
  }

  // PhysicsFS says "not found" for a link as for a missing file; looking at
  // the real directories tells the two apart for the message.
  void ExplainMissing(const std::string& path, const std::string& vpath) {
    for (const MountedDir& mount : MountsHolding(vpath)) {
      fs::path real = mount.realDir;
      std::string_view rest =
          std::string_view(vpath).substr(mount.mountPoint == "/" ? 0 : mount.mountPoint.size());
      for (const fs::path& part : fs::path(std::string(rest)).relative_path()) {
        real /= part;
        std::error_code ec;
        fs::file_status status = fs::symlink_status(real, ec);
        if (ec || !fs::exists(status)) break;
        if (fs::is_symlink(status)) {
          Refuse(path, "'" + real.string() + "' is a symbolic link, and links are not followed",
                 true);
          return;
        }
      }
    }
    lastError = "cannot read '" + path + "': no such file";
  }

  static std::string TooLarge(const std::string& path) {
    return "refused to read '" + path + "': it is larger than " +
           std::to_string(kMaxFileBytes >> 20) + " MB";
  }

  enum class ReadResult { kWhole, kTooLarge, kFailed };

  static ReadResult ReadAll(PHYSFS_File* file, std::vector<char>& bytes) {
    // One spare byte: the read that finds the end, then the buffer's zero.
    PHYSFS_sint64 length = PHYSFS_fileLength(file);
    if (length > kMaxFileBytes) return ReadResult::kTooLarge;
    if (length >= 0) bytes.reserve(static_cast<size_t>(length) + 1);
    for (;;) {
      size_t have = bytes.size();
      if (have > static_cast<size_t>(kMaxFileBytes)) return ReadResult::kTooLarge;
      size_t want = bytes.capacity() > have ? bytes.capacity() - have : kReadChunk;
      bytes.resize(have + want);
      PHYSFS_sint64 got = PHYSFS_readBytes(file, bytes.data() + have, want);
      if (got < 0) return ReadResult::kFailed;
      bytes.resize(have + static_cast<size_t>(got));
      if (got == 0) return PHYSFS_eof(file) ? ReadResult::kWhole : ReadResult::kFailed;
    }
  }

  iObjectRegistry* registry = nullptr;  // for reports; the registry outlives this object
  PhysfsSession physfs;                 // first member in, last out: mounts go before it
  std::vector<MountedDir> mounts;       // one entry per successful Mount of this object
  std::string lastError;
};

}  // namespace

std::vector<std::string> csDataDirectoryCandidates(const std::string& programDir,
                                                   const char* xdgDataHome, const char* xdgDataDirs,
                                                   const char* home) {
  std::vector<std::string> out;
  if (!programDir.empty()) out.push_back(programDir + kDataBelowPrefix);
  // The XDG base directory rules: an unset or empty variable takes its
  // default, and a relative path in one is to be ignored.
  if (xdgDataHome && xdgDataHome[0] == '/')
    out.push_back(std::string(xdgDataHome) + "/" + kXdgDataName);
  else if (home && *home)
    out.push_back(std::string(home) + "/.local/share/" + kXdgDataName);
  std::string dirs = xdgDataDirs && *xdgDataDirs ? xdgDataDirs : kXdgDataDirsDefault;
  for (size_t start = 0; start <= dirs.size();) {
    size_t colon = std::min(dirs.find(':', start), dirs.size());
    std::string dir = dirs.substr(start, colon - start);
    if (!dir.empty() && dir[0] == '/') out.push_back(dir + "/" + kXdgDataName);
    start = colon + 1;
  }
  if (!programDir.empty()) out.push_back(programDir + kDataBesideProgram);
  return out;
}

void csRegisterVfsPlugin() {
  csPluginCatalogue::Add(kVfsClassId, [](iObjectRegistry*) { return csPtr<iBase>(new Vfs); });
}
