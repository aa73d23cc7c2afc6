/*
 * Loads a Cal3D character from its .cfg and then serves as the source of posed instances, skinned
 * triangles and bone transforms. The constructor reads the config, then fills one shared core
 * model in the order skeleton, animations, meshes, materials, and finally loads the texture; the
 * first failure throws. pose() builds a separate CalModel on that core for each request, and the
 * query methods read whatever its last update left there. Those instances refer to the core, so
 * they have to be destroyed before the LoadedModel.
 */
#include "loaded_model.h"

#include <algorithm>
#include <stdexcept>

#include "animation_def.h"
#include "cal3d_convert.h"

namespace model {

namespace {
// Keeps the trailing slash so a file name can be appended directly: "a/b.cfg" gives "a/", and a
// bare "b.cfg" gives "".
std::string directoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The description comes from Cal3D's global last error, so call this straight after the library
// call being tested.
void require(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what + ": " + CalError::getLastErrorDescription());
}
}  // namespace

// Works from the inverted starting box, so the first point sets both corners; a box that got no
// points keeps min above max.
void Bounds::add(Vec3 p) {
  min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
  max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

LoadedModel::LoadedModel(const std::string& cfgPath) {
  std::string error;
  if (!readModelConfig(cfgPath, config_, error)) throw std::runtime_error(error);
  const std::string dir = directoryOf(cfgPath);
  core_ = std::make_unique<CalCoreModel>("preview");
  // Cal3D needs the skeleton in place before it can load animations and meshes onto it.
  require(core_->loadCoreSkeleton(dir + config_.skeleton), config_.skeleton);
  for (const std::string& file : config_.animations) {
    const int id = core_->loadCoreAnimation(dir + file);
    require(id >= 0, file);
    core_->addAnimationName(animationName(file), id);
  }
  for (const std::string& file : config_.meshes) {
    const int id = core_->loadCoreMesh(dir + file);
    require(id >= 0, file);
    meshIds_.push_back(id);
  }
  // Material i goes into thread i under set 0, the set pose() selects, so the order of the
  // material lines in the config decides which thread each one serves.
  for (size_t i = 0; i < config_.materials.size(); ++i) {
    const int id = core_->loadCoreMaterial(dir + config_.materials[i]);
    require(id >= 0, config_.materials[i]);
    core_->createCoreMaterialThread(static_cast<int>(i));
    core_->setCoreMaterialId(static_cast<int>(i), 0, id);
  }
  // This also stops a config without material lines before materials[0] is read below.
  CalCoreMaterial* material = core_->getCoreMaterial(0);
  if (!material || material->getMapCount() < 1) throw std::runtime_error("material without a map");
  // A material names its texture relative to its own file, as the game reads it.
  const std::string texturePath =
      directoryOf(dir + config_.materials[0]) + material->getMapFilename(0);
  if (!texture_.load(texturePath)) throw std::runtime_error(texturePath + ": cannot load");
}

LoadedModel::~LoadedModel() {
  for (int i = 0; i < core_->getCoreAnimationCount(); ++i)
    releaseTracks(core_->getCoreAnimation(i));
}

int LoadedModel::animationId(const std::string& name) { return core_->getCoreAnimationId(name); }

// The action is locked, so it holds its last frame instead of ending, and a pose taken at exactly
// its duration still shows it. With both ids negative nothing is mixed in.
std::unique_ptr<CalModel> LoadedModel::pose(int animation, float time, int under) {
  auto model = std::make_unique<CalModel>(core_.get());
  for (int id : meshIds_) model->attachMesh(id);
  model->setMaterialSet(0);
  CalMixer* mixer = model->getMixer();
  if (under >= 0) {
    mixer->blendCycle(under, 1.0f, 0.0f);
    if (animation >= 0) mixer->executeAction(animation, 0.0f, 0.0f, 1.0f, true);
  } else if (animation >= 0) {
    mixer->blendCycle(animation, 1.0f, 0.0f);
  }
  // The zero step lets the mixer take up the cycle's weight and duration; without it the cycle's
  // clock would not yet advance in the timed step.
  model->update(0.0f);
  if (time > 0) model->update(time);
  return model;
}

// Expands the indexed submeshes into standalone triangles, returning none if rendering cannot
// begin. Face indices count from 0 within each submesh: corner 1 of face 2 is faces[7], and if
// that holds 5 its position starts at pos[15].
std::vector<Triangle> LoadedModel::skinnedTriangles(CalModel& model) {
  std::vector<Triangle> tris;
  CalRenderer* r = model.getRenderer();
  if (!r->beginRendering()) return tris;
  for (int mesh = 0; mesh < r->getMeshCount(); ++mesh) {
    for (int sub = 0; sub < r->getSubmeshCount(mesh); ++sub) {
      r->selectMeshSubmesh(mesh, sub);
      const int vc = r->getVertexCount(), fc = r->getFaceCount();
      std::vector<float> pos(vc * 3), nrm(vc * 3), uv(vc * 2);
      std::vector<CalIndex> faces(fc * 3);
      r->getVertices(pos.data());
      r->getNormals(nrm.data());
      r->getTextureCoordinates(0, uv.data());
      r->getFaces(faces.data());
      for (int f = 0; f < fc; ++f) {
        Triangle t;
        for (int k = 0; k < 3; ++k) {
          const int v = faces[f * 3 + k];
          t.p[k] = {pos[v * 3], pos[v * 3 + 1], pos[v * 3 + 2]};
          t.n[k] = {nrm[v * 3], nrm[v * 3 + 1], nrm[v * 3 + 2]};
          t.u[k] = uv[v * 2];
          t.v[k] = uv[v * 2 + 1];
        }
        tris.push_back(t);
      }
    }
  }
  r->endRendering();
  return tris;
}

// The id found in the core skeleton also indexes the instance's skeleton. The result is in model
// space and as of the model's last update.
Vec3 LoadedModel::bonePosition(CalModel& model, const std::string& bone) {
  const int id = core_->getCoreSkeleton()->getCoreBoneId(bone);
  if (id < 0) throw std::runtime_error("no bone '" + bone + "'");
  const CalVector& t = model.getSkeleton()->getBone(id)->getTranslationAbsolute();
  return {t.x, t.y, t.z};
}

Quat LoadedModel::boneTurn(CalModel& model, const std::string& bone) {
  const int id = core_->getCoreSkeleton()->getCoreBoneId(bone);
  if (id < 0) throw std::runtime_error("no bone '" + bone + "'");
  return fromCal(model.getSkeleton()->getBone(id)->getRotationAbsolute());
}

}  // namespace model
