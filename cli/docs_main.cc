// camera-cli-docs MANUAL COMPLETION: writes camera-cli's manual page and its
// bash completion, made from the command line's table. Run by the build.
#include <cstdio>
#include <fstream>

#include "cli/commandlinedocs.h"

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: camera-cli-docs MANUAL COMPLETION\n");
    return 2;
  }
  std::ofstream manual(argv[1], std::ios::binary), completion(argv[2], std::ios::binary);
  manual << cli::manualPage();
  completion << cli::bashCompletion();
  manual.close();
  completion.close();
  return manual && completion ? 0 : 1;
}
