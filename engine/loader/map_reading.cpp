/*
 * Gives the readers of one map a shared way to fetch attributes, load the files they name and
 * report problems. Typed attributes go through ReadValue and differ only in their parser. Messages
 * end in ReportAt; those about a node take their line from the source, so the node must belong to
 * the text held at that moment. Files and images draw on one budget that is only ever reduced
 * here, so what one element spends is gone for the elements after it.
 */
#include "engine/loader/map_reading.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "engine/api/loader.h"
#include "engine/api/map_values.h"
#include "engine/api/reporter.h"

namespace kelvox::loader {

namespace {

// ReportAt formats into a buffer of this size; vsnprintf cuts a longer message to 1023 characters
// and still ends it with a null.
constexpr size_t kMessageSize = 1024;
// What one map may cost with every file it names: a few well-formed files
// that each pass their own limits must not add up to gigabytes.
constexpr size_t kMaxMapBytes = size_t{256} << 20;
constexpr size_t kMaxMapPixels = size_t{48} << 20;  // 192 MB of RGBA
constexpr size_t kMaxMapNodeVisits = 400000;
constexpr size_t kMaxMapVertices = size_t{8} << 20;

// The final slash stays: "/maps/town/world.xml" gives "/maps/town/", and a path without any slash
// gives "/".
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "/" : path.substr(0, slash + 1);
}

template <class T, class Parse>
bool ReadValue(MapReading& map, const pugi::xml_node& node, const char* attr, bool required, T& out,
               Parse parse) {
  pugi::xml_attribute a = node.attribute(attr);
  // An absent optional attribute counts as success and leaves `out` alone, so whatever the caller
  // stored there beforehand acts as the default.
  if (!a)
    return required ? map.Error(node, "<%s> needs the attribute '%s'", node.name(), attr) : true;
  std::string why;
  if (!parse(a.value(), out, why))
    return map.Error(node, "<%s> attribute '%s': %s", node.name(), attr, why.c_str());
  return true;
}

}  // namespace

// The class declares `source` before `dir`, so the member is filled when `dir` is derived from it.
// The parameter has been moved from by then, hence this->source.
MapReading::MapReading(iObjectRegistry* reg, csXmlSource source, iRegion* region)
    : reg(reg),
      source(std::move(source)),
      dir(DirectoryOf(this->source.GetFile())),
      region(region),
      budget{kMaxMapBytes, kMaxMapPixels, kMaxMapNodeVisits, kMaxMapVertices} {
  engine = csQueryRegistry<iEngine>(reg);
  vfs = csQueryRegistry<iVFS>(reg);
  images = csQueryRegistry<iImageIO>(reg);
  // A registry without an image reader still gets a working one, private to this map.
  if (!images) images = csCreateImageIO();
}

bool MapReading::ReadMapFile() {
  const std::string path = source.GetFile();
  csRef<iDataBuffer> data(vfs->ReadFile(path.c_str()));
  // No text has been read yet, so there is no line to name and 0 is passed.
  if (!data) return Fail(0, "cannot read the map: %s", vfs->GetLastError());
  // The sizes are unsigned: a map larger than the budget must leave 0, not wrap round to a huge
  // allowance. With 0 left, any referenced file that is not empty is refused.
  budget.bytes -= std::min(budget.bytes, data->GetSize());
  source = csXmlSource(path, std::string(data->GetData(), data->GetSize()));
  return true;
}

// ---- Messages ----------------------------------------------------------------

void MapReading::ReportAt(int severity, int line, const char* fmt, va_list args) {
  char message[kMessageSize];
  std::vsnprintf(message, sizeof message, fmt, args);
  // The finished message is passed as an argument, not as the format, so a percent sign in a name
  // from the map is not interpreted a second time.
  source.Report(reg, severity, kMapLoaderMsgId, line, "%s", message);
}

bool MapReading::Fail(int line, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  ReportAt(CS_REPORTER_SEVERITY_ERROR, line, fmt, args);
  va_end(args);
  return false;
}

