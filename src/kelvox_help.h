// What the game says about itself in --help, --version and its manual page.
#pragma once

#include "engine/api/app_help.h"

const csApplicationHelp& KelvoxHelp();
