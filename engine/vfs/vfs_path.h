// Virtual path rules shared by the VFS: how a read path is checked, how a
// Crystal Space real path is spelled, and which paths lie under a mount point.
#pragma once

#include <string>
#include <string_view>

namespace kelvox::vfs {

enum class ReadPathProblem {
  kNone,
  kEmpty,
  kParentStep,    // a ".." component
  kBadCharacter,  // a character PhysicsFS cannot hold ('\\', ':')
};

// Puts `path` into the form "/a/b": one leading slash, no empty or "."
// components. ".." is never resolved here: a read may not step upwards.
ReadPathProblem NormaliseReadPath(std::string_view path, std::string& out);

// Turns the Crystal Space spelling of a real path into a plain one:
// "$/" is the separator and "$." the current directory ("$.$/" is "./").
std::string TranslateRealPath(std::string_view path);

// True when the normalised `path` is the directory `dir` or lies inside it.
bool IsWithin(std::string_view path, std::string_view dir);

}  // namespace kelvox::vfs
