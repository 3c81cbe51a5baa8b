/* symbolic_links.h - following a path's symbolic links one hop at a time,
 * as the system reads them, for the installation search.
 *
 * A relative target is read against the folder the link really sits in
 * (that folder's own links resolved first, from the root down), not
 * against the spelling that led there; an absolute one from its root.
 *   /a/bin/prog, with /a/bin -> ../b/x and /b -> /c  =>  /c/x/prog
 */
#ifndef QUORVEL_SYMBOLIC_LINKS_H
#define QUORVEL_SYMBOLIC_LINKS_H

#include "locator/search_path.h"

namespace quorvel::internal {

/* The links one walk has followed, against the system's limit. */
struct INLinkHops {
  int count; /* links followed so far */
};
constexpr int INMaxLinkHops = 40;

/* What following a path's first link came to. */
enum class INFollow {
  followed, /* the path now names the same file through the link's target */
  noLink,   /* no component of the path is a link: it is left as it was */
  ended,    /* a link beyond the 40th: the walk ends with nothing found */
  refused,  /* a target or a result too long: refused on standard error */
};

/* What reading a path's ".." components came to. */
enum class INReading {
  made,         /* the path is full and tidy */
  leadsNowhere, /* no working directory, or too many links: no file */
  refused,      /* a path too long: refused on standard error */
};

/* path made full and tidy into out, as the system reads it: where the
 * platform reads ".." as a step up from where the components before it
 * really lead (PLPhysicalDotDot), each ".." after a link is read so, the
 * links before it resolved (counted in *hops); a path with no ".." is
 * made full by DRFullForm's lexical
 * rules, and so is every path where the platform folds ".." by its
 * spelling.  A ".." after a component that is no link drops it, whatever
 * links came earlier, and the spelling before it is kept.
 *   /a/l/../x, with /a/l -> /b/c  =>  /b/x      /a/d/../x  =>  /a/x
 *   /s/t/d/../x, with /s -> /p  =>  /s/t/x */
INReading INFullForm(const char *path, INSearchPath *out, INLinkHops *hops, const char *what);

/* Follows the first symbolic link on path (full and tidy, a probe's hit
 * or a start path): path itself, then its folders from the nearest
 * upwards.  The result, made full and tidy, replaces path; it fits
 * INSearchLimit or is refused.  One hop is counted in *hops. */
INFollow INFollowFirstLink(INSearchPath *path, INLinkHops *hops);

} // namespace quorvel::internal

using quorvel::internal::INFollow;
using quorvel::internal::INFollowFirstLink;
using quorvel::internal::INFullForm;
using quorvel::internal::INReading;
using quorvel::internal::INLinkHops;
using quorvel::internal::INMaxLinkHops;

#endif /* QUORVEL_SYMBOLIC_LINKS_H */
