// Writes the game's manual page from the same description and option table
// that --help prints: make_manpage <output file>.
#include <cstdio>
#include <fstream>

#include "src/kelvox_help.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << csFormatManPage(KelvoxHelp());
  if (!out.flush()) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
