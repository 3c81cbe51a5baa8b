/* hints.h - what the user can do about a file the installation search
 * passed over: one row a reason, as the passed-over line writes it, with
 * a hint for a program that reads its caller's settings and one for a
 * privileged program, which reads none and so names no variable.  The
 * last row, with no reason, serves every reason not listed.
 *   "everyone may write to it" => "take write access from everyone on ..."
 */
#ifndef QUORVEL_HINTS_H
#define QUORVEL_HINTS_H

namespace quorvel::internal {

struct INPassOverHint {
  const char *reason;     /* as the line writes it; "owned by": an owner not trusted */
  const char *hint;       /* for a program that reads its caller's settings */
  const char *privileged; /* for a privileged program */
};

/* The rows, the general one last (its reason null). */
extern const INPassOverHint INPassOverHints[];

/* The row for reason: its own, or the general one. */
const INPassOverHint &INHintFor(const char *reason);

/* The hint after a query the system could not answer. */
extern const char INUnansweredHint[];

} // namespace quorvel::internal

using quorvel::internal::INHintFor;
using quorvel::internal::INPassOverHint;
using quorvel::internal::INPassOverHints;
using quorvel::internal::INUnansweredHint;

#endif /* QUORVEL_HINTS_H */
