/*
 * Turns a list of mesh parts into a one-mesh glTF scene and streams it out as a single .glb. The
 * binary data shares one buffer: AddView appends raw bytes, AddAccessor describes how to read
 * them, and both hand back the index that the next object stores. Each part becomes a triangle
 * primitive with its own vertex views, index view and material. The buffer must exist before the
 * first part is added, because AddView writes straight into it.
 */
#include "gltf_out.h"

#include <cstring>
#include <fstream>

#include "engine/loader/tinygltf_config.h"

namespace {

// Appends `bytes` to the one buffer, 4-byte aligned, as a new buffer view.
int AddView(tinygltf::Model& model, const void* data, size_t bytes, int target) {
  // Padding comes before the offset is taken, so a view starts on a multiple of 4, as float and
  // 32-bit index accessors require: a buffer of 10 bytes grows to 12 and the view begins there.
  std::vector<unsigned char>& buf = model.buffers[0].data;
  while (buf.size() % 4) buf.push_back(0);
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = buf.size();
  view.byteLength = bytes;
  view.target = target;
  const auto* p = static_cast<const unsigned char*>(data);
  buf.insert(buf.end(), p, p + bytes);
  model.bufferViews.push_back(view);
  return static_cast<int>(model.bufferViews.size() - 1);
}

// The count is in elements, not floats or bytes: three VEC3 positions are 9 floats and 36 bytes,
// but count 3.
int AddAccessor(tinygltf::Model& model, int view, int componentType, int type, size_t count,
                std::vector<double> min = {}, std::vector<double> max = {}) {
  tinygltf::Accessor acc;
  acc.bufferView = view;
  acc.componentType = componentType;
  acc.type = type;
  acc.count = count;
  acc.minValues = std::move(min);
  acc.maxValues = std::move(max);
  model.accessors.push_back(acc);
  return static_cast<int>(model.accessors.size() - 1);
}

int AddMaterial(tinygltf::Model& model, const PropPart& part) {
  tinygltf::Material mat;
  mat.name = part.materialName;
  mat.pbrMetallicRoughness.baseColorFactor = {part.baseColor.red, part.baseColor.green,
                                              part.baseColor.blue, part.baseColor.alpha};
  // glTF reads a missing metallic factor as 1, so zero has to be set for a non-metal.
  mat.pbrMetallicRoughness.metallicFactor = 0.0;
  mat.pbrMetallicRoughness.roughnessFactor = part.roughness;
  mat.doubleSided = part.doubleSided;
  if (part.blend) mat.alphaMode = "BLEND";
  if (part.unlit) {
    mat.extensions["KHR_materials_unlit"] = tinygltf::Value(tinygltf::Value::Object());
    model.extensionsUsed.push_back("KHR_materials_unlit");
  }
  model.materials.push_back(mat);
  return static_cast<int>(model.materials.size() - 1);
}

}  // namespace

bool WriteGlb(const std::string& path, const std::vector<PropPart>& parts, std::string& error) {
  tinygltf::Model model;
  model.asset.version = "2.0";
  model.asset.generator = "KELVOX make_levels";
  model.buffers.resize(1);
  tinygltf::Mesh mesh;
  for (const PropPart& part : parts) {
    size_t n = part.vertices.size();
    std::vector<float> pos, nrm, uv, col;
    // Starts inverted so that the first vertex sets both ends. glTF demands these bounds on
    // POSITION.
    std::vector<double> lo{1e30, 1e30, 1e30}, hi{-1e30, -1e30, -1e30};
    for (const csRenderVertex& v : part.vertices) {
      pos.insert(pos.end(), {v.position.x, v.position.y, v.position.z});
      nrm.insert(nrm.end(), {v.normal.x, v.normal.y, v.normal.z});
      uv.insert(uv.end(), {v.uv.x, v.uv.y});
      col.insert(col.end(), {v.color.red, v.color.green, v.color.blue, v.color.alpha});
      for (int i = 0; i < 3; ++i) {
        lo[i] = std::min<double>(lo[i], v.position[i]);
        hi[i] = std::max<double>(hi[i], v.position[i]);
      }
    }
    tinygltf::Primitive prim;
    prim.mode = TINYGLTF_MODE_TRIANGLES;
    const int kArray = TINYGLTF_TARGET_ARRAY_BUFFER;
    const int kFloat = TINYGLTF_COMPONENT_TYPE_FLOAT;
    prim.attributes["POSITION"] =
        AddAccessor(model, AddView(model, pos.data(), pos.size() * 4, kArray), kFloat,
                    TINYGLTF_TYPE_VEC3, n, lo, hi);
    prim.attributes["NORMAL"] = AddAccessor(
        model, AddView(model, nrm.data(), nrm.size() * 4, kArray), kFloat, TINYGLTF_TYPE_VEC3, n);
    prim.attributes["TEXCOORD_0"] = AddAccessor(
        model, AddView(model, uv.data(), uv.size() * 4, kArray), kFloat, TINYGLTF_TYPE_VEC2, n);
    prim.attributes["COLOR_0"] = AddAccessor(
        model, AddView(model, col.data(), col.size() * 4, kArray), kFloat, TINYGLTF_TYPE_VEC4, n);
    // Indices count from the part's own first vertex, since each primitive has separate attribute
    // accessors.
    prim.indices = AddAccessor(model,
                               AddView(model, part.indices.data(), part.indices.size() * 4,
                                       TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                               TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR,
                               part.indices.size());
    prim.material = AddMaterial(model, part);
    mesh.primitives.push_back(prim);
  }
  // A mesh is drawn only through a node of a scene, hence the single node and the default scene.
  model.meshes.push_back(mesh);
  tinygltf::Node node;
  node.mesh = 0;
  model.nodes.push_back(node);
  tinygltf::Scene scene;
  scene.nodes.push_back(0);
  model.scenes.push_back(scene);
  model.defaultScene = 0;

  std::ofstream out(path, std::ios::binary);
  tinygltf::TinyGLTF writer;
  // The last two flags turn pretty printing off and binary output on; without the second the
  // result would be JSON text.
  if (!out || !writer.WriteGltfSceneToStream(&model, out, false, true)) {
    error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}
