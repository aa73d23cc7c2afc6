/*
 * Turns a glTF file held in memory into render meshes. csReadGltf has tinygltf parse the bytes
 * while callbacks fetch named files through the VFS and decode textures into LoadContext; then a
 * Converter walks the scene's nodes, multiplying transforms down the tree, and makes one mesh from
 * each usable triangle primitive. Accessors go through ViewAccessor first, as Elements checks no
 * bounds itself. Broken primitives, attributes and images cost a warning, while passing a node or
 * vertex limit fails the file and removes what it had appended. Loading must finish before
 * converting, since materials look up the decoded images.
 */
#include "engine/loader/gltf_reader.h"

#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <set>

#include "engine/api/image.h"
#include "engine/api/map_values.h"
#include "engine/api/vfs.h"
#include "engine/loader/tinygltf_config.h"

namespace {

// Guards against forged counts: no model of ours comes near these.
constexpr size_t kMaxVerticesPerPrimitive = size_t{1} << 22;
// Node calls itself once per level, so this also bounds the stack it uses. Roots are at depth 0,
// which makes 65 levels in all.
constexpr int kMaxNodeDepth = 64;
// Work one file may cause: a node tree that fans out, or one mesh placed by
// many nodes, multiplies what a small file costs.
constexpr size_t kMaxNodeVisitsPerFile = 100000;
// 4,194,304, the same as for one primitive, so a single primitive of the largest size uses up the
// whole file's share.
constexpr size_t kMaxVerticesPerFile = size_t{1} << 22;
// The specular strength at roughness 0; it falls in a straight line to 0 at roughness 1.
constexpr float kSpecularOfSmooth = 0.3f;

// ---- Files and images through the engine ------------------------------------

struct LoadContext {
  const csGltfSource* source;
  std::string dir;                    // the model's directory
  // A slot stays null when its image was left out, and a material naming it then has no texture.
  std::vector<csRef<iImage>> images;  // decoded textures, by glTF image index
};

// Keeps the trailing slash, so a file name can follow directly: "/models/tree.gltf" gives
// "/models/", and a bare "tree.gltf" gives "/".
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "/" : path.substr(0, slash + 1);
}

// tinygltf tries the name as given and prefixed with "./"; both are names
// relative to the model's directory.
bool ResolveModelFile(const LoadContext& ctx, std::string name, std::string& vpath,
                      std::string& error) {
  while (name.rfind("./", 0) == 0) name.erase(0, 2);
  // Repeated prefixes are gone by now, so "././a.bin" and "a.bin" resolve alike.
  return csMapValues::ResolveFile(ctx.dir, name.c_str(), vpath, error);
}

// tinygltf asks this before it reads and says only "File not found" when it
// is false; a name that is refused, or that exists but cannot be read, is
// passed on so that the read says why.
bool FileExists(const std::string& name, void* user) {
  auto* ctx = static_cast<LoadContext*>(user);
  std::string vpath, error;
  if (!ctx->source->vfs) return false;
  if (!ResolveModelFile(*ctx, name, vpath, error)) return true;
  // The error text is looked at only when Exists has said no: a text there means trouble other
  // than a missing file, and ReadWholeFile will report it.
  return ctx->source->vfs->Exists(vpath.c_str()) || *ctx->source->vfs->GetLastError() != '\0';
}

// tinygltf wants a callback for this; names stay as written, so a "~" in a model is not expanded.
std::string ExpandFilePath(const std::string& path, void*) { return path; }

