// The builders of the projectile and the enemy spawner. Each arrives with
// its entity and behaviour; until then a game has neither.
#include "src/app.h"

bool MainApp::CreateWeapon() { return true; }
bool MainApp::CreateBad() { return true; }