bool MapReading::Error(const pugi::xml_node& node, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  ReportAt(CS_REPORTER_SEVERITY_ERROR, source.LineOf(node), fmt, args);
  va_end(args);
  return false;
}

void MapReading::Warn(const pugi::xml_node& node, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  ReportAt(CS_REPORTER_SEVERITY_WARNING, source.LineOf(node), fmt, args);
  va_end(args);
}

// ---- Attributes --------------------------------------------------------------

const char* MapReading::Required(const pugi::xml_node& node, const char* attr) {
  pugi::xml_attribute a = node.attribute(attr);
  if (!a) {
    Error(node, "<%s> needs the attribute '%s'", node.name(), attr);
    return nullptr;
  }
  return a.value();
}

bool MapReading::Float(const pugi::xml_node& node, const char* attr, bool required, float& out) {
  return ReadValue(*this, node, attr, required, out, csMapValues::ParseFloat);
}

bool MapReading::Vector(const pugi::xml_node& node, const char* attr, bool required,
                        csVector3& out) {
  return ReadValue(*this, node, attr, required, out, csMapValues::ParseVector);
}

bool MapReading::Color(const pugi::xml_node& node, const char* attr, bool required, csColor& out) {
  return ReadValue(*this, node, attr, required, out, csMapValues::ParseColor);
}

bool MapReading::Bool(const pugi::xml_node& node, const char* attr, bool required, bool& out) {
  return ReadValue(*this, node, attr, required, out, csMapValues::ParseBool);
}

// ---- Files -------------------------------------------------------------------

csRef<iDataBuffer> MapReading::ReadReferenced(const pugi::xml_node& node, const char* attr,
                                              std::string& vpath) {
  const char* name = Required(node, attr);
  if (!name) return nullptr;
  std::string why;
  if (!csMapValues::ResolveFile(dir, name, vpath, why)) {
    Error(node, "<%s>: %s", node.name(), why.c_str());
    return nullptr;
  }
  csRef<iDataBuffer> data(vfs->ReadFile(vpath.c_str()));
  if (!data) {
    Error(node, "<%s>: cannot read '%s': %s", node.name(), name, vfs->GetLastError());
    return nullptr;
  }
  // Comparing before subtracting keeps the unsigned budget from wrapping. A refused file is not
  // charged, so a smaller one named later can still fit.
  if (data->GetSize() > budget.bytes) {
    Error(node, "<%s>: '%s' is not read: the map and its files would pass %zu MB", node.name(),
          vpath.c_str(), kMaxMapBytes >> 20);
    return nullptr;
  }
  budget.bytes -= data->GetSize();
  return data;
}

bool MapReading::SpendPixels(const pugi::xml_node& node, const std::string& vpath, int w, int h) {
  // Both sides are widened before the product: 50000 x 50000 would overflow a 32-bit int.
  size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
  // Reaching the limit exactly is allowed. An image of 4096 x 4096 takes 16 of the 48 units of
  // 2^20 pixels, so three of them fit and a fourth is refused.
  if (pixels > budget.pixels)
    return Error(node, "<%s> '%s': left out: the map's images would pass %zu million pixels",
                 node.name(), vpath.c_str(), kMaxMapPixels >> 20);
  budget.pixels -= pixels;
  return true;
}

iMeshWrapper* MapReading::Place(iStaticMeshObject* object, const char* name, iSector* sector,
                                const csVector3& pos, float yrot, bool collide) {
  csRef<iMeshWrapper> mesh(engine->CreateMeshWrapper(object, name, sector, pos));
  // The turn is set on the mesh's own transform, and UpdateMove follows once the change is
  // complete.
  mesh->GetMovable()->GetTransform().SetThis2Other(csYRotMatrix3(yrot));
  mesh->GetMovable()->UpdateMove();
  mesh->SetCollidable(collide);
  if (region) region->Add(mesh);
  return mesh;  // the engine keeps it
}

}  // namespace kelvox::loader
