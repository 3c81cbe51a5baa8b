// share_path.cpp - a program of the suite, in C++: finds the installation it
// was started from through the library and prints the installation's share
// tree.
//
//   $ root/tools/<any>/bin/share_path_cpp
//   /abs/root/share/pcb
#include <iostream>

#include <quorvel/locator.h>
#include <quorvel/version.h>

static_assert(QUORVEL_VERSION_MAJOR == 1, "written for the quorvel 1 interface");

int main(int argc, char **argv) {
  INRegisterProgram(argc > 0 ? argv[0] : nullptr);
  const char *share = INShareFile(nullptr);
  if (share == nullptr)
    return 1;
  std::cout << share << '\n' << std::flush;
  return std::cout ? 0 : 1;
}
