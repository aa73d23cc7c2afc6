// The virtual file system on a data set the test makes in a temporary
// directory: reads, refusals of paths that try to leave the data set, mount
// syntax, path joining, and making the VFS object again and again.
#include "engine/api/vfs.h"

#include <gtest/gtest.h>
#include <physfs.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/api/builtin_plugins.h"
#include "engine/api/cmdline.h"
#include "engine/api/objreg.h"
#include "engine/api/options.h"
#include "engine/api/plugin.h"
#include "engine/api/reporter.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The same id creates the plug-in in CreateVfs and filters reports in ReportLog::Count, so a VFS
// that reported under another id would look silent to the warning checks.
constexpr const char* kVfsId = "crystalspace.kernel.vfs";
constexpr const char* kReporterId = "crystalspace.utilities.reporter";
constexpr const char* kRootToken = "@root";    // replaced by the test's temporary directory
// 307200 bytes is no multiple of the 1000-byte piece the Open test reads with: it takes 307 full
// pieces and a last one of 200.
constexpr size_t kLargeFileSize = 300 * 1024;  // several read chunks

// Records every report instead of printing it.
class ReportLog : public scfImplementation<ReportLog, iReporterListener> {
 public:
  // The strings are copies, so an entry stays readable after the caller's pointers are gone.
  struct Entry {
    int severity;
    std::string msgId;
    std::string text;
  };
  // A null id is stored as an empty string, which Count never takes for the VFS. A null text has
  // no such fallback and must not be passed.
  void Report(int severity, const char* msgId, const char* text) override {
    entries.push_back({severity, msgId ? msgId : "", text});
  }
  // How many reports of `severity` from the VFS mention `needle`.
  int Count(int severity, const std::string& needle) const {
    int n = 0;
    // An empty needle is found in every text, so Count(severity, "") gives all VFS reports of that
    // severity. Reports under other ids are left out; tests that want total silence look at
    // entries itself.
    for (const Entry& e : entries)
      if (e.severity == severity && e.msgId == kVfsId && e.text.find(needle) != std::string::npos)
        ++n;
    return n;
  }
  std::vector<Entry> entries;
};

// A command line whose program directory the test chooses.
class FakeCommandLine : public scfImplementation<FakeCommandLine, iCommandLineParser> {
 public:
  // The callers pass the directory with a trailing slash. As every option query answers null or
  // false, the program directory is the only thing this object can tell the VFS.
  explicit FakeCommandLine(std::string dir) : appDir(std::move(dir)) {}
  const char* GetOption(const char*) const override { return nullptr; }
  bool GetBoolOption(const char*) const override { return false; }
  const char* GetAppDir() const override { return appDir.c_str(); }

 private:
  std::string appDir;
};

// Changes the current directory for one scope.
class ScopedCurrentDir {
 public:
  // The old directory is saved in the initialiser, before the body changes it. The current
  // directory belongs to the whole process, so the destructor must put it back even when a failed
  // ASSERT leaves the scope early.
  explicit ScopedCurrentDir(const fs::path& dir) : saved(fs::current_path()) {
    fs::current_path(dir);
  }
  ~ScopedCurrentDir() { fs::current_path(saved); }

 private:
  fs::path saved;
};

std::string Replace(std::string text, const std::string& token, const std::string& value) {
  // The search goes on behind the inserted value, so a value that contains the token is not
  // expanded again. With "@root/a:@root/b" and the value "/tmp/t", the first match at 0 moves the
  // search to 6, and the second token is found from there. The token must not be empty, or the
  // loop would match for ever.
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at))
    text.replace(at, token.size(), value), at += value.size();
  return text;
}

std::string LargeContent() {
  std::string bytes(kLargeFileSize, '\0');
  // The bytes are computed from the index, so they are the same on every run, and zeros occur
  // among them. Index 0 gives 0, index 1 gives 7919 >> 3 = 989, cut to the byte 221.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
  return bytes;
}

// The data set every test starts from, relative to <root>/data.
const std::map<std::string, std::string>& DataFiles() {
  // Built once, on the first call, and kept until the process ends, so tests may hold references
  // into it. The explicit length 10 for ant.bin is needed: without it the string would stop at the
  // first zero byte and hold only "CAL".
  static const std::map<std::string, std::string> files = {
      {"level/world", "<world><region name=\"main\"/></world>\n"},
      {"level/startmenu", "<world/>\n"},  // what marks a data set
      {"model/ant.bin", std::string("CAL\0\x01\xff\0end", 10)},
      {"empty", ""},
      {"music/long.ogg", LargeContent()},
  };
  return files;
}

// Lies in a file that really exists outside the data folder, so a path that got out would read
// this text instead of failing as merely missing.
const std::string kSecret = "outside the data set";

