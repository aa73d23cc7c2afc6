// The loader: maps into the engine, sounds into wrappers.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/api/ref.h"
#include "engine/api/xml_source.h"

struct iSndSysWrapper;
struct iRegion;

// The elements of a map that the engine does not read itself: the layers
// above keep their own things (entities, behaviours) in the same file. The
// loader reads a map and indexes its lines once and hands it over; the
// handler reads its elements from the text with its own XML reader.
class iMapElementHandler {
 public:
  // True for the names of the <world> children this handler reads.
  virtual bool TakesElement(const char* name) const = 0;
  // Called once the engine's part of the map is built, with the map: its VFS
  // path and its whole text, well-formed XML whose root is <world>, indexed
  // by line for the handler's messages. Valid during the call only.
  virtual void ReadElements(const csXmlSource& map) = 0;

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
  void ReadElements(const csXmlSource&) override {}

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
