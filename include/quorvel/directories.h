/* directories.h - the directory service (home directory text, working directory, full
 * paths), the path texts that take the home directory text's style, and file tests.
 *
 * FNSplit, FNJoin and FNCompose are path texts like those of path_texts.h,
 * but where no input has a separator style they use the home directory text's; that
 * first use starts the directory service (see DRInit).  DR and FT ask the
 * platform.
 */
#ifndef QUORVEL_DIRECTORIES_H
#define QUORVEL_DIRECTORIES_H

#include "quorvel/export.h"

#include "quorvel/path_texts.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Path texts in the home directory style -------------------------------------- */

/* Splits path into the outputs that are non-null; each must hold
 * FN_PATH_SIZE bytes and may be the path itself.  An output with no part
 * is empty.  defaultExt (may be null) is added to a name with no dot.  The
 * name follows the last '/' or '\', or in a path with neither, the last
 * ':' (a drive); a ':' after a separator is a byte of the name, so the
 * directory and the name put back together name the same file.
 *   C:\dir\file.txt => dir C:\dir, name file.txt, stem file, ext txt
 *   C:file          => dir C:.\ (with a '\' home directory text; C:. with
 *                      none), name file
 *   dir/            => dir dir; name, stem, ext empty
 *   a//b => dir a     /file => dir /     C:\file => dir C:\
 *   /tmp/a:b.txt => dir /tmp, name a:b.txt, stem a:b, ext txt
 *   archive.tar.gz => stem archive.tar, ext gz     .. => stem .., ext empty
 *   foo, default exe  => name foo.exe, stem foo, ext exe
 *   foo., default exe => name foo., stem foo, ext empty
 * Gives 0, or -1 with every output empty when the path has FN_PATH_SIZE or
 * more characters or a part would not fit (a bare drive adds .\ to the
 * directory, a default extension lengthens the name). */
QUORVEL_EXPORT int FNSplit(const char *path, const char *defaultExt,
                           char *directory, char *stem, char *name,
                           char *extension);
/* Joins directory and name (may be null) in one separator style, keeping
 * of a name only what follows its last ':' when no separator comes before
 * that ':' (ab:cd => cd; x/a:b stays whole):
 *   C:\a + b => C:\a\b   a/ + /b => a//b   C:\a + D:\x => C:\a\\x
 *   C: + x => C:\x (with a '\' home directory text)   a/b/ + "" => a/b
 * out must hold strlen(directory) + strlen(name) + 2 bytes and may be the
 * directory itself.  Gives out. */
QUORVEL_EXPORT char *FNJoin(char *out, const char *directory, const char *name);
/* directory + stem + "." extension + tail, each may be null; a directory
 * not ending in '/', '\' or ':' gets a separator and is restyled (its own
 * style, else the home directory text's, else the system's own: '/' on
 * POSIX systems, where a '\' would be a byte of the name).  out must hold FN_PATH_SIZE bytes; a
 * result that does not fit gives the empty text.
 *   C:\out, report, txt => C:\out\report.txt   a/b, report, txt => a/b/report.txt
 *   C:, report, txt => C:report.txt            null, report, txt => report.txt */
QUORVEL_EXPORT char *FNCompose(char *out, const char *directory,
                               const char *stem, const char *extension,
                               const char *tail);

/* ---- Directory service ------------------------------------------------- */

/* read-directory hook: fills buffer (of size bytes) with the working
 * directory and gives the text, or null when it has none. */
typedef const char *(*DRReadDirHook)(char *buffer, int size);
/* change-directory hook: 0 on success. */
typedef int (*DRChangeDirHook)(const char *path);

QUORVEL_EXPORT extern char *CurrentDirBuffer;            /* 1024 bytes, after DRInit */
QUORVEL_EXPORT extern char FullPathBuffer[FN_PATH_SIZE]; /* DRFullPath's default result */

/* Starts the directory service: allocates CurrentDirBuffer (the process
 * ends with status 1 when it cannot be had) and computes the home directory text,
 * each once.  DRHome, DRCurrent, DRFullPath, DRSetHooks, DRChange and
 * DRSamePath call it on first use.  Gives the home directory text. */
