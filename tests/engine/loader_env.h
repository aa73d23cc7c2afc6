// A throw-away data set for the map loader's tests: files written into a
// temporary directory mounted as /this, and an engine with the null driver
// to load maps from it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/api/image.h"
#include "tests/engine/render3d_env.h"

inline std::string Base64(const std::vector<uint8_t>& bytes) {
  static const char* const kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t n = bytes[i] << 16;
    if (i + 1 < bytes.size()) n |= bytes[i + 1] << 8;
    if (i + 2 < bytes.size()) n |= bytes[i + 2];
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

// A glTF 2.0 model of one triangle, its buffer inline. `node` is the JSON of
// the one node ("mesh": 0 is added); `indices` are written as unsigned
// shorts; without `withNormals` the reader must work them out.
inline std::string TriangleGltf(const std::string& node = "",
                                std::vector<uint16_t> indices = {0, 1, 2},
                                bool withNormals = true) {
  const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 0, -1};
  const float normals[9] = {0, 1, 0, 0, 1, 0, 0, 1, 0};
  std::vector<uint8_t> buffer;
  auto put = [&buffer](const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    buffer.insert(buffer.end(), p, p + size);
  };
  put(positions, sizeof positions);
  put(normals, sizeof normals);
  size_t indexOffset = buffer.size();
  put(indices.data(), indices.size() * 2);
  while (buffer.size() % 4) buffer.push_back(0);
  std::string attributes = "\"POSITION\": 0";
  if (withNormals) attributes += ", \"NORMAL\": 1";
  return R"({"asset": {"version": "2.0"},
  "buffers": [{"byteLength": )" +
         std::to_string(buffer.size()) + R"(, "uri": "data:application/octet-stream;base64,)" +
         Base64(buffer) + R"("}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                  {"buffer": 0, "byteOffset": 36, "byteLength": 36},
                  {"buffer": 0, "byteOffset": )" +
         std::to_string(indexOffset) + R"(, "byteLength": )" + std::to_string(indices.size() * 2) +
         R"(}],
  "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                 "min": [0, 0, -1], "max": [1, 0, 0]},
                {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC3"},
                {"bufferView": 2, "componentType": 5123, "count": )" +
         std::to_string(indices.size()) + R"(, "type": "SCALAR"}],
  "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [0.5, 0.25, 1, 1]}}],
  "meshes": [{"primitives": [{"attributes": {)" +
         attributes + R"(}, "indices": 2, "material": 0}]}],
  "nodes": [{"mesh": 0)" +
         (node.empty() ? "" : ", " + node) + R"(}],
  "scenes": [{"nodes": [0]}], "scene": 0})";
}

class TempDataSet {
 public:
  TempDataSet() {
    static int serial = 0;
    root = std::filesystem::temp_directory_path() /
           ("kelvox_maps_" + std::to_string(getpid()) + "_" + std::to_string(serial++));
    std::filesystem::create_directories(root / "level");
  }
  ~TempDataSet() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  TempDataSet(const TempDataSet&) = delete;
  TempDataSet& operator=(const TempDataSet&) = delete;

  // Writes `text` to `relative` under the data set.
  void Write(const std::string& relative, const std::string& text) {
    std::filesystem::path p = root / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  // Writes a `w` x `h` picture whose grey levels `grey(x, y)` gives.
  template <class Grey>
  void WritePng(const std::string& relative, int w, int h, Grey grey) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t v = grey(x, y);
        uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        p[0] = p[1] = p[2] = v;
        p[3] = 255;
      }
    std::filesystem::path p = root / relative;
    std::filesystem::create_directories(p.parent_path());
    csRef<iImageIO> io(csCreateImageIO());
    io->SavePNG(p.string().c_str(), rgba.data(), w, h);
  }
  std::string Dir() const { return root.string(); }

 private:
  std::filesystem::path root;
};