// Messages are added to `err`, not assigned, because tinygltf gathers the text of several steps in
// the one string.
bool ReadWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& name,
                   void* user) {
  auto* ctx = static_cast<LoadContext*>(user);
  std::string vpath, error;
  if (!ResolveModelFile(*ctx, name, vpath, error)) {
    if (err) *err += error;
    return false;
  }
  csRef<iDataBuffer> data(ctx->source->vfs ? ctx->source->vfs->ReadFile(vpath.c_str())
                                           : csPtr<iDataBuffer>(nullptr));
  if (!data) {
    if (err) *err += ctx->source->vfs ? ctx->source->vfs->GetLastError() : "no file system";
    return false;
  }
  if (csLoadBudget* budget = ctx->source->budget) {
    // The size is known only after the read. A file of exactly the bytes left still passes, and a
    // refused one takes nothing off the budget.
    if (data->GetSize() > budget->bytes) {
      if (err) *err += "reading '" + vpath + "' would pass the map's budget of bytes read";
      return false;
    }
    budget->bytes -= data->GetSize();
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(data->GetData());
  // `out` gets its own copy, as `data` lets go of the buffer on return.
  out->assign(bytes, bytes + data->GetSize());
  return true;
}

bool WriteWholeFile(std::string* err, const std::string&, const std::vector<unsigned char>&,
                    void*) {
  if (err) *err += "models are never written";
  return false;
}

// A texture that cannot be decoded is left out with a warning; the model
// still loads with its base colour.
bool DecodeImage(tinygltf::Image* image, const int index, std::string*, std::string* warn, int, int,
                 const unsigned char* bytes, int size, void* user) {
  auto* ctx = static_cast<LoadContext*>(user);
  if (index < 0) return true;
  // Done before the early returns below, so that an image left out still has its null slot and
  // later images keep their own index.
  if (static_cast<size_t>(index) >= ctx->images.size()) ctx->images.resize(index + 1);
  iImageIO* io = ctx->source->images;
  if (!io) return true;
  csRef<iImage> decoded(io->Load(bytes, static_cast<size_t>(size)));
  if (!decoded) {
    if (warn) *warn += "image " + std::to_string(index) + ": " + io->GetLastError() + "\n";
    return true;
  }
  // Widened before multiplying: 65,536 by 65,536 is 4,294,967,296 pixels, which a 32-bit int
  // cannot hold.
  size_t pixels = static_cast<size_t>(decoded->GetWidth()) * decoded->GetHeight();
  if (csLoadBudget* budget = ctx->source->budget) {
    if (pixels > budget->pixels) {
      if (warn)
        *warn += "image " + std::to_string(index) +
                 ": left out, the map's budget of image pixels is spent\n";
      return true;
    }
    budget->pixels -= pixels;
  }
  // tinygltf's image gets the measurements only; the picture itself is kept in ctx->images, where
  // ConvertMaterial finds it.
  image->width = decoded->GetWidth();
  image->height = decoded->GetHeight();
  image->component = 4;
  ctx->images[index] = decoded;
  return true;
}

// ---- Accessors ------------------------------------------------------------------

// A checked window onto an accessor's elements.
struct Elements {
  // Points into the model's buffer and owns nothing, so it holds only while the tinygltf model
  // lives unchanged.
  const unsigned char* base = nullptr;
  size_t stride = 0;
  size_t count = 0;
  int componentType = 0;
  int components = 0;
  bool normalized = false;

  // The caller keeps `index` below `count` and `component` below `components`. Normalized integers
  // are brought to 0..1: a byte of 51 reads as 0.2, but as 51 when not normalized.
  float Read(size_t index, int component) const {
    const unsigned char* p = base + index * stride;
    switch (componentType) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float v;
        // Copied rather than cast, since the offsets in a file need not be aligned for a float.
        std::memcpy(&v, p + component * 4, 4);
        return v;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
        float v = p[component];
        return normalized ? v / 255.0f : v;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t v;
        std::memcpy(&v, p + component * 2, 2);
        return normalized ? v / 65535.0f : v;
      }
      default:
        return 0;
    }
  }
  // An unsupported type yields the largest uint32_t, which is above any vertex count let through,
  // so the caller's range check refuses it.
  uint32_t ReadIndex(size_t index) const {
    const unsigned char* p = base + index * stride;
    switch (componentType) {
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return p[0];
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
      }
      default:
        return std::numeric_limits<uint32_t>::max();
    }
  }
};

// 0 marks a type that is not read, among them the signed integers; ViewAccessor turns it into an
// error.
size_t ComponentSize(int type) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      return 1;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
      return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
      return 4;
    default:
      return 0;
  }
}

