/*
 * Replaces the whole shared framework state with a fresh one before parsing options into it.
 */
#include "engine/api/appframework.h"
#include "engine/app/framework_state.h"

bool csInitializer::SetupOptions(int argc, const char* const argv[], std::string& error) {
  csFrameworkState& state = csGetFrameworkState();
  state = csFrameworkState();
  return csParseFrameworkOptions(argc, argv, state.options, error);
}
