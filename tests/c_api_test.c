/* c_api_test.c - the public headers compile as C, and the layer links from
 * C code. */
#include <string.h>

#include "quorvel/locator.h"
#include "quorvel/paths.h"
#include "quorvel/system.h"
#include "quorvel/uttables.h"

int cApiSmoke(void) {
  char joined[64];
  int argc = 2;
  char program[] = "p", option[] = "-t";
  char *argv[] = {program, option, NULL};
  if (strcmp(FNJoin(joined, "a/b", "c"), "a/b/c") != 0)
    return 1;
  if (OPScan(&argc, argv, OptionNames, NULL, NULL) != 0)
    return 2;
  if (strcmp(SYProgramName(), "quorvel") != 0)
    return 3;
  return 0;
}
