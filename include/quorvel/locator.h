/* locator.h - option scanning, argument checks, and the installation
 * locator with its path builders.
 *
 * An installation holds root/tools/<type>/bin/basefind.exe; the share tree
 * of a type is root/share/<type>.  INRegisterProgram finds the installation
 * from a program's start path and sets the five directory values.
 */
#ifndef QUORVEL_LOCATOR_H
#define QUORVEL_LOCATOR_H

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Options ----------------------------------------------------------- */

extern const char *const OptionNames[]; /* "t", "s", null */
extern int OPIndex;                     /* default scan position, from 1 */

/* Index in names of the next option found from *position (OPIndex when
 * position is null), its slot set to null; -1 when the arguments are
 * exhausted, after compacting them into *argc.  A name ending in ':' takes
 * the next plain argument as its value. */
int OPScan(int *argc, char **argv, const char *const *names, char **value,
           int *position);
/* Removes null slots from the first *argc entries, keeping order. */
int OPCompact(int *argc, char **argv);
/* 1 when some argument after the program name is exactly -name. */
int OPHas(int argc, char **argv, const char *name);
/* "a,b are unrecognized arguments.\n" on standard error. */
void OPReportUnrecognized(int argc, char **argv);

/* ---- Installation ------------------------------------------------------ */

extern char *kelRoot;   /* absolute installation root */
extern char *kelShare;  /* root/share/type */
extern char *kelTools;  /* root/tools/type */
extern char *kelRShare; /* share/type, relative */
extern char *kelType;   /* the type directory's name */

int INRegisterProgram(const char *name);
void INFindInstallation(const char *path);
void INFatal(const char *message);

/* base joined with name in *buffer (grown to fit); name itself when it
 * begins with '/'; null when no buffer can be had or base is absent. */
const char *INBuildPath(char **buffer, int *capacity, const char *base,
                        const char *name);
const char *INShareFile(const char *name);
const char *INShareFile2(const char *name);
const char *INToolsFile(const char *name);
const char *INRelShareFile(const char *name);
const char *INRootFile(const char *name);
const char *INType(void);
void INListDirs(void);

#ifdef __cplusplus
}
#endif

#endif /* QUORVEL_LOCATOR_H */
