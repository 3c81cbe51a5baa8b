/* search_path.h - the buffer the installation search walks a path in.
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

#include "locator/refusal.h"
#include "runtime/textcopy.h"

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
 * refuses it as too long (what naming it) and gives false: a cut path
 * would name another place. */
inline bool INTakePath(INSearchPath *path, const char *text, const char *what,
                       INRefusal *refusal) {
  return copyIfFits(path->text, text, INSearchLimit) ||
         INRefuse(refusal, INRefusalKind::tooLong, what);
}

} // namespace quorvel::internal

using quorvel::internal::INLocatorName;
using quorvel::internal::INSearchLimit;
using quorvel::internal::INSearchPath;
using quorvel::internal::INTakePath;
using quorvel::internal::INTypeProbe;

#endif /* QUORVEL_SEARCH_PATH_H */
