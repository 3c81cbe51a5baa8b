/* search_path.h - the buffer the installation search walks a path in, and
 * the refusal of a path that does not fit it.
 *
 * A path the search takes (a start path, a link's result, a fallback
 * value) is shorter than INSearchLimit bytes; its buffer has room after it
 * for the longer probe, so that every level of such a path is probed and a
 * probe's hit, the longest text a walk holds, fits too:
 *   /i/tools/pcb/bin/prog (limit - 1 bytes at most)
 *   /i/tools/pcb/bin/pcb\bin\basefind.exe (limit - 1 + 21 bytes at most)
 */
#ifndef QUORVEL_SEARCH_PATH_H
#define QUORVEL_SEARCH_PATH_H

#include <stddef.h>

namespace quorvel::internal {

/* A path the search takes has fewer bytes than this. */
constexpr size_t INSearchLimit = 512;
/* The probes the walk makes in each directory: beside it, and below it. */
constexpr char INLocatorName[] = "basefind.exe";
constexpr char INTypeProbe[] = "pcb\\bin\\basefind.exe";

/* A path of the search, or a probe's hit. */
struct INSearchPath {
  char text[INSearchLimit + sizeof INTypeProbe];
};

/* Copies text into path when it is shorter than INSearchLimit; else
 * refuses it (INRefuseTooLong, what naming it) and gives false. */
bool INTakePath(INSearchPath *path, const char *text, const char *what);

/* "<what> is too long to search for the installation." on standard error,
 * and the start-up status 2: an input beyond the search's buffers is
 * refused, never cut, as a cut path would name another place.  Returns
 * only while exit handlers run; the caller then gives the search up. */
void INRefuseTooLong(const char *what);

/* "cannot probe "<path>": <the system's reason>" on standard error and in
 * the trace, and the start-up status 2: a query of path that the system
 * could not answer (PL_UNANSWERED, reason its errno) says nothing of
 * whether a file is there, and a search that went on past it could end at
 * a wrong answer.  Returns only while exit handlers run; the caller then
 * gives the search up.  Written beside the locator's other reports of a
 * file passed over (installation.cpp). */
void INRefuseUnanswered(const char *path, int reason);

} // namespace quorvel::internal

using quorvel::internal::INLocatorName;
using quorvel::internal::INRefuseTooLong;
using quorvel::internal::INRefuseUnanswered;
using quorvel::internal::INSearchLimit;
using quorvel::internal::INSearchPath;
using quorvel::internal::INTakePath;
using quorvel::internal::INTypeProbe;

#endif /* QUORVEL_SEARCH_PATH_H */
