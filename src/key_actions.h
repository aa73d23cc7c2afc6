// The keys of the game the player may bind to others (the options screen,
// the settings file), and the character's command each one sends.
#pragma once

#include <span>
#include <string>

#include "engine/api/appframework.h"
#include "engine/api/settings.h"

// In the order the options screen lists them.
std::span<const csKeyAction> GameKeyActions();

// The character's command for action `index` ("forward"), or null for an
// action the application handles itself (pause).
const char* GameKeyCommand(size_t index);

// The key name bound to the pause, as the settings have it.
const char* PauseKeyName();

// The pad in play: its controls on the keys the settings bind, so that the
// pad plays the same game whatever keys the player chose.
csPadKeys BoundPadKeys();

// The menu's line of keyboard controls for the keys the settings bind:
// "Arrows: walk, turn   S: fire   D: jump   A: camera   Esc: menu" with the
// defaults.
std::string KeysHelpLine();
