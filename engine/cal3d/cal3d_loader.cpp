/*
 * Builds a csCal3DModel from a .cfg file: the parsed config names the parts, csCal3DFiles reads
 * each one, a validator checks skeleton, animations and meshes, and the CalCoreModel collects
 * them. The skeleton comes first because animations are read with it and its bone count bounds
 * what animations and meshes may refer to. Scaling and the vertex and triangle totals wait until
 * everything has been added. Core animations need their tracks freed by hand, which the model's
 * deleter does for those already added and the loader for one it rejects.
 */
#include "engine/cal3d/cal3d_loader.h"

#include <cal3d/coretrack.h>

#include <algorithm>

#include "engine/api/image.h"
#include "engine/api/vfs.h"
#include "engine/cal3d/cal3d_config.h"
#include "engine/cal3d/cal3d_files.h"
#include "engine/cal3d/cal3d_validate.h"

namespace {

// Cal3D's colour channels run to 255; surfaces take 0 to 1.
constexpr float kChannelMax = 255.0f;
// How much of a material's specular colour becomes the highlight strength.
constexpr float kSpecularShare = 0.5f;

// Without the final slash: "models/a/x.cfg" gives "models/a". Both "x.cfg" and "/x.cfg" give an
// empty string, which Resolve takes as the root.
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The VFS path of a file the .cfg (or a material) names, relative to
// `dir`. False for an absolute name or one that climbs out of the root.
bool Resolve(const std::string& dir, const std::string& name, std::string& path) {
  if (name.empty() || name.front() == '/') return false;
  return csVfsJoinPath(dir.empty() ? "/" : dir, name, path);
}

// Returns null with `why` set on failure. `vfs` must not be null; the caller has already read the
// .cfg through it.
csRef<iImage> LoadTexture(iObjectRegistry* reg, iVFS* vfs, const std::string& path,
                          std::string& why) {
  csRef<iImageIO> io = csQueryRegistry<iImageIO>(reg);
  if (!io) {
    why = "no image reader";
    return nullptr;
  }
  csRef<iDataBuffer> bytes = vfs->ReadFile(path.c_str());
  if (!bytes) {
    why = std::string("cannot read the file (") + vfs->GetLastError() + ")";
    return nullptr;
  }
  csRef<iImage> image = io->Load(bytes->GetData(), bytes->GetSize());
  if (!image) why = io->GetLastError();
  return image;
}

csRenderMaterial Surface(CalCoreMaterial* material, csRef<iImage> texture) {
  csRenderMaterial surface;
  const CalCoreMaterial::Color& d = material->getDiffuseColor();
  const CalCoreMaterial::Color& s = material->getSpecularColor();
  surface.texture = texture;
  surface.baseColor = csColor4(d.red / kChannelMax, d.green / kChannelMax, d.blue / kChannelMax,
                               d.alpha / kChannelMax);
  // The mean of the three channels, scaled to 0 to 1 and halved: white gives 0.5 * 765 / 765 =
  // 0.5, and 51 in each channel gives 0.5 * 153 / 765 = 0.1.
  surface.specular = kSpecularShare * (s.red + s.green + s.blue) / (3 * kChannelMax);
  if (d.alpha < kChannelMax) surface.blend = csBlendMode::Alpha;
  return surface;
}

}  // namespace