// Each test gets its own temporary tree, registry and report log, so counts of reports start from
// zero. No VFS is made here, because a test must first register the options or the command line
// that the VFS is to see.
class VfsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(made.path.empty());
    root = made.path;
    data = root / "data";
    for (const auto& [name, content] : DataFiles()) WriteFile(data / name, content);
    WriteFile(root / "outside" / "secret.txt", kSecret);
    fs::create_symlink("../outside/secret.txt", data / "leak");
    fs::create_directory_symlink("../outside", data / "leakdir");

    // Both registrations must come before csPluginCatalogue::Create is asked for either id.
    csRegisterReporterPlugins();
    csRegisterVfsPlugin();
    registry = csCreateObjectRegistry();
    csRef<iBase> reporterObject(csPluginCatalogue::Create(kReporterId, registry));
    csRef<iReporter> reporter(scfQueryInterface<iReporter>(reporterObject));
    ASSERT_TRUE(reporter);
    // CreateVfs hands the VFS nothing but the registry, so the reporter has to be in there before
    // a VFS is made, or the log would stay empty.
    registry->Register(reporterObject, "iReporter");
    // The fixture keeps its own reference to the listener, which lets a test read the entries
    // after the calls it checks.
    log.AttachNew(csPtr<ReportLog>(new ReportLog));
    reporter->AddListener(log);
  }

  void TearDown() override {
    // The VFS is let go while the registry it was initialised with is still filled. The temporary
    // directory goes later still, with the fixture's members.
    vfs = nullptr;
    registry->Clear();
    registry = nullptr;
  }

  static void WriteFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be read right after. An existing file is cut to nothing first, and binary mode with a
    // std::string keeps zero bytes.
    std::ofstream(path, std::ios::binary) << content;
  }

  // The options name `dir` as the data folder, as --data-dir or a settings
  // file would; the VFS checks it again, whoever filled the options.
  void UseDataDir(const std::string& dir) {
    // Has to run before CreateVfs, since the options are passed through the registry. A failing
    // ASSERT here leaves only this helper; the calling test goes on.
    csFrameworkOptions options;
    options.dataDir = dir;
    ASSERT_TRUE(csRegisterFrameworkOptions(registry, options));
  }
  void UseDataDirOption() { UseDataDir(data.string()); }

  // A VFS made the way the plug-in manager makes it; null when Initialize fails.
  csRef<iVFS> CreateVfs() {
    // The two local references end with the function. On success the returned one is all the
    // caller holds, so dropping it destroys the object, which the PhysicsFS shutdown tests depend
    // on. When Initialize fails, the half-made plug-in dies here.
    csRef<iBase> plugin(csPluginCatalogue::Create(kVfsId, registry));
    csRef<iComponent> component(scfQueryInterface<iComponent>(plugin));
    if (!component || !component->Initialize(registry)) return nullptr;
    return csRef<iVFS>(scfQueryInterface<iVFS>(plugin));
  }

  // The test tables are built before any temporary directory exists, so they carry the token and
  // it is filled in while the test runs. Text without the token comes back unchanged.
  std::string Resolve(const std::string& text) const {
    return Replace(text, kRootToken, root.string());
  }

  // Uses the stored size and not the terminating zero, so content with zero bytes inside compares
  // in full. The buffer must not be null.
  static std::string Content(iDataBuffer* buffer) {
    return std::string(buffer->GetData(), buffer->GetSize());
  }

  // Declared first and therefore destroyed last, after the references below it have been released.
  TempDir made{"kelvox-vfs"};
  fs::path root, data;
  csRef<iObjectRegistry> registry;
  csRef<ReportLog> log;
  csRef<iVFS> vfs;
};

// ---- reading the data set --------------------------------------------------

struct ReadCase {
  // Becomes part of the test's name, so it must be unique in its table and made of letters, digits
  // and underscores only. The same holds for the name or label of the other tables.
  const char* name;
  const char* path;
  const char* file;  // relative to the data directory
};

// VfsTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class VfsReadTest : public VfsTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(VfsReadTest, ReadsWholeFileWithTrailingZero) {
  UseDataDirOption();
  vfs = CreateVfs();
  ASSERT_TRUE(vfs);
  csRef<iDataBuffer> buffer(vfs->ReadFile(GetParam().path));
  ASSERT_TRUE(buffer) << vfs->GetLastError();
  EXPECT_EQ(Content(buffer), DataFiles().at(GetParam().file));
  // Reads one byte past the reported size on purpose: a buffer ends in a zero that GetSize does
  // not count, so text can be used as a C string.
  EXPECT_EQ(buffer->GetData()[buffer->GetSize()], '\0');
  // A successful read must leave no error text behind.
  EXPECT_STREQ(vfs->GetLastError(), "");
  EXPECT_TRUE(vfs->Exists(GetParam().path));
}

// The last two rows name the same file as the first. "//this/./level//world" comes down to
// /this/level/world, because empty and "." parts are dropped, and a missing leading slash is taken
// as given.
INSTANTIATE_TEST_SUITE_P(
    DataSet, VfsReadTest,
    ::testing::Values(ReadCase{"text", "/this/level/world", "level/world"},
                      ReadCase{"binary_with_zeros", "/this/model/ant.bin", "model/ant.bin"},
                      ReadCase{"empty", "/this/empty", "empty"},
                      ReadCase{"larger_than_a_read_chunk", "/this/music/long.ogg",
                               "music/long.ogg"},
                      ReadCase{"doubled_slashes_and_dots", "//this/./level//world", "level/world"},
                      ReadCase{"no_leading_slash", "this/level/world", "level/world"}),
    [](const auto& info) { return std::string(info.param.name); });

