// Helpers for the scene, loader and 3D renderer tests: an engine made the
// way the framework makes it, and small mesh objects built in code.
#pragma once

#include <string>
#include <vector>

#include "engine/api/builtin_plugins.h"
#include "engine/api/plugin.h"
#include "engine/api/scene.h"
#include "engine/scene/render_mesh.h"

inline csRef<iEngine> MakeEngine(iObjectRegistry* reg = nullptr) {
  csRegisterEnginePlugin();
  csRef<iBase> plugin(csPluginCatalogue::Create("crystalspace.engine.3d", reg));
  return csRef<iEngine>(scfQueryInterface<iEngine>(plugin));
}

// An axis-aligned box from `min` to `max` as one render mesh (outward
// faces, counter-clockwise seen from outside), in `color`.
inline csRenderMesh MakeBoxMesh(const csVector3& min, const csVector3& max,
                                const csColor4& color = csColor4()) {
  csRenderMesh mesh;
  mesh.material.baseColor = color;
  struct Face {
    csVector3 normal, u, v;
  };
  const csVector3 c = (min + max) * 0.5f, h = (max - min) * 0.5f;
  const Face faces[6] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  auto scale = [&h](const csVector3& d) { return csVector3(d.x * h.x, d.y * h.y, d.z * h.z); };
  for (const Face& f : faces) {
    auto base = static_cast<uint32_t>(mesh.vertices.size());
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& k : corners) {
      csRenderVertex v;
      v.position = c + scale(f.normal + f.u * k[0] + f.v * k[1]);
      v.normal = f.normal;
      v.uv = csVector2((k[0] + 1) / 2, (k[1] + 1) / 2);
      mesh.vertices.push_back(v);
    }
    mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  return mesh;
}

// A flat square facing +Y at height `y`, `half` units each way from the
// origin.
inline csRenderMesh MakeGroundMesh(float half, float y, const csColor4& color) {
  csRenderMesh mesh;
  mesh.material.baseColor = color;
  mesh.material.specular = 0;
  const float xz[4][2] = {{-half, -half}, {-half, half}, {half, half}, {half, -half}};
  for (const auto& p : xz) {
    csRenderVertex v;
    v.position = csVector3(p[0], y, p[1]);
    v.normal = csVector3(0, 1, 0);
    mesh.vertices.push_back(v);
  }
  mesh.indices = {0, 1, 2, 0, 2, 3};
  return mesh;
}

inline csRef<iStaticMeshObject> MakeStatic(iEngine* engine, std::vector<csRenderMesh> pieces) {
  csRef<iStaticMeshObject> object(engine->CreateStaticMeshObject());
  for (csRenderMesh& p : pieces) object->AddRenderMesh(std::move(p));
  return object;
}
