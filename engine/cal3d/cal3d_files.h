// Reads Cal3D's files (binary or XML) from the VFS. Engine-internal.
//
// Cal3D 0.11 reads its binary formats from a stream but its XML formats only
// from a file name, so an XML file goes through a private temporary file
// that is removed as soon as Cal3D has read it.
#pragma once

#include <cal3d/cal3d.h>

#include <string>

struct iVFS;

class csCal3DFiles {
 public:
  explicit csCal3DFiles(iVFS* vfs) : vfs(vfs) {}

  // Each returns an empty pointer with `error` set when the file cannot be
  // read or Cal3D rejects it.
  CalCoreSkeletonPtr Skeleton(const std::string& path, std::string& error);
  CalCoreMeshPtr Mesh(const std::string& path, std::string& error);
  CalCoreMaterialPtr Material(const std::string& path, std::string& error);
  CalCoreAnimationPtr Animation(const std::string& path, CalCoreSkeleton* skeleton,
                                std::string& error);

 private:
  bool Read(const std::string& path, std::string& bytes, std::string& error);

  iVFS* vfs;
};