// 0 for matrices and anything else that is not a scalar or a vector, refused in the same way.
int ComponentCount(int type) {
  switch (type) {
    case TINYGLTF_TYPE_SCALAR:
      return 1;
    case TINYGLTF_TYPE_VEC2:
      return 2;
    case TINYGLTF_TYPE_VEC3:
      return 3;
    case TINYGLTF_TYPE_VEC4:
      return 4;
    default:
      return 0;
  }
}

// Checks that every element of the accessor lies inside its buffer.
bool ViewAccessor(const tinygltf::Model& model, int index, Elements& out, std::string& error) {
  if (index < 0 || static_cast<size_t>(index) >= model.accessors.size()) {
    error = "accessor " + std::to_string(index) + " does not exist";
    return false;
  }
  const tinygltf::Accessor& acc = model.accessors[index];
  const std::string name = "accessor " + std::to_string(index);
  if (acc.sparse.isSparse) {
    error = name + " is sparse, which is not supported";
    return false;
  }
  if (acc.bufferView < 0 || static_cast<size_t>(acc.bufferView) >= model.bufferViews.size()) {
    error = name + " has no buffer view";
    return false;
  }
  const tinygltf::BufferView& view = model.bufferViews[acc.bufferView];
  if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model.buffers.size()) {
    error = name + " has no buffer";
    return false;
  }
  // A reference, not a copy: `out.base` is going to point into this vector.
  const std::vector<unsigned char>& data = model.buffers[view.buffer].data;
  size_t componentSize = ComponentSize(acc.componentType);
  int components = ComponentCount(acc.type);
  if (componentSize == 0 || components == 0) {
    error = name + " has an unsupported element type";
    return false;
  }
  size_t elementSize = componentSize * components;
  // A stride of 0 means tightly packed, so float triples then lie 12 bytes apart.
  size_t stride = view.byteStride ? view.byteStride : elementSize;
  // Elements may not overlap. The count may be three times the vertex limit because this also
  // checks index accessors, which name three corners a triangle.
  if (stride < elementSize || acc.count > kMaxVerticesPerPrimitive * 3) {
    error = name + " has a bad stride or count";
    return false;
  }
  // Offsets are compared by subtracting from what is left, never by adding, so huge values cannot
  // wrap round and pass. The first test has to come first, or the subtraction in the second could
  // itself wrap.
  if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset ||
      acc.byteOffset > view.byteLength) {
    error = name + " lies outside its buffer";
    return false;
  }
  // The last element needs no padding after it: three float triples at a stride of 16 need 16 * 2
  // + 12 = 44 bytes, not 48. Zero elements are handled apart because count - 1 would wrap.
  size_t needed = acc.count == 0 ? 0 : stride * (acc.count - 1) + elementSize;
  if (needed > view.byteLength - acc.byteOffset) {
    error = name + " lies outside its buffer";
    return false;
  }
  out.base = data.data() + view.byteOffset + acc.byteOffset;
  out.stride = stride;
  out.count = acc.count;
  out.componentType = acc.componentType;
  out.components = components;
  out.normalized = acc.normalized;
  return true;
}

// The types Read gives back as true fractions or floats; plain integers are refused for normals,
// texture coordinates and colours.
bool IsFloatLike(const Elements& e) {
  return e.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT ||
         (e.normalized && (e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                           e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT));
}

// ---- Conversion -----------------------------------------------------------------

glm::mat4 NodeMatrix(const tinygltf::Node& node) {
  // A full matrix wins over separate parts. Both glTF and glm store it column by column, so the
  // numbers are copied in order.
  if (node.matrix.size() == 16) {
    glm::mat4 m;
    for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(node.matrix[i]);
    return m;
  }
  // Built as translation * rotation * scale, so a point is scaled first, then turned, then moved.
  glm::mat4 m(1.0f);
  if (node.translation.size() == 3)
    m = glm::translate(m, glm::vec3(node.translation[0], node.translation[1], node.translation[2]));
  if (node.rotation.size() == 4) {
    // glTF lists a quaternion as x, y, z, w while this constructor takes w first, hence index 3 in
    // front.
    glm::quat q(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2]));
    m = m * glm::mat4_cast(glm::normalize(q));
  }
  if (node.scale.size() == 3)
    m = glm::scale(m, glm::vec3(node.scale[0], node.scale[1], node.scale[2]));
  return m;
}

