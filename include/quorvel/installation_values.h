/* installation_values.h - the five directory values of the installation
 * found (installation.h sets them) and the path builders over them.
 *
 * Buffers: the directory values are heap texts of the locator's that live
 * for the process; the caller must not change or free them.  Each builder
 * has one buffer of its own, grown to fit: its result stays valid until the
 * same builder is called again, and other builders leave it alone.
 * INShareFile2 exists so that two share paths can be held at once.  Before
 * the installation is found, the values are null and the builders give
 * null.
 */
#ifndef QUORVEL_INSTALLATION_VALUES_H
#define QUORVEL_INSTALLATION_VALUES_H

#include "quorvel/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Directory values -------------------------------------------------- */

QUORVEL_EXPORT extern char *kelRoot;   /* absolute installation root */
QUORVEL_EXPORT extern char *kelShare;  /* root/share/type */
QUORVEL_EXPORT extern char *kelTools;  /* root/tools/type */
QUORVEL_EXPORT extern char *kelRShare; /* share/type, relative */
QUORVEL_EXPORT extern char *kelType;   /* the type directory's name */

/* ---- Builders ---------------------------------------------------------- */

/* base joined with name in *buffer (grown to fit; *capacity its size, both
 * the caller's, the buffer from the platform heap); name itself when it
 * begins with '/'; null when no buffer can be had or base is absent.
 *   /r/share/pcb + bin => /r/share/pcb/bin    C:\r + bin/x => C:\r\bin\x */
QUORVEL_EXPORT const char *INBuildPath(char **buffer, int *capacity,
                                       const char *base, const char *name);
/* name under kelShare, kelTools, kelRShare or kelRoot, in the builder's own
 * buffer (valid until that builder is called again). */
QUORVEL_EXPORT const char *INShareFile(const char *name);
QUORVEL_EXPORT const char *INShareFile2(const char *name); /* a second share buffer */
QUORVEL_EXPORT const char *INToolsFile(const char *name);
QUORVEL_EXPORT const char *INRelShareFile(const char *name);
QUORVEL_EXPORT const char *INRootFile(const char *name);
/* kelType, or null before the installation is found. */
QUORVEL_EXPORT const char *INType(void);
/* "kelShare  = <value>\n" and the other four values on standard output. */
QUORVEL_EXPORT void INListDirs(void);

#ifdef __cplusplus
}
#endif

#endif /* QUORVEL_INSTALLATION_VALUES_H */
