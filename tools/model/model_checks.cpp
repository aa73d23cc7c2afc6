/*
 * Measures a loaded character and reports each expectation as passed or failed. bodyPlanOf picks
 * the expected sizes and the rig's own check from the bones present, and checkModel uses them to
 * test weights, bind pose size and then every configured animation, sampled through
 * LoadedModel::pose, before calling the plan's check. Findings accumulate in one CheckResult, so a
 * failed expectation does not stop the later ones. Forwards is -Z and the floor is y = 0
 * throughout, which is why "ahead" is computed as a smaller z.
 */
#include "model_checks.h"

#include <cal3d/corekeyframe.h>
#include <cal3d/coretrack.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace model {

namespace {
constexpr float kHeightTolerance = 0.06f;
constexpr float kLengthTolerance = 0.08f;
constexpr float kGroundTolerance = 0.03f;  // feet may roll this far through the floor
constexpr float kSeamTolerance = 1e-4f;
constexpr float kIdleTolerance = 1e-3f;
// Counts intervals, not poses: the loop includes both ends and so takes 17 samples.
constexpr int kSamplesPerAnimation = 16;

Bounds boundsOf(CalModel& m) {
  Bounds b;
  for (const Triangle& t : LoadedModel::skinnedTriangles(m)) {
    for (const Vec3& p : t.p) b.add(p);
  }
  return b;
}

// Returns the larger of the translation distance and the summed quaternion component differences,
// so one tolerance covers both. For (0, 0, 0, 1) against (0, 0, 0, -1) the plain sum is 2 and the
// flipped sum 0, so the turns count as equal.
float keyDistance(CalCoreKeyframe* a, const CalVector& t, const CalQuaternion& q) {
  const CalVector dt = a->getTranslation() - t;
  const CalQuaternion& qa = a->getRotation();
  // q and -q are the same turn.
  const float same =
      std::fabs(qa.x - q.x) + std::fabs(qa.y - q.y) + std::fabs(qa.z - q.z) + std::fabs(qa.w - q.w);
  const float flipped =
      std::fabs(qa.x + q.x) + std::fabs(qa.y + q.y) + std::fabs(qa.z + q.z) + std::fabs(qa.w + q.w);
  return std::fmax(dt.length(), std::fmin(same, flipped));
}

// An action blends in and out over the idle cycle: its first and last keys must be the
// idle's opening pose (or the bind pose for bones the idle leaves alone).
bool actionRestsInIdle(CalCoreModel& core, CalCoreAnimation* action, int idleId) {
  // A negative id leaves idle null, and then every track is compared with its bone's bind
  // transform.
  CalCoreAnimation* idle = idleId >= 0 ? core.getCoreAnimation(idleId) : nullptr;
  for (CalCoreTrack* track : action->getListCoreTrack()) {
    const int bone = track->getCoreBoneId();
    CalCoreTrack* idleTrack = idle ? idle->getCoreTrack(bone) : nullptr;
    CalVector t;
    CalQuaternion q;
    if (idleTrack) {
      t = idleTrack->getCoreKeyframe(0)->getTranslation();
      q = idleTrack->getCoreKeyframe(0)->getRotation();
    } else {
      CalCoreBone* b = core.getCoreSkeleton()->getCoreBone(bone);
      t = b->getTranslation();
      q = b->getRotation();
    }
    // A track with a single key is simply compared twice.
    for (int k : {0, track->getCoreKeyframeCount() - 1}) {
      if (keyDistance(track->getCoreKeyframe(k), t, q) > kIdleTolerance) return false;
    }
  }
  return true;
}
}  // namespace

// Records the outcome without throwing, so one run lists all the failures it reaches.
void CheckResult::expect(bool ok, const std::string& what) {
  std::printf("  [%s] %s\n", ok ? " ok " : "FAIL", what.c_str());
  ok ? ++passed : ++failed;
}

// An empty list, as in the ant's plan, makes every animation a loop.
bool BodyPlan::isAction(const std::string& animation) const {
  for (const std::string& a : actions)
    if (a == animation) return true;
  return false;
}

