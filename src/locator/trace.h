/* trace.h - the trace of the installation search and its reports (what
 * was passed over, and what the user can do about it), for the locator.
 *
 * When "QUORVEL_TRACE" is set and not empty at TRBegin, each TRSay gives
 * one line, beginning with the program name (the stem of the start path)
 * and a colon, as command-line tools write diagnostics:
 *   basefind: probe "/i/tools/pcb/bin/basefind.exe": found
 * Otherwise TRSay gives nothing.  Every line goes through the message
 * route (SYRoute): to standard error where the program has a console, to a
 * capture or a sink where one listens.  A program with neither shows its
 * search's reports, TRWarn's and TRHint's lines, together in one message
 * box at TREndReports; its trace goes nowhere.  A control character in a text is written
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

/* One line of the texts whether the trace is on or not, begun as the
 * trace's lines are: a report the user must see, which the trace then
 * holds too.  The list ends with a null. */
void TRWarn(const char *text, ...)
#if defined(__GNUC__)
    __attribute__((sentinel))
#endif
    ;

/* The line after a report that says what the user can do about it,
 * whether the trace is on or not.  It begins "hint: ", not
 * with the program name, so that it reads as part of the warning above:
 *   basefind: passed over "/tmp": everyone may write to it
 *   hint: take write access from everyone on that folder, ...
 * The list ends with a null. */
void TRHint(const char *text, ...)
#if defined(__GNUC__)
    __attribute__((sentinel))
#endif
    ;

/* A report line of text alone, with no prefix, delivered as TRWarn's:
 *   The program path is too long to search for the installation. */
void TRReport(const char *text);

/* A search's reports begin: none is kept for a box yet. */
void TRBeginReports(void);
/* The search's reports, for a program with no console (neither standard
 * error nor standard output has output) and no one else listening: one
 * box (SY_MESSAGE_WARNING with the box request) holding each line, as many
 * whole as fit a message.  Nothing where there were none, or where they
 * went to a console, a capture or a sink. */
void TREndReports(void);

} // namespace quorvel::internal

using quorvel::internal::TRBegin;
using quorvel::internal::TRBeginReports;
using quorvel::internal::TREndReports;
using quorvel::internal::TRHint;
using quorvel::internal::TRReport;
using quorvel::internal::TRSay;
using quorvel::internal::TRWarn;

#endif /* QUORVEL_TRACE_H */
