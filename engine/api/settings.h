// The player's settings, kept between runs in settings.ini of the player's
// configuration folder. They are read before the command line, whose options
// override them for one run without saving; the game saves them whole when
// the player changes one.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/api/options.h"

// A key the player may bind to another: "forward", "up" unless the settings
// say otherwise.
struct csKeyAction {
  const char* name;        // the settings line is key_<name>
  const char* defaultKey;  // a key name (engine/api/keys.h)
  const char* label;       // what an options screen shows: "WALK FORWARD"
};

struct csSettings {
  float musicVolume = 1.0f;  // 0 to 1
  float sfxVolume = 1.0f;
  bool fullscreen = false;
  csEdgeSmoothing smoothEdges = csEdgeSmoothing::Auto;
  bool pauseOnFocusLoss = false;
  int width = 1024;  // the window's size when not full screen
  int height = 768;
  std::vector<std::string> keys;  // a key name per action, in the actions' order
};

// The defaults, every action on its default key.
csSettings csDefaultSettings(std::span<const csKeyAction> actions);

// Reads settings text over `out` (the defaults, usually). A damaged or
// unknown line adds one message naming its line number to `problems`, and
// what it would have set keeps its value; so does an action whose key
// another action has already.
void csParseSettings(const std::string& text, std::span<const csKeyAction> actions, csSettings& out,
                     std::vector<std::string>& problems);

// The text csParseSettings reads back to the same settings.
std::string csFormatSettings(const csSettings& settings, std::span<const csKeyAction> actions);

// Whether an action may be bound to `key`: a known key name that neither the
// menus (escape, return) nor the framework (f1 to f12) keep for themselves.
bool csIsBindableKey(const std::string& key);

// ---- the run's settings -----------------------------------------------------

// The keys the game lets the player bind; set before Main reads the settings.
void csSetKeyActions(std::span<const csKeyAction> actions);
std::span<const csKeyAction> csGetKeyActions();

// The settings as saved (the command line's overrides are not in them). The
// game changes them and calls csSaveSettings.
csSettings& csGetSettings();

struct iObjectRegistry;
// Puts the settings into effect at once: the volumes, full screen and the
// pause when the window loses the keyboard. Smooth edges take effect at the
// next start, the keys when the game next binds them.
void csApplySettings(iObjectRegistry* reg);

// Writes the settings whole; a file that cannot be written is reported (once
// a run) and the game goes on. False when they were not saved.
bool csSaveSettings();
