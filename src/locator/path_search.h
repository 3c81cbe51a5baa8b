/* path_search.h - the probe every rule of the installation search makes,
 * the start path of a program started by a bare name (the first "PATH"
 * entry that holds it as a program, and whether that is the running
 * program), and the system's record of the running program as a start.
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

#include "locator/program_file.h"
#include "locator/refusal.h"
#include "locator/search_path.h"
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

/* The walk's probe at one level: probe written after the separator p of
 * path (a search path whose buffer has room for the longer probe) and
 * tested; owner receives the hit's owner as named. */
INProbe INProbeAt(INSearchPath *path, char *p, const char *probe, PLOwner *owner,
                  INRefusal *refusal);

/* Looks for the program name along "PATH": true with the program's path
 * in candidate (INNameSize bytes, "" when no entry holds it) and its
 * identity in *identity; false with *refusal when the name is too long,
 * "PATH" is unset or empty, or a probe goes unanswered. */
bool INSearchPathFor(char *candidate, const char *name, PLFileIdentity *identity,
                     INRefusal *refusal);

/* The identity check: false when the system says the file at candidate
 * (whose identity is found) is not the running program, and when that
 * file's identity cannot be told while the system's record is there (an
 * App Execution Alias, which cannot be opened): the record then decides,
 * not a file that may be any other. */
bool INIsRunningProgram(const INProgramFile &program, const char *candidate,
                        const PLFileIdentity &found);

/* The system's record of the running program's file (of program: the
 * file that holds the code, for INLocateModule), in record (FN_PATH_SIZE
 * bytes), when a walk may start from it: false, with a trace line saying
 * why (why the record was asked), when the system keeps none, it is too
 * long to walk, or it holds a '\' that the system keeps as a byte of a
 * name (walked, it would name another file); false with *refusal
 * (programGone) when the file it names is gone or is another file than the
 * one running: removed or replaced while it ran. */
bool INRecordToWalk(const INProgramFile &program, char *record, const char *why,
                    INRefusal *refusal);
/* Whether the system's record of program could not be written in the
 * program's code page: a refusal in *refusal ([windows:code-page]). */
bool INRecordUnheld(const INProgramFile &program, INRefusal *refusal);

} // namespace quorvel::internal

using quorvel::internal::INIsRunningProgram;
using quorvel::internal::INNameSize;
using quorvel::internal::INRecordToWalk;
using quorvel::internal::INRecordUnheld;
using quorvel::internal::INProbe;
using quorvel::internal::INProbeAt;
using quorvel::internal::INProbeProgram;
using quorvel::internal::INSearchPathFor;

#endif /* QUORVEL_PATH_SEARCH_H */
