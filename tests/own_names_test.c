/* own_names_test.c - a C program that defines names the library uses inside
 * (its platform table and what goes with it) links against the library,
 * static or shared, and both keep their own: the library's calls still reach
 * the system, and the program's values stay as it set them.  Exit status 0
 * when all holds. */
#include <string.h>

#include "quorvel/paths.h"

int PL = 7;
int PLDefault = 8;
char PLPathListSeparator = '!';

int main(void) {
  char joined[64];
  if (!FTIsDirectory(".") || FTIsDirectory("no such directory/at all"))
    return 1;
  FNJoin(joined, "a", "b");
  if (strcmp(joined, "a/b") != 0 && strcmp(joined, "a\\b") != 0)
    return 2;
  return PL == 7 && PLDefault == 8 && PLPathListSeparator == '!' ? 0 : 3;
}
