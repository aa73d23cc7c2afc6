// The game's short sound effects: loaded once, then started where their
// events happen, heard from that place in the world.
#pragma once

#include "engine/api/math.h"
#include "entity/api/pl.h"

struct iObjectRegistry;

enum class GameSound { Shot, Spit, Explosion, BigExplosion, Hit, Jump, Button };

// Loads every effect file, once at start-up. A file that is missing or bad
// gets one message naming it, and that sound stays silent.
void LoadGameSounds(iObjectRegistry* reg);

// Starts `sound` at the world point `where`.
void PlayGameSound(iCelPlLayer* physicalLayer, GameSound sound, const csVector3& where);
// Starts `sound` where the listener is (menu clicks).
void PlayGameSoundHere(iCelPlLayer* physicalLayer, GameSound sound);
