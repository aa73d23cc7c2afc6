// Small helpers for the scene's lists of objects.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

namespace kelvox::scene {

template <class T>
void Erase(std::vector<T>& list, const T& item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

inline bool NameIs(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace kelvox::scene