// A missing or out-of-range material gives the default one, and a bad texture reference just
// leaves the texture unset, so neither stops the mesh.
csRenderMaterial ConvertMaterial(const tinygltf::Model& model, int index, LoadContext& ctx) {
  csRenderMaterial mat;
  if (index < 0 || static_cast<size_t>(index) >= model.materials.size()) return mat;
  const tinygltf::Material& m = model.materials[index];
  const auto& pbr = m.pbrMetallicRoughness;
  if (pbr.baseColorFactor.size() == 4)
    mat.baseColor = csColor4(
        static_cast<float>(pbr.baseColorFactor[0]), static_cast<float>(pbr.baseColorFactor[1]),
        static_cast<float>(pbr.baseColorFactor[2]), static_cast<float>(pbr.baseColorFactor[3]));
  // Roughness 0.5 gives 0.3 * 0.5 = 0.15. A roughness above 1 would turn it negative, which the
  // next line stops.
  mat.specular = kSpecularOfSmooth * (1.0f - static_cast<float>(pbr.roughnessFactor));
  if (mat.specular < 0) mat.specular = 0;
  int tex = pbr.baseColorTexture.index;
  if (tex >= 0 && static_cast<size_t>(tex) < model.textures.size()) {
    int source = model.textures[tex].source;
    if (source >= 0 && static_cast<size_t>(source) < ctx.images.size())
      mat.texture = ctx.images[source];
  }
  if (m.alphaMode == "BLEND") mat.blend = csBlendMode::Alpha;
  mat.twoSided = m.doubleSided;
  mat.unlit = m.extensions.count("KHR_materials_unlit") > 0;
  return mat;
}

// Strips and fans become a plain list. A strip's odd triangles are flipped
// back to the winding of the first; triangles with a repeated corner (a
// strip's joins) are dropped.
void ToTriangleList(int mode, std::vector<uint32_t>& indices) {
  if (mode == TINYGLTF_MODE_TRIANGLES) {
    // Cuts off an unfinished triangle at the end: 7 indices become 6. Repeated corners are left in
    // a plain list.
    indices.resize(indices.size() / 3 * 3);
    return;
  }
  std::vector<uint32_t> list;
  // With fewer than three indices the subtraction would wrap to a huge size; the loop then adds
  // nothing either.
  if (indices.size() >= 3) list.reserve((indices.size() - 2) * 3);
  // Each index from the third on closes one triangle. Indices 0 1 2 3 give (0,1,2) and (2,1,3) as
  // a strip, and (0,1,2) and (0,2,3) as a fan.
  for (size_t i = 2; i < indices.size(); ++i) {
    uint32_t a, b, c = indices[i];
    if (mode == TINYGLTF_MODE_TRIANGLE_FAN) {
      a = indices[0], b = indices[i - 1];
    } else if (i % 2 == 0) {
      a = indices[i - 2], b = indices[i - 1];
    } else {
      a = indices[i - 1], b = indices[i - 2];
    }
    if (a == b || b == c || a == c) continue;
    list.insert(list.end(), {a, b, c});
  }
  indices = std::move(list);
}

// Holds the state of converting one file: what it has spent, what it has warned of and why it
// failed. Its references must outlive it, and one object serves one file, since the counters are
// never reset.
class Converter {
 public:
  Converter(const tinygltf::Model& model, LoadContext& ctx, float scale,
            std::vector<csRenderMesh>& out, std::vector<std::string>& warnings)
      : model(model),
        ctx(ctx),
        budget(ctx.source->budget),
        scale(scale),
        out(out),
        warnings(warnings) {}

