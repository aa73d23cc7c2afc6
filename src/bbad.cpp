/*
 * Drives an enemy from its timer: a wake-up message reaches SendMessage, which runs Tick, and
 * other messages go to the common behaviour. Tick turns the enemy towards the player, then lets it
 * walk on or stop. Whether the enemy is moving forward is what carries over from one tick to the
 * next: a visible enemy found standing spits, starts walking and returns to the short walking
 * interval. The spit test therefore has to come before the random stop, so that a stop lasts until
 * a later tick.
 */
#include "src/bbad.h"

#include <cmath>
#include <cstdlib>

#include "engine/api/cal3d.h"
#include "engine/api/scene.h"
#include "entity/api/pc/actormove.h"
#include "entity/api/pc/linmove.h"
#include "entity/api/pc/mesh.h"
#include "entity/api/pc/timer.h"
#include "src/effects.h"
#include "src/sounds.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTurnSpeed = 10.0f;
// At one tick every 500 ms, a chance of one in 20 means about ten seconds of walking between stops
// on average.
constexpr int kStopChance = 20;  // one tick in this many
constexpr csTicks kWalkTickMs = 500;
constexpr csTicks kStopTickMs = 1000;
constexpr float kSpitRise = 0.5f;
constexpr float kAimRise = 0.3f;
constexpr float kSpitSpeed = 10.0f;
constexpr const char* kStopAnimation = "shoot";

}  // namespace

BehaviourBad::BehaviourBad(iCelEntity* entity, BehaviourLayer* behaviourLayer,
                           iCelPlLayer* physicalLayer)
    : BehaviourCommon(entity, behaviourLayer, physicalLayer) {
  id_pctimer_wakeup = physicalLayer->FetchStringID("pctimer_wakeup");
}

BehaviourBad::~BehaviourBad() = default;

const char* BehaviourBad::GetName() const { return "Bad_behave"; }

bool BehaviourBad::SendMessage(csStringID msg_id, iCelPropertyClass* pc, celData& ret,
                               iCelParameterBlock* params, va_list arg) {
  if (msg_id == id_pctimer_wakeup) {
    Tick(pc ? pc->GetEntity() : entity);
    return true;
  }
  return BehaviourCommon::SendMessage(msg_id, pc, ret, params, arg);
}

// Needs h above zero. The clamp keeps rounding in dz / h from giving acos a value outside its
// range. Rotation 0 faces negative z: for dx = -1, dz = 0, a is pi/2 and the result pi/2; for dx =
// 1 it is 3pi/2.
float BehaviourBad::TargetYRotation(float dx, float dz, float h) {
  float a = std::acos(std::fmax(-1.0f, std::fmin(1.0f, dz / h)));
  return dx < 0 ? kPi - a : kPi + a;
}

// Beyond half a turn the sign flips, to go the shorter way round: a delta of 0.5 gives -10, 4
// gives +10, -0.5 gives +10 and -4 gives -10.
float BehaviourBad::TurnVelocity(float delta) {
  float omega = -kTurnSpeed;
  if (std::fabs(delta) > kPi) omega = -omega;
  if (delta < 0) omega = -omega;
  return omega;
}

void BehaviourBad::Tick(iCelEntity* enemy) {
  // Without a player there is no one to turn to or spit at.
  iCelEntity* player = physicalLayer->FindEntity("player");
  csRef<iPcLinearMovement> playerMove(celQueryPropertyClassEntity<iPcLinearMovement>(player));
  csRef<iPcLinearMovement> move(celQueryPropertyClassEntity<iPcLinearMovement>(enemy));
  csRef<iPcActorMove> actorMove(celQueryPropertyClassEntity<iPcActorMove>(enemy));
  csRef<iPcMesh> mesh(celQueryPropertyClassEntity<iPcMesh>(enemy));
  csRef<iPcTimer> timer(celQueryPropertyClassEntity<iPcTimer>(enemy));
  if (!playerMove || !move || !actorMove || !mesh || !timer) return;

  csVector3 p, e;
  float playerYRot = 0, phi = 0;
  iSector* playerSector = nullptr;
  iSector* sector = nullptr;
  playerMove->GetLastPosition(p, playerYRot, playerSector);
  move->GetLastPosition(e, phi, sector);

  // Standing right under or over the player: keep facing as it is.
  float dx = p.x - e.x, dz = p.z - e.z;
  float h = std::sqrt(dx * dx + dz * dz);
  float theta = phi;
  if (h > 0) {
    theta = TargetYRotation(dx, dz, h);
    move->SetAngularVelocity(csVector3(0, TurnVelocity(theta - phi), 0), csVector3(0, theta, 0));
  }

  if (!actorMove->IsMovingForward() && mesh->IsVisible()) {
    csVector3 start(e.x, e.y + kSpitRise, e.z);
    float dy = (p.y - e.y) + kAimRise;
    float d = std::sqrt(h * h + dy * dy);
    EffectRecipe collider;
    collider.name = "shoot";
    collider.position = start;
    collider.yRotation = theta;
    collider.sector = sector;
    collider.hasVelocity = true;
    // Scales the aim to kSpitSpeed: h = 4 and dy = 3 give d = 5 and a velocity of (0, 6, -8),
    // whose length is 10. There is no x part because yRotation already points the shot at the
    // player. The test avoids dividing by zero.
    if (d > 0) collider.velocity = csVector3(0, kSpitSpeed * dy / d, -kSpitSpeed * h / d);
    collider.creationError = "Error creating collider entity!";
    iCelEntity* shot = CreateEffect(physicalLayer, behaviourLayer, collider);
    PlayGameSound(physicalLayer, GameSound::Spit, start);

    // The acid rides on the collider; without one it has nothing to follow.
    if (shot) {
      csRef<iPcMesh> shotMesh(celQueryPropertyClassEntity<iPcMesh>(shot));
      EffectRecipe acid;
      acid.name = "acid";
      acid.factory = "partAcid";
      acid.file = "acid";
      acid.position = start;
      acid.yRotation = theta;
      acid.sector = sector;
      acid.anchor = shotMesh;
      acid.creationError = "Error creating acid entity!";
      CreateEffect(physicalLayer, behaviourLayer, acid);
    }
    actorMove->Forward(true);
    timer->WakeUp(kWalkTickMs, true);
  }

  // This also runs in the tick that has just spat, so an enemy can stop again at once.
  if (std::rand() % kStopChance == 0) {
    actorMove->Forward(false);
    iMeshWrapper* wrapper = mesh->GetMesh();
    csRef<iSpriteCal3DState> sprite(
        wrapper ? scfQueryInterface<iSpriteCal3DState>(wrapper->GetMeshObject())
                : csRef<iSpriteCal3DState>());
    if (sprite) sprite->SetAnimCycle(kStopAnimation, 1.0f);
    // The longer interval is the length of the stop; the next tick finds the enemy standing.
    timer->WakeUp(kStopTickMs, true);
  } else {
    actorMove->Forward(true);
  }
}
