/* identity.cpp - the program's identity: the program name (kept by the
 * status module as the caption of message boxes), the application name and
 * the program path. */
#include "quorvel/identity.h"

#include "path_texts_internal.h"
#include "quorvel/path_texts.h"
#include "status_internal.h"
#include "textcopy.h"

/* ---- State ------------------------------------------------------------- */

namespace {

const char *appName = "";            /* application name */
bool appNameOwned = false;           /* appName is our heap copy */
const char *programPath = "extract"; /* given to SYSetIdentity, by reference */

} // namespace

/* ---- Identity ---------------------------------------------------------- */

/* A path of FN_PATH_SIZE characters or more has no stem that can be taken
 * and changes nothing.  When a copy cannot be made the old name stays.  No
 * directory part is asked for, so no separator style is needed. */
void SYSetIdentity(const char *path) {
  char stem[FN_PATH_SIZE];
  if (path == nullptr ||
      FNSplitWithStyle(path, nullptr, nullptr, stem, nullptr, nullptr,
                       nullptr) != 0)
    return;
  SYSetProgramName(stem);
  if (appName[0] == '\0')
    SYSetAppName(stem);
  programPath = path;
}

const char **SYProgramPathSlot(void) { return &programPath; }

const char *SYAppName(void) { return appName; }

/* The copy is made before the old name goes, so name may be the current
 * application name itself; a null name changes nothing. */
void SYSetAppName(const char *name) {
  if (name != nullptr)
    replaceWithCopy(&appName, &appNameOwned, name);
}
