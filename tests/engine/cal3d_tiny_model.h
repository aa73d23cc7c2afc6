// A tiny Cal3D model written with Cal3D's own saver into a temporary
// directory: two bones (a body and an arm that animations swing), one
// submesh of two quads, a material, the animations stand, walk, shoot and
// jump, and the .cfg naming them. Files are XML or binary. Filler bones
// (moving nothing) may come between the body and the arm, making the arm
// the last of a big skeleton; the arm's outer end may blend three
// influences. With levels of detail, the arm merges away at the coarsest:
// its last two vertices into its first, a triangle each.
#pragma once

#include <cal3d/cal3d.h>
#include <cal3d/corekeyframe.h>
#include <cal3d/coretrack.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/cal3d/cal3d_loader.h"

class TinyCal3DModel {
 public:
  // Durations of the animations, seconds.
  static constexpr float kStand = 2.0f, kWalk = 1.0f, kShoot = 0.5f, kJump = 0.8f;
  // The arm's tip in the bind pose; animations swing it about the shoulder.
  static constexpr float kArmTipX = 1.0f, kShoulderY = 1.0f;

  explicit TinyCal3DModel(bool xml = true, int fillerBones = 0, bool blendedArm = false,
                          bool mergingArm = false)
      : xml(xml), armBone(1 + fillerBones), blendedArm(blendedArm), mergingArm(mergingArm) {
    dir = std::filesystem::temp_directory_path() /
          ("kelvox-tiny-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    std::filesystem::create_directories(dir);
    Write();
  }
  ~TinyCal3DModel() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::string Dir() const { return dir.string(); }
  int ArmBone() const { return armBone; }
  std::string Ext(char kind) const { return std::string(".") + (xml ? 'x' : 'c') + kind + 'f'; }
  // Rewrites one file with other bytes (to break it).
  void Overwrite(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  void WriteCfg(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name) << text;
  }
  std::string CfgText() const {
    return "# tiny test model\nscale=1.0\nskeleton=tiny" + Ext('s') + "\nmesh=tiny" + Ext('m') +
           "\nmaterial=tiny" + Ext('r') + "\nanimation=stand" + Ext('a') + "\nanimation=walk" +
           Ext('a') + "\nanimation=shoot" + Ext('a') + "\nanimation=jump" + Ext('a') + "\n";
  }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }

  static CalQuaternion Turn(float angleZ) {
    // Cal3D keeps the conjugate of the usual rotation quaternion.
    return CalQuaternion(0, 0, -std::sin(angleZ / 2), std::cos(angleZ / 2));
  }

  CalCoreSkeleton* Skeleton() const {
    auto* skeleton = new CalCoreSkeleton();
    auto* body = new CalCoreBone("body");
    body->setParentId(-1);
    body->setTranslation(CalVector(0, 0, 0));
    body->setRotation(CalQuaternion(0, 0, 0, 1));
    body->setTranslationBoneSpace(CalVector(0, 0, 0));
    body->setRotationBoneSpace(CalQuaternion(0, 0, 0, 1));
    body->setCoreSkeleton(skeleton);
    int bodyId = skeleton->addCoreBone(body);
    for (int i = 1; i < armBone; ++i) {
      auto* filler = new CalCoreBone("filler" + std::to_string(i));
      filler->setParentId(bodyId);
      filler->setTranslation(CalVector(0, 0, 0));
      filler->setRotation(CalQuaternion(0, 0, 0, 1));
      filler->setTranslationBoneSpace(CalVector(0, 0, 0));
      filler->setRotationBoneSpace(CalQuaternion(0, 0, 0, 1));
      filler->setCoreSkeleton(skeleton);
      body->addChildId(skeleton->addCoreBone(filler));
    }
    auto* arm = new CalCoreBone("arm");
    arm->setParentId(bodyId);
    arm->setTranslation(CalVector(0, kShoulderY, 0));
    arm->setRotation(CalQuaternion(0, 0, 0, 1));
    arm->setTranslationBoneSpace(CalVector(0, -kShoulderY, 0));
    arm->setRotationBoneSpace(CalQuaternion(0, 0, 0, 1));
    arm->setCoreSkeleton(skeleton);
    int armId = skeleton->addCoreBone(arm);
    body->addChildId(armId);
    skeleton->mapCoreBoneName(bodyId, "body");
    skeleton->mapCoreBoneName(armId, "arm");
    skeleton->calculateState();
    return skeleton;
  }

