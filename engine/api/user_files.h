// Where the player's own files live: settings in the configuration folder,
// scores and the like in the data folder, as the XDG base directory rules
// say ($XDG_CONFIG_HOME/kelvox, else ~/.config/kelvox; $XDG_DATA_HOME/kelvox,
// else ~/.local/share/kelvox).
#pragma once

#include <string>

enum class csUserFolder { Config, Data };

// The full path of `name` in that folder, or empty when neither the variable
// nor $HOME gives an absolute folder (a relative XDG value is ignored, as the
// rules say). The folder itself is not made here: csReplaceWholeFile makes it.
std::string csUserFilePath(csUserFolder folder, const std::string& name);
