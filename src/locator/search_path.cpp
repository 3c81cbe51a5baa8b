/* search_path.cpp - taking a path into the search's buffer, and refusing
 * one that does not fit (search_path.h). */
#include "locator/search_path.h"

#include <stdio.h>

#include "quorvel/status.h"
#include "runtime/textcopy.h"

void quorvel::internal::INRefuseTooLong(const char *what) {
  fprintf(stderr, "%s is too long to search for the installation.\n", what);
  SYExit(2);
}

bool quorvel::internal::INTakePath(INSearchPath *path, const char *text, const char *what) {
  if (copyIfFits(path->text, text, INSearchLimit))
    return true;
  INRefuseTooLong(what);
  return false;
}
