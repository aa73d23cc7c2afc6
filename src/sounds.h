// The game's short sound effects: loaded once, then started where their
// events happen, heard from that place in the world.
#pragma once

#include "engine/api/math.h"
#include "entity/api/pl.h"

struct iObjectRegistry;

enum class GameSound { Shot, Spit, Explosion, BigExplosion, Hit, Jump, Button };

// The menu's sounds are loaded at start-up; the level's wait for the first
// level, so that the first menu frame comes sooner.
enum class GameSoundSet { Menu, Level };

// Loads the effect files of `set`; call once for each. A file that is
// missing or bad gets one message naming it, and that sound stays silent.
void LoadGameSounds(iObjectRegistry* reg, GameSoundSet set);

// Starts `sound` at the world point `where`.
void PlayGameSound(iCelPlLayer* physicalLayer, GameSound sound, const csVector3& where);
// Starts `sound` where the listener is (menu clicks).
void PlayGameSoundHere(iCelPlLayer* physicalLayer, GameSound sound);
