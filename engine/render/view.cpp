/*
 * Draws a camera's scene into a screen rectangle and converts between world and screen
 * coordinates. Draw passes the scene drawer the camera, the rectangle and the resolution scale;
 * both conversions ask GetRectangle for the same area, so they refer to what is drawn. The
 * constructor makes a camera and SetCamera ignores null, so the conversions use it unchecked.
 */
#include "engine/api/view.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "engine/render/projection.h"
#include "engine/render/scene_drawer.h"

namespace {

constexpr float kMinScale = 0.25f;

class View : public scfImplementation<View, iView> {
 public:
  View(iEngine* engine, iGraphics3D* g3d)
      : engine(engine),
        g3d(g3d),
        camera(csCreateCamera()),
        drawer(scfQueryInterface<iSceneDrawer>(g3d)) {}

  iEngine* GetEngine() override { return engine; }
  iGraphics3D* GetContext() override { return g3d; }
  iCamera* GetCamera() override { return camera; }
  void SetCamera(iCamera* c) override {
    if (c) camera = c;
  }
  void SetRectangle(int x, int y, int width, int height) override {
    rect = {x, y, x + width, y + height};
  }
  csRect GetRectangle() override {
    // Unless a positive width and height were set, the view covers the whole canvas, measured anew
    // on each call.
    if (rect.xmax > rect.xmin && rect.ymax > rect.ymin) return rect;
    csRect full;
    if (iGraphics2D* g2d = g3d ? g3d->GetDriver2D() : nullptr) {
      full.xmax = g2d->GetWidth();
      full.ymax = g2d->GetHeight();
    }
    return full;
  }
  void Draw() override {
    if (!drawer || !camera || !camera->GetSector()) return;
    drawer->DrawScene(camera, GetRectangle(), scale);
  }
  void SetResolutionScale(float s) override {
    // std::clamp would let a NaN through, so non-finite values are dropped first; 0.1 becomes 0.25
    // and 2 becomes 1.
    if (std::isfinite(s)) scale = std::clamp(s, kMinScale, 1.0f);
  }
  float GetResolutionScale() const override { return scale; }

  bool WorldToScreen(const csVector3& world, float& x, float& y) override {
    csRect r = GetRectangle();
    glm::vec4 clip = ViewProjection(r) * glm::vec4(world.x, world.y, world.z, 1.0f);
    // A point level with or behind the eye has no screen position, and x and y stay untouched.
    if (clip.w <= 0) return false;
    float ndcX = clip.x / clip.w, ndcY = clip.y / clip.w;
    // In an 800 by 600 rectangle at the origin, NDC (0.5, 0.5) gives x = 0.75 * 800 = 600 and y =
    // 0.25 * 600 = 150, as screen y grows downwards.
    x = r.xmin + (ndcX * 0.5f + 0.5f) * static_cast<float>(r.xmax - r.xmin);
    y = r.ymin + (0.5f - ndcY * 0.5f) * static_cast<float>(r.ymax - r.ymin);
    return true;
  }

  csVector3 ScreenToWorldDirection(float x, float y) override {
    csRect r = GetRectangle();
    float w = static_cast<float>(r.xmax - r.xmin), h = static_cast<float>(r.ymax - r.ymin);
    // With no area to aim through, the answer is the camera's forward axis, local -Z.
    if (w <= 0 || h <= 0) return camera->GetTransform().GetThis2Other() * csVector3(0, 0, -1);
    float ndcX = (x - r.xmin) / w * 2.0f - 1.0f;
    float ndcY = 1.0f - (y - r.ymin) / h * 2.0f;
    float tanHalf = std::tan(glm::radians(camera->GetFOV()) * 0.5f);
    // At a 90 degree field of view tanHalf is 1, so NDC (0.5, 0.5) in 800 by 600 gives local
    // (0.667, 0.5, -1).
    csVector3 local(ndcX * tanHalf * (w / h), ndcY * tanHalf, -1.0f);
    csVector3 dir = camera->GetTransform().GetThis2Other() * local;
    return dir / dir.Norm();
  }

 private:
  glm::mat4 ViewProjection(const csRect& r) {
    float w = static_cast<float>(r.xmax - r.xmin), h = static_cast<float>(r.ymax - r.ymin);
    float aspect = (w > 0 && h > 0) ? w / h : 1.0f;
    return csProjectionMatrix(camera->GetFOV(), aspect, camera->GetNearClip(),
                              camera->GetFarClip()) *
           csViewMatrix(camera->GetTransform());
  }

  csRef<iEngine> engine;
  csRef<iGraphics3D> g3d;
  csRef<iCamera> camera;
  csRef<iSceneDrawer> drawer;
  csRect rect;
  float scale = 1.0f;
};

}  // namespace

csPtr<iView> csCreateView(iEngine* engine, iGraphics3D* g3d) {
  return csPtr<iView>(new View(engine, g3d));
}
