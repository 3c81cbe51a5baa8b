/* textcopy.h - the modules' two ways of copying a text: into a fixed
 * buffer, only when it fits whole, and onto the heap. */
#ifndef QUORVEL_TEXTCOPY_H
#define QUORVEL_TEXTCOPY_H

#include <string.h>

#include "platform/platform.h"

/* Copies text into out (size bytes) when it fits with its terminating
 * zero; false, and out untouched, when it does not.  out may overlap text. */
inline bool copyIfFits(char *out, const char *text, size_t size) {
  size_t length = strlen(text);
  if (length >= size)
    return false;
  memmove(out, text, length + 1);
  return true;
}

/* A plain heap copy, for long-lived values: straight from the platform
 * heap, with no reserve retry and no failure report.  Null when no copy can
 * be had. */
inline char *heapCopy(const char *text) {
  size_t size = strlen(text) + 1;
  char *copy = static_cast<char *>(PL.allocate(size));
  if (copy != nullptr)
    memcpy(copy, text, size);
  return copy;
}

#endif /* QUORVEL_TEXTCOPY_H */
