// The --script parser on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/app/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<csScriptCommand> commands;
  std::string error;
  std::string text(reinterpret_cast<const char*>(data), size);
  if (csParseScript(text, commands, error)) {
    // Starting at 1 compares each command with the one before it, so lists of none or one pass.
    // Frames 3, 3, 5 are in order; 5, 3 traps.
    for (size_t i = 1; i < commands.size(); ++i)
      if (commands[i - 1].frame > commands[i].frame) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();  // every refusal explains itself
  }
  return 0;
}
