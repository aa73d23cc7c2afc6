#include "entity/pc/mesh.h"

#include <cmath>
#include <map>
#include <set>

#include "engine/api/cal3d.h"
#include "engine/api/collide.h"
#include "engine/api/particles.h"
#include "engine/api/reporter.h"
#include "engine/api/vfs.h"
#include "entity/api/pc/linmove.h"

namespace {

constexpr const char* kMsgId = "cel.pcmesh";
// Where the loaded model factories live: one cache per object registry, so
// per engine.
constexpr const char* kCacheTag = "cel.pcmesh.factories";
constexpr const char* kCal3DExtension = ".cfg";
constexpr float kTwoPi = 6.28318530718f;

// What one model file holds: a Cal3D model, or the particle systems of a
// particle file.
struct celLoadedModel {
  csRef<iSpriteCal3DFactoryState> cal3d;
  csRef<iParticleFile> particles;
  // Factory names asked of a particle file that it does not define, each
  // reported once.
  std::set<std::string> missing;
};

// Model files by VFS path; a file that failed to load is remembered as
// failed, so that it is reported once and not read again. A .cfg file is
// a Cal3D model; any other is read as a particle file.
class celMeshFactoryCache : public scfImplementation<celMeshFactoryCache, iBase> {
 public:
  static celMeshFactoryCache* Of(iObjectRegistry* reg) {
    if (auto* cache = dynamic_cast<celMeshFactoryCache*>(reg->Get(kCacheTag))) return cache;
    csRef<celMeshFactoryCache> cache(csPtr<celMeshFactoryCache>(new celMeshFactoryCache));
    reg->Register(static_cast<iBase*>(cache), kCacheTag);
    return cache;
  }

  // A new mesh object of the model at `path` (for a particle file, of its
  // factory `factoryName`; of its first without a name), loading the file
  // on first use. Null when there is none.
  csPtr<iMeshObject> NewInstance(iObjectRegistry* reg, const std::string& path,
                                 const char* factoryName) {
    celLoadedModel& model = Get(reg, path);
    if (model.cal3d) return model.cal3d->NewInstance();
    if (!model.particles) return csPtr<iMeshObject>(nullptr);
    iParticleSystemFactory* factory = factoryName && *factoryName
                                          ? model.particles->FindFactory(factoryName)
                                          : model.particles->GetFactory(0);
    if (factory) return factory->NewInstance();
    const std::string wanted = factoryName ? factoryName : "";
    if (model.missing.insert(wanted).second)
      csReport(reg, CS_REPORTER_SEVERITY_ERROR, kMsgId, "%s: no particle system '%s'", path.c_str(),
               wanted.c_str());
    return csPtr<iMeshObject>(nullptr);
  }

 private:
  celLoadedModel& Get(iObjectRegistry* reg, const std::string& path) {
    auto [it, added] = models.try_emplace(path);
    if (!added) return it->second;
    if (EndsWith(path, kCal3DExtension))
      it->second.cal3d =
          csRef<iSpriteCal3DFactoryState>(csLoadSpriteCal3DFactory(reg, path.c_str()));
    else
      it->second.particles = csRef<iParticleFile>(csLoadParticleFile(reg, path.c_str()));
    return it->second;
  }

  static bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  }

  std::map<std::string, celLoadedModel> models;
};

}  // namespace

celPcMesh::celPcMesh(iObjectRegistry* reg) : celPcCommon(reg) {
  csRef<iEngine> e = csQueryRegistry<iEngine>(reg);
  engine = e;
}

celPcMesh::~celPcMesh() { RemoveMesh(); }

bool celPcMesh::SetMesh(const char* factoryName, const char* fileName) {
  std::string full;
  const std::string file = fileName ? fileName : "";
  if (file.empty() || !csVfsJoinPath(path.empty() ? "/" : path, file, full)) {
    csReport(object_reg, CS_REPORTER_SEVERITY_ERROR, kMsgId, "model '%s' in '%s': bad file name",
             file.c_str(), path.c_str());
    return false;
  }
  // A Cal3D file holds one model, so the file alone names it; a particle
  // file names its systems.
  csRef<iMeshObject> object(
      celMeshFactoryCache::Of(object_reg)->NewInstance(object_reg, full, factoryName));
  if (!object) {
    RemoveMesh();
    return false;
  }
  Install(object);
  return mesh.IsValid();
}

