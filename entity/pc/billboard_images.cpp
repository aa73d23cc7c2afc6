/*
 * Keeps a path-to-picture table of weak references, so a path whose picture has died reads as null
 * until Released erases it.
 */
#include "entity/pc/billboard_images.h"

csRef<iTextureHandle> celBillboardImages::Find(const std::string& path) const {
  auto it = pictures.find(path);
  if (it == pictures.end()) return nullptr;
  return csRef<iTextureHandle>(static_cast<iTextureHandle*>(it->second));
}

void celBillboardImages::Add(const std::string& path, iTextureHandle* picture) {
  pictures[path] = picture;
}

void celBillboardImages::Released(const std::string& path) {
  auto it = pictures.find(path);
  // The caller must drop its own reference first, or the entry still counts as alive and stays.
  if (it != pictures.end() && !it->second) pictures.erase(it);
}
