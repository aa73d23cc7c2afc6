/*
 * Gathers every file the options and the script name into one list, each with a resolved key, then
 * compares all pairs and reports the first clash.
 */
#include "engine/app/run_files.h"

#include <filesystem>
#include <system_error>

namespace {

struct NamedFile {
  std::string key;   // the path as the file system resolves it
  std::string path;  // as given
  std::string use;   // "--record", "the script's screenshot on line 3", ...
  bool output;
};

// One spelling for one file: "./a.png", "a.png" and "dir/../a.png" match,
// and so do links to an existing folder.
std::string Key(const std::string& path) {
  // weakly_canonical resolves the part of the path that exists and only tidies the rest, so an
  // output not yet created can be compared too. If it fails, the tidied absolute path serves as
  // the key.
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) absolute = path;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, ec);
  return (ec ? absolute.lexically_normal() : canonical).string();
}

}  // namespace

bool csCheckRunFiles(const csFrameworkOptions& options,
                     const std::vector<csScriptCommand>& commands, std::string& error) {
  std::vector<NamedFile> files;
  auto add = [&](const std::string& path, std::string use, bool output) {
    // An empty path means the option was not given; two unused options must not count as the same
    // file.
    if (!path.empty()) files.push_back({Key(path), path, std::move(use), output});
  };
  add(options.scriptPath, "--script", false);
  add(options.replayPath, "--replay", false);
  add(options.recordPath, "--record", true);
  add(options.dumpAtEndPath, "--dump-at-end", true);
  for (const csScriptCommand& cmd : commands) {
    if (cmd.kind == csScriptCommand::Screenshot)
      add(cmd.path, "the script's screenshot on line " + std::to_string(cmd.line), true);
    else if (cmd.kind == csScriptCommand::Dump)
      add(cmd.path, "the script's dump on line " + std::to_string(cmd.line), true);
  }
  for (size_t i = 0; i < files.size(); ++i)
    for (size_t j = i + 1; j < files.size(); ++j) {
      const NamedFile& a = files[i];
      const NamedFile& b = files[j];
      // Two inputs may share a file, since reading harms neither. "--record=a.txt" with a script
      // dump to "./a.txt" has equal keys and two outputs, so it is refused.
      if (a.key != b.key || (!a.output && !b.output)) continue;
      error = "'" + b.path + "' is named by " + a.use + " and by " + b.use +
              (a.output && b.output ? ": each output of a run needs a file of its own"
                                    : ": an output may not overwrite an input");
      return false;
    }
  return true;
}
