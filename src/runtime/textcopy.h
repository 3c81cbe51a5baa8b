/* textcopy.h - the modules' bounded ways of copying a text: into a fixed
 * buffer, only when it fits whole; onto the end of a text in a fixed buffer,
 * likewise; and onto the heap, also in place of an earlier heap copy. */
#ifndef QUORVEL_TEXTCOPY_H
#define QUORVEL_TEXTCOPY_H

#include <string.h>

#include "platform/platform.h"

namespace quorvel::internal {

/* Copies text into out (size bytes) when it fits with its terminating
 * zero; false, and out untouched, when it does not.  out may overlap text. */
inline bool copyIfFits(char *out, const char *text, size_t size) {
  size_t length = strlen(text);
  if (length >= size)
    return false;
  memmove(out, text, length + 1);
  return true;
}

/* Appends source to text, which holds *length characters in size bytes,
 * when the whole of it fits with the terminating zero, and adds to *length;
 * false, and text untouched, when it does not. */
inline bool appendIfFits(char *text, size_t *length, size_t size,
                         const char *source) {
  size_t extra = strlen(source);
  if (*length + extra >= size)
    return false;
  memcpy(text + *length, source, extra + 1);
  *length += extra;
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

/* *text := a heap copy of source, releasing the earlier value when *owned
 * says it is a heap copy of ours.  The copy is made first, so source may be
 * *text itself; false, and nothing changed, when no copy can be had. */
inline bool replaceWithCopy(const char **text, bool *owned,
                            const char *source) {
  char *copy = heapCopy(source);
  if (copy == nullptr)
    return false;
  if (*owned)
    PL.release(const_cast<char *>(*text));
  *text = copy;
  *owned = true;
  return true;
}

} // namespace quorvel::internal

using quorvel::internal::appendIfFits;
using quorvel::internal::copyIfFits;
using quorvel::internal::heapCopy;
using quorvel::internal::replaceWithCopy;

#endif /* QUORVEL_TEXTCOPY_H */