  // Walks a node and its children. False once the file has cost more than
  // its budget; `Failure` then says why.
  bool Node(int index, const glm::mat4& parent, int depth) {
    // Bad indices, too deep nesting and loops return true: that branch is skipped and the walk
    // goes on.
    if (index < 0 || static_cast<size_t>(index) >= model.nodes.size()) return true;
    if (depth > kMaxNodeDepth) {
      Warn("nodes nest deeper than " + std::to_string(kMaxNodeDepth) + "; the rest is skipped");
      return true;
    }
    onPath.resize(model.nodes.size());
    if (onPath[index]) {
      Warn("node " + std::to_string(index) + " is its own ancestor; the loop is skipped");
      return true;
    }
    // Paid before the mesh is built, so the limit stops the work itself and not just the count of
    // it.
    if (!Spend(nodeVisits, 1, kMaxNodeVisitsPerFile, budget ? &budget->nodeVisits : nullptr,
               "node visits"))
      return false;
    const tinygltf::Node& node = model.nodes[index];
    glm::mat4 world = parent * NodeMatrix(node);
    if (node.mesh >= 0 && static_cast<size_t>(node.mesh) < model.meshes.size() &&
        !Mesh(model.meshes[node.mesh], world))
      return false;
    // Marked only while its children are walked. A node reached again from another branch is
    // therefore drawn again, and only a true ancestor counts as a loop.
    onPath[index] = true;
    bool ok = true;
    for (int child : node.children)
      if (!(ok = Node(child, world, depth + 1))) break;
    onPath[index] = false;
    return ok;
  }

  // Also called directly for a file without scenes. Primitive returns false both for a broken
  // primitive and for a spent budget; `failure` tells them apart, and only the second ends the
  // walk.
  bool Mesh(const tinygltf::Mesh& mesh, const glm::mat4& transform) {
    for (const tinygltf::Primitive& prim : mesh.primitives) {
      std::string error;
      bool drawn = Primitive(prim, transform, error);
      if (!failure.empty()) return false;
      if (!drawn) Warn("mesh '" + mesh.name + "': " + error);
    }
    return true;
  }

  const std::string& Failure() const { return failure; }

 private:
  bool Primitive(const tinygltf::Primitive& prim, const glm::mat4& transform, std::string& error) {
    if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
        prim.mode != TINYGLTF_MODE_TRIANGLE_FAN) {
      error = "only triangles (lists, strips, fans) are drawn, not points or lines";
      return false;
    }
    auto pos = prim.attributes.find("POSITION");
    if (pos == prim.attributes.end()) {
      error = "a primitive has no positions";
      return false;
    }
    Elements positions;
    if (!ViewAccessor(model, pos->second, positions, error)) return false;
    if (positions.components != 3 || positions.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT ||
        positions.count > kMaxVerticesPerPrimitive) {
      error = "positions must be at most " + std::to_string(kMaxVerticesPerPrimitive) +
              " float triples";
      return false;
    }
    // Charged before the vertices are allocated, and again for each placing: a mesh of 1,000,000
    // vertices fits four times in 4,194,304, and the fifth is refused. A primitive that fails
    // further down gets nothing back.
    if (!Spend(vertices, positions.count, kMaxVerticesPerFile, budget ? &budget->vertices : nullptr,
               "vertices"))
      return false;
    Elements normals, uvs, colors;
    bool hasNormals = Optional(prim, "NORMAL", 3, 3, positions.count, normals);
    bool hasUVs = Optional(prim, "TEXCOORD_0", 2, 2, positions.count, uvs);
    bool hasColors = Optional(prim, "COLOR_0", 3, 4, positions.count, colors);