// The plans are static, so the returned reference stays valid and can be kept. The biped's reach
// works out at 1.2 + 0.06 + 0.1 = 1.36, and its preview frame of 1.35 centred on 0.62 shows y from
// -0.055 to 1.295.
const BodyPlan& bodyPlanOf(LoadedModel& lm) {
  static const BodyPlan biped{"biped",
                              1.2f,
                              0,
                              1.2f + kHeightTolerance + 0.1f,
                              {"shoot", "jump"},
                              checkBiped,
                              1.35f,
                              0.62f,
                              {{{0, 0.92f, 0}, 0.6f}, {{0, 0.3f, 0}, 0.6f}}};
  static const BodyPlan ant{"ant", 0.5f, 1.0f,
                            0.85f, {},   checkAnt,
                            1.3f,  0.3f, {{{0, 0.32f, -0.38f}, 0.45f}, {{0, 0.25f, 0.2f}, 0.7f}}};
  CalCoreSkeleton* skeleton = lm.core().getCoreSkeleton();
  // One telltale bone decides the plan, and hand_r is tried first, so a skeleton that has both
  // bones is a biped. A new plan needs a bone that the earlier tests do not match.
  if (skeleton->getCoreBoneId("hand_r") >= 0) return biped;
  if (skeleton->getCoreBoneId("gaster") >= 0) return ant;
  throw std::runtime_error("the skeleton fits no body plan the checks know");
}

// The order matters only at the end: general checks run first, then the plan's own. Animations are
// taken from the config rather than the core, because their file names yield the names that
// actions and ids are looked up by.
void checkModel(LoadedModel& lm, const BodyPlan& plan, CheckResult& r) {
  CalCoreModel& core = lm.core();
  char buf[256];

  int vertices = 0, faces = 0, badWeights = 0;
  for (int m = 0; m < core.getCoreMeshCount(); ++m) {
    for (CalCoreSubmesh* sub : core.getCoreMesh(m)->getVectorCoreSubmesh()) {
      vertices += sub->getVertexCount();
      faces += sub->getFaceCount();
      for (const CalCoreSubmesh::Vertex& v : sub->getVectorVertex()) {
        float sum = 0;
        for (const auto& inf : v.vectorInfluence) sum += inf.weight;
        // A vertex bound to no bone is counted as bad as well; the small allowance absorbs
        // rounding in the stored weights.
        if (std::fabs(sum - 1) > 1e-3f || v.vectorInfluence.empty()) ++badWeights;
      }
    }
  }
  std::printf("  %zu bones, %d vertices, %d triangles, %d animations\n",
              core.getCoreSkeleton()->getVectorCoreBone().size(), vertices, faces,
              core.getCoreAnimationCount());
  r.expect(badWeights == 0, "every vertex's weights sum to 1");

  auto bind = lm.pose(-1, 0);
  const Bounds b = boundsOf(*bind);
  std::snprintf(buf, sizeof buf,
                "bind pose box x[%.3f %.3f] y[%.3f %.3f] z[%.3f %.3f]: height %.3f", b.min.x,
                b.max.x, b.min.y, b.max.y, b.min.z, b.max.z, b.max.y - b.min.y);
  // The limit is strict on both sides: a plan height of 1.2 accepts bind poses between 1.14 and
  // 1.26.
  r.expect(std::fabs(b.max.y - b.min.y - plan.height) < kHeightTolerance, buf);
  r.expect(std::fabs(b.min.y) < 0.005f, "bind pose stands on y = 0");
  if (plan.length > 0) {
    std::snprintf(buf, sizeof buf, "bind pose is %.3f long (%.2f expected)", b.max.z - b.min.z,
                  plan.length);
    r.expect(std::fabs(b.max.z - b.min.z - plan.length) < kLengthTolerance, buf);
  }

  for (const std::string& file : lm.config().animations) {
    const std::string name = animationName(file);
    const int id = lm.animationId(name);
    CalCoreAnimation* anim = core.getCoreAnimation(id);
    const float duration = anim->getDuration();
    std::printf("  %s: %.2f s, %u tracks, %u keyframes\n", name.c_str(), duration,
                anim->getTrackCount(), anim->getTotalNumberOfKeyframes());
    // A loop jumps from its last key back to its first, so both must agree on every track or the
    // jump shows. Components are compared directly, so the last rotation key must repeat the first
    // with the same sign.
    if (!plan.isAction(name)) {
      float worst = 0;
      for (CalCoreTrack* track : anim->getListCoreTrack()) {
        CalCoreKeyframe* a = track->getCoreKeyframe(0);
        CalCoreKeyframe* z = track->getCoreKeyframe(track->getCoreKeyframeCount() - 1);
        CalVector dt = a->getTranslation() - z->getTranslation();
        CalQuaternion qa = a->getRotation(), qz = z->getRotation();
        const float dq = std::fabs(qa.x - qz.x) + std::fabs(qa.y - qz.y) + std::fabs(qa.z - qz.z) +
                         std::fabs(qa.w - qz.w);
        worst = std::fmax(worst, std::fmax(dt.length(), dq));
      }
      r.expect(worst < kSeamTolerance, name + " loop ends where it starts");
    } else {
      // Actions need not match their own start; they are held to the opening pose of "stand", over
      // which they are played.
      r.expect(actionRestsInIdle(core, anim, lm.animationId("stand")),
               name + " starts and ends in the idle pose");
    }
    Bounds all;
    // Both values track the lowest point of each pose: lowest keeps the deepest one, highestGround
    // the highest. If the highest is still near the floor, the model touched the ground in every
    // sample. Poses with lowest points 0.00, -0.01 and 0.02 give -0.01 and 0.02, and both pass the
    // 0.03 tolerance.
    float lowest = 1e9f, highestGround = -1e9f;
    for (int i = 0; i <= kSamplesPerAnimation; ++i) {
      // With a duration of 0.8 s, sample 4 falls at 0.2 s and sample 16 at 0.8 s.
      const float t = duration * i / kSamplesPerAnimation;
      // Actions are posed over "stand", so bones they do not animate take the idle pose here too.
      auto posed = plan.isAction(name) ? lm.pose(id, t, lm.animationId("stand")) : lm.pose(id, t);
      const Bounds s = boundsOf(*posed);
      all.add(s.min);
      all.add(s.max);
      lowest = std::fmin(lowest, s.min.y);
      highestGround = std::fmax(highestGround, s.min.y);
    }
    std::snprintf(buf, sizeof buf, "%s box over its run x[%.3f %.3f] y[%.3f %.3f] z[%.3f %.3f]",
                  name.c_str(), all.min.x, all.max.x, all.min.y, all.max.y, all.min.z, all.max.z);
    r.expect(all.max.y < plan.reach, buf);
    std::snprintf(buf, sizeof buf, "%s never sinks through the floor (lowest y %.3f)", name.c_str(),
                  lowest);
    r.expect(lowest > -kGroundTolerance, buf);
    // A jump has to leave the floor, so only the sinking test above applies to it.
    if (name != "jump") {
      std::snprintf(buf, sizeof buf, "%s keeps a foot on the floor (highest lowest point %.3f)",
                    name.c_str(), highestGround);
      r.expect(highestGround < kGroundTolerance, buf);
    }
  }
  if (plan.check) plan.check(lm, r);
}

