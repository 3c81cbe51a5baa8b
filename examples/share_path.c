/* share_path.c - a program of the suite, in C: finds the installation it was
 * started from through the library and prints the installation's share tree.
 *
 *   $ root/tools/<any>/bin/share_path_c
 *   /abs/root/share/pcb
 */
#include <stdio.h>

#include <quorvel/locator.h>
#include <quorvel/system.h>

int main(int argc, char **argv) {
  INRegisterProgram(argc > 0 ? argv[0] : NULL);
  const char *share = INShareFile("");
  if (share == NULL || printf("%s\n", share) < 0 || fflush(stdout) != 0)
    return SYExit(1);
  return SYExit(0);
}
