// The loader: maps into the engine, sounds into wrappers.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/api/ref.h"

struct iSndSysWrapper;
struct iRegion;
namespace pugi {
class xml_node;
}

// The elements of a map that the engine does not read itself: the layers
// above keep their own things (entities, behaviours) in the same file. The
// loader reads and parses a map once and hands these over.
class iMapElementHandler {
 public:
  // True for the names of the <world> children this handler reads.
  virtual bool TakesElement(const char* name) const = 0;
  // Called once the engine's part of the map is built, with the map's VFS
  // path, its whole text (node offsets index into it, for line numbers) and
  // its <world> element. The nodes are valid during the call only.
  virtual void ReadElements(const char* file, const char* text, size_t size,
                            const pugi::xml_node& world) = 0;

 protected:
  ~iMapElementHandler() = default;
};

// Takes the named elements and does nothing with them: for programs that
// show a map without the entities in it (viewers, engine tests).
class csIgnoredMapElements final : public iMapElementHandler {
 public:
  csIgnoredMapElements(std::initializer_list<const char*> names)
      : names(names.begin(), names.end()) {}
  bool TakesElement(const char* name) const override {
    for (const std::string& n : names)
      if (n == name) return true;
    return false;
  }
  void ReadElements(const char*, const char*, size_t, const pugi::xml_node&) override {}

 private:
  std::vector<std::string> names;
};

// The reporter message id of every map-loading problem.
inline constexpr const char* kMapLoaderMsgId = "crystalspace.maploader";

struct iLoader : public virtual iBase {
  SCF_INTERFACE(iLoader, 2, 0, 0)
  // Loads the sound file (a VFS path) under `name` with a stream of it. The
  // wrapper is borrowed: the loader keeps it until the next sound of the same
  // name. Null when the file is missing or is not a sound.
  virtual iSndSysWrapper* LoadSoundWrapper(const char* name, const char* file, int mode3d) = 0;

  // Reads the map file at the VFS path `vfsPath` (the XML world format of
  // data/README.maps.md) and builds its sectors, meshes, lights and start
  // positions in `region` (created by the caller with iEngine::CreateRegion;
  // null puts them in no region). Problems are reported at error severity
  // under kMapLoaderMsgId, naming the file and line; the faulty object is
  // skipped and the rest is still built. False only when nothing could be
  // built: the file cannot be read, is not well-formed XML or has no <world>
  // root. Engine listeners hear RegionLoaded after every load; then
  // `others`, when given, reads the elements it takes. An element that
  // neither the engine nor `others` takes is reported.
  virtual bool LoadMapFile(const char* vfsPath, iRegion* region,
                           iMapElementHandler* others = nullptr) = 0;
};
