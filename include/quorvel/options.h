/* options.h - option scanning and argument checks over argc and argv. */
#ifndef QUORVEL_OPTIONS_H
#define QUORVEL_OPTIONS_H

#include "quorvel/export.h"

#ifdef __cplusplus
extern "C" {
#endif

QUORVEL_EXPORT extern const char *const OptionNames[]; /* "t", "s", null */
QUORVEL_EXPORT extern int OPIndex;                     /* default scan position, from 1 */

/* Index in names of the next option found from *position (OPIndex when
 * position is null), its slot set to null; -1 when the arguments are
 * exhausted, after compacting them into *argc.  A name ending in ':' takes
 * the next plain argument as its value. */
QUORVEL_EXPORT int OPScan(int *argc, char **argv, const char *const *names,
                          char **value, int *position);
/* Removes null slots from the first *argc entries, keeping order. */
QUORVEL_EXPORT int OPCompact(int *argc, char **argv);
/* 1 when some argument after the program name is exactly -name. */
QUORVEL_EXPORT int OPHas(int argc, char **argv, const char *name);
/* "a,b are unrecognized arguments.\n" on standard error. */
QUORVEL_EXPORT void OPReportUnrecognized(int argc, char **argv);

#ifdef __cplusplus
}
#endif

#endif /* QUORVEL_OPTIONS_H */
