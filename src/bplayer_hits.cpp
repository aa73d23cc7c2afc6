// The player's hits and lives: an enemy or its shot touching the character
// costs a life; the blast that follows clears the area around it.
#include <cstdio>

#include "entity/api/pc/properties.h"
#include "entity/api/pc/tooltip.h"
#include "src/bplayer.h"
#include "src/effects.h"
#include "src/sounds.h"
#include "src/tooltip_places.h"

namespace {

// The character's collider box, re-centred on its middle in world axes.
const csBox3 kHitBox(-0.25f, 0, -0.25f, 0.25f, 1.2f, 0.25f);
// Half the box's height of 1.2. For a character standing at (10, 0, 10) the box is centred on (10,
// 0.6, 10) and reaches from 9.75 to 10.25 in X and Z and from 0 to 1.2 in Y.
const csVector3 kHitBoxCentre(0, 0.6f, 0);
constexpr float kBlastRadius = 10.0f;
constexpr int kDeadX = 100;
constexpr int kDeadY = 100;

bool Hits(iCelEntity* entity) { return IsNamed(entity, "bad2") || IsNamed(entity, "shoot"); }

// Wider than Hits: "acid" costs no life in HitTest, but the blast clears it too.
bool BlastHides(iCelEntity* entity) {
  return IsNamed(entity, "bad2") || IsNamed(entity, "shoot") || IsNamed(entity, "acid");
}

}  // namespace

bool BehaviourPlayer::HitTest(iCelEntity* player) {
  csRef<iPcProperties> properties(celQueryPropertyClassEntity<iPcProperties>(player));
  if (!properties) return false;
  // A dead character takes no more hits while the game ends.
  long lives = properties->GetPropertyLong(properties->GetPropertyIndex("lives"));
  // Zero is still alive: from 1, a first hit leaves 0 and the next leaves −1, which is fatal.
  if (lives < 0) return true;
  iSector* sector = SectorOf(mesh);
  if (!sector) return false;
  csBox3 box = kHitBox;
  box.SetCenter(WorldPointOf(mesh, kHitBoxCentre));
  csRef<iCelEntityList> touching(physicalLayer->FindNearbyEntities(sector, box, false));
  iCelEntity* hit = nullptr;
  // Stops at the first match, so several enemies touching at once cost one life.
  for (size_t i = 0; i < touching->GetCount() && !hit; ++i)
    if (Hits(touching->Get(i))) hit = touching->Get(i);
  if (!hit) return false;

  std::printf("\nNAME: %s , ID: %d\n", hit->GetName(), static_cast<int>(hit->GetID()));
  csRef<iPcTooltip> tooltip(celQueryPropertyClassEntity<iPcTooltip>(player));
  if (!tooltip) return false;
  lives -= 1;
  std::printf("REDUCING LIVES");
  properties->SetProperty("lives", lives);
  PlayGameSound(physicalLayer, GameSound::Hit, box.GetCenter());
  // Told before the blast, while the entity that hit is still where it struck and its position
  // means something.
  if (hitListener) {
    csRef<iPcMesh> hitMesh(celQueryPropertyClassEntity<iPcMesh>(hit));
    hitListener->OnPlayerHit(hit, WorldPointOf(hitMesh, csVector3(0, 0, 0)));
  }

  char text[32];
  // The fatal hit writes "LIVES -1" here, but the death text replaces it below within the same
  // call.
  std::snprintf(text, sizeof(text), "LIVES %d", static_cast<int>(lives));
  tooltip->SetBackgroundColor(-1, -1, -1);
  tooltip->SetText(text);
  tooltip->Show(kLivesX, kLivesY);

  if (lives < 0) {
    tooltip->SetText("YOU ARE DEAD");
    tooltip->Show(kDeadX, kDeadY);
    return true;
  }
  // Clearing the attacker away keeps the same contact from costing another life on the next frame.
  ContactBlast();
  return false;
}

// Relies on HitTest having found a sector already; it does not check for null itself.
void BehaviourPlayer::ContactBlast() {
  iSector* sector = SectorOf(mesh);
  csVector3 origin = WorldPointOf(mesh, csVector3(0, 0, 0));
  csRef<iCelEntityList> near(
      physicalLayer->FindNearbyEntities(sector, origin, kBlastRadius, false));
  // The search is centred on the character, so the character is counted as well.
  if (near->GetCount() <= 1) return;  // the character alone
  for (size_t i = 0; i < near->GetCount(); ++i)
    if (BlastHides(near->Get(i))) PutOutOfPlay(near->Get(i), sector);

  EffectRecipe blast;
  blast.name = "bigexplosion";
  blast.factory = "partBigExplosion";
  blast.file = "bigexplosion";
  blast.position = origin;
  blast.sector = sector;
  blast.creationError = "Error creating bigexplosion entity!";
  CreateEffect(physicalLayer, behaviourLayer, blast);
  PlayGameSound(physicalLayer, GameSound::BigExplosion, origin);
}
