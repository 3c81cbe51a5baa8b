/* paths.h - path texts, the directory service and file tests.
 *
 * A path text is a null-terminated byte string in which '/' and '\' are both
 * separators and a ':' ends a drive prefix (C:).  The FN functions are pure
 * text and never touch the disk; DR and FT ask the platform.
 *
 * Separator style: '\' if a text holds any '\', else '/' if it holds any
 * '/', else none (0).  Joins and full paths write one style; splitting,
 * cutting and trimming keep the separators as written.
 */
#ifndef QUORVEL_PATHS_H
#define QUORVEL_PATHS_H

#ifdef __cplusplus
extern "C" {
#endif

#define FN_PATH_SIZE 1024 /* full paths, FNSplit's work area and outputs */
#define FN_DIRFORM_SIZE 512

/* ---- Path texts -------------------------------------------------------- */

/*   a/b\c => '\'    a/b => '/'    abc => 0 */
char FNSeparatorOf(const char *text);
/* Every '/' and '\' of text becomes style; gives text. */
char *FNSetSeparators(char *text, char style);
/* Last '/' or '\' (or ':' when countColon), or null. */
char *FNLastSeparator(const char *text, int countColon);
/*   a// => a    C:\ => C:\    / => /   ; gives text */
char *FNTrimSeparators(char *text);
/* Cuts one component in place:
 *   a/b/c => a/b   a/b/ => a   /a => ""   C:\a => C:   C:\ => C:\   / => /
 *   a => null   a/ => null (text becomes a) */
char *FNParent(char *path);
/* Splits path into the outputs that are non-null; each must hold
 * FN_PATH_SIZE bytes.  defaultExt (may be null) is added to a name with no
 * dot.  C:\dir\file.txt => dir C:\dir, name file.txt, stem file, ext txt;
 * C:file => dir C:.\ (with a '\' home text), name file.
 * Gives 0, or -1 with every output empty when the path has FN_PATH_SIZE or
 * more characters or a result would not fit. */
int FNSplit(const char *path, const char *defaultExt, char *directory,
            char *stem, char *name, char *extension);
/* Joins directory and name (may be null) in one separator style:
 *   C:\a + b => C:\a\b   a/ + /b => a//b   C:\a + D:\x => C:\a\\x
 * out must hold strlen(directory) + strlen(name) + 2 bytes.  Gives out. */
char *FNJoin(char *out, const char *directory, const char *name);
/* Copies the texts, ended by a null argument, one after another into out;
 * out must hold them all.  Gives out. */
char *FNConcat(char *out, ...);
/* Copies source to destination; gives destination's terminating zero. */
char *FNAppend(char *destination, const char *source);

/* ---- Directory service ------------------------------------------------- */

/* read-directory hook: fills buffer (of size bytes) with the working
 * directory and gives the text, or null when it has none. */
typedef const char *(*DRReadDirHook)(char *buffer, int size);
/* change-directory hook: 0 on success. */
typedef int (*DRChangeDirHook)(const char *path);

extern char *CurrentDirBuffer;           /* 1024 bytes, after DRInit */
extern char FullPathBuffer[FN_PATH_SIZE]; /* DRFullPath's default result */

const char *DRInit(void);
/* "HOME" as set (even empty); else "HOMEDRIVE" + "HOMEPATH"; else "\". */
const char *DRComputeHome(void);
/* The home text, copied into out (FN_PATH_SIZE bytes) when out is given. */
const char *DRHome(char *out);
/* The working directory, read afresh, in out (FN_PATH_SIZE bytes) or in
 * CurrentDirBuffer. */
const char *DRCurrent(char *out);
void DRRefreshCurrent(void);
/* Absolute form of path in out (FN_PATH_SIZE bytes) or FullPathBuffer,
 * in the path's separator style (else the home text's).  When it cannot
 * be formed, out holds the path unchanged (cut to fit). */
char *DRFullPath(char *out, const char *path);

/* ---- File tests -------------------------------------------------------- */

int FTIsRegular(const char *path);
int FTIsExecutable(const char *path);

/* ---- Further path operations ------------------------------------------- */

const char *FNNullDevice(void);
/* directory (restyled) + stem + "." extension + tail, each may be null;
 * out must hold FN_PATH_SIZE bytes.   C:\out, report, txt => C:\out\report.txt */
char *FNCompose(char *out, const char *directory, const char *stem,
                const char *extension, const char *tail);
int FNCopy(const char *source, char *destination);
int FNCopyTrimmed(const char *source, char *destination);
int FNEqual(const char *a, const char *b);
char *FNToSlashes(char *text);
char *FNToBackslashes(char *text);
char *FNForwardSlashes(char *text);
int FNNativeCopy(const char *source, char *destination);
/*   \x /x C:\x => 1    C:x x => 0 */
int FNIsAbsolute(const char *path);
/* A form fit for a status query on a directory; buffer holds
 * FN_DIRFORM_SIZE bytes.   dir\ => dir   C:\ => C:\   C: => C:/ */
const char *FNDirForm(const char *path, char *buffer);

void DRSetHooks(DRChangeDirHook change, DRReadDirHook read);
int DRChange(const char *path);
int DRSamePath(const char *a, const char *b);

int FTExists(const char *path);
int FTIsReadable(const char *path);
int FTWriteStatus(const char *path);
int FTDirStatus(const char *path);
int FTIsDirectory(const char *path);

#ifdef __cplusplus
}
#endif

#endif /* QUORVEL_PATHS_H */