  // Two quads: the body from y 0 to 1 on bone 0, the arm from the shoulder
  // out to x = kArmTipX on the arm's bone.
  CalCoreMesh* Mesh() const {
    auto* sub = new CalCoreSubmesh();
    const float quads[2][4][3] = {{{-0.2f, 0, 0}, {0.2f, 0, 0}, {0.2f, 1, 0}, {-0.2f, 1, 0}},
                                  {{0, kShoulderY - 0.1f, 0},
                                   {kArmTipX, kShoulderY - 0.1f, 0},
                                   {kArmTipX, kShoulderY, 0},
                                   {0, kShoulderY, 0}}};
    sub->reserve(8, 1, 4, 0);
    sub->setCoreMaterialThreadId(0);
    sub->setLodCount(mergingArm ? 2 : 0);
    for (int q = 0; q < 2; ++q) {
      for (int c = 0; c < 4; ++c) {
        CalCoreSubmesh::Vertex v;
        v.position = CalVector(quads[q][c][0], quads[q][c][1], quads[q][c][2]);
        v.normal = CalVector(0, 0, 1);
        // The arm's third and fourth corners merge into its first; each
        // merge takes one of its triangles, the last merged first.
        const bool merges = mergingArm && q == 1 && c >= 2;
        v.collapseId = merges ? 4 : -1;
        v.faceCollapseCount = merges ? 1 : 0;
        if (q == 1 && blendedArm && (c == 1 || c == 2))
          v.vectorInfluence = {{armBone, 0.6f}, {0, 0.25f}, {armBone, 0.15f}};
        else
          v.vectorInfluence.push_back({q == 0 ? 0 : armBone, 1.0f});
        sub->setVertex(q * 4 + c, v);
        sub->setTextureCoordinate(q * 4 + c, 0,
                                  {c == 1 || c == 2 ? 1.0f : 0.0f, c >= 2 ? 0.0f : 1.0f});
      }
      CalCoreSubmesh::Face f1, f2;
      f1.vertexId[0] = q * 4, f1.vertexId[1] = q * 4 + 1, f1.vertexId[2] = q * 4 + 2;
      f2.vertexId[0] = q * 4, f2.vertexId[1] = q * 4 + 2, f2.vertexId[2] = q * 4 + 3;
      sub->setFace(q * 2, f1);
      sub->setFace(q * 2 + 1, f2);
    }
    auto* mesh = new CalCoreMesh();
    mesh->addCoreSubmesh(sub);
    return mesh;
  }

  static CalCoreMaterial* Material() {
    auto* m = new CalCoreMaterial();
    m->setAmbientColor({100, 100, 100, 255});
    m->setDiffuseColor({255, 200, 100, 255});
    m->setSpecularColor({128, 128, 128, 255});
    m->setShininess(16);
    m->reserve(1);
    CalCoreMaterial::Map map;
    map.strFilename = "tiny.png";
    map.userData = nullptr;
    m->setMap(0, map);
    return m;
  }

  // The arm turns about Z from `from` to `to` radians and back (a loop) or
  // to `to` and back to the start (an action: it ends where it began).
  CalCoreAnimation* Animation(float duration, float to) const {
    auto* anim = new CalCoreAnimation();
    anim->setDuration(duration);
    auto* track = new CalCoreTrack();
    track->create();
    track->setCoreBoneId(armBone);
    const float times[3] = {0, duration / 2, duration};
    const float angles[3] = {0, to, 0};
    for (int k = 0; k < 3; ++k) {
      auto* key = new CalCoreKeyframe();
      key->create();
      key->setTime(times[k]);
      key->setTranslation(CalVector(0, kShoulderY, 0));
      key->setRotation(Turn(angles[k]));
      track->addCoreKeyframe(key);
    }
    anim->addCoreTrack(track);
    return anim;
  }

  void Write() const {
    auto path = [this](const std::string& base, char kind) {
      return (dir / (base + Ext(kind))).string();
    };
    CalCoreSkeletonPtr skeleton(Skeleton());
    CalSaver::saveCoreSkeleton(path("tiny", 's'), skeleton.get());
    CalCoreMeshPtr mesh(Mesh());
    CalSaver::saveCoreMesh(path("tiny", 'm'), mesh.get());
    CalCoreMaterialPtr material(Material());
    CalSaver::saveCoreMaterial(path("tiny", 'r'), material.get());
    struct Anim {
      const char* name;
      float duration, angle;
    };
    for (const Anim& a : {Anim{"stand", kStand, 0.1f}, Anim{"walk", kWalk, 1.2f},
                          Anim{"shoot", kShoot, -1.5f}, Anim{"jump", kJump, 0.8f}}) {
      CalCoreAnimationPtr anim(Animation(a.duration, a.angle));
      CalSaver::saveCoreAnimation(path(a.name, 'a'), anim.get());
      csFreeCoreAnimationTracks(anim.get());
    }
    WriteCfg("tiny.cfg", CfgText());
  }

  bool xml;
  int armBone;
  bool blendedArm;
  bool mergingArm;
  std::filesystem::path dir;
};
