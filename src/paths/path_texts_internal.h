/* path_texts_internal.h - the pure core of the path texts that need a
 * separator style when no input has one: the style comes from the caller.
 *
 * The public FNSplit, FNJoin and FNCompose (directories.cpp) pass the home
 * directory text's style; tests and modules that know the style they want pass their
 * own.  The style is asked for only when it is needed, so the public
 * functions start the directory service only then.
 */
#ifndef QUORVEL_PATH_TEXTS_INTERNAL_H
#define QUORVEL_PATH_TEXTS_INTERNAL_H

namespace quorvel::internal {

/* Gives the separator style ('\', '/' or 0) to write when no input has
 * one.  A null FNStyleFn stands for the style 0. */
typedef char (*FNStyleFn)(void);

/* FNSplit, with fallback's style for a bare drive's directory (C: => C:.\):
 *   C:file, '\' => dir C:.\    C:file, '/' => dir C:./    C:file, 0 => dir C:. */
int FNSplitWithStyle(const char *path, const char *defaultExt, char *directory,
                     char *stem, char *name, char *extension,
                     FNStyleFn fallback);
/* FNJoin, in fallback's style when neither input has a style:
 *   a + b, '\' => a\b    a + b, '/' or 0 => a/b    C:\a + b => C:\a\b */
char *FNJoinWithStyle(char *out, const char *directory, const char *name,
                      FNStyleFn fallback);
/* FNCompose, restyling a directory without a style in fallback's style:
 *   out, report, txt, '\' or 0 => out\report.txt    '/' => out/report.txt */
char *FNComposeWithStyle(char *out, const char *directory, const char *stem,
                         const char *extension, const char *tail,
                         FNStyleFn fallback);

/* 1 when the last component of path has an extension, as FNSplit finds
 * one: a '.' followed by at least one character.
 *   a.exe => 1    dir.d/a => 0    a. => 0    .. => 0    C:x.y => 1 */
int FNHasExtension(const char *path);

/* The style two texts have together: '\' wins over '/'.
 *   a/b + c\d => '\'    a/b + c => '/'    a + b => 0 */
char FNSharedStyle(const char *a, const char *b);

} // namespace quorvel::internal

using quorvel::internal::FNComposeWithStyle;
using quorvel::internal::FNHasExtension;
using quorvel::internal::FNJoinWithStyle;
using quorvel::internal::FNSharedStyle;
using quorvel::internal::FNSplitWithStyle;
using quorvel::internal::FNStyleFn;

#endif /* QUORVEL_PATH_TEXTS_INTERNAL_H */
