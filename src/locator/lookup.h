/* lookup.h - a path looked up as the system looks it up, for the
 * installation search: the one lookup that every rule which follows links
 * uses.
 *
 * INLookUp goes component by component from the file system's root down.
 * Each symbolic link is replaced by its target where the system meets it:
 * a relative target is read in the folder the link really sits in, a
 * rooted one from its own root, and ".." steps up from where the folders
 * before it really lead.  It hands each folder, file, link and root it
 * stands in to a visitor, with what the trust rule needs of it, and ends
 * with the path the system reaches, no link left on it:
 *   /a/bin/prog, with /a/bin -> ../b/x and /b -> /c  =>  /c/x/prog
 *     steps: / (root), /a, /a/bin (link), /b (link), / (root), /c, /c/x,
 *     /c/x/prog (last)
 *   C:\Suite, a junction to W:\Suite  =>  W:\Suite
 *     steps: C:\ (root), C:\Suite (link), W:\ (root), W:\Suite (last)
 *
 * Built on it: INFullForm, which makes a start path full as the system
 * reads its "..", and INFollowFirstLink, the walk's link rule, which reads
 * a link's target in the folder the link really sits in.
 */
#ifndef QUORVEL_LOOKUP_H
#define QUORVEL_LOOKUP_H

#include "locator/refusal.h"
#include "locator/search_path.h"
#include "platform/platform.h"

namespace quorvel::internal {

/* The links one walk has followed, against the system's limit. */
struct INLinkHops {
  int count; /* links followed so far */
};
constexpr int INMaxLinkHops = 40;

/* One component the lookup stands in. */
struct INLookupStep {
  const char *path;   /* as the system reaches it: no link on the folders before it */
  const char *target; /* a link's target, as the system keeps it; null for no link */
  bool isRoot;        /* a file system's root: the path's, or one a link leads to */
  bool isLast;        /* nothing is left to look up: this is what the path names */
  int ownerStatus;    /* with owners asked: 0 when owner and writers hold, else -1 */
  PLOwner owner;      /* a link's own owner; a folder's or file's, links followed */
  unsigned writers;   /* PL_EVERYONE_WRITES, PL_OWNERS_REMOVE (0 for a link) */
};

/* Judges one step: false ends the lookup. */
using INLookupVisit = bool (*)(const INLookupStep &step, void *context);

/* What a lookup came to. */
enum class INLookupEnd {
  reached,      /* the whole path: the result holds what the system reaches */
  stopped,      /* the visitor ended it */
  tooManyLinks, /* a link beyond the 40th */
  tooLong,      /* the path reached, or what is left to look up, does not fit */
  linkTooLong,  /* a link's target does not fit */
  unanswered,   /* the system could not say whether a component is a link */
};

/* What the lookup reached, and where it ended. */
struct INLookupResult {
  INSearchPath reached; /* the path the system reaches (reached), or as far as it got */
  char link[FN_PATH_SIZE]; /* tooManyLinks, unanswered: the component it ended at */
};

/* Looks up path, which is full (rooted), as the system does, into
 * *result; links are counted in *hops, whose count goes on from where it
 * stands.  Each step is handed to visit, when given, with its owner when
 * owners is set (asked of the system for each step).  Unanswered leaves
 * errno as the system set it. */
INLookupEnd INLookUp(const char *path, INLookupResult *result, INLinkHops *hops,
                     INLookupVisit visit = nullptr, void *context = nullptr,
                     bool owners = false);

/* What following a path's first link came to. */
enum class INFollow {
  followed, /* the path now names the same file through the link's target */
  noLink,   /* no component of the path is a link: it is left as it was */
  ended,    /* a link beyond the 40th, or a result that leads nowhere */
  refused,  /* a target or a result too long, or unanswered: *refusal says */
};

/* What making a path full came to. */
enum class INReading {
  made,         /* the path is full and tidy */
  leadsNowhere, /* no working directory, or too many links: no file */
  refused,      /* a path too long, or a query unanswered: *refusal says */
};

/* path made full and tidy into out, as the system reads it: where the
 * platform reads ".." as a step up from where the components before it
 * really lead (PLPhysicalDotDot), a ".." after a link steps up from where
 * the link leads, that folder looked up (its links counted in *hops); a
 * path with no ".." is made full by DRFullForm's lexical rules, and so is
 * every path where the platform folds ".." by its spelling.  A ".." after
 * a component that is no link drops it, whatever links came earlier, and
 * the spelling before it is kept.  A path too long is refused as what.
 *   /a/l/../x, with /a/l -> /b/c  =>  /b/x      /a/d/../x  =>  /a/x
 *   /s/t/d/../x, with /s -> /p  =>  /s/t/x */
INReading INFullForm(const char *path, INSearchPath *out, INLinkHops *hops, const char *what,
                     INRefusal *refusal);

/* The program path a walk starts from, made full into out: as INFullForm,
 * after its \\?\ form is read as its plain form (\\?\C:\x is C:\x, whose
 * levels the walk knows), with a trace line of what it was made.  A path
 * of FN_PATH_SIZE bytes or more is refused as too long.  Walking up a
 * relative path would stop at its first component and take that for the
 * root, and "." or ".." components would be taken for directories. */
INReading INMakeStartFull(const char *path, INSearchPath *out, INLinkHops *hops,
                          INRefusal *refusal);

/* The walk's link rule: follows the first symbolic link on path (full and
 * tidy, a probe's hit or a start path), path itself first, then its
 * folders from the nearest upwards.  A relative target is read in the
 * folder the link really sits in, that folder looked up (INLookUp).  The
 * result, made full, replaces path; it fits INSearchLimit or is refused.
 * One hop is counted in *hops. */
INFollow INFollowFirstLink(INSearchPath *path, INLinkHops *hops, INRefusal *refusal);

} // namespace quorvel::internal

using quorvel::internal::INFollow;
using quorvel::internal::INFollowFirstLink;
using quorvel::internal::INFullForm;
using quorvel::internal::INLinkHops;
using quorvel::internal::INLookUp;
using quorvel::internal::INLookupEnd;
using quorvel::internal::INLookupResult;
using quorvel::internal::INLookupStep;
using quorvel::internal::INLookupVisit;
using quorvel::internal::INMakeStartFull;
using quorvel::internal::INMaxLinkHops;
using quorvel::internal::INReading;

#endif /* QUORVEL_LOOKUP_H */