// Reads the bind pose for facing, then individual moments of "walk", "shoot" and "jump" for what
// the limbs do. The sample times and thresholds are tied to those animations' timing, so retiming
// one means revisiting its numbers here.
void checkBiped(LoadedModel& lm, CheckResult& r) {
  char buf[256];
  auto bind = lm.pose(-1, 0);
  // Facing -Z: toes reach further forwards than heels reach back, and the head's glowing
  // visor is in front of the head.
  Bounds soles;
  Vec3 glowSum{};
  int glowCount = 0;
  const Vec3 head = lm.bonePosition(*bind, "head");
  for (const Triangle& t : LoadedModel::skinnedTriangles(*bind)) {
    for (int k = 0; k < 3; ++k) {
      // Vertices within 0.01 of the floor in the bind pose make up the soles; only their z extent
      // is used, so both feet can share the box.
      if (t.p[k].y < 0.01f) soles.add(t.p[k]);
      const Vec3 c = lm.texture().sample(t.u[k], t.v[k]);
      // The visor is recognised by texture colour, high in the third channel and low in the first,
      // and only above the head joint. Repainting it can therefore fail this check with the
      // geometry unchanged.
      if (t.p[k].y > head.y && c.z > 0.6f && c.x < 0.4f) {
        glowSum = glowSum + t.p[k];
        ++glowCount;
      }
    }
  }
  const Vec3 foot = lm.bonePosition(*bind, "foot_r");
  std::snprintf(buf, sizeof buf, "soles reach %.3f in front of the ankle, %.3f behind",
                foot.z - soles.min.z, soles.max.z - foot.z);
  // Toes must reach more than twice as far as heels: 0.15 in front against 0.05 behind passes, as
  // 0.15 > 0.10.
  r.expect(foot.z - soles.min.z > 2 * (soles.max.z - foot.z), buf);
  // The zero fallback avoids dividing by zero; the count test below then fails the check.
  const float visorZ = glowCount ? glowSum.z / glowCount : 0;
  std::snprintf(buf, sizeof buf, "visor (%d glowing vertices) sits at z %.3f, head joint %.3f",
                glowCount, visorZ, head.z);
  r.expect(glowCount > 0 && visorZ < head.z - 0.08f, buf);

  const int walk = lm.animationId("walk"), stand = lm.animationId("stand");
  for (float t : {0.0f, 0.5f}) {
    auto m = lm.pose(walk, t);
    // Multiplying by the sign lets one condition serve both half-strides. At 0.5 s the left foot
    // leads, so a right-minus-left distance of 0.2 becomes -0.2 and passes the -0.15 limit, while
    // the hands must be apart the other way.
    const float sign = t == 0 ? 1.0f : -1.0f;  // right foot leads at the start
    const float feet = lm.bonePosition(*m, "foot_r").z - lm.bonePosition(*m, "foot_l").z;
    const float hands = lm.bonePosition(*m, "hand_r").z - lm.bonePosition(*m, "hand_l").z;
    std::snprintf(buf, sizeof buf, "walk at %.2f s: feet apart %.3f, hands apart %.3f (opposite)",
                  t, feet, hands);
    r.expect(feet * sign < -0.15f && hands * sign > 0.1f, buf);
  }

  {
    // A planted foot must slide back at one steady speed (the ground speed) and stay on
    // the floor; a leg that cannot reach shows as a stumble here.
    const float times[] = {0.1f, 0.25f, 0.4f};
    Vec3 ankle[3];
    for (int i = 0; i < 3; ++i) {
      auto m = lm.pose(walk, times[i]);
      ankle[i] = lm.bonePosition(*m, "foot_r");
    }
    const float step1 = ankle[1].z - ankle[0].z, step2 = ankle[2].z - ankle[1].z;
    const float rest = lm.bonePosition(*bind, "foot_r").y;
    // The speed is only printed: a step of 0.06 over 0.15 s reads as 0.4 units/s.
    const float speed = step2 / (times[2] - times[1]);
    std::snprintf(buf, sizeof buf,
                  "walk: planted foot slides back at %.3f units/s (steps %.4f, %.4f), ankle at "
                  "%.3f/%.3f (rest %.3f)",
                  speed, step1, step2, ankle[1].y, ankle[2].y, rest);
    // A positive step moves the ankle towards +Z, which is backwards. The ankle must also stay
    // within 0.004 of its bind height at the last two times.
    r.expect(step1 > 0 && std::fabs(step1 - step2) < 0.004f &&
                 std::fabs(ankle[1].y - rest) < 0.004f && std::fabs(ankle[2].y - rest) < 0.004f,
             buf);
  }

  {
    auto m = lm.pose(lm.animationId("shoot"), 0.3f, stand);
    const Vec3 hand = lm.bonePosition(*m, "hand_r"), shoulder = lm.bonePosition(*m, "upperarm_r");
    std::snprintf(buf, sizeof buf,
                  "shoot at 0.3 s: right hand %.3f ahead of the shoulder, %.3f below",
                  shoulder.z - hand.z, shoulder.y - hand.y);
    // The arm must point forwards and roughly level, with the hand at most 0.12 above or below the
    // shoulder.
    r.expect(shoulder.z - hand.z > 0.25f && std::fabs(shoulder.y - hand.y) < 0.12f, buf);
  }

  {
    const int jump = lm.animationId("jump");
    // Posed without "stand" beneath, so pose() blends the jump in as a cycle and its own tracks
    // alone move the bones.
    auto crouch = lm.pose(jump, 0.14f);
    auto tuck = lm.pose(jump, 0.42f);
    // The drop is measured from a fixed hip height of 0.56: hips at 0.48 give 0.08, enough for the
    // 0.06 limit. A rig with other proportions needs another number.
    const float hipsDrop = 0.56f - lm.bonePosition(*crouch, "hips").y;
    // Taking the lower ankle makes the test require both feet to be tucked.
    const float feetUp =
        std::fmin(lm.bonePosition(*tuck, "foot_r").y, lm.bonePosition(*tuck, "foot_l").y);
    std::snprintf(buf, sizeof buf, "jump crouches %.3f, then tucks the ankles up to %.3f", hipsDrop,
                  feetUp);
    r.expect(hipsDrop > 0.06f && feetUp > 0.2f, buf);
  }
}

}  // namespace model
