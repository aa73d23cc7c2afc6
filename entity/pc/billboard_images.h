// The pictures of the billboards alive, by VFS path: billboards that name
// the same file show one picture (and one texture) while any of them lives.
// It holds no picture itself, and forgets a path once no billboard shows it.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/api/graphics.h"

class celBillboardImages {
 public:
  // The picture of `path` a live billboard shows, or null.
  csRef<iTextureHandle> Find(const std::string& path) const;
  void Add(const std::string& path, iTextureHandle* picture);
  // A billboard let go of its picture of `path`: forgets the path if that
  // was the last one.
  void Released(const std::string& path);
  size_t Size() const { return pictures.size(); }

 private:
  std::unordered_map<std::string, csWeakRef<iTextureHandle>> pictures;
};