bool csLoadCal3DModel(iObjectRegistry* reg, const std::string& cfgPath, csCal3DModel& out,
                      std::string& error, std::vector<std::string>& warnings) {
  csRef<iVFS> vfs = csQueryRegistry<iVFS>(reg);
  csRef<iDataBuffer> text = vfs ? csRef<iDataBuffer>(vfs->ReadFile(cfgPath.c_str())) : nullptr;
  if (!text) {
    error =
        cfgPath + ": cannot read the file (" + (vfs ? vfs->GetLastError() : "no file system") + ")";
    return false;
  }
  csCal3DConfig cfg;
  if (!csParseCal3DConfig(std::string_view(text->GetData(), text->GetSize()), cfgPath, cfg, error))
    return false;

  const std::string dir = DirectoryOf(cfgPath);
  csCal3DFiles files(vfs);
  std::string path, why;
  // Names the resolved file when `path` is set, else the .cfg and the entry as written there. It
  // relies on `resolve` having run for the same entry just before.
  auto fail = [&](const std::string& file, const std::string& what) {
    error = (path.empty() ? cfgPath + ": '" + file + "'" : path) + ": " + what;
    return false;
  };
  auto resolve = [&](const std::string& file) {
    path.clear();
    if (Resolve(dir, file, path)) return true;
    // Drops whatever the join left behind, so `fail` blames the .cfg entry and not a half-made
    // path.
    path.clear();
    return false;
  };

  // Frees any model `out` held before. Failures up to here leave `out` as it was; later ones leave
  // it partly filled, so the caller must not use it after a false return.
  out = csCal3DModel();
  out.core.reset(new CalCoreModel(cfgPath));

  if (!resolve(cfg.skeleton)) return fail(cfg.skeleton, "not a path inside the data set");
  CalCoreSkeletonPtr skeleton = files.Skeleton(path, why);
  if (!skeleton) return fail(cfg.skeleton, why);
  if (!csValidateCal3DSkeleton(skeleton.get(), why)) return fail(cfg.skeleton, why);
  skeleton->calculateState();
  out.core->setCoreSkeleton(skeleton.get());
  const int boneCount = static_cast<int>(skeleton->getVectorCoreBone().size());

  for (const csCal3DConfig::Animation& a : cfg.animations) {
    if (!resolve(a.file)) return fail(a.file, "not a path inside the data set");
    CalCoreAnimationPtr animation = files.Animation(path, skeleton.get(), why);
    if (!animation) return fail(a.file, why);
    if (!csValidateCal3DAnimation(animation.get(), boneCount, why)) {
      // The model's deleter reaches only animations added to the core, and this one has not been.
      csFreeCoreAnimationTracks(animation.get());  // Cal3D would leave them behind
      return fail(a.file, why);
    }
    animation->setName(a.name);
    int id = out.core->addCoreAnimation(animation.get());
    out.core->addAnimationName(a.name, id);
    // Core ids index this vector, so it grows to hold `id` and never shrinks: with 2 names and id
    // 2 it becomes 3 long.
    out.animationNames.resize(std::max<size_t>(out.animationNames.size(), id + 1));
    out.animationNames[id] = a.name;
  }

  for (const std::string& file : cfg.meshes) {
    if (!resolve(file)) return fail(file, "not a path inside the data set");
    CalCoreMeshPtr mesh = files.Mesh(path, why);
    if (!mesh) return fail(file, why);
    if (!csValidateCal3DMesh(mesh.get(), boneCount, why)) return fail(file, why);
    out.meshIds.push_back(out.core->addCoreMesh(mesh.get()));
  }

  // The position in the .cfg is the material thread number that submeshes refer to, so reordering
  // the list changes which surface a submesh gets.
  for (size_t thread = 0; thread < cfg.materials.size(); ++thread) {
    const std::string& file = cfg.materials[thread];
    if (!resolve(file)) return fail(file, "not a path inside the data set");
    CalCoreMaterialPtr material = files.Material(path, why);
    if (!material) return fail(file, why);
    csRef<iImage> texture;
    if (material->getMapCount() > 0) {
      // Only the first map is used, and its name is relative to the material file, not the .cfg.
      // `texturePath` is kept apart from `path`, which must go on naming the material.
      const std::string map = material->getMapFilename(0);
      std::string texturePath;
      if (!Resolve(DirectoryOf(path), map, texturePath)) {
        warnings.push_back(path + ": texture '" + map + "' is not a path inside the data set");
      } else if (!(texture = LoadTexture(reg, vfs, texturePath, why))) {
        warnings.push_back(texturePath + ": " + why + "; the surface stays untextured");
      }
    }
    int id = out.core->addCoreMaterial(material.get());
    // The thread must exist before a material can be assigned to it; the material goes in as set
    // 0.
    out.core->createCoreMaterialThread(static_cast<int>(thread));
    out.core->setCoreMaterialId(static_cast<int>(thread), 0, id);
    out.materials.resize(std::max<size_t>(out.materials.size(), id + 1));
    out.materials[id] = Surface(material.get(), texture);
  }

  // Cal3D scales the skeleton, animations and meshes the core holds at this moment, so anything
  // added later would keep its old size.
  if (cfg.scale != 1.0f) out.core->scale(cfg.scale);

  for (int id : out.meshIds) {
    CalCoreMesh* mesh = out.core->getCoreMesh(id);
    for (int s = 0; s < mesh->getCoreSubmeshCount(); ++s) {
      CalCoreSubmesh* sub = mesh->getCoreSubmesh(s);
      out.vertexCount += sub->getVectorVertex().size();
      out.triangleCount += sub->getVectorFace().size();
    }
  }
  return true;
}

void csFreeCoreAnimationTracks(CalCoreAnimation* animation) {
  if (!animation) return;
  for (CalCoreTrack* track : animation->getListCoreTrack()) {
    track->destroy();  // its keyframes
    delete track;
  }
  // Leaves no dangling pointers in the list, so a second call on the same animation does nothing.
  animation->getListCoreTrack().clear();
}

void csCalCoreModelDeleter::operator()(CalCoreModel* core) const {
  if (!core) return;
  // Has to come before the delete, which can release the animations and with them the only lists
  // of their tracks.
  for (int id = 0; id < core->getCoreAnimationCount(); ++id)
    csFreeCoreAnimationTracks(core->getCoreAnimation(id));
  delete core;
}
