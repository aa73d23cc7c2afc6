/*
 * Reads the command line once, at construction, into a map of options, and finds the program's
 * directory. Nothing changes afterwards, so the strings handed out stay valid as long as the
 * parser lives.
 */
#include "engine/api/cmdline.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>

namespace {

// Uses argv[0] only when the link cannot be read. The result keeps its final slash, so
// "/opt/demo/run" gives "/opt/demo/". readlink writes no terminator, hence the explicit length.
std::string ProgramDirectory(const char* argv0) {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  std::string path = n > 0 ? std::string(buf, n) : std::string(argv0 ? argv0 : "");
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

class CommandLineParser : public scfImplementation<CommandLineParser, iCommandLineParser> {
 public:
  CommandLineParser(int argc, const char* const* argv)
      : appDir(ProgramDirectory(argc > 0 ? argv[0] : nullptr)) {
    for (int i = 1; i < argc; ++i) {
      std::string arg = argv[i];
      if (arg.rfind("--", 0) != 0 && arg.rfind("-", 0) != 0) continue;
      arg.erase(0, arg.find_first_not_of('-'));
      // Only the first equals sign splits: "--a=b=c" stores "b=c" under "a". A repeated option
      // keeps its last value.
      size_t eq = arg.find('=');
      if (eq == std::string::npos)
        options[arg] = "";
      else
        options[arg.substr(0, eq)] = arg.substr(eq + 1);
    }
  }

  const char* GetOption(const char* name) const override {
    auto it = options.find(name);
    return it == options.end() ? nullptr : it->second.c_str();
  }

  bool GetBoolOption(const char* name) const override {
    const char* value = GetOption(name);
    if (!value) return false;
    // A bare option counts as true. Other spellings, such as "on" or "YES", are false.
    return *value == '\0' || std::strcmp(value, "yes") == 0 || std::strcmp(value, "true") == 0 ||
           std::strcmp(value, "1") == 0;
  }

  const char* GetAppDir() const override { return appDir.c_str(); }

 private:
  std::string appDir;
  std::map<std::string, std::string> options;
};

}  // namespace

csPtr<iCommandLineParser> csCreateCommandLineParser(int argc, const char* const* argv) {
  return csPtr<iCommandLineParser>(new CommandLineParser(argc, argv));
}
