/* identity.cpp - the program's identity: the program name (kept by the
 * status module as the caption of message boxes), the application name and
 * the program path. */
#include "quorvel/identity.h"

#include "paths/path_texts_internal.h"
#include "quorvel/path_texts.h"
#include "quorvel/status.h"
#include "runtime/status_internal.h"
#include "runtime/textcopy.h"

/* ---- State ------------------------------------------------------------- */

namespace {

const char *appName = "";            /* application name */
bool appNameOwned = false;           /* appName is our heap copy */
const char *programPath = "extract"; /* given to SYSetIdentity, by reference */
char *programPathCopy = nullptr;     /* our copy of a path given, or null */

} // namespace

/* ---- Identity ---------------------------------------------------------- */

/* A path of FN_PATH_SIZE characters or more has no stem that can be taken
 * and changes nothing.  When a copy cannot be made the old name stays.  No
 * directory part is asked for, so no separator style is needed.
 *
 * The path is held by reference, but one of the names' own texts (the
 * program or application name, which this call or the next setter frees)
 * is held as a copy of ours, so that the program path outlives it. */
void SYSetIdentity(const char *path) {
  char stem[FN_PATH_SIZE];
  if (path == nullptr ||
      FNSplitWithStyle(path, nullptr, nullptr, stem, nullptr, nullptr,
                       nullptr) != 0)
    return;
  const char *kept = path;
  char *copy = nullptr;
  if (path == SYProgramName() || path == appName) {
    copy = heapCopy(path);
    if (copy == nullptr)
      return;
    kept = copy;
  }
  SYSetProgramName(stem);
  if (appName[0] == '\0')
    SYSetAppName(stem);
  if (programPathCopy != nullptr && programPathCopy != kept) {
    PL.release(programPathCopy);
    programPathCopy = nullptr;
  }
  if (copy != nullptr)
    programPathCopy = copy;
  programPath = kept;
}

const char **SYProgramPathSlot(void) { return &programPath; }

const char *SYAppName(void) { return appName; }

/* The copy is made before the old name goes, so name may be the current
 * application name itself; a null name changes nothing. */
void SYSetAppName(const char *name) {
  if (name != nullptr)
    replaceWithCopy(&appName, &appNameOwned, name);
}
