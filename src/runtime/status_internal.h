/* status_internal.h - what the status module offers the modules above it
 * and no caller outside the library: formatting and routing in one step,
 * and the setter of the program name (the caption of message boxes). */
#ifndef QUORVEL_STATUS_INTERNAL_H
#define QUORVEL_STATUS_INTERNAL_H

#include <stdarg.h>

namespace quorvel::internal {

/* Formats into a SY_MESSAGE_SIZE buffer (a longer result is cut there; a
 * null format gives the empty text) and routes the text with flags. */
void SYRouteFormatted(int flags, const char *format, va_list arguments);

/* Program name := heap copy of name, releasing an earlier copy; when no
 * copy can be had the name stays as it was.  Used by SYSetIdentity. */
void SYSetProgramName(const char *name);

} // namespace quorvel::internal

using quorvel::internal::SYRouteFormatted;
using quorvel::internal::SYSetProgramName;

#endif /* QUORVEL_STATUS_INTERNAL_H */
