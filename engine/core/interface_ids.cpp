/*
 * Numbers interface names from 1 in order of first request; a repeated name gets its earlier
 * number.
 */
#include <string>
#include <unordered_map>

#include "engine/api/ref.h"

scfInterfaceID scfGetInterfaceID(const char* name) {
  static std::unordered_map<std::string, scfInterfaceID> ids;
  auto [it, added] = ids.emplace(name, static_cast<scfInterfaceID>(ids.size() + 1));
  return it->second;
}
