/* hints.h - what the user can do about a file the installation search
 * passed over, in the words of the user's own system: one row a reason, as
 * the passed-over line writes it, with advice for POSIX and for the home
 * platform, and for a privileged program, which reads no setting of its
 * caller's and so names no variable.  The last row, with no reason, serves
 * every reason not listed.  A hint ends, but for a privileged program,
 * with how to choose the installation meant instead: the variable as the
 * system sets it, and its value where the search knows it.
 *   "everyone may write to it", POSIX =>
 *     ask its owner to take write access from everyone (chmod o-w), or
 *     install elsewhere; or choose the installation you mean with
 *     QUORVEL_INSTALL_DIR=<type directory>
 */
#ifndef QUORVEL_HINTS_H
#define QUORVEL_HINTS_H

#include <stddef.h>

namespace quorvel::internal {

struct INPassOverHint {
  const char *reason;             /* as the line writes it; "owned by": an owner not trusted */
  const char *posix;              /* the advice on POSIX; null: none but the choice */
  const char *home;               /* ... on the home platform */
  const char *privilegedPosix;    /* for a privileged program on POSIX */
  const char *privilegedHome;     /* ... on the home platform */
};

/* The rows, the general one last (its reason null). */
extern const INPassOverHint INPassOverHints[];

/* The row for reason: its own, or the general one. */
const INPassOverHint &INHintFor(const char *reason);

/* What else a hint depends on. */
struct INHintCase {
  bool privileged;           /* the program reads no setting of its caller's */
  bool homePlatform;         /* the home platform's words and paths */
  bool asRoot;               /* the program runs as the superuser, another user's file refused */
  const char *typeDirectory; /* the installation the user plainly means, or null */
};

/* The hint for reason in this case, in out (size bytes; a hint is at
 * most INHintSize): its length, or -1 when it does not fit. */
constexpr size_t INHintSize = 1024;
int INHintText(const char *reason, const INHintCase &hintCase, char *out, size_t size);

/* The hint after a query the system could not answer. */
extern const char INUnansweredHint[];

} // namespace quorvel::internal

using quorvel::internal::INHintCase;
using quorvel::internal::INHintFor;
using quorvel::internal::INHintSize;
using quorvel::internal::INHintText;
using quorvel::internal::INPassOverHint;
using quorvel::internal::INPassOverHints;
using quorvel::internal::INUnansweredHint;

#endif /* QUORVEL_HINTS_H */
