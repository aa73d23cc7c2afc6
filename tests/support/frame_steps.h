// One frame as the run loop runs it, for tests that drive the frames
// themselves.
#pragma once

#include "engine/api/appframework.h"

inline void RunOneFrame(iObjectRegistry* reg) { csFrameRunner(reg).RunFrame(0); }
