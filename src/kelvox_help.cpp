/*
 * Puts the program's name, version, description and controls into one help record, built on the
 * first call of KelvoxHelp() and handed out by reference from then on.
 */
#include "src/kelvox_help.h"

#ifndef KELVOX_VERSION
// Takes effect only when the build defines no version of its own, so the code compiles either way.
#define KELVOX_VERSION "unknown"
#endif

namespace {

constexpr const char* kSummary = "a small 3D action game played from behind its character";
constexpr const char* kDescription =
    "KELVOX starts in a menu world. A new game leads into a level where you walk, turn, jump "
    "and fire at enemies that spawn, hunt you and spit acid. Kills and lives are shown on "
    "screen; when the last life is lost the game goes back to the menu. The menu's options "
    "screen changes the volumes, full screen and the keys below; they are kept in "
    "$XDG_CONFIG_HOME/kelvox/settings.ini (else ~/.config/kelvox/settings.ini), and an option "
    "on the command line overrides a setting for one run.";

// Fixed text that names the default keys: S, D, A and P match the defaults in kKeys of
// src/key_actions.cpp, so a default changed there must be changed here too. A key the player binds
// does not alter this list.
constexpr csHelpEntry kControls[] = {
    {"Return", "start a game (in the menu; or click NEW GAME)"},
    {"Click OPTIONS",
     "volumes, full screen, smooth edges, pause when not focused and the keys, "
     "saved for the next start (arrows choose and change, Return picks, "
     "Escape or BACK returns)"},
    {"Escape", "quit (in the menu; or click EXIT), back to the menu (in a level)"},
    {"Up, Down", "walk forward, backward"},
    {"Left, Right", "turn"},
    {"S", "fire"},
    {"D", "jump"},
    {"A", "change the camera: behind, first person, far"},
    {"P", "pause and go on (Return goes on too)"},
    {"Pad stick, d-pad", "walk, turn"},
    {"Pad A, B, Y", "fire, jump, change the camera"},
    {"Pad Start", "start a game (in the menu), back to the menu (in a level)"},
    {"Pad Back", "pause and go on"},
};

}  // namespace

const csApplicationHelp& KelvoxHelp() {
  // A function-local static: the lambda runs once, on first use, even if several threads call at
  // the same time.
  static const csApplicationHelp help = [] {
    csApplicationHelp h;
    h.program = "kelvox";
    h.title = "KELVOX";
    h.version = KELVOX_VERSION;
    h.summary = kSummary;
    h.description = kDescription;
    h.controls = kControls;
    return h;
  }();
  return help;
}