QUORVEL_EXPORT const char *DRInit(void);
/* "HOME" as set (even empty); else "HOMEDRIVE" + "HOMEPATH"; else the
 * root in the system's style: "\" on Windows, "/" on POSIX systems.
 * The text stays valid for the process; a text equal to the last one
 * given is that same copy, so repeated calls take no more heap, and
 * FullPathBuffer is left alone.  A home directory text of FN_PATH_SIZE or
 * more characters, or a composed one that cannot be copied to the heap,
 * is replaced by its separator style alone ("\", "/" or ""), which is all
 * it is used for. */
QUORVEL_EXPORT const char *DRComputeHome(void);
/* The home directory text, copied into out (FN_PATH_SIZE bytes) when out is given. */
QUORVEL_EXPORT const char *DRHome(char *out);
/* The working directory, read afresh, in out (FN_PATH_SIZE bytes) or in
 * CurrentDirBuffer. */
QUORVEL_EXPORT const char *DRCurrent(char *out);
/* Reads the working directory into CurrentDirBuffer, through the read
 * hook when one is installed.  When it cannot be had (the hook gives null
 * or leaves the buffer unterminated, or the system call fails), writes
 * "getwd error\n" to standard error and the buffer holds the empty text. */
QUORVEL_EXPORT void DRRefreshCurrent(void);
/* Absolute form of path in out (FN_PATH_SIZE bytes, may be the path
 * itself) or FullPathBuffer, in the path's separator style (else the home
 * directory text's), made against the process's own working directory:
 *   a/b => <working directory>/a/b    /x/./y/../z => /x/z
 * When it cannot be formed, out holds the path unchanged; a path of
 * FN_PATH_SIZE or more characters gives the empty text. */
QUORVEL_EXPORT char *DRFullPath(char *out, const char *path);
/* Installs both hooks; null means the system call is used. */
QUORVEL_EXPORT void DRSetHooks(DRChangeDirHook change, DRReadDirHook read);
/* Changes the working directory through the hook or the system: 0 on
 * success. */
QUORVEL_EXPORT int DRChange(const char *path);
/* 1 when the full forms of a and b are equal without regard to separator
 * or to a trailing separator (one folder spelled two ways), and compared
 * as the file system compares names: on Windows ignoring case, every
 * letter folded (Ärger, ärger), an 8.3 name made long; on POSIX systems
 * byte for byte (README and Readme are two files).  Else 0 (also when
 * either cannot be formed).
 *   C:/Temp/x, c:\temp\X => 1 on Windows, 0 on POSIX    /tmp, /tmp/ => 1 */
QUORVEL_EXPORT int DRSamePath(const char *a, const char *b);

/* ---- File tests -------------------------------------------------------- */

/* Each takes '\' and '/' both as separators. */

/* 1 when path is a regular file, else 0. */
QUORVEL_EXPORT int FTIsRegular(const char *path);
/* Nonzero when path exists and has the owner-execute bit, else 0. */
QUORVEL_EXPORT int FTIsExecutable(const char *path);
QUORVEL_EXPORT int FTExists(const char *path);   /* 1 when path exists, else 0 */
QUORVEL_EXPORT int FTIsReadable(const char *path); /* 1 when path can be read, else 0 */
/* 2 writable; 1 does not exist; 0 exists but is not writable. */
QUORVEL_EXPORT int FTWriteStatus(const char *path);
/* -1 no such path (or a form of it that does not fit FNDirForm's buffer);
 * 0 not a directory; 1 a directory that is not writable; 2 a writable
 * directory.  A trailing separator is allowed. */
QUORVEL_EXPORT int FTDirStatus(const char *path);
/* 1 when path is a directory (trailing separator allowed), else 0. */
QUORVEL_EXPORT int FTIsDirectory(const char *path);

#ifdef __cplusplus
}
#endif

#endif /* QUORVEL_DIRECTORIES_H */
