/* identity.h - the program's identity: the caption of message boxes, the
 * application name and the program path. */
#ifndef QUORVEL_IDENTITY_H
#define QUORVEL_IDENTITY_H

#include "quorvel/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Program name := heap copy of the path's stem (an earlier copy is
 * released), application name := the same when it is empty, program path
 * := path itself (the caller keeps it alive), or a copy of it when path is
 * SYProgramName() or SYAppName(), texts a setter frees: each setter takes
 * each current value, its own included.
 *   C:\suite\bin\tool.exe => tool      bin/ => ""
 * A null path, or one of FN_PATH_SIZE characters or more, changes nothing;
 * a copy that cannot be allocated leaves that name as it was.  The program
 * name is what SYProgramName gives. */
QUORVEL_EXPORT void SYSetIdentity(const char *path);
/* Where the program path is held ("extract" until SYSetIdentity). */
QUORVEL_EXPORT const char **SYProgramPathSlot(void);
/* The application name, "" until set. */
QUORVEL_EXPORT const char *SYAppName(void);
/* Application name := heap copy of name (may be the current name); a null
 * name, or a copy that cannot be allocated, changes nothing. */
QUORVEL_EXPORT void SYSetAppName(const char *name);

#ifdef __cplusplus
}
#endif

#endif /* QUORVEL_IDENTITY_H */