// The same files open for reading a piece at a time, in pieces that do not
// divide the file, then moved about.
TEST_P(VfsReadTest, OpensTheSameBytesForReadingInPieces) {
  constexpr size_t kPiece = 1000;
  UseDataDirOption();
  vfs = CreateVfs();
  ASSERT_TRUE(vfs);
  csRef<iFile> file(vfs->Open(GetParam().path));
  ASSERT_TRUE(file) << vfs->GetLastError();
  const std::string& expected = DataFiles().at(GetParam().file);
  EXPECT_EQ(file->GetSize(), expected.size());
  // The name is the path as the caller wrote it, with its doubled slashes and dots, and not the
  // tidied form.
  EXPECT_STREQ(file->GetName(), GetParam().path);

  std::string content;
  char piece[kPiece];
  while (size_t got = file->Read(piece, kPiece)) content.append(piece, got);
  EXPECT_EQ(content, expected);
  // The loop above ended on a Read that returned 0. For the empty file that is the very first
  // call, and the position stays 0.
  EXPECT_EQ(file->GetPos(), expected.size());
  EXPECT_STREQ(file->GetLastError(), "") << "the end of a file is no error";

  // For the large file this is 153600, followed by a full piece of 1000 bytes. For the 10-byte
  // file it is 5, and Read returns the 5 bytes left, just as substr stops at the end. For the
  // empty file both are empty.
  size_t middle = expected.size() / 2;
  ASSERT_TRUE(file->SetPos(middle)) << file->GetLastError();
  EXPECT_EQ(file->GetPos(), middle);
  size_t got = file->Read(piece, kPiece);
  EXPECT_EQ(std::string(piece, got), expected.substr(middle, kPiece));
  // One past the end is already refused, and the error names the path as it was opened.
  EXPECT_FALSE(file->SetPos(expected.size() + 1));
  EXPECT_NE(std::string(file->GetLastError()).find(GetParam().path), std::string::npos)
      << file->GetLastError();
}

// ---- paths that try to leave the data set ----------------------------------

struct RefusedCase {
  const char* name;
  const char* path;  // kRootToken stands for the temporary directory
};

// Every row runs through both tests of this fixture, so ReadFile and Open have to refuse the same
// paths, each with its own warning.
class VfsRefusedTest : public VfsTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(VfsRefusedTest, RefusesAndReportsNamingThePath) {
  UseDataDirOption();
  vfs = CreateVfs();
  ASSERT_TRUE(vfs);
  std::string path = Resolve(GetParam().path);

  csRef<iDataBuffer> buffer(vfs->ReadFile(path.c_str()));
  // The message after << is evaluated only when the expectation fails, that is when there is a
  // buffer, so Content never receives null here.
  EXPECT_FALSE(buffer) << "read: " << Content(buffer);
  EXPECT_NE(std::string(vfs->GetLastError()).find(path), std::string::npos) << vfs->GetLastError();
  // Counted before Exists is called, so the one warning is that of ReadFile. The log is new for
  // each test, which makes an exact count possible.
  EXPECT_EQ(log->Count(CS_REPORTER_SEVERITY_WARNING, path), 1);
  EXPECT_FALSE(vfs->Exists(path.c_str()));
}

