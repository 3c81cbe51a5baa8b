/* program_file.h - the running program's own file, as one installation
 * search sees it: the file the system runs, or, for INLocateModule, the
 * file that holds a piece of code (the program, a shared library, a
 * plugin), which takes the program's part.  The trust rule trusts its
 * owner (trust.h), the identity check compares a "PATH" hit with it, and
 * rule 7 walks from its path (path_search.h).
 *
 * The entry point says which file it is; each fact is asked of the system
 * once, when first needed, and never of a name read back where the system
 * has a way to ask the file itself.
 *   INRegisterProgram, INLocate => module null: programPath, programOwner
 *   INLocateModule(address)     => module address: modulePath, moduleOwner
 */
#ifndef QUORVEL_PROGRAM_FILE_H
#define QUORVEL_PROGRAM_FILE_H

#include <stddef.h>

#include "platform/platform.h"
#include "quorvel/path_texts.h" /* FN_PATH_SIZE */

namespace quorvel::internal {

struct INProgramFile {
  const void *module;      /* null: the running program; else code in the file */
  bool ownerAsked;         /* owner has been asked for */
  bool ownerKnown;         /* ... and the system told it */
  PLOwner owner;           /* the file's owner, its volume */
  unsigned writers;        /* who besides that owner may write to the file */
  char path[FN_PATH_SIZE]; /* the file as the system names it, "" unknown (set with owner) */
};

/* The file's path as the system names it, in out (size bytes): its
 * length; -1 when the system cannot tell; size or more when it does not
 * fit.  Never in the \\?\ form. */
int INProgramFilePath(const INProgramFile &file, char *out, size_t size);
/* Which file it is: 0 with *id set, or -1. */
int INProgramFileIdentity(const INProgramFile &file, PLFileIdentity *id);
/* Its owner, with file.writers and file.path set: null when it cannot be
 * told. */
const PLOwner *INProgramFileOwner(INProgramFile &file);
/* "the running program" or "the file that holds the code", for a line. */
const char *INProgramFileName(const INProgramFile &file);

} // namespace quorvel::internal

using quorvel::internal::INProgramFile;
using quorvel::internal::INProgramFileIdentity;
using quorvel::internal::INProgramFileName;
using quorvel::internal::INProgramFileOwner;
using quorvel::internal::INProgramFilePath;

#endif /* QUORVEL_PROGRAM_FILE_H */
