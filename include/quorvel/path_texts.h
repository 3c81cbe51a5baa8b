/* path_texts.h - path texts: pure operations on paths as text, which never
 * touch the disk, the environment or the heap.
 *
 * A path text is a null-terminated byte string in which '/' and '\' are both
 * separators and a ':' ends a drive prefix (C:).
 *
 * Separator style: '\' if a text holds any '\', else '/' if it holds any
 * '/', else none (0).  Joins and full paths write one style; splitting,
 * cutting and trimming keep the separators as written.  The operations
 * that need a style when no input has one (FNSplit, FNJoin, FNCompose) take
 * the home directory text's and are declared in directories.h.
 */
#ifndef QUORVEL_PATH_TEXTS_H
#define QUORVEL_PATH_TEXTS_H

#include "quorvel/export.h"

#ifdef __cplusplus
extern "C" {
#endif

#define FN_PATH_SIZE 1024 /* full paths, FNSplit's work area and outputs */
#define FN_DIRFORM_SIZE 512

/* ---- Separators and components ----------------------------------------- */

/*   a/b\c => '\'    a/b => '/'    abc => 0 */
QUORVEL_EXPORT char FNSeparatorOf(const char *text);
/* Every '/' and '\' of text becomes style (style 0 leaves text alone);
 * gives text. */
QUORVEL_EXPORT char *FNSetSeparators(char *text, char style);
/* Last '/' or '\' (or ':' when countColon), or null.
 *   a/b\c => \c    C:x with countColon => :x    C:x without => null */
QUORVEL_EXPORT char *FNLastSeparator(const char *text, int countColon);
/*   a// => a    C:\ => C:\    / => /   ; gives text */
QUORVEL_EXPORT char *FNTrimSeparators(char *text);
/* Cuts one component in place; trailing separators, however many, end the
 * folder itself:
 *   a/b/c => a/b   a/b/ => a   a/b// => a   /a => ""   C:\a => C:   C:\ => C:\
 *   / => /   // => /   a => null   a/ and a// => null (text becomes a) */
QUORVEL_EXPORT char *FNParent(char *path);
/* Copies the texts, ended by a null pointer, one after another into out;
 * out must hold them all, and only the first text may lie in out.
 * Gives out. */
QUORVEL_EXPORT char *FNConcat(char *out, ...);
/* Copies source to destination; gives destination's terminating zero. */
QUORVEL_EXPORT char *FNAppend(char *destination, const char *source);

/* ---- Further path operations ------------------------------------------- */

/* The null device: "NUL" on Windows, "/dev/null" on POSIX systems. */
QUORVEL_EXPORT const char *FNNullDevice(void);
/* Copies source to destination: -1 for a null source (destination left
 * alone), else 0. */
QUORVEL_EXPORT int FNCopy(const char *source, char *destination);
/* As FNCopy, then FNTrimSeparators on destination. */
QUORVEL_EXPORT int FNCopyTrimmed(const char *source, char *destination);
/* 1 when a and b are equal byte for byte, else 0. */
QUORVEL_EXPORT int FNEqual(const char *a, const char *b);
/* '\' => '/'; gives text. */
QUORVEL_EXPORT char *FNToSlashes(char *text);
/* '/' => '\'; text may be null; gives text. */
QUORVEL_EXPORT char *FNToBackslashes(char *text);
/* FNSetSeparators(text, '/'). */
QUORVEL_EXPORT char *FNForwardSlashes(char *text);
/* When both are non-null, destination = source with every separator the
 * system's own: '\' on Windows, '/' on POSIX systems.  Gives 1. */
QUORVEL_EXPORT int FNNativeCopy(const char *source, char *destination);
/* Rooted: a separator first, or after a drive.  A ':' ends a drive only
 * where no separator comes before it: after one it is a byte of a name.
 *   \x /x C:\x /tmp/a:b \a:b => 1    C:x x a/b:\c => 0 */
QUORVEL_EXPORT int FNIsAbsolute(const char *path);
/* A form fit for a status query on a directory; buffer holds
 * FN_DIRFORM_SIZE bytes.   dir\ => dir   dir\\ => dir\   C:\ => C:\
 * C: => C:/   "" => "".  Gives path itself or buffer, or null when the
 * form would not fit buffer. */
QUORVEL_EXPORT const char *FNDirForm(const char *path, char *buffer);

#ifdef __cplusplus
}
#endif

#endif /* QUORVEL_PATH_TEXTS_H */
