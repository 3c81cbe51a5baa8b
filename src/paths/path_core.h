/* path_core.h - what a path is, as text: separators, roots, tidiness, one
 * component up, and the lexical resolution of "." and "..".
 *
 * The bottom of the path texts: pure functions with no I/O, no environment
 * and no heap, on which the path texts, the platform backends and the
 * locator all build, so that each rule has one place.  Both '/' and '\' are
 * separators on every host; where a function writes separators, its caller
 * gives the style.
 */
#ifndef QUORVEL_PATH_CORE_H
#define QUORVEL_PATH_CORE_H

#include <stddef.h>

namespace quorvel::internal {

/* '/' and '\' are separators. */
inline bool FNIsSeparator(char c) { return c == '/' || c == '\\'; }

/* Length of the root that begins path, 0 when path is relative:
 *   /a => 1    \ => 1    C:\a => 3    C:/ => 3    C:a => 0    a => 0
 *   \\server\share\a => 15 (\\server\share\)    \\server\share => 14
 *   \\server => 1 (no share: a lone separator, then empty names)
 * With uncRoots false, a leading pair is only a lone separator and an
 * empty name: //server/share/a => 1. */
size_t FNRootLength(const char *path, bool uncRoots = true);

/* True when path begins with a root (FNRootLength > 0). */
inline bool FNIsRooted(const char *path) { return FNRootLength(path) > 0; }

/* True when no component is "." or "..", and no separator is repeated but
 * for a leading pair, which opens a share name:
 *   /a/b => true   /a/./b => false   /a//b => false   \\srv\sh\a => true
 *   /a/b/ => true  a/.. => false     .x/..y => true */
bool FNIsTidy(const char *path);

/* True when a component of path is "..":
 *   /a/../b => true   a\.. => true   /a/..b => false   /a/./b => false */
bool FNHasDotDot(const char *path);

/* Cuts path to its parent in place, keeping a root whole and dropping the
 * separators the cut leaves at the end:
 *   /a/b => /a   /a => /   C:\a => C:\   \\srv\sh\a => \\srv\sh\   a/b/ => a
 * False, with path unchanged, when there is nothing to cut: a root alone,
 * or a name with no separator (a => false). */
bool FNParentKeepingRoot(char *path);

/* Writes base followed by path into out (size bytes), or path alone when
 * base is null, with "." components dropped, each ".." taking away the
 * component before it (never the root), and separators folded to one, each
 * written in style.  The first rootLength bytes of the first text are the
 * root, kept but for their separators' style; path's trailing separator is
 * kept, and a root with nothing after it is the root:
 *   null + /a/./b/../c, root 1, '/' => /a/c     null + /a/b/ => /a/b/
 *   /w + ../x/, root 1, '/' => /x/              null + /.. => /
 *   null + C:\a\..\b, root 3, '\' => C:\b     null + a/../../b, root 0 => ../b
 * A relative text keeps the ".." components that climb above its start.
 * False, out holding nothing of use, when the result does not fit. */
bool FNResolveDots(char *out, size_t size, const char *base, const char *path,
                   size_t rootLength, char style);

/* The plain form of a path given in the \\?\ form, which Windows uses to
 * pass long paths to the system untouched:
 *   \\?\C:\a => C:\a    \\?\UNC\srv\sh\a => \\srv\sh\a    C:\a => C:\a
 * out (size bytes) may be path itself.  False when it does not fit. */
bool FNPlainForm(char *out, size_t size, const char *path);

} // namespace quorvel::internal

using quorvel::internal::FNIsRooted;
using quorvel::internal::FNIsSeparator;
using quorvel::internal::FNHasDotDot;
using quorvel::internal::FNIsTidy;
using quorvel::internal::FNParentKeepingRoot;
using quorvel::internal::FNPlainForm;
using quorvel::internal::FNResolveDots;
using quorvel::internal::FNRootLength;

#endif /* QUORVEL_PATH_CORE_H */
