/* trust.h - the trust rule of the installation search: an answer is taken
 * only when it is made of files whose owners the program trusts, and when
 * no one else may change what it names.
 *
 * Trusted are the user the program acts as (unless it runs privileged),
 * the system (the superuser; SYSTEM, Administrators, TrustedInstaller) and
 * the owner of the running program's own file, asked of the file the
 * system runs (for INLocateModule, of the file that holds the code:
 * program_file.h).  By position, too, unless it runs privileged: every
 * folder on the running program's own lookup, whose owner could replace
 * the program itself, whatever that owner, and that owner elsewhere on the
 * answer's way.  An owner the user namespace shows as outside it is no
 * one's equal: trusted only by position.  A file whose owner cannot be told is trusted only on a
 * volume that keeps no owners and holds the running program's own file
 * too, told for certain.  A folder everyone may write to is refused, but
 * above the root when only its entries' owners may remove them (the
 * sticky bit, as /tmp has), and where everyone may change or replace the
 * running program's own file too: refusing it would protect nothing.
 *
 * Each refusal names the file, the route that met it and why, once in a
 * search, then what the user can do about it (hints.h), as the search's
 * reports go (trace.h):
 *   basefind: passed over "/tmp" (the program's walk): everyone may write to it
 *   hint: ask its owner to take write access from everyone (chmod o-w), ...
 */
#ifndef QUORVEL_TRUST_H
#define QUORVEL_TRUST_H

#include "locator/program_file.h"
#include "locator/refusal.h"
#include "locator/search_path.h"
#include "platform/platform.h"

namespace quorvel::internal {

/* The owners one search trusts, each asked of the system once, when first
 * needed. */
struct INTrust {
  bool privileged;            /* the process runs with rights its caller lacks */
  bool userAsked;             /* user holds the user the program acts as */
  bool userKnown;             /* ... and the system told it */
  PLOwner user;               /* the effective user */
  INProgramFile program;      /* the running program's own file, or the code's in its place */
  bool positionAsked;         /* the running program's own lookup has been made */
  int positionCount;          /* the folders on it, below */
  PLFileIdentity positionFolders[32];        /* each folder the program's lookup stands in */
  char positionOwners[32][PL_OWNER_SIZE];    /* ... and its owner ("": an outsider) */
  const char *route;          /* the route the search is on, as its lines name it */
  int passedOver;             /* files passed over so far */
  unsigned long long said[32]; /* the refusals said, by file and reason: each once */
  int saidCount;              /* ... how many */
};

/* What judging an answer came to. */
enum class INVerdict {
  taken,      /* every file it names has an owner the program trusts */
  passedOver, /* a file failed, and its line and hint are said */
  refused,    /* the system could not answer a query: *refusal says */
};

/* At every hit: the hit (a probe's path, hitOwner its owner as named) and
 * each folder from the hit's up to the type directory.  False after the
 * passed-over line. */
bool INIsTrustedHit(INTrust &trust, const char *hit, const PLOwner &hitOwner,
                    const char *typeDirectory);

/* For the root that typeDirectory gives (two levels above it), as a taken
 * hit or the working directory gives it: the system's whole lookup of it,
 * from the file system's root down along the spelling the values will
 * print (INLookUp).  Each link (by its own owner), each folder and each
 * root it leads to has a trusted owner; no folder above the root is one
 * everyone may write to unless only their owners may remove what it
 * holds, and the root is none everyone may write to.  Where a link has an
 * owner the program does not trust, it may be retargeted later: the root
 * is printed as the system reaches it, no link left on it, and
 * typeDirectory is rewritten so.  An installation (a hit's, not the
 * working directory) of the user's own refused for a folder above it is
 * named in the hint as the value to choose. */
INVerdict INJudgeRoot(INTrust &trust, INSearchPath *typeDirectory, bool installation,
                      INRefusal *refusal);

} // namespace quorvel::internal

using quorvel::internal::INIsTrustedHit;
using quorvel::internal::INJudgeRoot;
using quorvel::internal::INTrust;
using quorvel::internal::INVerdict;

#endif /* QUORVEL_TRUST_H */
