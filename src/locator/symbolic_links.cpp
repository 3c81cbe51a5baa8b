/* symbolic_links.cpp - following a path's symbolic links one hop at a
 * time, as the system reads them (symbolic_links.h). */
#include "locator/symbolic_links.h"

#include <errno.h>
#include <string.h>

#include "paths/directories_internal.h"
#include "paths/path_core.h"
#include "quorvel/directories.h"
#include "quorvel/path_texts.h"
#include "runtime/textcopy.h"
#include "locator/trace.h"

namespace {

/* A link's target, as the system keeps it. */
struct Target {
  char text[FN_PATH_SIZE];
};

/* Reads the link at path into target.  A target that does not fit is
 * refused, never cut; so is a path the system cannot read. */
INFollow readLinkAt(const char *path, Target *target) {
  int length = DRReadLink(path, target->text, sizeof target->text);
  if (length == PL_UNANSWERED) {
    INRefuseUnanswered(path, errno);
    return INFollow::refused;
  }
  if (length < 0)
    return INFollow::noLink;
  if (length >= static_cast<int>(sizeof target->text)) {
    INRefuseTooLong("The target of a symbolic link");
    return INFollow::refused;
  }
  return INFollow::followed;
}

/* Counts one more hop; false, with a trace line, beyond the 40th. */
bool countHop(const char *link, INLinkHops *hops) {
  if (hops->count == INMaxLinkHops) {
    TRSay("\"", link, "\" is a symbolic link beyond the 40th: the walk ends", nullptr);
    return false;
  }
  hops->count++;
  return true;
}

/* path := folder, a separator and target (target alone when it is rooted
 * or folder is null), then rest; made full and tidy as the system reads
 * it.  Ended when it leads nowhere; refused when it does not fit. */
INFollow replaceWithTarget(INSearchPath *path, const char *folder, const Target &target,
                           const char *rest, INLinkHops *hops) {
  char joined[FN_PATH_SIZE];
  size_t length = 0;
  joined[0] = '\0';
  char style = FNSeparatorOf(path->text);
  const char separator[2] = {style != 0 ? style : '/', '\0'};
  bool fits = true;
  if (folder != nullptr && !FNIsRooted(target.text))
    fits = appendIfFits(joined, &length, sizeof joined, folder) &&
           ((length > 0 && FNIsSeparator(joined[length - 1])) ||
            appendIfFits(joined, &length, sizeof joined, separator));
  fits = fits && appendIfFits(joined, &length, sizeof joined, target.text) &&
         appendIfFits(joined, &length, sizeof joined, rest);
  if (!fits) {
    INRefuseTooLong("The target of a symbolic link");
    return INFollow::refused;
  }
  switch (INFullForm(joined, path, hops, "The target of a symbolic link")) {
  case INReading::made:
    return INFollow::followed;
  case INReading::leadsNowhere:
    TRSay("\"", joined, "\" leads nowhere: the walk ends", nullptr);
    return INFollow::ended;
  default:
    return INFollow::refused;
  }
}

INFollow resolveFolder(INSearchPath *folder, INLinkHops *hops);

/* INFullForm where ".." is read from where the components before it
 * really lead: out is built component by component from the root or the
 * working directory, and a ".." after a link first resolves the links of
 * the folder before it.  A component that is no link keeps its spelling,
 * one that does not exist too. */
INReading readAsTheSystemDoes(const char *path, INSearchPath *out, INLinkHops *hops,
                              const char *what) {
  char style = FNSeparatorOf(path);
  if (FNIsSeparator(path[0])) {
    out->text[0] = style != 0 ? style : '/';
    out->text[1] = '\0';
  } else {
    const char *current = DRCurrent(nullptr);
    if (current[0] == '\0')
      return INReading::leadsNowhere;
    if (!INTakePath(out, current, what))
      return INReading::refused;
    if (style == 0)
      style = FNSeparatorOf(current);
  }
  const char separator[2] = {style != 0 ? style : '/', '\0'};
  size_t length = strlen(out->text);
  for (const char *at = path; *at != '\0';) {
    const char *end = at;
    while (*end != '\0' && !FNIsSeparator(*end))
      end++;
    size_t size = static_cast<size_t>(end - at);
    if (size == 2 && at[0] == '.' && at[1] == '.') {
      /* After a folder that is no link, ".." is the folder before it,
       * whose spelling already leads where the system goes; after a link,
       * the step is taken from where the link really leads. */
      Target target;
      INFollow link = readLinkAt(out->text, &target);
      INFollow resolved = link == INFollow::followed ? resolveFolder(out, hops) : link;
      if (resolved == INFollow::refused)
        return INReading::refused;
      if (resolved == INFollow::ended)
        return INReading::leadsNowhere;
      FNParentKeepingRoot(out->text);
      length = strlen(out->text);
    } else if (size > 0 && !(size == 1 && at[0] == '.')) {
      bool needsSeparator = length == 0 || !FNIsSeparator(out->text[length - 1]);
      if ((needsSeparator && length + 1 >= INSearchLimit) ||
          length + needsSeparator + size >= INSearchLimit) {
        INRefuseTooLong(what);
        return INReading::refused;
      }
      if (needsSeparator)
        out->text[length++] = separator[0];
      memcpy(out->text + length, at, size);
      length += size;
      out->text[length] = '\0';
    }
    at = *end != '\0' ? end + 1 : end;
  }
  return INReading::made;
}

} // namespace

