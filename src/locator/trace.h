/* trace.h - the trace of the installation search, for the locator.
 *
 * When "QUORVEL_TRACE" is set and not empty at TRBegin, each TRSay writes
 * one line to standard error, beginning with the program name (the stem of
 * the start path) and a colon, as command-line tools write diagnostics:
 *   basefind: probe "/i/tools/pcb/bin/basefind.exe": found
 * Otherwise TRSay writes nothing.  A control character in a text is written
 * as \xNN, byte by byte, so that one line stays one line and a name cannot
 * steer the terminal; nothing is cut.  Control characters are C0 and DEL,
 * and C1 (U+0080 to U+009F) both in UTF-8 and as a byte 0x80 to 0x9F that
 * is no part of a valid UTF-8 sequence; valid UTF-8 otherwise is written
 * whole, and other stray bytes as they are:
 *   "a\nb" => a\x0Ab      "\xC2\x9B" (U+009B) => \xC2\x9B     "\x9B" => \x9B
 *   "\xC3\xA9", "\xE2\x82\x9B" (U+209B) => as they are
 *   "\xE2\x82" (cut short) => the byte E2 as it is, then \x82
 */
#ifndef QUORVEL_TRACE_H
#define QUORVEL_TRACE_H

namespace quorvel::internal {

/* Turns the trace on or off, by "QUORVEL_TRACE" when settingRead (a
 * privileged program reads no setting of its caller's: off), for a search
 * from the start path startPath (null or empty: the name is
 * SYProgramName's). */
void TRBegin(const char *startPath, bool settingRead);

/* One line of the texts, in order; the list ends with a null. */
void TRSay(const char *text, ...)
#if defined(__GNUC__)
    __attribute__((sentinel))
#endif
    ;

/* One line of the texts on standard error whether the trace is on or not,
 * begun as the trace's lines are: a warning the user must see, which the
 * trace then holds too.  The list ends with a null. */
void TRWarn(const char *text, ...)
#if defined(__GNUC__)
    __attribute__((sentinel))
#endif
    ;

/* The line after a warning that says what the user can do about it, on
 * standard error whether the trace is on or not.  It begins "hint: ", not
 * with the program name, so that it reads as part of the warning above:
 *   basefind: passed over "/tmp": everyone may write to it
 *   hint: take write access from everyone on that folder, ...
 * The list ends with a null. */
void TRHint(const char *text, ...)
#if defined(__GNUC__)
    __attribute__((sentinel))
#endif
    ;

} // namespace quorvel::internal

using quorvel::internal::TRBegin;
using quorvel::internal::TRHint;
using quorvel::internal::TRSay;
using quorvel::internal::TRWarn;

#endif /* QUORVEL_TRACE_H */
