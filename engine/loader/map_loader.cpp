#include "engine/loader/map_loader.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/api/image.h"
#include "engine/api/loader.h"
#include "engine/api/map_values.h"
#include "engine/api/reporter.h"
#include "engine/api/scene.h"
#include "engine/api/vfs.h"
#include "engine/api/xml_source.h"
#include "engine/loader/far_level.h"
#include "engine/loader/gltf_reader.h"
#include "engine/loader/terrain_builder.h"
#include "engine/scene/render_mesh.h"

namespace {

constexpr int kMaxHeightMapSide = 2049;
constexpr int kTerrainChunkCells = 16;
// The cells along each side of a placed model's box that its far level keeps
// apart (engine/loader/far_level.h).
constexpr int kFarLevelCells = 5;
constexpr size_t kMaxLodLevels = 4;
constexpr float kMinScale = 1e-4f;
constexpr float kMaxScale = 1e4f;
constexpr float kMinTerrainSize = 1e-3f;
constexpr size_t kMessageSize = 1024;
// What one map may cost with every file it names: a few well-formed files
// that each pass their own limits must not add up to gigabytes.
constexpr size_t kMaxMapBytes = size_t{256} << 20;
constexpr size_t kMaxMapPixels = size_t{48} << 20;  // 192 MB of RGBA
constexpr size_t kMaxMapNodeVisits = 400000;
constexpr size_t kMaxMapVertices = size_t{8} << 20;

using csMapValues::ParseBool;
using csMapValues::ParseColor;
using csMapValues::ParseFloat;
using csMapValues::ParseVector;

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "/" : path.substr(0, slash + 1);
}

// One run of the loader over one file.
class MapLoad {
 public:
  MapLoad(iObjectRegistry* reg, std::string path, iRegion* region, iMapElementHandler* others)
      : reg(reg),
        path(std::move(path)),
        dir(DirectoryOf(this->path)),
        region(region),
        others(others),
        source(this->path, "") {
    engine = csQueryRegistry<iEngine>(reg);
    vfs = csQueryRegistry<iVFS>(reg);
    images = csQueryRegistry<iImageIO>(reg);
    if (!images) images = csCreateImageIO();
  }

  bool Run() {
    if (!engine) return Fail(0, "no engine to load into");
    if (!vfs) return Fail(0, "no file system to read from");
    csRef<iDataBuffer> data(vfs->ReadFile(path.c_str()));
    if (!data) return Fail(0, "cannot read the map: %s", vfs->GetLastError());
    budget.bytes -= std::min(budget.bytes, data->GetSize());
    source = csXmlSource(path, std::string(data->GetData(), data->GetSize()));

    pugi::xml_document doc;
    const std::string& text = source.GetText();
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed)
      return Fail(source.LineAt(parsed.offset), "malformed XML: %s", parsed.description());
    pugi::xml_node world = doc.document_element();
    if (std::strcmp(world.name(), "world") != 0)
      return Fail(source.LineOf(world), "the root element is <%s>, not <world>", world.name());

