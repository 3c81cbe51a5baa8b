// module_probe.cpp - a program that finds its installation from its own
// code (INLocateModule), not from argv[0], and prints the share tree; its
// status is 1 when the search refused.  Linked as the tests are, so that
// static builds try it on the main program's own file.
#include <stdio.h>

#include "quorvel/locator.h"

namespace {
int probeMain() {
  INInstallation found;
  if (INLocateModule(reinterpret_cast<const void *>(&probeMain), &found) != 0)
    return 1;
  printf("%s\n", found.share);
  return fflush(stdout) == 0 ? 0 : 1;
}
} // namespace

int main() { return probeMain(); }
