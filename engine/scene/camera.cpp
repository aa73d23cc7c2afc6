/*
 * Holds a camera's sector, its transform and its lens settings, and creates cameras for callers
 * that see only the interface. Setters that store a change also raise a counter, which callers can
 * compare with an earlier value to notice that the camera was altered.
 */
#include "engine/api/camera.h"

#include <cmath>

namespace {

constexpr float kDefaultFOV = 60.0f;
constexpr float kDefaultNear = 0.1f;
constexpr float kDefaultFar = 1000.0f;
// The limits keep half the angle strictly between 0 and 90 degrees, where its tangent is positive
// and finite.
constexpr float kMinFOV = 1.0f;
constexpr float kMaxFOV = 179.0f;
// Below this horizontal length a look direction counts as straight up/down.
constexpr float kVerticalEpsilon = 1e-6f;

class Camera : public scfImplementation<Camera, iCamera> {
 public:
  iSector* GetSector() const override { return sector; }
  void SetSector(iSector* s) override {
    sector = s;
    ++number;
  }
  csReversibleTransform& GetTransform() override { return transform; }
  void SetTransform(const csReversibleTransform& t) override {
    transform = t;
    ++number;
  }
  csVector3 GetPosition() const override { return transform.GetOrigin(); }
  void SetPosition(const csVector3& pos) override {
    transform.SetOrigin(pos);
    ++number;
  }
  void LookAt(const csVector3& target) override {
    csVector3 forward = target - transform.GetOrigin();
    float len = forward.Norm();
    // Written as a negation so that a NaN length is refused along with zero; the old orientation
    // then stays and the counter does not move.
    if (!(len > 0)) return;
    forward = forward / len;
    csVector3 right = csCross(forward, csVector3(0, 1, 0));
    float rightLen = right.Norm();
    // Looking straight up or down leaves no horizontal part to derive a right vector from, so the
    // orientation is kept rather than divided by almost zero.
    if (rightLen < kVerticalEpsilon) return;
    right = right / rightLen;
    // From the origin towards (0, 0, -5), forward is (0, 0, -1), right (1, 0, 0) and up (0, 1, 0),
    // which makes the matrix the identity.
    csVector3 up = csCross(right, forward);
    // Columns: local X = right, local Y = up, local Z = −forward.
    csMatrix3 m{right.x, up.x, -forward.x, right.y, up.y, -forward.y, right.z, up.z, -forward.z};
    transform.SetThis2Other(m);
    ++number;
  }
  float GetFOV() const override { return fov; }
  void SetFOV(float degrees) override {
    if (std::isfinite(degrees)) fov = std::fmin(std::fmax(degrees, kMinFOV), kMaxFOV);
    ++number;
  }
  float GetNearClip() const override { return nearClip; }
  float GetFarClip() const override { return farClip; }
  void SetClipDistances(float n, float f) override {
    // Near must be positive and far beyond it; NaN fails both tests. The pair is taken or refused
    // as a whole.
    if (!(n > 0) || !(f > n)) return;
    nearClip = n;
    farClip = f;
    ++number;
  }
  uint32_t GetCameraNumber() const override { return number; }

 private:
  // Weak, so a camera does not keep a removed sector alive.
  csWeakRef<iSector> sector;
  csReversibleTransform transform;
  float fov = kDefaultFOV;
  float nearClip = kDefaultNear;
  float farClip = kDefaultFar;
  uint32_t number = 0;
};

}  // namespace

csPtr<iCamera> csCreateCamera() { return csPtr<iCamera>(new Camera); }