void celPcMesh::CreateEmptyThing() {
  if (!engine) return;
  csRef<iMeshObject> object(engine->CreateEmptyMeshObject());
  Install(object);
}

void celPcMesh::Install(iMeshObject* object) {
  if (!engine || !object) return;
  // The new mesh takes the old one's place.
  iSector* sector = nullptr;
  csReversibleTransform place;
  if (mesh) {
    const auto& sectors = mesh->GetMovable()->GetSectors();
    sector = sectors.empty() ? nullptr : sectors.front();
    place = mesh->GetMovable()->GetTransform();
  }
  RemoveMesh();
  const char* name = entity ? entity->GetName() : "";
  mesh = csRef<iMeshWrapper>(engine->CreateMeshWrapper(object, name, sector, place.GetOrigin()));
  if (!mesh) return;
  mesh->GetMovable()->SetTransform(place);
  mesh->GetMovable()->UpdateMove();
  mesh->SetHidden(!visible);
  // The nearby searches map a mesh back to its entity through this.
  mesh->SetUserData(static_cast<void*>(entity));
}

void celPcMesh::RemoveMesh() {
  if (!mesh) return;
  mesh->SetUserData(nullptr);
  if (engine && mesh->IsInEngine()) engine->RemoveMesh(mesh);
  mesh = nullptr;
}

void celPcMesh::MoveMesh(iSector* sector, const csVector3& pos) {
  if (!mesh) return;
  mesh->GetMovable()->SetPosition(sector, pos);
  mesh->GetMovable()->UpdateMove();
  if (csRef<iCollideSystem> cs = csQueryRegistry<iCollideSystem>(object_reg)) cs->MeshMoved(mesh);
}

void celPcMesh::Show() {
  visible = true;
  if (mesh) mesh->SetHidden(false);
}

void celPcMesh::Hide() {
  visible = false;
  if (mesh) mesh->SetHidden(true);
}

float celPcMesh::YRotation() const {
  // The linear movement keeps the exact rotation it was given.
  if (csRef<iPcLinearMovement> move = celQueryPropertyClassEntity<iPcLinearMovement>(entity))
    return move->GetYRotation();
  const csMatrix3& m = mesh->GetMovable()->GetTransform().GetThis2Other();
  float yrot = std::atan2(m.m13, m.m11);
  if (yrot < 0) yrot += kTwoPi;
  return yrot >= kTwoPi ? 0.0f : yrot;
}

void celPcMesh::DumpState(nlohmann::json& out) {
  if (!mesh) return;
  nlohmann::json& j = out["mesh"];
  csVector3 pos = mesh->GetMovable()->GetPosition();
  j["position"] = {pos.x, pos.y, pos.z};
  j["yrot"] = YRotation();
  const auto& sectors = mesh->GetMovable()->GetSectors();
  j["sector"] = sectors.empty() ? nlohmann::json(nullptr)
                                : nlohmann::json(sectors.front()->QueryObjectName());
  j["visible"] = visible;
  nlohmann::json animations = nlohmann::json::array();
  if (csRef<iSpriteCal3DState> sprite =
          scfQueryInterface<iSpriteCal3DState>(mesh->GetMeshObject())) {
    for (size_t i = 0; i < sprite->GetActiveAnimCount(); ++i)
      animations.push_back(sprite->GetActiveAnimName(i));
  }
  j["animations"] = animations;
  if (csRef<iParticleSystemState> particles =
          scfQueryInterface<iParticleSystemState>(mesh->GetMeshObject()))
    j["particles"] = {{"factory", particles->GetFactoryName()},
                      {"count", particles->GetParticleCount()}};
}

bool celPcMesh::SetPropertyValue(const char* name, const celData& value) {
  if (!name || value.type != CEL_DATA_STRING) return false;
  const std::string key = name;
  if (key == "path") {
    SetPath(value.stringValue.c_str());
    return true;
  }
  if (key == "file") {
    SetMesh(nullptr, value.stringValue.c_str());
    return true;
  }
  return false;
}
