/* trace.h - the trace of the installation search, for the locator.
 *
 * When "QUORVEL_TRACE" is set and not empty at TRBegin, each TRSay writes
 * one line to standard error, beginning with the program name (the stem of
 * the start path) and a colon, as command-line tools write diagnostics:
 *   basefind: probe "/i/tools/pcb/bin/basefind.exe": found
 * Otherwise TRSay writes nothing.  A control character in a text is written
 * as \xNN, so that one line stays one line; nothing is cut.
 */
#ifndef QUORVEL_TRACE_H
#define QUORVEL_TRACE_H

namespace quorvel::internal {

/* Turns the trace on or off, by "QUORVEL_TRACE", for a search from the
 * start path startPath (null or empty: the name is SYProgramName's). */
void TRBegin(const char *startPath);

/* One line of the texts, in order; the list ends with a null. */
void TRSay(const char *text, ...)
#if defined(__GNUC__)
    __attribute__((sentinel))
#endif
    ;

} // namespace quorvel::internal

using quorvel::internal::TRBegin;
using quorvel::internal::TRSay;

#endif /* QUORVEL_TRACE_H */