    for (pugi::xml_node child : world.children()) {
      if (child.type() != pugi::node_element) continue;
      std::string name = child.name();
      if (name == "texture") {
        Texture(child);
      } else if (name == "material") {
        Material(child);
      } else if (name == "sector") {
        Sector(child);
      } else if (!others || !others->TakesElement(child.name())) {
        Error(child, "unknown element <%s> in <world>", child.name());
      }
    }
    if (region) engine->FireRegionLoaded(region);
    if (others) others->ReadElements(source);
    return true;
  }

 private:
  // ---- Messages --------------------------------------------------------------

  void ReportAt(int severity, int line, const char* fmt, va_list args) {
    char message[kMessageSize];
    std::vsnprintf(message, sizeof message, fmt, args);
    source.Report(reg, severity, kMapLoaderMsgId, line, "%s", message);
  }
  bool Fail(int line, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    ReportAt(CS_REPORTER_SEVERITY_ERROR, line, fmt, args);
    va_end(args);
    return false;
  }
  // Reports at error severity; returns false so callers can `return Error(...)`.
  bool Error(const pugi::xml_node& node, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    ReportAt(CS_REPORTER_SEVERITY_ERROR, source.LineOf(node), fmt, args);
    va_end(args);
    return false;
  }
  void Warn(const pugi::xml_node& node, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    ReportAt(CS_REPORTER_SEVERITY_WARNING, source.LineOf(node), fmt, args);
    va_end(args);
  }

  // ---- Attributes ------------------------------------------------------------

  const char* Required(const pugi::xml_node& node, const char* attr) {
    pugi::xml_attribute a = node.attribute(attr);
    if (!a) {
      Error(node, "<%s> needs the attribute '%s'", node.name(), attr);
      return nullptr;
    }
    return a.value();
  }
  template <class T, class Parse>
  bool Read(const pugi::xml_node& node, const char* attr, bool required, T& out, Parse parse) {
    pugi::xml_attribute a = node.attribute(attr);
    if (!a)
      return required ? Error(node, "<%s> needs the attribute '%s'", node.name(), attr) : true;
    std::string why;
    if (!parse(a.value(), out, why))
      return Error(node, "<%s> attribute '%s': %s", node.name(), attr, why.c_str());
    return true;
  }
  bool Float(const pugi::xml_node& n, const char* a, bool req, float& out) {
    return Read(n, a, req, out, ParseFloat);
  }
  bool Vector(const pugi::xml_node& n, const char* a, bool req, csVector3& out) {
    return Read(n, a, req, out, ParseVector);
  }
  bool Color(const pugi::xml_node& n, const char* a, bool req, csColor& out) {
    return Read(n, a, req, out, ParseColor);
  }
  bool Bool(const pugi::xml_node& n, const char* a, bool req, bool& out) {
    return Read(n, a, req, out, ParseBool);
  }
  // Reads the file an attribute names; null (after a report) when the name
  // leaves the data set or the file cannot be read.
  csRef<iDataBuffer> ReadReferenced(const pugi::xml_node& node, const char* attr,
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
    if (data->GetSize() > budget.bytes) {
      Error(node, "<%s>: '%s' is not read: the map and its files would pass %zu MB", node.name(),
            vpath.c_str(), kMaxMapBytes >> 20);
      return nullptr;
    }
    budget.bytes -= data->GetSize();
    return data;
  }
  bool SpendPixels(const pugi::xml_node& node, const std::string& vpath, int w, int h) {
    size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (pixels > budget.pixels)
      return Error(node, "<%s> '%s': left out: the map's images would pass %zu million pixels",
                   node.name(), vpath.c_str(), kMaxMapPixels >> 20);
    budget.pixels -= pixels;
    return true;
  }
  // Finds a texture declared earlier; reports and gives null when unknown.
  bool LookUpTexture(const pugi::xml_node& node, const char* attr, csRef<iImage>& out) {
    pugi::xml_attribute a = node.attribute(attr);
    if (!a) return true;
    // A texture whose file was refused was reported there; what uses it goes
    // on without it instead of repeating the report.
    if (failedTextures.count(a.value())) return true;
    auto it = textures.find(a.value());
    if (it == textures.end())
      return Error(node, "<%s>: no texture named '%s'", node.name(), a.value());
    out = it->second;
    return true;
  }
  // The material an attribute names, or the default when it is absent.
  bool LookUpMaterial(const pugi::xml_node& node, const char* attr, csRenderMaterial& out,
                      bool& given) {
    pugi::xml_attribute a = node.attribute(attr);
    given = static_cast<bool>(a);
    if (!a) return true;
    auto it = materials.find(a.value());
    if (it == materials.end())
      return Error(node, "<%s>: no material named '%s'", node.name(), a.value());
    out = it->second;
    return true;
  }

  // ---- World level -----------------------------------------------------------

  void Texture(const pugi::xml_node& node) {
    const char* name = Required(node, "name");
    if (!name) return;
    if (textures.count(name)) {
      Error(node, "a texture named '%s' is already declared", name);
      return;
    }
    std::string vpath;
    failedTextures.insert(name);  // until it has loaded
    csRef<iDataBuffer> data(ReadReferenced(node, "file", vpath));
    if (!data) return;
    csRef<iImage> image(images->Load(data->GetData(), data->GetSize()));
    if (!image) {
      Error(node, "<texture> '%s': %s", vpath.c_str(), images->GetLastError());
      return;
    }
    if (!SpendPixels(node, vpath, image->GetWidth(), image->GetHeight())) return;
    textures[name] = image;
    failedTextures.erase(name);
  }

  void Material(const pugi::xml_node& node) {
    const char* name = Required(node, "name");
    if (!name) return;
    if (materials.count(name)) {
      Error(node, "a material named '%s' is already declared", name);
      return;
    }
    csRenderMaterial mat;
    csColor color(1, 1, 1);
    float alpha = 1;
    const char* blend = node.attribute("blend").as_string("opaque");
    bool ok = LookUpTexture(node, "texture", mat.texture) &&
              LookUpTexture(node, "detail", mat.detailTexture) &&
              Color(node, "color", false, color) && Float(node, "alpha", false, alpha) &&
              Float(node, "specular", false, mat.specular) &&
              Float(node, "detailtiling", false, mat.detailTiling) &&
              Bool(node, "unlit", false, mat.unlit) && Bool(node, "twosided", false, mat.twoSided);
    if (!ok) return;
    if (std::strcmp(blend, "opaque") == 0) {
      mat.blend = csBlendMode::Opaque;
    } else if (std::strcmp(blend, "alpha") == 0) {
      mat.blend = csBlendMode::Alpha;
    } else if (std::strcmp(blend, "add") == 0) {
      mat.blend = csBlendMode::Additive;
    } else {
      Error(node, "<material> blend '%s' is not opaque, alpha or add", blend);
      return;
    }
    mat.baseColor = csColor4(color, std::clamp(alpha, 0.0f, 1.0f));
    mat.specular = std::max(mat.specular, 0.0f);
    materials[name] = mat;
  }

  // ---- Sectors ---------------------------------------------------------------

  void Sector(const pugi::xml_node& node) {
    const char* name = Required(node, "name");
    if (!name) return;
    if (region && region->FindSector(name)) {
      Error(node, "a sector named '%s' is already in this map", name);
      return;
    }
    iSector* sector = engine->CreateSector(name, region);
    for (pugi::xml_node child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      std::string kind = child.name();
      if (kind == "ambient") {
        csColor c;
        if (Color(child, "color", true, c)) sector->SetAmbient(c);
      } else if (kind == "sun") {
        csVector3 dir;
        csColor c(1, 1, 1);
        if (Vector(child, "direction", true, dir) && Color(child, "color", false, c)) {
          if (dir.SquaredNorm() <= 0)
            Error(child, "<sun> direction must not be zero");
          else
            sector->SetSun(dir, c);
        }
      } else if (kind == "light") {
        Light(child, sector);
      } else if (kind == "fog") {
        Fog(child, sector);
      } else if (kind == "sky") {
        Sky(child, sector);
      } else if (kind == "terrain") {
        Terrain(child, sector);
      } else if (kind == "mesh") {
        Mesh(child, sector);
      } else if (kind == "start") {
        Start(child, sector);
      } else {
        Error(child, "unknown element <%s> in <sector>", child.name());
      }
    }
  }

  void Light(const pugi::xml_node& node, iSector* sector) {
    csVector3 pos;
    csColor color(1, 1, 1);
    float radius = 0;
    if (!Vector(node, "pos", true, pos) || !Float(node, "radius", true, radius) ||
        !Color(node, "color", false, color))
      return;
    if (radius <= 0) {
      Error(node, "<light> radius must be above 0");
      return;
    }
    sector->AddPointLight(node.attribute("name").as_string(""), pos, radius, color);
  }

  void Fog(const pugi::xml_node& node, iSector* sector) {
    csFog fog;
    fog.enabled = true;
    if (!Color(node, "color", true, fog.color) || !Float(node, "start", true, fog.start) ||
        !Float(node, "end", true, fog.end))
      return;
    if (fog.start < 0 || fog.end <= fog.start) {
      Error(node, "<fog> needs 0 <= start < end");
      return;
    }
    sector->SetFog(fog);
  }

  void Sky(const pugi::xml_node& node, iSector* sector) {
    csSky sky;
    sky.enabled = true;
    if (!Color(node, "zenith", true, sky.zenith) || !Color(node, "horizon", true, sky.horizon) ||
        !Color(node, "ground", false, sky.ground) || !Float(node, "clouds", false, sky.clouds) ||
        !LookUpTexture(node, "texture", sky.texture))
      return;
    if (!(sky.clouds >= 0 && sky.clouds <= 1)) {
      Error(node, "clouds must lie between 0 and 1, not %g", sky.clouds);
      return;
    }
    sector->SetSky(sky);
  }

  void Terrain(const pugi::xml_node& node, iSector* sector) {
    const char* name = Required(node, "name");
    if (!name) return;
    csVector3 origin;
    float size = 0, height = 0;
    csRenderMaterial material;
    bool materialGiven = false;
    bool collide = true;
    if (!Float(node, "size", true, size) || !Float(node, "height", true, height) ||
        !Vector(node, "origin", false, origin) || !Bool(node, "collide", false, collide) ||
        !LookUpMaterial(node, "material", material, materialGiven))
      return;
    if (size < kMinTerrainSize) {
      Error(node, "<terrain> size must be above 0");
      return;
    }
    std::string vpath;
    csRef<iDataBuffer> data(ReadReferenced(node, "heightmap", vpath));
    if (!data) return;
    csHeightField field;
    std::string why;
    if (!csDecodeHeightField(data->GetData(), data->GetSize(), kMaxHeightMapSide, field, why)) {
      Error(node, "<terrain> '%s': %s", vpath.c_str(), why.c_str());
      return;
    }
    if (!SpendPixels(node, vpath, field.width, field.depth)) return;
    csTerrainShape shape;
    shape.origin = origin;
    shape.sizeX = shape.sizeZ = size;
    shape.height = height;
    shape.chunkCells = kTerrainChunkCells;
    if (!LodDistances(node, shape.lodDistances)) return;
    std::vector<csRenderMesh> pieces;
    csBuildTerrain(field, shape, material, pieces);
    csRef<iStaticMeshObject> object(engine->CreateStaticMeshObject());
    for (csRenderMesh& piece : pieces) object->AddRenderMesh(std::move(piece));
    // Only opaque pieces collide; the grid stands for them.
    if (material.blend == csBlendMode::Opaque)
      object->SetCollisionGrid(csTerrainGrid(field, shape));
    Place(object, name, sector, csVector3(0, 0, 0), 0, collide);
  }

  // "lod": rising distances at which the terrain turns coarser.
  bool LodDistances(const pugi::xml_node& node, std::vector<float>& out) {
    pugi::xml_attribute a = node.attribute("lod");
    if (!a) return true;
    std::string text = a.value();
    for (char& c : text)
      if (c == ',') c = ' ';
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find(' ', pos);
      if (end == std::string::npos) end = text.size();
      std::string word = text.substr(pos, end - pos);
      pos = end + 1;
      if (word.empty()) continue;
      float d = 0;
      std::string why;
      if (!ParseFloat(word.c_str(), d, why) || d <= 0 || (!out.empty() && d <= out.back()))
        return Error(node, "<terrain> lod '%s' must be rising distances above 0", a.value());
      out.push_back(d);
      if (out.size() > kMaxLodLevels)
        return Error(node, "<terrain> lod has more than %d distances",
                     static_cast<int>(kMaxLodLevels));
    }
    return true;
  }

  void Mesh(const pugi::xml_node& node, iSector* sector) {
    csVector3 pos;
    float yrot = 0, scale = 1;
    bool collide = true, hidden = false;
    csRenderMaterial override;
    bool overridden = false;
    if (!Vector(node, "pos", true, pos) || !Float(node, "yrot", false, yrot) ||
        !Float(node, "scale", false, scale) || !Bool(node, "collide", false, collide) ||
        !Bool(node, "hidden", false, hidden) ||
        !LookUpMaterial(node, "material", override, overridden))
      return;
    if (scale < kMinScale || scale > kMaxScale) {
      Error(node, "<mesh> scale %g is out of range", scale);
      return;
    }
    const char* file = Required(node, "file");
    if (!file) return;
    // A model that failed was reported with its reason already, whatever
    // scale or material this placement asks for.
    if (failedModels.count(file)) return;
    std::string key = std::string(file) + "|" + std::to_string(scale) + "|" +
                      (overridden ? node.attribute("material").value() : "");
    csRef<iStaticMeshObject> object;
    auto cached = models.find(key);
    if (cached != models.end()) {
      object = cached->second;
    } else {
      object = LoadModel(node, scale, overridden ? &override : nullptr);
      models[key] = object;
      if (!object) failedModels.insert(file);
    }
    if (!object) return;
    const char* name = node.attribute("name").as_string(file);
    iMeshWrapper* mesh = Place(object, name, sector, pos, yrot, collide);
    mesh->SetHidden(hidden);
  }

  // The model file's pieces at its own size, read once however many scales
  // the map places it at; null when it failed (and was reported).
  const std::vector<csRenderMesh>* ReadModel(const pugi::xml_node& node) {
    const std::string file = node.attribute("file").value();
    auto known = modelFiles.find(file);
    if (known != modelFiles.end()) return &known->second;
    std::string vpath;
    csRef<iDataBuffer> data(ReadReferenced(node, "file", vpath));
    if (!data) return nullptr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data->GetData());
    std::vector<unsigned char> content(bytes, bytes + data->GetSize());
    csGltfSource source{vfs, images, vpath, &budget};
    std::vector<csRenderMesh> pieces;
    std::vector<std::string> warnings;
    std::string why;
    bool ok = csReadGltf(source, content, 1.0f, pieces, why, warnings);
    for (const std::string& w : warnings) Warn(node, "<mesh> '%s': %s", vpath.c_str(), w.c_str());
    if (!ok) {
      Error(node, "<mesh> '%s': %s", vpath.c_str(), why.c_str());
      return nullptr;
    }
    for (csRenderMesh& piece : pieces) piece.farIndices = csClusterFarLevel(piece, kFarLevelCells);
    return &(modelFiles[file] = std::move(pieces));
  }

  csRef<iStaticMeshObject> LoadModel(const pugi::xml_node& node, float scale,
                                     const csRenderMaterial* override) {
    const std::vector<csRenderMesh>* model = ReadModel(node);
    if (!model) return nullptr;
    size_t vertices = 0;
    for (const csRenderMesh& piece : *model) vertices += piece.vertices.size();
    // Every placed size is memory of its own.
    if (vertices > budget.vertices) {
      Error(node, "<mesh> '%s': more vertices than a map may have", node.attribute("file").value());
      return nullptr;
    }
    budget.vertices -= vertices;
    csRef<iStaticMeshObject> object(engine->CreateStaticMeshObject());
    for (const csRenderMesh& source : *model) {
      csRenderMesh piece = source;
      // A uniform scale keeps the normals.
      for (csRenderVertex& v : piece.vertices) {
        v.position *= scale;
        if (!v.position.IsFinite()) {
          Error(node, "<mesh> '%s': a position is not a finite number at scale %g",
                node.attribute("file").value(), scale);
          return nullptr;
        }
      }
      if (override) piece.material = *override;
      object->AddRenderMesh(std::move(piece));
    }
    return object;
  }

  iMeshWrapper* Place(iStaticMeshObject* object, const char* name, iSector* sector,
                      const csVector3& pos, float yrot, bool collide) {
    csRef<iMeshWrapper> mesh(engine->CreateMeshWrapper(object, name, sector, pos));
    mesh->GetMovable()->GetTransform().SetThis2Other(csYRotMatrix3(yrot));
    mesh->GetMovable()->UpdateMove();
    mesh->SetCollidable(collide);
    if (region) region->Add(mesh);
    return mesh;  // the engine keeps it
  }

  void Start(const pugi::xml_node& node, iSector* sector) {
    const char* name = Required(node, "name");
    csVector3 pos;
    float yrot = 0, pitch = 0;
    if (!name || !Vector(node, "pos", true, pos) || !Float(node, "yrot", false, yrot) ||
        !Float(node, "pitch", false, pitch))
      return;
    if (region && region->FindCameraPosition(name)) {
      Error(node, "a start position named '%s' is already in this map", name);
      return;
    }
    engine->CreateCameraPosition(name, region, sector, pos, yrot, pitch);
  }

  iObjectRegistry* reg;
  std::string path, dir;
  iRegion* region;
  iMapElementHandler* others;  // may be null
  csRef<iEngine> engine;
  csRef<iVFS> vfs;
  csRef<iImageIO> images;
  csXmlSource source;  // the map's text, once it is read
  std::map<std::string, csRef<iImage>> textures;
  std::map<std::string, csRenderMaterial> materials;
  std::map<std::string, csRef<iStaticMeshObject>> models;
  std::set<std::string> failedTextures;
  std::set<std::string> failedModels;                           // by the name the map gives
  std::map<std::string, std::vector<csRenderMesh>> modelFiles;  // by the file the map names
  csLoadBudget budget{kMaxMapBytes, kMaxMapPixels, kMaxMapNodeVisits, kMaxMapVertices};
};

}  // namespace

bool csLoadMapFile(iObjectRegistry* reg, const char* vfsPath, iRegion* region,
                   iMapElementHandler* others) {
  MapLoad load(reg, vfsPath ? vfsPath : "", region, others);
  return load.Run();
}
