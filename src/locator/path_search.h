/* path_search.h - the probe every rule of the installation search makes,
 * and the start path of a program started by a bare name: the first
 * "PATH" entry that holds it as a program.
 *
 * On POSIX the name as written is looked for first, in entry order, since
 * that is the file a shell ran; only when no entry holds it, the name with
 * ".exe" added.  The home platform looks only for the name with ".exe"
 * added when it has no extension, reads each entry as its command shell
 * does, and skips an empty one [windows:path-search]; on POSIX an empty
 * entry is the working directory [posix:path-search].
 *   basefind, PATH=/a:/i/tools/pcb/bin => /i/tools/pcb/bin/basefind
 */
#ifndef QUORVEL_PATH_SEARCH_H
#define QUORVEL_PATH_SEARCH_H

#include <stddef.h>

#include "locator/refusal.h"
#include "platform/platform.h"

namespace quorvel::internal {

/* A start path, and a name with ".exe" added, have fewer bytes than this. */
constexpr size_t INNameSize = 1024;

/* What a probe for a program found. */
enum class INProbe {
  program, /* a regular file with the execute bit */
  none,    /* nothing, or no program: the trace says which */
  refused, /* the system could not answer: *refusal says */
};

/* Tests path as a program, with a trace line naming it as kind; id and
 * owner, when given, receive the file's identity and its owner as named. */
INProbe INProbeProgram(const char *path, const char *kind, INRefusal *refusal,
                       PLFileIdentity *id = nullptr, PLOwner *owner = nullptr);

/* Looks for the program name along "PATH": true with the program's path
 * in candidate (INNameSize bytes, "" when no entry holds it) and its
 * identity in *identity; false with *refusal when the name is too long,
 * "PATH" is unset or empty, or a probe goes unanswered. */
bool INSearchPathFor(char *candidate, const char *name, PLFileIdentity *identity,
                     INRefusal *refusal);

} // namespace quorvel::internal

using quorvel::internal::INNameSize;
using quorvel::internal::INProbe;
using quorvel::internal::INProbeProgram;
using quorvel::internal::INSearchPathFor;

#endif /* QUORVEL_PATH_SEARCH_H */
