/*
 * Turns timer messages into the projectile's shot. A frame message on a visible projectile starts
 * a search around its mesh, and an entity found under the enemy name is blown up, put out of play
 * and counted in the level's score. The plain wakeup message ends the shot: the projectile's
 * movement gets its ground reach and the player's speeds go back to the shared constants. Messages
 * that take neither path go on to the base behaviour.
 */
#include "src/bweapon.h"

#include <cstdio>

#include "entity/api/pc/actormove.h"
#include "entity/api/pc/linmove.h"
#include "entity/api/pc/mesh.h"
#include "entity/api/pc/properties.h"
#include "entity/api/pc/tooltip.h"
#include "src/bplayer.h"
#include "src/effects.h"
#include "src/player_speeds.h"
#include "src/sounds.h"
#include "src/tooltip_places.h"

namespace {

constexpr float kHitRadius = 0.5f;
constexpr const char* kEnemyName = "bad2";
// Set on the projectile's movement at the end of each shot: from then on
// it keeps its height over the ground, looking this far down for it, so a
// shot follows the slope to enemies below or above the character instead
// of passing over them. Every later launch measures the height anew.
constexpr float kProjectileGroundReach = 100.0f;

}  // namespace

BehaviourWeapon::BehaviourWeapon(iCelEntity* entity, BehaviourLayer* behaviourLayer,
                                 iCelPlLayer* physicalLayer)
    : BehaviourCommon(entity, behaviourLayer, physicalLayer) {
  id_pctimer_wakeup = physicalLayer->FetchStringID("pctimer_wakeup");
  id_pctimer_wakeupframe = physicalLayer->FetchStringID("pctimer_wakeupframe");
}

BehaviourWeapon::~BehaviourWeapon() = default;

const char* BehaviourWeapon::GetName() const { return "Weapon_behave"; }

bool BehaviourWeapon::SendMessage(csStringID msg_id, iCelPropertyClass* pc, celData& ret,
                                  iCelParameterBlock* params, va_list arg) {
  iCelEntity* projectile = pc ? pc->GetEntity() : entity;
  csRef<iPcMesh> mesh(celQueryPropertyClassEntity<iPcMesh>(projectile));
  // A hidden projectile fails this test, so it can hit nothing, and its frame message goes on to
  // the base class.
  if (msg_id == id_pctimer_wakeupframe && mesh && mesh->IsVisible()) {
    HitTest(mesh);
    return true;
  }
  if (msg_id == id_pctimer_wakeup) {
    EndOfShot(projectile);
    return true;
  }
  return BehaviourCommon::SendMessage(msg_id, pc, ret, params, arg);
}

void BehaviourWeapon::HitTest(iPcMesh* mesh) {
  iSector* sector = SectorOf(mesh);
  if (!sector) return;
  csVector3 centre = WorldPointOf(mesh, csVector3(0, 0, 0));
  csRef<iCelEntityList> near(physicalLayer->FindNearbyEntities(sector, centre, kHitRadius, false));
  // Every enemy in reach this frame is hit; the projectile flies on.
  for (size_t i = 0; i < near->GetCount(); ++i) {
    iCelEntity* found = near->Get(i);
    if (IsNamed(found, kEnemyName)) Hit(found, sector);
  }
}

void BehaviourWeapon::Hit(iCelEntity* enemy, iSector* sector) {
  csRef<iPcMesh> enemyMesh(celQueryPropertyClassEntity<iPcMesh>(enemy));
  EffectRecipe explosion;
  explosion.name = "explosion";
  explosion.factory = "partExplosion";
  explosion.file = "explosion";
  // Read before PutOutOfPlay moves the mesh 100 units down; afterwards the explosion and its sound
  // would sit at the hidden place.
  explosion.position = WorldPointOf(enemyMesh, csVector3(0, 0, 0));
  explosion.sector = sector;
  explosion.creationError = "Error creating explosion entity!";
  CreateEffect(physicalLayer, behaviourLayer, explosion);
  PlayGameSound(physicalLayer, GameSound::Explosion, explosion.position);

  PutOutOfPlay(enemy, sector);
  RaiseScore();
}

void BehaviourWeapon::RaiseScore() {
  iCelEntity* level = physicalLayer->FindEntity("level");
  csRef<iPcProperties> properties(celQueryPropertyClassEntity<iPcProperties>(level));
  csRef<iPcTooltip> tooltip(celQueryPropertyClassEntity<iPcTooltip>(level));
  // The count comes before the display: without properties nothing happens, and without a tooltip
  // the score still rises but no text changes.
  if (!properties) return;
  long score = properties->GetPropertyLong(properties->GetPropertyIndex("score")) + 1;
  properties->SetProperty("score", score);
  if (!tooltip) return;
  // Room for the longest text: 6 characters for KILLS and its space, 11 for a 32-bit int with its
  // sign, and the closing zero make 18.
  char text[32];
  std::snprintf(text, sizeof(text), "KILLS %d", static_cast<int>(score));
  tooltip->SetBackgroundColor(-1, -1, -1);
  tooltip->SetText(text);
  tooltip->Show(kScoreX, kScoreY);
}

void BehaviourWeapon::EndOfShot(iCelEntity* projectile) {
  csRef<iPcLinearMovement> movement(celQueryPropertyClassEntity<iPcLinearMovement>(projectile));
  // Done ahead of the player lookup, so the projectile gets its reach even when there is no
  // character to give speeds to.
  if (movement) movement->SetGroundFollow(kProjectileGroundReach);
  iCelEntity* player = physicalLayer->FindEntity("player");
  csRef<iPcActorMove> actorMove(celQueryPropertyClassEntity<iPcActorMove>(player));
  if (!actorMove) return;
  actorMove->SetMovementSpeed(kPlayerMovementSpeed);
  actorMove->SetRunningSpeed(kPlayerRunningSpeed);
  actorMove->SetRotationSpeed(kPlayerRotationSpeed);
  // Comes last, because the speeds it should work with are the ones just set.
  ReapplyMovement(actorMove);
}
