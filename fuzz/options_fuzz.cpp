// The command line on arbitrary arguments, one per line of the input: the
// "--name value" joining and the option parser.
//   options_fuzz -max_total_time=300 fuzz/corpus/options_fuzz
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/app/options.h"

namespace {
constexpr int kMaxSide = 16384;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args = {"kelvox"};
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    args.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  int argc = static_cast<int>(argv.size());

  std::vector<std::string> joined = csJoinOptionValues(argc, argv.data());
  if (joined.empty() || joined.size() > args.size() || joined[0] != args[0]) __builtin_trap();
  // Joining what is joined already changes nothing.
  std::vector<const char*> again;
  for (const std::string& a : joined) again.push_back(a.c_str());
  if (csJoinOptionValues(static_cast<int>(again.size()), again.data()) != joined) __builtin_trap();

  csFrameworkOptions options;
  std::string error;
  if (csParseFrameworkOptions(argc, argv.data(), options, error)) {
    if (options.width < 1 || options.width > kMaxSide || options.height < 1 ||
        options.height > kMaxSide)
      __builtin_trap();
    // Edges are smoothed or left jagged only as the command line says, never
    // both ways.
    auto gives = [&](const char* option) {
      return std::find(joined.begin() + 1, joined.end(), option) != joined.end();
    };
    const bool smooth = gives("--smooth-edges"), sharp = gives("--no-smooth-edges");
    if (!options.help && ((smooth && sharp) || (options.edges == csEdgeSmoothing::On) != smooth ||
                          (options.edges == csEdgeSmoothing::Off) != sharp))
      __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();  // every refusal explains itself
  }
  return 0;
}
