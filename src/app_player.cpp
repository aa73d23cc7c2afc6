// The player's character: model, camera, start, movement, keys and lives.
#include <cstdio>

#include "engine/api/cal3d.h"
#include "engine/api/collide.h"
#include "entity/api/pc/actormove.h"
#include "entity/api/pc/camera.h"
#include "entity/api/pc/commandinput.h"
#include "entity/api/pc/linmove.h"
#include "entity/api/pc/mesh.h"
#include "entity/api/pc/properties.h"
#include "entity/api/pc/timer.h"
#include "entity/api/pc/tooltip.h"
#include "entity/api/pc/zonemanager.h"
#include "src/app.h"
#include "src/key_actions.h"
#include "src/player_speeds.h"
#include "src/tooltip_places.h"

namespace {

constexpr const char* kModelDir = "/this/model";
constexpr const char* kModelFactory = "kelvox";
constexpr const char* kModelFile = "kelvox.cfg";
constexpr const char* kRegionName = "main";
constexpr const char* kStartName = "Camera";

// Body and legs stack to the full height of the character: 0.8 + 0.4 = 1.2, the same height as
// kColliderBox. Change them together.
const csVector3 kBody(0.5f, 0.8f, 0.5f);
const csVector3 kLegs(0.5f, 0.4f, 0.5f);
const csVector3 kShift(0, 0, 0);
constexpr float kJumpingVelocity = 10.0f;
// PreProcessFrame ends the game only below zero, so 2, 1 and 0 are all still in play and -1 goes
// back to the menu.
constexpr long kStartLives = 2;
const csBox3 kColliderBox(-0.25f, 0, -0.25f, 0.25f, 1.2f, 0.25f);

}  // namespace

// Runs after LoadLevel, because the region and start position come from the zone manager on
// levelEntity. An early error return leaves playerEntity set but without the later steps, such as
// its keys and lives.
bool MainApp::CreatePlayer() {
  playerEntity = physicalLayer->CreateEntity(
      "player", behaviourLayer, "player_behave", "pcdefaultcamera", "pcmesh", "pclinearmovement",
      "pcactormove", "pccommandinput", "pctooltip", "pctimer", "pcproperties",
      static_cast<const char*>(nullptr));
  if (!playerEntity) return ReportError("Error creating player entity!");

  csRef<iPcCamera> camera(celQueryPropertyClassEntity<iPcCamera>(playerEntity));
  csRef<iPcZoneManager> zoneManager(celQueryPropertyClassEntity<iPcZoneManager>(levelEntity));
  camera->SetZoneManager(zoneManager, true, kRegionName, kStartName);

  csRef<iPcMesh> mesh(celQueryPropertyClassEntity<iPcMesh>(playerEntity));
  mesh->SetPath(kModelDir);
  mesh->SetMesh(kModelFactory, kModelFile);
  // A model that failed to load shows up only as a null mesh. The check has to stay ahead of the
  // collider and animation code below, which use the mesh wrapper without testing it.
  if (!mesh->GetMesh()) return ReportError("Error loading model!");

  // Zero means success. The camera was given its zone manager above, and this call puts the entity
  // named "player" at the start position.
  if (!zoneManager || zoneManager->PointCamera("player", kRegionName, kStartName) != 0)
    return ReportError("Can't find region or start position in region!");

  csRef<iPcLinearMovement> linearMovement(
      celQueryPropertyClassEntity<iPcLinearMovement>(playerEntity));
  linearMovement->InitCD(kBody, kLegs, kShift, nullptr);

  csRef<iPcActorMove> actorMove(celQueryPropertyClassEntity<iPcActorMove>(playerEntity));
  actorMove->SetMovementSpeed(kPlayerMovementSpeed);
  actorMove->SetRunningSpeed(kPlayerRunningSpeed);
  actorMove->SetRotationSpeed(kPlayerRotationSpeed);
  actorMove->SetJumpingVelocity(kJumpingVelocity);

  csRef<iPcCommandInput> input(celQueryPropertyClassEntity<iPcCommandInput>(playerEntity));
  // The keys as the player's settings bind them.
  const csSettings& settings = csGetSettings();
  // The index in the settings' key list identifies the game action. An action for which
  // GameKeyCommand gives null is not bound on the character.
  for (size_t i = 0; i < settings.keys.size(); ++i)
    if (const char* command = GameKeyCommand(i)) input->Bind(settings.keys[i].c_str(), command);

  csRef<iPcProperties> properties(celQueryPropertyClassEntity<iPcProperties>(playerEntity));
  // PreProcessFrame reads this property by name every frame to decide whether the game is over;
  // the tooltip below is only its display.
  properties->SetProperty("lives", kStartLives);

  char text[32];
  std::snprintf(text, sizeof(text), "LIVES %d", static_cast<int>(kStartLives));
  csRef<iPcTooltip> tooltip(celQueryPropertyClassEntity<iPcTooltip>(playerEntity));
  tooltip->SetBackgroundColor(-1, -1, -1);
  tooltip->SetText(text);
  tooltip->Show(kLivesX, kLivesY);

  csRef<iCollideSystem> collideSystem(csQueryRegistry<iCollideSystem>(object_reg));
  iMeshWrapper* meshWrapper = mesh->GetMesh();
  csRef<csPolygonMeshBox> box;
  box.AttachNew(csPtr<csPolygonMeshBox>(new csPolygonMeshBox(kColliderBox)));
  csRef<csColliderWrapper> collider;
  // The collider is tied to the mesh's object, so the local references can be dropped straight
  // afterwards.
  collider.AttachNew(csPtr<csColliderWrapper>(
      new csColliderWrapper(meshWrapper->QueryObject(), collideSystem, box)));
  box = nullptr;
  collider = nullptr;

  csRef<iPcTimer> timer(celQueryPropertyClassEntity<iPcTimer>(playerEntity));
  // Asks for a wake-up every frame, unlike the enemies, whose timers run at fixed intervals.
  timer->WakeUpFrame(CEL_EVENT_PRE);

  csRef<iSpriteCal3DState> sprite(
      scfQueryInterface<iSpriteCal3DState>(meshWrapper->GetMeshObject()));
  // The query gives null when the mesh is not a Cal3D sprite; the character then simply has no
  // starting animation.
  if (sprite) sprite->SetAnimCycle("stand", 1.0f);
  return true;
}