// The paths with ".." are refused for holding it, wherever they lead: "/this/level/../level/world"
// would end at a file of the data set and still fails. "/this/../outside/secret.txt" would, taken
// from the data folder on disk, reach the real secret file. The two links have harmless names, so
// there the link itself must be noticed.
INSTANTIATE_TEST_SUITE_P(
    Escapes, VfsRefusedTest,
    ::testing::Values(RefusedCase{"parent_out_of_mount", "/this/../outside/secret.txt"},
                      RefusedCase{"parent_deep", "/this/level/../../outside/secret.txt"},
                      RefusedCase{"parent_staying_inside", "/this/level/../level/world"},
                      RefusedCase{"absolute_real_path", "@root/outside/secret.txt"},
                      RefusedCase{"real_path_of_data_file", "@root/data/level/world"},
                      RefusedCase{"file_link_out", "/this/leak"},
                      RefusedCase{"directory_link_out", "/this/leakdir/secret.txt"},
                      RefusedCase{"backslashes", "/this\\..\\outside\\secret.txt"},
                      RefusedCase{"drive_letter", "C:/outside/secret.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(VfsRefusedTest, OpenRefusesAndReportsNamingThePath) {
  UseDataDirOption();
  vfs = CreateVfs();
  ASSERT_TRUE(vfs);
  std::string path = Resolve(GetParam().path);
  EXPECT_FALSE(csRef<iFile>(vfs->Open(path.c_str())));
  EXPECT_NE(std::string(vfs->GetLastError()).find(path), std::string::npos) << vfs->GetLastError();
  EXPECT_EQ(log->Count(CS_REPORTER_SEVERITY_WARNING, path), 1);
}

// ---- missing files ----------------------------------------------------------

struct MissingCase {
  const char* label;
  const char* path;
};

// A missing file is an ordinary failure: the error text names it, but unlike a refused path it
// must not lead to a warning.
class VfsMissingTest : public VfsTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(VfsMissingTest, FailsNamingThePathWithoutWarning) {
  UseDataDirOption();
  vfs = CreateVfs();
  ASSERT_TRUE(vfs);
  csRef<iDataBuffer> buffer(vfs->ReadFile(GetParam().path));
  EXPECT_FALSE(buffer);
  EXPECT_NE(std::string(vfs->GetLastError()).find(GetParam().path), std::string::npos)
      << vfs->GetLastError();
  // The empty needle matches any text, so this rules out every warning from the VFS and not just
  // one about this path.
  EXPECT_EQ(log->Count(CS_REPORTER_SEVERITY_WARNING, ""), 0);
  EXPECT_FALSE(csRef<iFile>(vfs->Open(GetParam().path)));
  EXPECT_NE(std::string(vfs->GetLastError()).find(GetParam().path), std::string::npos)
      << vfs->GetLastError();
}

// "/this/level" and "/this" do exist, but as folders, and reading or opening them as files fails
// in the same quiet way as a name that is not there.
INSTANTIATE_TEST_SUITE_P(Missing, VfsMissingTest,
                         ::testing::Values(MissingCase{"file", "/this/level/nothing"},
                                           MissingCase{"folder_on_the_way", "/this/nodir/world"},
                                           MissingCase{"a_folder", "/this/level"},
                                           MissingCase{"the_mount_point", "/this"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(VfsTest, ExistsTellsFilesAndDirectoriesFromMissingOnes) {
  UseDataDirOption();
  vfs = CreateVfs();
  ASSERT_TRUE(vfs);
  // A folder counts as existing, although ReadFile and Open fail on the same path.
  EXPECT_TRUE(vfs->Exists("/this/level"));
  EXPECT_TRUE(vfs->Exists("/this/level/world"));
  EXPECT_FALSE(vfs->Exists("/this/level/nothing"));
  // Looks at all entries and not through Count, so a report of any severity or from any id would
  // fail the test.
  EXPECT_EQ(log->entries.size(), 0u) << "Exists reports nothing";
}

// ---- mounting -----------------------------------------------------------------

struct MountCase {
  const char* name;
  const char* realPath;  // kRootToken stands for the temporary directory
  const char* cwd;       // current directory while mounting, relative to the root
};

class VfsMountTest : public VfsTest, public ::testing::WithParamInterface<MountCase> {};

// The rows are different ways to write one directory, root/data. For example "$.$/data$/" with the
// root as current directory gives root/data/, and "@root$/data$/" does not depend on the current
// directory at all.
TEST_P(VfsMountTest, MountsRealPathSpellings) {
  UseDataDirOption();  // the same directory is also /this
  vfs = CreateVfs();
  ASSERT_TRUE(vfs);
  {
    ScopedCurrentDir cwd(root / GetParam().cwd);
    // The mount point is given without a leading slash and is read below as /cel.
    ASSERT_TRUE(vfs->Mount("cel", Resolve(GetParam().realPath).c_str())) << vfs->GetLastError();
  }
  // The current directory is back where it was; the mount must not follow it.
  csRef<iDataBuffer> viaCel(vfs->ReadFile("/cel/level/world"));
  ASSERT_TRUE(viaCel) << vfs->GetLastError();
  EXPECT_EQ(Content(viaCel), DataFiles().at("level/world"));
  // Reads through the first mount point as well: mounting one directory a second time must add a
  // name for it and not take the old one away.
  csRef<iDataBuffer> viaThis(vfs->ReadFile("/this/model/ant.bin"));
  ASSERT_TRUE(viaThis) << vfs->GetLastError();
  EXPECT_EQ(Content(viaThis), DataFiles().at("model/ant.bin"));
}

// The last row shows that ".." is accepted in the real path of a mount, as "outside/../data" from
// the root is root/data, while it is refused in the paths that are read.
INSTANTIATE_TEST_SUITE_P(Syntax, VfsMountTest,
                         ::testing::Values(MountCase{"current_dir", "$.$/", "data"},
                                           MountCase{"current_dir_subdir", "$.$/data$/", "."},
                                           MountCase{"cs_separators", "@root$/data$/", "outside"},
                                           MountCase{"plain_absolute", "@root/data", "outside"},
                                           MountCase{"plain_trailing_slash", "@root/data/",
                                                     "outside"},
                                           MountCase{"plain_relative", "outside/../data", "."}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the "cel" mount of the folder the game starts in ---------------------------

// Start-up mounts the current folder at /cel as the game does, for billboard
// images; nothing reached through it may leave that folder.
struct CelCase {
  const char* name;
  const char* path;  // kRootToken stands for the temporary directory
  // Rows with true are compared with the content of level/world, so they have to name that file.
  bool reads;
};

class VfsCelMountTest : public VfsTest, public ::testing::WithParamInterface<CelCase> {};

TEST_P(VfsCelMountTest, ReadsOnlyInsideTheCurrentFolder) {
  // Neither options nor a command line are registered, so the test itself adds only the mount at
  // /cel.
  vfs = CreateVfs();
  ASSERT_TRUE(vfs);
  {
    ScopedCurrentDir cwd(data);
    ASSERT_TRUE(vfs->Mount("cel", "$.$/")) << vfs->GetLastError();
  }
  std::string path = Resolve(GetParam().path);
  csRef<iDataBuffer> buffer(vfs->ReadFile(path.c_str()));
  if (GetParam().reads) {
    ASSERT_TRUE(buffer) << vfs->GetLastError();
    EXPECT_EQ(Content(buffer), DataFiles().at("level/world"));
    return;
  }
  EXPECT_FALSE(buffer) << "read: " << Content(buffer);
  EXPECT_NE(std::string(vfs->GetLastError()).find(path), std::string::npos) << vfs->GetLastError();
  EXPECT_FALSE(vfs->Exists(path.c_str()));
}

// With the root at /tmp/t, "/cel/@root/outside/secret.txt" becomes
// "/cel//tmp/t/outside/secret.txt", which must be looked up below the mounted folder and not as a
// path of the host. The test asks for an error naming the path but, unlike VfsRefusedTest, counts
// no warnings.
INSTANTIATE_TEST_SUITE_P(
    Names, VfsCelMountTest,
    ::testing::Values(CelCase{"inside", "/cel/level/world", true},
                      CelCase{"inside_with_dots", "/cel/./level//world", true},
                      CelCase{"parent_out", "/cel/../outside/secret.txt", false},
                      CelCase{"parent_deep", "/cel/level/../../outside/secret.txt", false},
                      CelCase{"parent_back_in", "/cel/level/../level/world", false},
                      CelCase{"file_link_out", "/cel/leak", false},
                      CelCase{"directory_link_out", "/cel/leakdir/secret.txt", false},
                      CelCase{"host_path", "@root/outside/secret.txt", false},
                      CelCase{"host_path_under_the_mount", "/cel/@root/outside/secret.txt", false},
                      CelCase{"backslashes", "/cel\\..\\outside\\secret.txt", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VfsTest, AFileOverTheSizeLimitIsRefusedUnread) {
  UseDataDirOption();
  vfs = CreateVfs();
  ASSERT_TRUE(vfs);
  // Sparse: 65 MB that take no room on the disk.
  WriteFile(data / "huge.png", "");
  // resize_file needs an existing file, hence the empty one written first. 65 << 20 is 68157440
  // bytes, one megabyte over the limit of 67108864.
  fs::resize_file(data / "huge.png", 65u << 20);
  csRef<iDataBuffer> buffer(vfs->ReadFile("/this/huge.png"));
  EXPECT_FALSE(buffer);
  // The expected text includes the quoted path and the limit, so a change to the message or to the
  // limit has to be made here too.
  EXPECT_NE(std::string(vfs->GetLastError()).find("'/this/huge.png': it is larger than 64 MB"),
            std::string::npos)
      << vfs->GetLastError();
}

TEST_F(VfsTest, AFileThatIsThereButUnreadableIsNotCalledMissing) {
  // Permission bits do not hold root back, so the read would succeed and the test would prove
  // nothing.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  UseDataDirOption();
  vfs = CreateVfs();
  ASSERT_TRUE(vfs);
  fs::permissions(data / "level", fs::perms::none);
  csRef<iDataBuffer> buffer(vfs->ReadFile("/this/level/world"));
  // Given back before any check, so the folder can be entered again when the temporary directory
  // is removed, whatever the checks find.
  fs::permissions(data / "level", fs::perms::owner_all);
  EXPECT_FALSE(buffer);
  EXPECT_EQ(std::string(vfs->GetLastError()).find("no such file"), std::string::npos)
      << vfs->GetLastError();
}

TEST_F(VfsTest, MountFailuresNameTheDirectory) {
  vfs = CreateVfs();
  ASSERT_TRUE(vfs);
  // One path does not exist and the other is a regular file. Both must fail, with the path in the
  // error as it was passed.
  for (std::string bad : {Resolve("@root/absent"), Resolve("@root/outside/secret.txt")}) {
    EXPECT_FALSE(vfs->Mount("/m", bad.c_str())) << bad;
    EXPECT_NE(std::string(vfs->GetLastError()).find(bad), std::string::npos) << vfs->GetLastError();
  }
  EXPECT_FALSE(vfs->Mount("/..", data.c_str())) << "a mount point above the root";
}

TEST_F(VfsTest, UnmountTakesTheDirectoryAway) {
  // Made without a data directory, so the files seen under /extra can come only from the mounts
  // below.
  vfs = CreateVfs();
  ASSERT_TRUE(vfs);
  std::string outside = (root / "outside").string();
  ASSERT_TRUE(vfs->Mount("/extra", outside.c_str()));
  EXPECT_TRUE(csRef<iDataBuffer>(vfs->ReadFile("/extra/secret.txt")));
  EXPECT_TRUE(vfs->Unmount("/extra", outside.c_str()));
  EXPECT_FALSE(csRef<iDataBuffer>(vfs->ReadFile("/extra/secret.txt")));
  EXPECT_FALSE(vfs->Unmount("/extra", outside.c_str())) << "already gone";

  // Without a real path, every directory at the mount point goes.
  ASSERT_TRUE(vfs->Mount("/extra", outside.c_str()));
  ASSERT_TRUE(vfs->Mount("/extra", data.c_str()));
  // Two directories at one mount point are seen as one tree: secret.txt comes from outside and
  // level/world from data.
  EXPECT_TRUE(vfs->Exists("/extra/secret.txt") && vfs->Exists("/extra/level/world"));
  EXPECT_TRUE(vfs->Unmount("/extra", nullptr));
  EXPECT_FALSE(vfs->Exists("/extra/secret.txt") || vfs->Exists("/extra/level/world"));
}

// ---- choosing the data directory ---------------------------------------------

TEST_F(VfsTest, DataDirOptionThatIsNoDirectoryFailsWithError) {
  for (std::string bad : {Resolve("@root/absent"), Resolve("@root/outside/secret.txt")}) {
    // In the second round the options of the first are still registered and have to go before
    // UseDataDir can register new ones. In the first round there is nothing under this name yet.
    registry->Unregister(registry->Get("iFrameworkOptions"), "iFrameworkOptions");
    UseDataDir(bad);
    EXPECT_FALSE(CreateVfs()) << bad;
    // The log is kept over both rounds. The exact count still holds because neither of the two
    // paths contains the other.
    EXPECT_EQ(log->Count(CS_REPORTER_SEVERITY_ERROR, bad), 1) << bad;
  }
}

TEST_F(VfsTest, DataBesideTheProgramIsMountedWithoutOption) {
  csRef<iCommandLineParser> cmdline;
  // With the root as program directory, root/data is the "data" folder beside the program. The
  // object must be registered before CreateVfs, like the options.
  cmdline.AttachNew(csPtr<iCommandLineParser>(new FakeCommandLine(root.string() + "/")));
  registry->Register(cmdline, "iCommandLineParser");
  vfs = CreateVfs();
  ASSERT_TRUE(vfs);
  csRef<iDataBuffer> buffer(vfs->ReadFile("/this/level/world"));
  ASSERT_TRUE(buffer) << vfs->GetLastError();
  EXPECT_EQ(Content(buffer), DataFiles().at("level/world"));
}

TEST_F(VfsTest, DataDirOptionWinsOverDataBesideTheProgram) {
  csRef<iCommandLineParser> cmdline;
  cmdline.AttachNew(csPtr<iCommandLineParser>(new FakeCommandLine(root.string() + "/")));
  registry->Register(cmdline, "iCommandLineParser");
  // This folder has no level/startmenu, so a directory named by the option is mounted without the
  // check for the menu map that the search makes. The complete set in root/data, beside the
  // program, would win if the option were ignored.
  UseDataDir((root / "outside").string());
  vfs = CreateVfs();
  ASSERT_TRUE(vfs);
  csRef<iDataBuffer> secret(vfs->ReadFile("/this/secret.txt"));
  ASSERT_TRUE(secret) << vfs->GetLastError();
  EXPECT_EQ(Content(secret), kSecret);
  // The option replaces the search and does not add to it: the data beside the program must not be
  // visible as well.
  EXPECT_FALSE(vfs->Exists("/this/level/world"));
}

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  // Only the pointer to the name is kept, so it must outlive the object; the tests pass literals.
  ScopedEnv(const char* name, const std::string& value) : name(name) {
    // The old value is copied before setenv, which may invalidate what getenv returned. An empty
    // optional means the variable was not set, which differs from set to an empty string, and the
    // destructor then removes it again.
    if (const char* old = getenv(name)) saved = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (saved)
      setenv(name, saved->c_str(), 1);
    else
      unsetenv(name);
  }

 private:
  const char* name;
  std::optional<std::string> saved;
};

// Where the data set is found without --data-dir: each row lays out some of
// the places (relative to the test's root, which is also the current
// directory; the program lives in prefix/bin) and names the one that must be
// mounted. A place that is there but holds no data set is passed over: with
// one warning naming it when it holds a few files without the menu map, in
// silence when it is empty or holds only the player's scores (the game makes
// $XDG_DATA_HOME/kelvox for them).
struct DataSearchCase {
  // Also steers the test: a label containing "Scores" makes it put a scores file into the first
  // folder of `empty`, so such a row needs at least one there.
  const char* label;
  std::vector<const char*> dataSets;  // folders holding the menu map
  std::vector<const char*> empty;     // before the chosen one: empty, or only the scores
  std::vector<const char*> partial;   // folders before it with a level but no menu map
  const char* chosen;                 // "" when nothing is mounted
  const char* xdgHome = "@root/home";
  // The relative entry in the middle is part of the default, so rows that leave this alone also
  // check that it is skipped without a report.
  const char* xdgDirs = "@root/system1:relative:@root/system2";
};

class DataSearchTest : public VfsTest, public testing::WithParamInterface<DataSearchCase> {};

TEST_P(DataSearchTest, MountsTheFirstDataSetInOrder) {
  const DataSearchCase& row = GetParam();
  for (const char* dir : row.dataSets) {
    // Each data set holds its own folder name in this file, so reading /this/which tells which one
    // was mounted.
    WriteFile(root / dir / "which", dir);
    WriteFile(root / dir / "level" / "startmenu", "<world/>");
  }
  for (const char* dir : row.empty) fs::create_directories(root / dir);
  if (std::string(row.label).find("Scores") != std::string::npos)
    WriteFile(root / row.empty.front() / "scores", "42 2026-12-18T09:30:05Z\n");
  for (const char* dir : row.partial) WriteFile(root / dir / "level" / "world", "<world/>");
  // A relative entry would be resolved from here: "relative" would lead to root/relative/kelvox,
  // which one row fills with a complete data set as bait.
  ScopedCurrentDir inRoot(root);
  // HOME is the fallback when XDG_DATA_HOME cannot be used. Pointing it into the temporary tree
  // also keeps the real home folder of whoever runs the tests out of the search.
  ScopedEnv home("HOME", (root / "user").string());
  ScopedEnv xdgHome("XDG_DATA_HOME", Resolve(row.xdgHome));
  ScopedEnv xdgDirs("XDG_DATA_DIRS", Resolve(row.xdgDirs));
  csRef<iCommandLineParser> cmdline;
  cmdline.AttachNew(
      csPtr<iCommandLineParser>(new FakeCommandLine((root / "prefix" / "bin").string() + "/")));
  registry->Register(cmdline, "iCommandLineParser");
  vfs = CreateVfs();
  ASSERT_TRUE(vfs);
  if (*row.chosen) {
    csRef<iDataBuffer> which(vfs->ReadFile("/this/which"));
    ASSERT_TRUE(which) << vfs->GetLastError();
    EXPECT_EQ(Content(which), row.chosen);
    // The VFS gives the path with links resolved, so the expected one goes through canonical too;
    // the temporary directory may itself be reached through a link.
    EXPECT_EQ(vfs->GetRealPath("/this"), fs::canonical(root / row.chosen).string());
  } else {
    EXPECT_EQ(vfs->GetRealPath("/this"), "");
  }
  const std::vector<const char*>& passedOver = row.partial;
  for (const char* dir : passedOver)
    EXPECT_EQ(log->Count(CS_REPORTER_SEVERITY_WARNING, fs::canonical(root / dir).string()), 1)
        << dir;
  // Counts every report, so together with the loop it proves that empty folders, folders with only
  // scores and places that do not exist caused none.
  EXPECT_EQ(log->entries.size(), passedOver.size()) << "one warning per folder passed over";
}

// The order is share/kelvox next to the program's bin folder, then $XDG_DATA_HOME/kelvox, then
// kelvox in each entry of $XDG_DATA_DIRS, then data beside the program. In GoodSetLaterInTheList
// the empty home/kelvox is passed over silently, system1 costs one warning, and system2 is mounted
// before prefix/bin/data is reached. With the relative "relhome", the search falls back to
// $HOME/.local/share.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DataSearchTest,
    testing::Values(
        DataSearchCase{"InstalledBeforeXdgAndBuildTree",
                       {"prefix/share/kelvox", "home/kelvox", "prefix/bin/data"},
                       {},
                       {},
                       "prefix/share/kelvox"},
        DataSearchCase{
            "XdgHomeBeforeXdgDirs", {"home/kelvox", "system1/kelvox"}, {}, {}, "home/kelvox"},
        DataSearchCase{
            "XdgDirsInTheirOrder", {"system2/kelvox", "system1/kelvox"}, {}, {}, "system1/kelvox"},
        DataSearchCase{
            "XdgBeforeBuildTree", {"system2/kelvox", "prefix/bin/data"}, {}, {}, "system2/kelvox"},
        DataSearchCase{"BuildTreeLast", {"prefix/bin/data"}, {}, {}, "prefix/bin/data"},
        DataSearchCase{"ScoresOnlyXdgHomeIsPassedOverQuietly",
                       {"system1/kelvox"},
                       {"home/kelvox"},
                       {},
                       "system1/kelvox"},
        DataSearchCase{"PartialXdgHomeIsPassedOver",
                       {"system2/kelvox"},
                       {},
                       {"home/kelvox"},
                       "system2/kelvox"},
        DataSearchCase{"GoodSetLaterInTheList",
                       {"system2/kelvox", "prefix/bin/data"},
                       {"home/kelvox"},
                       {"system1/kelvox"},
                       "system2/kelvox"},
        // Relative entries would name folders under the current directory.
        DataSearchCase{"RelativeEntriesAreIgnored",
                       {"relhome/kelvox", "relative/kelvox", "user/.local/share/kelvox"},
                       {},
                       {},
                       "user/.local/share/kelvox",
                       "relhome",
                       "relative:@root/system2"},
        DataSearchCase{"AFolderNamedTwiceIsPassedOverOnce",
                       {"system2/kelvox"},
                       {},
                       {"system1/kelvox"},
                       "system2/kelvox",
                       "@root/system1",
                       "@root/system1:@root/system2"},
        DataSearchCase{
            "NothingFound", {}, {"home/kelvox"}, {"system1/kelvox", "prefix/bin/data"}, ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(VfsTest, NoDataFoundLeavesThisEmptyWithoutAReport) {
  // None of the folders named here or beside the program is created. The fixture's own root/data
  // is not found, because the program directory is root/prefix/bin.
  ScopedEnv home("XDG_DATA_HOME", (root / "home").string());
  ScopedEnv dirs("XDG_DATA_DIRS", (root / "system").string());
  csRef<iCommandLineParser> cmdline;
  cmdline.AttachNew(
      csPtr<iCommandLineParser>(new FakeCommandLine((root / "prefix" / "bin").string() + "/")));
  registry->Register(cmdline, "iCommandLineParser");
  vfs = CreateVfs();
  ASSERT_TRUE(vfs);
  EXPECT_EQ(vfs->GetRealPath("/this"), "");
  EXPECT_TRUE(log->entries.empty()) << "the application says what it misses";
}

TEST_F(VfsTest, InitialisesWithoutCommandLine) {
  // The registry holds neither a command line nor options here, and Initialize must cope with both
  // being absent.
  vfs = CreateVfs();
  EXPECT_TRUE(vfs);
}

// ---- PhysicsFS is one per process ----------------------------------------------

TEST_F(VfsTest, RecreatedObjectReadsAgainAndLeavesNothingBehind) {
  UseDataDirOption();
  for (int round = 0; round < 3; ++round) {
    // Local to the loop, so each round destroys its object and the next has to start PhysicsFS
    // again. The fixture's vfs stays null, or it would keep PhysicsFS running at the check below.
    csRef<iVFS> fresh(CreateVfs());
    ASSERT_TRUE(fresh) << "round " << round;
    EXPECT_TRUE(csRef<iDataBuffer>(fresh->ReadFile("/this/level/world"))) << "round " << round;
  }
  EXPECT_FALSE(PHYSFS_isInit()) << "the last VFS object shuts PhysicsFS down";
}

TEST_F(VfsTest, LiveObjectsKeepTheirMountsWhenAnotherDies) {
  UseDataDirOption();
  csRef<iVFS> first(CreateVfs());
  csRef<iVFS> second(CreateVfs());
  ASSERT_TRUE(first && second);
  // Mounted through the first object only, while /this is mounted by both. That difference decides
  // what must remain once the first is gone.
  ASSERT_TRUE(first->Mount("/extra", (root / "outside").c_str()));
  EXPECT_TRUE(csRef<iDataBuffer>(second->ReadFile("/extra/secret.txt")))
      << "PhysicsFS mounts are shared";

  first = nullptr;
  EXPECT_TRUE(PHYSFS_isInit());
  EXPECT_TRUE(csRef<iDataBuffer>(second->ReadFile("/this/level/world")))
      << "/this was mounted by both, and one user is left";
  EXPECT_FALSE(csRef<iDataBuffer>(second->ReadFile("/extra/secret.txt")))
      << "the dead object's own mount went with it";

  second = nullptr;
  EXPECT_FALSE(PHYSFS_isInit());
}

// PhysicsFS closes every handle when it shuts down and will not unmount a
// directory with a file open in it: an open file keeps both, and gives them
// up when it closes.
TEST_F(VfsTest, AnOpenFileOutlivesItsVfsAndAnUnmount) {
  UseDataDirOption();
  vfs = CreateVfs();
  ASSERT_TRUE(vfs);
  std::string outside = (root / "outside").string();
  ASSERT_TRUE(vfs->Mount("/extra", outside.c_str()));
  csRef<iFile> secret(vfs->Open("/extra/secret.txt"));
  csRef<iFile> music(vfs->Open("/this/music/long.ogg"));
  ASSERT_TRUE(secret && music) << vfs->GetLastError();
  // Succeeds although secret.txt is still open from this directory; the real removal has to wait
  // for the file.
  EXPECT_TRUE(vfs->Unmount("/extra", outside.c_str()));
  vfs = nullptr;
  ASSERT_TRUE(PHYSFS_isInit());

  auto readAll = [](iFile* file) {
    std::string bytes(file->GetSize(), '\0');
    // Cut to what Read returned, so a short read shows as a difference instead of being hidden by
    // filler zeros.
    bytes.resize(file->Read(bytes.data(), bytes.size()));
    return bytes;
  };
  EXPECT_EQ(readAll(secret), kSecret);
  EXPECT_EQ(readAll(music), DataFiles().at("music/long.ogg"));
  // Both files have to be closed, since each of them alone keeps PhysicsFS running now that the
  // VFS object is gone.
  secret = nullptr;
  music = nullptr;
  EXPECT_FALSE(PHYSFS_isInit()) << "the last file closed shuts PhysicsFS down";

  vfs = CreateVfs();
  ASSERT_TRUE(vfs);
  EXPECT_FALSE(vfs->Exists("/extra/secret.txt")) << "the unmount took effect once the file closed";
}

// ---- joining paths ---------------------------------------------------------------

struct JoinCase {
  const char* label;
  const char* dir;
  const char* relative;
  const char* expected;  // null: the join climbs above the root
};

// GoogleTest finds this through the namespace of JoinCase, so it must stay in the same one;
// otherwise a failing row would be printed as raw bytes.
void PrintTo(const JoinCase& c, std::ostream* os) {
  *os << '"' << c.dir << "\" + \"" << c.relative << '"';
}

// Joining works on text alone, so these tests need neither the fixture's files nor a VFS.
class VfsJoinPathTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(VfsJoinPathTest, Joins) {
  const JoinCase& c = GetParam();
  // The start value differs from every expected result, so a join that returned true without
  // writing `out` would be noticed.
  std::string out = "untouched";
  bool ok = csVfsJoinPath(c.dir, c.relative, out);
  if (c.expected) {
    ASSERT_TRUE(ok);
    EXPECT_EQ(out, c.expected);
  } else {
    EXPECT_FALSE(ok) << "gave " << out;
  }
}

// Here ".." is worked out, while ReadFile refuses it, so a relative name has to be joined before
// it is read. "/a/b" with "c/../../d" goes to /a/b/c, /a/b, /a and then /a/d. "a/../../../.." from
// /this/level passes /this/level, /this and /, and its fourth step up fails. An absolute second
// path makes the first one irrelevant.
INSTANTIATE_TEST_SUITE_P(
    Table, VfsJoinPathTest,
    ::testing::Values(
        JoinCase{"plain", "/this/model", "ant.cfg", "/this/model/ant.cfg"},
        JoinCase{"trailing_slash_and_subfolder", "/this/model/", "skin/ant.png",
                 "/this/model/skin/ant.png"},
        JoinCase{"climbs_one_up", "/this/level", "../model/fire", "/this/model/fire"},
        JoinCase{"dots_in_place", "/this/level", "./a/./b/.", "/this/level/a/b"},
        JoinCase{"doubled_slashes", "/this//level", "a//b", "/this/level/a/b"},
        JoinCase{"empty_relative", "/this/level", "", "/this/level"},
        JoinCase{"absolute_relative", "/this/level", "/this/music/x.ogg", "/this/music/x.ogg"},
        JoinCase{"absolute_with_dots", "/this/level", "/this/../cel//x", "/cel/x"},
        JoinCase{"climbs_past_its_own_folder", "/a/b", "c/../../d", "/a/d"},
        JoinCase{"up_to_the_root", "/this", "..", "/"}, JoinCase{"dot_at_the_root", "/", ".", "/"},
        JoinCase{"above_the_root", "/this", "../..", nullptr},
        JoinCase{"above_the_root_from_the_root", "/", "..", nullptr},
        JoinCase{"far_above_the_root", "/this/level", "../../../etc/passwd", nullptr},
        JoinCase{"absolute_above_the_root", "/this/level", "/../etc/passwd", nullptr},
        JoinCase{"above_the_root_after_a_folder", "/this/level", "a/../../../..", nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- data buffers ---------------------------------------------------------------

TEST(DataBufferTest, HoldsBytesWithUncountedZero) {
  // The empty buffer is the edge case: its size is 0, yet the zero at index 0 must be readable.
  // The other has a zero inside, which must count towards its size of 4.
  for (std::string bytes : {std::string(), std::string("ab\0c", 4)}) {
    csRef<iDataBuffer> buffer(csCreateDataBuffer(std::vector<char>(bytes.begin(), bytes.end())));
    ASSERT_EQ(buffer->GetSize(), bytes.size());
    EXPECT_EQ(std::string(buffer->GetData(), buffer->GetSize()), bytes);
    EXPECT_EQ(buffer->GetData()[bytes.size()], '\0');
  }
}

}  // namespace
