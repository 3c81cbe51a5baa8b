/* heapcopy.h - plain heap copies of texts, for the modules' long-lived
 * values: straight from the platform heap, with no reserve retry and no
 * failure report.  Null when no copy can be had. */
#ifndef QUORVEL_HEAPCOPY_H
#define QUORVEL_HEAPCOPY_H

#include <string.h>

#include "platform/platform.h"

inline char *heapCopy(const char *text) {
  size_t size = strlen(text) + 1;
  char *copy = static_cast<char *>(PL.allocate(size));
  if (copy != nullptr)
    memcpy(copy, text, size);
  return copy;
}

#endif /* QUORVEL_HEAPCOPY_H */