INReading quorvel::internal::INFullForm(const char *path, INSearchPath *out, INLinkHops *hops,
                                        const char *what) {
  /* A drive (C:x), which POSIX reads as a name, keeps the lexical rules. */
  bool drive = !FNIsSeparator(path[0]) && FNRootLength(path, false) > 0;
  if (PLPhysicalDotDot && !drive && FNHasDotDot(path))
    return readAsTheSystemDoes(path, out, hops, what);
  char full[FN_PATH_SIZE];
  const char *made = DRFullForm(path, full);
  if (made == nullptr)
    return INReading::leadsNowhere;
  return INTakePath(out, made, what) ? INReading::made : INReading::refused;
}

namespace {

/* Resolves every symbolic link of folder (full and tidy) in place,
 * component by component from the root down: a link's relative target is
 * read against the folder the link really sits in, whose links are
 * resolved already. */
INFollow resolveFolder(INSearchPath *folder, INLinkHops *hops) {
  Target target;
  INSearchPath rest, linkName;
  char *text = folder->text;
  size_t at = FNRootLength(text, PLShareRoots);
  while (text[at] != '\0') {
    size_t end = at;
    while (FNIsSeparator(text[end]))
      end++;
    while (text[end] != '\0' && !FNIsSeparator(text[end]))
      end++;
    strcpy(rest.text, text + end);
    text[end] = '\0';
    INFollow link = readLinkAt(text, &target);
    if (link == INFollow::refused)
      return link;
    if (link == INFollow::noLink) {
      strcpy(text + end, rest.text);
      at = end;
      continue;
    }
    if (!countHop(text, hops))
      return INFollow::ended;
    strcpy(linkName.text, text);
    text[at] = '\0'; /* the folder the link sits in, free of links */
    /* The join is made before the result replaces folder. */
    INFollow replaced = replaceWithTarget(folder, text, target, rest.text, hops);
    if (replaced != INFollow::followed)
      return replaced;
    TRSay("folder \"", linkName.text, "\" is a symbolic link to \"", target.text,
          "\": reading on from \"", text, "\"", nullptr);
    at = FNRootLength(text, PLShareRoots); /* the target's own links from the root */
  }
  return INFollow::followed;
}

} // namespace

INFollow quorvel::internal::INFollowFirstLink(INSearchPath *path, INLinkHops *hops) {
  INSearchPath link, folder, rest;
  Target target;
  strcpy(link.text, path->text);
  size_t root = FNRootLength(link.text, PLShareRoots);
  for (;;) {
    if (strlen(link.text) <= root)
      return INFollow::noLink;
    INFollow found = readLinkAt(link.text, &target);
    if (found == INFollow::refused)
      return found;
    if (found == INFollow::followed)
      break;
    if (!FNParentKeepingRoot(link.text))
      return INFollow::noLink;
  }
  if (!countHop(link.text, hops))
    return INFollow::ended;
  strcpy(rest.text, path->text + strlen(link.text));
  strcpy(folder.text, link.text);
  if (!FNIsRooted(target.text)) {
    FNParentKeepingRoot(folder.text);
    INFollow resolved = resolveFolder(&folder, hops);
    if (resolved != INFollow::followed)
      return resolved;
  }
  INFollow replaced = replaceWithTarget(path, folder.text, target, rest.text, hops);
  if (replaced != INFollow::followed)
    return replaced;
  TRSay(rest.text[0] == '\0' ? "\"" : "folder \"", link.text, "\" is a symbolic link to \"",
        target.text, "\": following it to \"", path->text, "\"", nullptr);
  return INFollow::followed;
}
