#include "entity/pc/mover.h"

#include <algorithm>
#include <cmath>

namespace {

// Gap kept between the capsule and what it touches, so the next sweep does
// not start in contact.
constexpr float kSkin = 0.01f;
// Contacts in one slide before the rest of the motion is dropped.
constexpr int kMaxSlides = 4;
// Motion shorter than this is no motion.
constexpr float kTinyMove = 1e-5f;
// Overlap recovery: rounds per frame, and the longest push of one round.
constexpr int kRecoverRounds = 3;
constexpr float kMaxRecoverPush = 0.2f;
// Overlaps shallower than this are left alone (resting contact).
constexpr float kRecoverDepth = 0.002f;
// Part of a step's progress that must be gained to prefer stepping up.
constexpr float kStepGain = 1e-3f;
// Looking under an edge the capsule rests on: how far beyond the contact
// and from how high the probe looks down.
constexpr float kEdgeProbeReach = 0.02f;
constexpr float kEdgeProbeRise = 0.05f;

float HorizontalLength(const csVector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

}  // namespace

celCharacterMover::celCharacterMover(iCollideSystem* cs, const celCharacterShape& s)
    : collideSystem(cs), shape(s) {
  shape.radius = std::max(shape.radius, 0.01f);
  shape.height = std::max(shape.height, 2 * shape.radius);
  shape.stepHeight = std::clamp(shape.stepHeight, 0.0f, shape.height);
  if (collideSystem)
    capsule = csRef<iCollider>(collideSystem->CreateCapsuleCollider(shape.radius, shape.height));
}

bool celCharacterMover::Place(celCharacterState& state, iMeshWrapper* self) {
  state.verticalSpeed = 0;
  state.onGround = false;
  if (!capsule || !state.feet.IsFinite()) return false;
  filter.kinds = CS_COLLIDE_ALL;
  filter.ignoreMesh = self;
  return SettleOnGround(state, shape.stepHeight + kSkin);
}

csVector3 celCharacterMover::Centre(const csVector3& feet) const {
  return feet + shape.shift + csVector3(0, shape.height * 0.5f, 0);
}

void celCharacterMover::Move(celCharacterState& state, const csVector3& velocity, float seconds,
                             iMeshWrapper* self) {
  if (!capsule || !(seconds > 0) || !std::isfinite(seconds) || !state.feet.IsFinite()) return;
  if (!std::isfinite(state.verticalSpeed)) state.verticalSpeed = 0;
  csVector3 horizontal(velocity.x, 0, velocity.z);
  if (!horizontal.IsFinite()) horizontal = csVector3(0, 0, 0);
  filter.kinds = CS_COLLIDE_ALL;
  filter.ignoreMesh = self;

  seconds = std::min(seconds, kMaxFrame);
  const celCharacterState start = state;
  const bool startedClear = Recover(state);
  int steps = std::max(1, static_cast<int>(std::ceil(seconds / kMaxSubStep)));
  float dt = seconds / static_cast<float>(steps);
  for (int i = 0; i < steps; ++i) {
    celCharacterState before = state;
    SubStep(state, horizontal, dt);
    if (!state.feet.IsFinite() || !std::isfinite(state.verticalSpeed)) {
      state = before;
      state.verticalSpeed = 0;
      break;
    }
  }

  // Last line of defence: the centre never crosses static geometry in one
  // frame. Sweeps make this hold; a numeric slip must not drop a character
  // through the ground. A centre that moves less than the radius from a
  // volume that overlapped nothing stays inside that volume, where nothing
  // was to cross: only longer moves need the look.
  const float reach = shape.radius - kRecoverDepth;
  if (startedClear && (Centre(state.feet) - Centre(start.feet)).SquaredNorm() < reach * reach)
    return;
  csSweepHit hit;
  csCollisionFilter world{CS_COLLIDE_STATIC, self};
  if (collideSystem->CollideRay(Centre(start.feet), Centre(state.feet), world, hit)) {
    state = start;
    state.verticalSpeed = 0;
  }
}

void celCharacterMover::SubStep(celCharacterState& state, const csVector3& horizontal, float dt) {
  if (state.onGround && state.verticalSpeed <= 0) {
    state.verticalSpeed = 0;
    Walk(state, horizontal * dt);
    return;
  }
  // Semi-implicit Euler: the new speed moves the character.
  state.verticalSpeed = std::max(state.verticalSpeed - gravity * dt, -kTerminalSpeed);
  state.onGround = false;
  Fly(state, horizontal * dt + csVector3(0, state.verticalSpeed * dt, 0));
}

void celCharacterMover::Walk(celCharacterState& state, const csVector3& displacement) {
  const csVector3 start = state.feet;
  if (displacement.SquaredNorm() > kTinyMove * kTinyMove) {
    bool blocked = false;
    csVector3 walked = Slide(start, displacement, SlideMode::Walk, &blocked, nullptr);
    if (blocked && shape.stepHeight > 0) {
      // Step: up, across, and back down onto the ledge.
      csSweepHit hit;
      bool didHit = false;
      csVector3 up = MoveStraight(start, csVector3(0, shape.stepHeight, 0), &hit, &didHit);
      csVector3 across = Slide(up, displacement, SlideMode::Level, nullptr, nullptr);
      float drop = up.y - start.y + kSkin;
      csVector3 down = MoveStraight(across, csVector3(0, -drop, 0), &hit, &didHit);
      bool landed = didHit && Supports(hit, down, start.y + shape.stepHeight + kSkin);
      if (landed && HorizontalLength(down - start) > HorizontalLength(walked - start) + kStepGain)
        walked = down;
    }
    state.feet = walked;
  }
  // Stay on the ground going down slopes and small steps; walk off higher
  // edges into a fall.
  state.onGround = SettleOnGround(state, shape.stepHeight + kSkin);
}

void celCharacterMover::Fly(celCharacterState& state, const csVector3& displacement) {
  state.feet = Slide(state.feet, displacement, SlideMode::Fly, nullptr, &state);
  if (!state.onGround && state.verticalSpeed <= 0) SettleOnGround(state, 2 * kSkin);
}

csVector3 celCharacterMover::Slide(const csVector3& feet, csVector3 displacement, SlideMode mode,
                                   bool* blocked, celCharacterState* landing) {
  csVector3 pos = feet;
  for (int i = 0; i < kMaxSlides && displacement.SquaredNorm() > kTinyMove * kTinyMove; ++i) {
    csSweepHit hit;
    bool didHit = false;
    csVector3 reached = MoveStraight(pos, displacement, &hit, &didHit);
    csVector3 done = reached - pos;
    pos = reached;
    if (!didHit) break;
    displacement -= done;
    csVector3 n = hit.normal;
    bool ground = n.y >= kMinGroundNormalY;
    if (mode == SlideMode::Fly) {
      if (landing && displacement.y <= 0 && (ground || Supports(hit, pos, pos.y + shape.radius))) {
        // Landed: the fall ends, the horizontal motion goes on.
        landing->onGround = true;
        landing->verticalSpeed = 0;
        displacement.y = 0;
      } else if (landing && n.y < -0.5f && landing->verticalSpeed > 0) {
        // Head against a ceiling: the jump ends.
        landing->verticalSpeed = 0;
      }
    } else if (mode == SlideMode::Level || !ground) {
      // Walls and steep slopes (and, lifted for a step, anything at all)
      // stop the motion into them without lifting the character: slide
      // along their horizontal direction only.
      n.y = 0;
      float len = n.Norm();
      if (blocked) *blocked = true;
      if (len < 1e-4f) break;
      n = n / len;
    }
    displacement -= n * csDot(displacement, n);
  }
  return pos;
}

csVector3 celCharacterMover::MoveStraight(const csVector3& feet, const csVector3& displacement,
                                          csSweepHit* hit, bool* didHit) {
  float length = displacement.Norm();
  *didHit = false;
  if (length < kTinyMove) return feet;
  csVector3 from = Centre(feet);
  if (!collideSystem->Sweep(capsule, from, from + displacement, filter, *hit))
    return feet + displacement;
  *didHit = true;
  // Stop a skin's width short of the contact, never backwards.
  float travel = std::max(0.0f, hit->fraction * length - kSkin);
  return feet + displacement * (travel / length);
}

bool celCharacterMover::Supports(const csSweepHit& hit, const csVector3& feet, float highestRim) {
  if (hit.normal.y >= kMinGroundNormalY) return true;
  if (hit.normal.y <= 0 || hit.point.y > highestRim) return false;
  // A rounded bottom resting on the rim of a ledge touches it with a
  // slanted normal. Look straight down just beyond the contact: a ledge's
  // top there is ground, a steep slope is not.
  csVector3 out = hit.point - Centre(feet);
  out.y = 0;
  float len = out.Norm();
  if (len < kTinyMove) return false;
  csVector3 probe = hit.point + out * (kEdgeProbeReach / len);
  csSweepHit below;
  csCollisionFilter f = filter;
  return collideSystem->CollideRay(probe + csVector3(0, kEdgeProbeRise, 0),
                                   probe - csVector3(0, kEdgeProbeRise, 0), f, below) &&
         below.normal.y >= kMinGroundNormalY;
}

bool celCharacterMover::SettleOnGround(celCharacterState& state, float distance) {
  csSweepHit hit;
  bool didHit = false;
  csVector3 down = MoveStraight(state.feet, csVector3(0, -distance, 0), &hit, &didHit);
  if (!didHit || !Supports(hit, down, state.feet.y + shape.radius)) return false;
  state.feet = down;
  state.onGround = true;
  state.verticalSpeed = std::max(state.verticalSpeed, 0.0f);
  return true;
}

bool celCharacterMover::Recover(celCharacterState& state) {
  for (int round = 0; round < kRecoverRounds; ++round) {
    csPenetration pen;
    if (!collideSystem->Penetration(capsule, Centre(state.feet), filter, pen)) return round == 0;
    if (pen.depth < kRecoverDepth) return round == 0;
    if (!pen.push.IsFinite()) return false;
    csVector3 push = pen.push;
    float len = push.Norm();
    if (len < kTinyMove) return false;
    // A push of the whole overlap, plus the skin, capped so that one bad
    // contact cannot throw the character far.
    float want = std::min(pen.depth + kSkin, kMaxRecoverPush);
    state.feet += push * (want / len);
    if (push.y > 0 && push.y >= kMinGroundNormalY * len) {
      state.onGround = true;
      state.verticalSpeed = std::max(state.verticalSpeed, 0.0f);
    }
  }
  return false;
}
