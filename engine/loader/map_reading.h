// What every reader of one map shares: the map's text and its messages, the
// attribute readers, the files the map names and what they may cost, and
// the engine and region it is built into. Engine-internal.
#pragma once

#include <cstdarg>
#include <pugixml.hpp>
#include <string>

#include "engine/api/image.h"
#include "engine/api/objreg.h"
#include "engine/api/scene.h"
#include "engine/api/vfs.h"
#include "engine/api/xml_source.h"
#include "engine/loader/gltf_reader.h"

namespace kelvox::loader {

class MapReading {
 public:
  // The engine, VFS and image reader come from `reg`; `region` may be null.
  MapReading(iObjectRegistry* reg, csXmlSource source, iRegion* region);

  iEngine* Engine() const { return engine; }
  iVFS* Vfs() const { return vfs; }
  iImageIO* Images() const { return images; }
  iRegion* Region() const { return region; }
  const csXmlSource& Source() const { return source; }
  csLoadBudget& Budget() { return budget; }

  // Reads the map file itself (the source's file) as the text to read;
  // false after a report.
  bool ReadMapFile();

  // ---- Messages: each returns false so that callers can `return Error(...)`.
  bool Fail(int line, const char* fmt, ...);
  bool Error(const pugi::xml_node& node, const char* fmt, ...);
  void Warn(const pugi::xml_node& node, const char* fmt, ...);

  // ---- Attributes: false after a report when present and malformed, or
  // absent and required; `out` is kept when absent.
  const char* Required(const pugi::xml_node& node, const char* attr);
  bool Float(const pugi::xml_node& node, const char* attr, bool required, float& out);
  bool Vector(const pugi::xml_node& node, const char* attr, bool required, csVector3& out);
  bool Color(const pugi::xml_node& node, const char* attr, bool required, csColor& out);
  bool Bool(const pugi::xml_node& node, const char* attr, bool required, bool& out);

  // ---- Files the map names, charged to the map's budget.
  // The file an attribute names, relative to the map; null (after a report)
  // when the name leaves the data set, the file cannot be read or the map
  // has read its fill.
  csRef<iDataBuffer> ReadReferenced(const pugi::xml_node& node, const char* attr,
                                    std::string& vpath);
  // Charges a decoded image; false (after a report) past the map's limit.
  bool SpendPixels(const pugi::xml_node& node, const std::string& vpath, int w, int h);

  // Puts `object` into `sector` as a mesh named `name`, turned `yrot`
  // about Y; the engine keeps it, and the region when there is one.
  iMeshWrapper* Place(iStaticMeshObject* object, const char* name, iSector* sector,
                      const csVector3& pos, float yrot, bool collide);

 private:
  void ReportAt(int severity, int line, const char* fmt, va_list args);

  iObjectRegistry* reg;
  csXmlSource source;
  std::string dir;  // of the map, with its final '/'
  iRegion* region;
  csRef<iEngine> engine;
  csRef<iVFS> vfs;
  csRef<iImageIO> images;
  csLoadBudget budget;
};

}  // namespace kelvox::loader