    // The scale is applied after the node transforms, so it enlarges the distances between nodes
    // as well as the shapes.
    glm::mat4 m = glm::mat4(glm::mat3(scale)) * transform;
    // The inverse transpose keeps normals at right angles to the surface when the scale differs
    // between axes; the plain matrix would tilt them.
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m)));
    csRenderMesh piece;
    piece.vertices.resize(positions.count);
    for (size_t i = 0; i < positions.count; ++i) {
      csRenderVertex& v = piece.vertices[i];
      glm::vec4 p =
          m * glm::vec4(positions.Read(i, 0), positions.Read(i, 1), positions.Read(i, 2), 1);
      v.position = csVector3(p.x, p.y, p.z);
      if (hasNormals) {
        glm::vec3 n =
            normalMatrix * glm::vec3(normals.Read(i, 0), normals.Read(i, 1), normals.Read(i, 2));
        // The matrix changes lengths, so the normal is brought back to 1. One of length zero has
        // no direction to keep and points up instead.
        float len = glm::length(n);
        n = len > 0 ? n / len : glm::vec3(0, 1, 0);
        v.normal = csVector3(n.x, n.y, n.z);
      }
      if (hasUVs) v.uv = csVector2(uvs.Read(i, 0), uvs.Read(i, 1));
      if (hasColors)
        v.color = csColor4(colors.Read(i, 0), colors.Read(i, 1), colors.Read(i, 2),
                           colors.components == 4 ? colors.Read(i, 3) : 1.0f);
      // Tested after the transform, so it also catches finite file values that overflow once
      // multiplied.
      if (!v.position.IsFinite()) {
        error = "a position is not a finite number";
        return false;
      }
    }

    if (prim.indices >= 0) {
      Elements indices;
      if (!ViewAccessor(model, prim.indices, indices, error)) return false;
      // ViewAccessor lets floats through, being meant for vertex data too, so they are refused
      // here.
      if (indices.components != 1 || indices.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
        error = "indices must be unsigned integers";
        return false;
      }
      piece.indices.reserve(indices.count);
      for (size_t i = 0; i < indices.count; ++i) {
        uint32_t index = indices.ReadIndex(i);
        // Every later step uses these as vertex subscripts without another check.
        if (index >= positions.count) {
          error = "an index points past the vertices";
          return false;
        }
        piece.indices.push_back(index);
      }
    } else {
      for (size_t i = 0; i < positions.count; ++i)
        piece.indices.push_back(static_cast<uint32_t>(i));
    }
    // Needed before the swap below, which works on groups of three and would scramble a strip or
    // fan.
    ToTriangleList(prim.mode, piece.indices);
    // A mirroring transform turns the triangles inside out; turn them back.
    if (glm::determinant(glm::mat3(m)) < 0)
      for (size_t i = 0; i + 2 < piece.indices.size(); i += 3)
        std::swap(piece.indices[i + 1], piece.indices[i + 2]);
    // Comes once the indices are a plain list with their final winding, as the normals are worked
    // out from those triangles.
    if (!hasNormals) kelvox::scene::SmoothNormals(piece.vertices, piece.indices);
    piece.material = ConvertMaterial(model, prim.material, ctx);
    // A primitive whose triangles all folded away adds no mesh and is not an error; csReadGltf
    // notices if the whole model came to nothing.
    if (!piece.indices.empty()) out.push_back(std::move(piece));
    return true;
  }

  // An optional attribute with `minComponents`..`maxComponents` numbers a
  // vertex; a broken one is skipped with a warning.
  bool Optional(const tinygltf::Primitive& prim, const char* name, int minComponents,
                int maxComponents, size_t vertexCount, Elements& out) {
    // `out` here is the parameter, not the list of meshes. It may be filled even when the result
    // is false, so callers go by the result alone.
    auto it = prim.attributes.find(name);
    if (it == prim.attributes.end()) return false;
    std::string error;
    if (!ViewAccessor(model, it->second, out, error)) {
      Warn(std::string(name) + ": " + error);
      return false;
    }
    if (out.components < minComponents || out.components > maxComponents || !IsFloatLike(out) ||
        out.count != vertexCount) {
      Warn(std::string(name) + " has the wrong type or count; ignored");
      return false;
    }
    return true;
  }

  // Each thing is said once, however often the node graph leads to it.
  void Warn(std::string text) {
    // insert stores a copy, which leaves `text` whole to be moved into the list.
    if (said.insert(text).second) warnings.push_back(std::move(text));
  }

  // Counts `amount` against the file's limit and what the map has left.
  bool Spend(size_t& used, size_t amount, size_t fileLimit, size_t* mapLeft, const char* what) {
    // `used` never passes `fileLimit`, so the subtraction cannot wrap, whereas used + amount
    // might. Both limits are tested before either count changes, so a refusal charges nothing.
    if (amount > fileLimit - used) {
      failure = "more than " + std::to_string(fileLimit) + " " + what + " in one model";
      return false;
    }
    if (mapLeft && amount > *mapLeft) {
      failure = std::string("the map's budget of ") + what + " is spent";
      return false;
    }
    used += amount;
    if (mapLeft) *mapLeft -= amount;
    return true;
  }

  const tinygltf::Model& model;
  LoadContext& ctx;
  // Null when the map sets no limits; otherwise shared with the other files of the map.
  csLoadBudget* budget;
  std::vector<bool> onPath;  // nodes between the scene and the one visited
  std::set<std::string> said;
  size_t nodeVisits = 0, vertices = 0;
  // Empty until a limit is passed; Mesh takes any text here as the signal to stop.
  std::string failure;
  float scale;
  std::vector<csRenderMesh>& out;
  std::vector<std::string>& warnings;
};

