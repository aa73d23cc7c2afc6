/*
 * Turns a skeleton, mesh, material or animation file from the VFS into a Cal3D object. The four
 * public methods take the same path: Read copies the file into a string, then Load tells XML from
 * binary by content, runs the matching prescan and only then hands the bytes to CalLoader. They
 * differ just in the kind, the XML extension and the CalLoader function, which they pass as a pair
 * of lambdas, one for a stream and one for a file name. The VFS path is not put into `error` here;
 * csLoadCal3DModel adds it.
 */
#include "engine/cal3d/cal3d_files.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/api/vfs.h"
#include "engine/cal3d/cal3d_prescan.h"

namespace {

// Cal3D picks its XML reader by these file name extensions.
constexpr const char* kSkeletonXml = ".xsf";
constexpr const char* kMeshXml = ".xmf";
constexpr const char* kMaterialXml = ".xrf";
constexpr const char* kAnimationXml = ".xaf";

// Goes by the content, so the file's own extension plays no part. strchr also finds the NUL that
// ends its set, hence the separate NUL test below: without it, leading NUL bytes would be skipped
// as white space. Empty input counts as binary.
bool LooksLikeXml(const std::string& bytes) {
  size_t i = 0;
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;  // UTF-8 byte order mark
  while (i < bytes.size() && std::strchr(" \t\r\n", bytes[i]) && bytes[i] != '\0') ++i;
  return i < bytes.size() && bytes[i] == '<';
}

// Reads Cal3D's global last error, so it has to run before another CalLoader call can replace it.
std::string CalErrorText() {
  std::string text = CalError::getLastErrorDescription();
  const std::string& detail = CalError::getLastErrorText();
  if (!detail.empty()) text += " (" + detail + ")";
  return text;
}

// A file only this process uses, removed when it goes out of scope.
class TempFile {
 public:
  TempFile(const std::string& bytes, const char* extension) {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) dir = "/tmp";
    std::string pattern = (dir / "kelvox-cal3d-XXXXXX").string() + extension;
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemps fills in the six X's in place, so it needs a writable, NUL-terminated copy of the
    // pattern, and the suffix length to find them: 4 for ".xsf".
    int fd = mkstemps(name.data(), static_cast<int>(std::strlen(extension)));
    if (fd < 0) return;
    // Set as soon as the file exists, so the destructor removes it even when the writing below
    // fails.
    path = name.data();
    size_t written = 0;
    // write may take fewer bytes than asked for, so each round goes on from `written`. An error
    // ends the loop early and leaves `ok` false.
    while (written < bytes.size()) {
      ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
      if (n <= 0) break;
      written += static_cast<size_t>(n);
    }
    ok = written == bytes.size();
    ::close(fd);
  }
  ~TempFile() {
    if (!path.empty()) ::unlink(path.c_str());
  }
  // A copy would unlink the same path, perhaps while the other object still needs the file.
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool Ok() const { return ok; }
  const std::string& Path() const { return path; }

 private:
  std::string path;
  bool ok = false;
};

// Loads one Cal3D object of `kind` from `bytes`, once the prescan has passed
// them: binary from a stream, XML through a temporary file with
// `xmlExtension`. Should Cal3D still throw (std::bad_alloc,
// std::length_error), that is a bad file too, not a crash.
template <class Ptr, class FromStream, class FromFile>
Ptr Load(const std::string& bytes, csCal3DFileKind kind, const char* xmlExtension,
         FromStream fromStream, FromFile fromFile, std::string& error) {
  const bool xml = LooksLikeXml(bytes);
  std::string why;
  // An empty file gets through here as binary: the prescan finds no header and leaves the refusal
  // to Cal3D.
  if (!(xml ? csPrescanCal3DXml(kind, bytes, why) : csPrescanCal3DBinary(kind, bytes, why))) {
    error = "damaged file: " + why;
    return Ptr();
  }
  Ptr loaded;
  try {
    if (xml) {
      // Lives until the end of this block, so the file exists while fromFile reads it and is
      // removed on a return or an exception too.
      TempFile file(bytes, xmlExtension);
      if (!file.Ok()) {
        error = "cannot stage the file for Cal3D's XML reader";
        return Ptr();
      }
      loaded = fromFile(file.Path());
    } else {
      std::istringstream in(bytes, std::ios::in | std::ios::binary);
      loaded = fromStream(in);
    }
  } catch (const std::exception& e) {
    error = std::string("damaged file, Cal3D gave up reading it (") + e.what() + ")";
    return Ptr();
  }
  if (!loaded) error = CalErrorText();
  return loaded;
}

}  // namespace

bool csCal3DFiles::Read(const std::string& path, std::string& bytes, std::string& error) {
  csRef<iDataBuffer> data = vfs ? csRef<iDataBuffer>(vfs->ReadFile(path.c_str())) : nullptr;
  if (!data) {
    error = std::string("cannot read the file (") + (vfs ? vfs->GetLastError() : "no file system") +
            ")";
    return false;
  }
  // Copied by size, so NUL bytes in binary files survive and `bytes` outlasts the VFS buffer.
  bytes.assign(data->GetData(), data->GetSize());
  return true;
}

CalCoreSkeletonPtr csCal3DFiles::Skeleton(const std::string& path, std::string& error) {
  std::string bytes;
  if (!Read(path, bytes, error)) return CalCoreSkeletonPtr();
  return Load<CalCoreSkeletonPtr>(
      bytes, csCal3DFileKind::Skeleton, kSkeletonXml,
      [](std::istream& in) { return CalLoader::loadCoreSkeleton(in); },
      [](const std::string& file) { return CalLoader::loadCoreSkeleton(file); }, error);
}

CalCoreMeshPtr csCal3DFiles::Mesh(const std::string& path, std::string& error) {
  std::string bytes;
  if (!Read(path, bytes, error)) return CalCoreMeshPtr();
  return Load<CalCoreMeshPtr>(
      bytes, csCal3DFileKind::Mesh, kMeshXml,
      [](std::istream& in) { return CalLoader::loadCoreMesh(in); },
      [](const std::string& file) { return CalLoader::loadCoreMesh(file); }, error);
}

CalCoreMaterialPtr csCal3DFiles::Material(const std::string& path, std::string& error) {
  std::string bytes;
  if (!Read(path, bytes, error)) return CalCoreMaterialPtr();
  return Load<CalCoreMaterialPtr>(
      bytes, csCal3DFileKind::Material, kMaterialXml,
      [](std::istream& in) { return CalLoader::loadCoreMaterial(in); },
      [](const std::string& file) { return CalLoader::loadCoreMaterial(file); }, error);
}

// `skeleton` goes straight to CalLoader; the lambdas holding the pointer run before this returns.
CalCoreAnimationPtr csCal3DFiles::Animation(const std::string& path, CalCoreSkeleton* skeleton,
                                            std::string& error) {
  std::string bytes;
  if (!Read(path, bytes, error)) return CalCoreAnimationPtr();
  return Load<CalCoreAnimationPtr>(
      bytes, csCal3DFileKind::Animation, kAnimationXml,
      [skeleton](std::istream& in) { return CalLoader::loadCoreAnimation(in, skeleton); },
      [skeleton](const std::string& file) { return CalLoader::loadCoreAnimation(file, skeleton); },
      error);
}
