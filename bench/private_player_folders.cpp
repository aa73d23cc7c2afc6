// A benchmark plays with the default settings and keeps no scores in the
// player's folders, whatever the machine's player has saved.
#include "tests/support/no_player_settings.h"

namespace {
const bool kPrivateFolders = (UsePrivatePlayerFolders(), true);
}  // namespace