// Goes by the first four bytes, so a .glb is recognised whatever its name.
bool IsBinary(const std::vector<unsigned char>& bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
}

}  // namespace

bool csReadGltf(const csGltfSource& source, const std::vector<unsigned char>& bytes, float scale,
                std::vector<csRenderMesh>& out, std::string& error,
                std::vector<std::string>& warnings) {
  if (bytes.empty()) {
    error = "the file is empty";
    return false;
  }
  // tinygltf takes the length as an unsigned int, and a longer file would be cut short by the
  // casts below.
  if (bytes.size() > std::numeric_limits<unsigned int>::max()) {
    error = "the file is too large";
    return false;
  }
  // The callbacks receive this object's address, so it has to stay in place until loading is done.
  LoadContext ctx{&source, DirectoryOf(source.path), {}};
  tinygltf::TinyGLTF gltf;
  gltf.SetFsCallbacks({&FileExists, &ExpandFilePath, &ReadWholeFile, &WriteWholeFile, &ctx});
  gltf.SetImageLoader(&DecodeImage, &ctx);

  tinygltf::Model model;
  std::string err, warn;
  bool ok;
  if (IsBinary(bytes)) {
    // The base directory is empty so that file names arrive as the model wrote them;
    // ResolveModelFile puts the model's directory in front.
    ok = gltf.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(),
                                   static_cast<unsigned int>(bytes.size()), "");
  } else {
    std::string text(bytes.begin(), bytes.end());
    ok = gltf.LoadASCIIFromString(&model, &err, &warn, text.c_str(),
                                  static_cast<unsigned int>(text.size()), "");
  }
  // Handed over even when loading failed, as it may help explain the error.
  if (!warn.empty()) warnings.push_back(warn);
  if (!ok) {
    error = err.empty() ? "not a glTF model" : err;
    while (!error.empty() && error.back() == '\n') error.pop_back();
    return false;
  }

  // Meshes already in `out` belong to the caller: only those past this mark are removed on
  // failure, and an unchanged size means nothing was made.
  size_t before = out.size();
  Converter convert(model, ctx, scale, out, warnings);
  glm::mat4 identity(1.0f);
  // tinygltf leaves defaultScene at -1 when the file names none, and the first scene is taken. A
  // file with no scenes has each mesh placed once, untransformed.
  int scene = model.defaultScene >= 0 ? model.defaultScene : 0;
  bool within = true;
  if (static_cast<size_t>(scene) < model.scenes.size()) {
    for (int node : model.scenes[scene].nodes)
      if (!(within = convert.Node(node, identity, 0))) break;
  } else {
    for (const tinygltf::Mesh& mesh : model.meshes)
      if (!(within = convert.Mesh(mesh, identity))) break;
  }
  if (!within) {
    out.resize(before);
    error = convert.Failure();
    return false;
  }
  if (out.size() == before) {
    error = "the model has no triangles";
    return false;
  }
  return true;
}
