// The builders of the level's contents: the player, the projectile and the
// enemy spawner. Each arrives with its entity and behaviour; until then a
// game has none of it.
#include "src/app.h"

bool MainApp::CreatePlayer() { return true; }
bool MainApp::CreateWeapon() { return true; }
bool MainApp::CreateBad() { return true; }
