/*
 * Translates key names to key codes and back. Both directions try one shared table first, then
 * compute lowercase letters, digits and f1 to f12 by rule. An unknown name gives 0 and an unknown
 * code gives an empty name.
 */
#include "engine/api/keys.h"

#include <cctype>

#include "engine/api/event.h"

namespace {

struct NamedKey {
  const char* name;
  int code;
};

constexpr NamedKey kNamedKeys[] = {
    {"up", CSKEY_UP},       {"down", CSKEY_DOWN},  {"left", CSKEY_LEFT},
    {"right", CSKEY_RIGHT}, {"escape", CSKEY_ESC}, {"return", CSKEY_ENTER},
    {"space", CSKEY_SPACE}, {"tab", CSKEY_TAB},    {"backspace", CSKEY_BACKSPACE},
};
constexpr int kFunctionKeys = 12;

}  // namespace

int csKeyCodeFromName(const std::string& name) {
  for (const NamedKey& key : kNamedKeys)
    if (name == key.name) return key.code;
  if (name.size() == 1) {
    unsigned char c = static_cast<unsigned char>(name[0]);
    if (std::islower(c) || std::isdigit(c)) return c;
    return 0;
  }
  if ((name.size() == 2 || name.size() == 3) && name[0] == 'f') {
    int n = 0;
    for (size_t i = 1; i < name.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
      n = n * 10 + (name[i] - '0');
    }
    // The leading-zero test gives each function key a single spelling: "f05" is refused, "f12"
    // gives CSKEY_F1 + 11, and "f13" falls through to 0.
    if (name[1] != '0' && n >= 1 && n <= kFunctionKeys) return CSKEY_F1 + n - 1;
  }
  return 0;
}

std::string csKeyNameFromCode(int rawCode) {
  for (const NamedKey& key : kNamedKeys)
    if (rawCode == key.code) return key.name;
  if (rawCode >= CSKEY_F1 && rawCode < CSKEY_F1 + kFunctionKeys)
    return "f" + std::to_string(rawCode - CSKEY_F1 + 1);
  // The range test must come before the cast, which keeps only the low byte: 353 would otherwise
  // turn into 97 and be named "a".
  if (rawCode > 0 && rawCode < 128) {
    unsigned char c = static_cast<unsigned char>(rawCode);
    if (std::islower(c) || std::isdigit(c)) return std::string(1, static_cast<char>(c));
  }
  return "";
}
