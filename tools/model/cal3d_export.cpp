/*
 * Turns a character into Cal3D core objects, saves them with Cal3D's saver and writes the .cfg
 * that ties the files together. The builders copy the generators' data into freshly allocated
 * objects, which the exporter wraps in smart pointers as soon as they are returned. The first
 * failed write throws and ends the export. The .cfg comes last, so it is only written once the
 * files it names have been saved.
 */
#include "cal3d_export.h"

#include <cal3d/cal3d.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "cal3d_convert.h"

namespace model {

namespace {

// Cal3D's binary formats (CalSaver picks the format by these extensions): the game loads
// them in a few milliseconds, where the XML reader takes a noticeable pause.
constexpr const char* kSkeletonExtension = ".csf";
constexpr const char* kMeshExtension = ".cmf";
constexpr const char* kMaterialExtension = ".crf";
constexpr const char* kAnimationExtension = ".caf";

CalCoreMaterial::Color toColor(Rgb c) {
  auto byte = [](float v) {
    return static_cast<unsigned char>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255));
  };
  return {byte(c.r), byte(c.g), byte(c.b), 255};
}

CalCoreMesh* buildMesh(const MeshData& data) {
  auto* submesh = new CalCoreSubmesh();
  // Sizes the arrays for one set of texture coordinates and no springs; the setters below write by
  // index, so this has to come first.
  submesh->reserve(static_cast<int>(data.vertices.size()), 1,
                   static_cast<int>(data.triangles.size()), 0);
  submesh->setCoreMaterialThreadId(0);
  // Vertices that merge at the coarser levels (see progressive_mesh.h).
  int lodCount = 0;
  // A negative collapseId marks a vertex that never merges, so ids of -1, -1, 0, 1 count as 2.
  for (const MeshVertex& v : data.vertices) lodCount += v.collapseId >= 0 ? 1 : 0;
  submesh->setLodCount(lodCount);
  for (size_t i = 0; i < data.vertices.size(); ++i) {
    const MeshVertex& src = data.vertices[i];
    CalCoreSubmesh::Vertex v;
    v.position = toCal(src.position);
    v.normal = toCal(src.normal);
    v.collapseId = src.collapseId;
    v.faceCollapseCount = src.faceCollapseCount;
    // Influences are copied as they are: bone numbers must match the skeleton's order, and weights
    // are not normalised here.
    for (const Influence& inf : src.influences) v.vectorInfluence.push_back({inf.bone, inf.weight});
    submesh->setVertex(static_cast<int>(i), v);
    submesh->setTextureCoordinate(static_cast<int>(i), 0, {src.u, src.v});
  }
  for (size_t i = 0; i < data.triangles.size(); ++i) {
    CalCoreSubmesh::Face f;
    for (int k = 0; k < 3; ++k) f.vertexId[k] = static_cast<CalIndex>(data.triangles[i][k]);
    submesh->setFace(static_cast<int>(i), f);
  }
  auto* mesh = new CalCoreMesh();
  mesh->addCoreSubmesh(submesh);
  return mesh;
}

CalCoreMaterial* buildMaterial(const MaterialDef& def, const std::string& textureFile) {
  auto* material = new CalCoreMaterial();
  material->setName(def.name);
  material->setAmbientColor(toColor(def.ambient));
  material->setDiffuseColor(toColor(def.diffuse));
  material->setSpecularColor(toColor(def.specular));
  material->setShininess(def.shininess);
  material->reserve(1);
  CalCoreMaterial::Map map;
  map.strFilename = textureFile;
  map.userData = nullptr;
  material->setMap(0, map);
  return material;
}

// Call straight after the save it judges, because the message takes Cal3D's most recent error.
void check(bool ok, const std::string& path) {
  if (!ok) {
    throw std::runtime_error("cannot write " + path + ": " + CalError::getLastErrorDescription());
  }
}

}  // namespace

void exportCharacter(const CharacterDef& c, const std::string& outputDir) {
  // An empty outputDir stays empty, so paths remain relative to the working directory; adding the
  // slash would point them at the root.
  const std::string top =
      outputDir.empty() || outputDir.back() == '/' ? outputDir : outputDir + "/";
  // The .cfg names the files relative to itself; the material names its texture relative
  // to the material, beside it.
  const std::string inFolder = c.folder.empty() ? "" : c.folder + "/";
  const std::string dir = top + inFolder;
  std::error_code ignored;  // a failure shows as the first file that cannot be written
  if (!dir.empty()) std::filesystem::create_directories(dir, ignored);
  const std::string skeletonFile = c.name + kSkeletonExtension;
  const std::string meshFile = c.meshName + kMeshExtension;
  const std::string materialFile = c.material.name + kMaterialExtension;
  const std::string textureFile = c.name + ".png";

  CalCoreSkeletonPtr skeleton(c.skeleton.toCal3d());
  check(CalSaver::saveCoreSkeleton(dir + skeletonFile, skeleton.get()), dir + skeletonFile);

  CalCoreMeshPtr mesh(buildMesh(c.mesh));
  check(CalSaver::saveCoreMesh(dir + meshFile, mesh.get()), dir + meshFile);

  CalCoreMaterialPtr material(buildMaterial(c.material, textureFile));
  check(CalSaver::saveCoreMaterial(dir + materialFile, material.get()), dir + materialFile);

  if (!c.texture->savePng(dir + textureFile)) {
    throw std::runtime_error("cannot write " + dir + textureFile);
  }

  for (const AnimationDef& anim : c.animations) {
    CalCoreAnimationPtr core(toCal3d(anim, c.skeleton));
    const std::string file = anim.name + kAnimationExtension;
    // The result is kept until the tracks are released, because check may throw and would skip the
    // release.
    const bool saved = CalSaver::saveCoreAnimation(dir + file, core.get());
    releaseTracks(core.get());
    check(saved, dir + file);
  }

  const std::string cfgPath = top + c.name + ".cfg";
  std::ofstream cfg(cfgPath);
  char scale[32];
  // Two significant digits: 1.5 is written as 1.5, while 1 prints without a point and gets ".0"
  // added below.
  std::snprintf(scale, sizeof(scale), "%.2g", c.scale);
  cfg << "# " << c.name << ": Cal3D model made by tools/model/make_models\n"
      << "scale=" << scale << (std::strchr(scale, '.') ? "" : ".0") << "\n"
      << "skeleton=" << inFolder << skeletonFile << "\n"
      << "mesh=" << inFolder << meshFile << "\n"
      << "material=" << inFolder << materialFile << "\n";
  for (const AnimationDef& anim : c.animations) {
    cfg << "animation=" << inFolder << anim.name << kAnimationExtension << "\n";
  }
  // Closing flushes the buffer, so the test after it also catches errors that appear only when the
  // data reaches the disk.
  cfg.close();
  if (!cfg) throw std::runtime_error("cannot write " + cfgPath);
}

}  // namespace model
