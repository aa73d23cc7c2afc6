// The files one run reads and writes: no two outputs (the record, the end
// dump, the script's screenshots and dumps) may name the same file, and no
// output may name an input (the script, the record replayed), or one would
// silently overwrite the other.
#pragma once

#include <string>
#include <vector>

#include "engine/app/options.h"
#include "engine/app/script.h"

// False with `error` naming the file and both of its uses when two of them
// clash. The same capture repeated on one script line cannot happen; two
// lines naming one file do clash.
bool csCheckRunFiles(const csFrameworkOptions& options,
                     const std::vector<csScriptCommand>& commands, std::string& error);
