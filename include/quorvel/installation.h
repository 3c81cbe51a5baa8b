/* installation.h - the installation locator: finding the installation a
 * program was started from; the five directory values it sets and the
 * path builders over them come with it (installation_values.h).
 *
 * An installation holds root/tools/<type>/bin/basefind.exe; the share tree
 * of a type is root/share/<type>.
 *
 * Calling order: INRegisterProgram (or INFindInstallation) once, early,
 * with the program's start path; then the builders and INType as often as
 * wanted.  Before that, and when the installation could not be found, the
 * values are null and the builders give null.
 *
 * Example, the program started as /i/tools/pcb/bin/basefind.exe:
 *   kelRoot /i   kelType pcb   kelShare /i/share/pcb   kelTools /i/tools/pcb
 *   kelRShare share/pcb (share\pcb with a '\' home directory text: it has no style of
 *   its own)
 *   INShareFile("symbols.lib") => /i/share/pcb/symbols.lib
 *   INToolsFile("bin")         => /i/tools/pcb/bin
 *   INRootFile("x")            => /i/x      INRelShareFile("x") => share/pcb/x
 *   INShareFile("/abs/x")      => /abs/x    (a name beginning with '/')
 */
#ifndef QUORVEL_INSTALLATION_H
#define QUORVEL_INSTALLATION_H

#include "quorvel/export.h"
#include "quorvel/installation_values.h" /* the five values and the builders */

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Finding the installation ------------------------------------------ */

/* Finds the installation from a program's start path (argv[0]) and sets
 * the directory values, by the search's rules (listed at the top of
 * src/locator/installation.cpp, and in docs/locating.md): the start path,
 * or the program found for a bare name in "PATH"; a walk up from it
 * probing each directory for basefind.exe and pcb\bin\basefind.exe; a hit
 * taken only when its owners are trusted; links followed outside an
 * installation's layout; the system's record of the running program when
 * that route finds nothing; else "QUORVEL_INSTALL_DIR", "MORENV" or the
 * working directory.  A privileged program (set-user-ID, file
 * capabilities) takes only the system's record and reads none of those
 * variables.  A null or empty name, an unset "PATH", an input longer than
 * the locator's buffers, a probe the system cannot answer, or a search
 * that ends with nothing it may take prints why and ends the process with
 * status 2 (1 for a root that cannot be made absolute).  A hit passed over
 * by the trust rule is named on standard error.  With "QUORVEL_TRACE" set
 * and not empty, each step is written to standard error.  Gives 0.
 *   /i/tools/pcb/bin/basefind.exe => kelType pcb, kelRoot /i
 *   basefind (found as /i/tools/pcb/bin/basefind.exe in "PATH") => the same
 *   /i/tools/cad/../pcb/bin/basefind.exe => the same */
QUORVEL_EXPORT int INRegisterProgram(const char *name);
/* The same search from the program's path ("." when no program file was
 * found), without "PATH" and without the system's record; its refusals
 * end the process as INRegisterProgram's do. */
QUORVEL_EXPORT void INFindInstallation(const char *path);

/* The size of each text of an INInstallation, its terminating zero
 * included: every value the search gives fits. */
#define IN_VALUE_SIZE 512

/* The five values of one installation, as a caller's own record: its
 * texts are its own arrays, valid as long as the record is. */
typedef struct INInstallation {
  char root[IN_VALUE_SIZE];   /* the absolute installation root */
  char share[IN_VALUE_SIZE];  /* root/share/type */
  char tools[IN_VALUE_SIZE];  /* root/tools/type */
  char rshare[IN_VALUE_SIZE]; /* share/type, relative */
  char type[IN_VALUE_SIZE];   /* the type directory's name */
} INInstallation;

/* INRegisterProgram's search from startPath (argv[0] as it takes it, a
 * bare name looked up in "PATH"), into *out: 0 with the five values set;
 * -1, *out untouched, after the reason is said (through SYRoute: on
 * standard error, or in a box for a program without a console).  It
 * never ends the process and never changes kelRoot .. kelType, so it may
 * be called as often as wanted, before or after INRegisterProgram.
 *   /i/tools/pcb/bin/basefind.exe => root /i, share /i/share/pcb,
 *     tools /i/tools/pcb, rshare share/pcb, type pcb */
QUORVEL_EXPORT int INLocate(const char *startPath, INInstallation *out);
/* The same search from the file that holds the code at address (a
 * function of the caller's own: the program, a shared library or a
 * plugin), as the system maps it, into *out.  That file takes the running
 * program's part: the walk starts from it, its owner is trusted as the
 * program's owner is, the system's record is that file, and no "PATH"
 * search or identity check is made.  0 with the five values set; -1, *out
 * untouched, after the reason is said (through SYRoute) when address is
 * null, the system cannot tell the file, or the search ends as INLocate's
 * may.  It never ends the process and never changes kelRoot .. kelType.
 *   a function of /i/tools/pcb/plugins/example.so => root /i,
 *     share /i/share/pcb, type pcb */
QUORVEL_EXPORT int INLocateModule(const void *address, INInstallation *out);
/* Writes message as it is to standard error and ends the process with
 * status 2 (returns only while exit handlers run). */
QUORVEL_EXPORT void INFatal(const char *message);

#ifdef __cplusplus
}
#endif

#endif /* QUORVEL_INSTALLATION_H */
