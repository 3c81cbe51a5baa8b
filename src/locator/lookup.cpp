/* lookup.cpp - a path looked up as the system looks it up, and the two
 * readings built on it (lookup.h).
 *
 * Sections: the lookup; making a path full (a start path too); the link
 * rule.
 */
#include "locator/lookup.h"

#include <errno.h>
#include <string.h>

#include "locator/trace.h"
#include "paths/directories_internal.h"
#include "paths/path_core.h"
#include "paths/path_texts_internal.h"
#include "quorvel/directories.h"
#include "quorvel/path_texts.h"
#include "runtime/textcopy.h"

/* ---- The lookup -------------------------------------------------------- */

namespace {

/* How long the root a link's target begins with is, as the system reads
 * the target: 0 for a relative one.  Only the home platform has drives and
 * shares; to POSIX "x:" is a name like any other. */
size_t targetRootLength(const char *target) {
  if (!PLShareRoots)
    return FNIsSeparator(target[0]) ? 1 : 0;
  return FNIsRooted(target) ? FNRootLength(target, true) : 0;
}

/* What is left to look up: a text kept at the end of its buffer, so that
 * a link's target goes in front of it and a component comes off its head
 * without moving the rest.  Room for a target at each of the 40 hops the
 * system follows, so that only the system's own limit ends a loop. */
struct Rest {
  char text[(INMaxLinkHops + 1) * FN_PATH_SIZE];
  size_t head; /* where the text begins */

  const char *left() const { return text + head; }
};

/* One lookup under way. */
struct Lookup {
  INLookupResult *result; /* reached: the folders looked up so far, no link on them */
  Rest rest;              /* what is still to be looked up */
  char separator;         /* written between components: the path's own style */
  INLookupVisit visit;    /* judges each step, or null */
  void *context;          /* the visitor's */
  bool owners;            /* each step's owner is asked for the visitor */
};

bool isDots(const char *at, size_t size, size_t dots) {
  return size == dots && at[0] == '.' && (dots == 1 || at[1] == '.');
}

/* Takes the next component off rest into component (INSearchLimit bytes;
 * a longer one is kept cut, and refused when it is appended); false when
 * none is left. */
bool nextComponent(Rest &rest, char *component) {
  const char *at = rest.left();
  while (FNIsSeparator(*at))
    at++;
  const char *end = at;
  while (*end != '\0' && !FNIsSeparator(*end))
    end++;
  size_t size = static_cast<size_t>(end - at);
  rest.head = static_cast<size_t>(end - rest.text);
  if (size == 0)
    return false;
  size_t kept = size < INSearchLimit ? size : INSearchLimit - 1;
  memcpy(component, at, kept);
  component[kept] = '\0';
  return true;
}

/* Whether nothing but separators and "." is left to look up. */
bool nothingLeft(const char *rest) {
  for (const char *at = rest; *at != '\0';) {
    const char *end = at;
    while (*end != '\0' && !FNIsSeparator(*end))
      end++;
    size_t size = static_cast<size_t>(end - at);
    if (size > 0 && !isDots(at, size, 1))
      return false;
    at = *end != '\0' ? end + 1 : end;
  }
  return true;
}

/* rest := text, a separator and rest; false when it does not fit. */
bool prependToRest(Rest &rest, const char *text) {
  size_t length = strlen(text);
  bool separated = rest.left()[0] != '\0';
  if (length + separated > rest.head)
    return false;
  if (separated)
    rest.text[--rest.head] = '/';
  rest.head -= length;
  memcpy(rest.text + rest.head, text, length);
  return true;
}

/* Hands the component at path to the visitor, with its owner when asked:
 * a link's own (target not null), else the file's it names. */
bool stand(Lookup &lookup, const char *path, const char *target, bool isRoot) {
  if (lookup.visit == nullptr)
    return true;
  INLookupStep step{};
  step.path = path;
  step.target = target;
  step.isRoot = isRoot;
  step.isLast = target == nullptr && nothingLeft(lookup.rest.left());
  if (lookup.owners) {
    unsigned mode;
    PLFileIdentity id;
    step.ownerStatus = target != nullptr ? PL.fileStatus(path, &mode, &id, &step.owner)
                                         : PL.fileOwner(path, &step.owner, &step.writers);
    if (step.ownerStatus != 0)
      step.ownerStatus = -1;
  }
  return lookup.visit(step, lookup.context);
}

/* The root at the head of rest becomes what is reached: the path's own,
 * or one a link leads to, which is stood in as any folder is. */
bool standInRoot(Lookup &lookup, size_t rootLength) {
  char *reached = lookup.result->reached.text;
  memcpy(reached, lookup.rest.left(), rootLength);
  reached[rootLength] = '\0';
  lookup.rest.head += rootLength;
  return stand(lookup, reached, nullptr, true);
}

INLookupEnd lookUpIn(Lookup &lookup, const char *path, INLookupResult *result, INLinkHops *hops,
                     INLookupVisit visit, void *context, bool owners) {
  lookup.result = result;
  lookup.visit = visit;
  lookup.context = context;
  lookup.owners = owners;
  lookup.rest.head = sizeof lookup.rest.text - 1;
  lookup.rest.text[lookup.rest.head] = '\0';
  result->link[0] = '\0';
  size_t rootLength = FNRootLength(path, PLShareRoots);
  if (rootLength >= INSearchLimit || !prependToRest(lookup.rest, path))
    return INLookupEnd::tooLong;
  char style = FNSeparatorOf(path);
  lookup.separator = style != 0 ? style : '/';
  if (!standInRoot(lookup, rootLength))
    return INLookupEnd::stopped;
  char *reached = result->reached.text;
  char component[INSearchLimit];
  char target[FN_PATH_SIZE];
  while (nextComponent(lookup.rest, component)) {
    size_t size = strlen(component);
    if (isDots(component, size, 1))
      continue;
    if (isDots(component, size, 2)) {
      FNParentKeepingRoot(reached); /* no link on it: its own parent */
      continue;
    }
    size_t length = strlen(reached);
    bool needsSeparator = length == 0 || !FNIsSeparator(reached[length - 1]);
    if (length + needsSeparator + size >= INSearchLimit)
      return INLookupEnd::tooLong;
    if (needsSeparator)
      reached[length++] = lookup.separator;
    memcpy(reached + length, component, size + 1);
    int linkLength = DRReadLink(reached, target, sizeof target);
    if (linkLength == PL_UNANSWERED) {
      strcpy(result->link, reached);
      return INLookupEnd::unanswered;
    }
    if (linkLength >= static_cast<int>(sizeof target))
      return INLookupEnd::linkTooLong;
    if (linkLength < 0) {
      if (!stand(lookup, reached, nullptr, false))
        return INLookupEnd::stopped;
      continue;
    }
    if (hops->count == INMaxLinkHops) {
      strcpy(result->link, reached);
      return INLookupEnd::tooManyLinks;
    }
    hops->count++;
    if (!stand(lookup, reached, target, false))
      return INLookupEnd::stopped;
    FNParentKeepingRoot(reached); /* the folder the link sits in */
    if (!prependToRest(lookup.rest, target))
      return INLookupEnd::tooLong;
    rootLength = targetRootLength(lookup.rest.left());
    if (rootLength > 0) {
      if (rootLength >= INSearchLimit)
        return INLookupEnd::tooLong;
      if (!standInRoot(lookup, rootLength))
        return INLookupEnd::stopped;
    }
  }
  return INLookupEnd::reached;
}

} // namespace

INLookupEnd quorvel::internal::INLookUp(const char *path, INLookupResult *result,
                                        INLinkHops *hops, INLookupVisit visit, void *context,
                                        bool owners) {
  static_assert(sizeof result->link >= INSearchLimit, "a component reached fits the report");
  /* 41 KB each, kept off the stack.  A visitor may look a path up in its
   * turn (the trust rule asks for the running program's own lookup while it
   * judges the root's): one level of that, never more. */
  static Lookup lookups[2];
  static int depth;
  if (depth == 2)
    return INLookupEnd::tooLong;
  depth++;
  INLookupEnd end = lookUpIn(lookups[depth - 1], path, result, hops, visit, context, owners);
  depth--;
  return end;
}

namespace {

bool traceLink(const INLookupStep &step, void *) {
  if (step.target != nullptr)
    TRSay("folder \"", step.path, "\" is a symbolic link to \"", step.target,
          "\": read where it sits", nullptr);
  return true;
}

/* Every link of folder (full and tidy) replaced, in place, as the system
 * looks it up. */
INFollow lookUpFolder(INSearchPath *folder, INLinkHops *hops, INRefusal *refusal) {
  INLookupResult result;
  switch (INLookUp(folder->text, &result, hops, traceLink)) {
  case INLookupEnd::reached:
    strcpy(folder->text, result.reached.text);
    return INFollow::followed;
  case INLookupEnd::tooManyLinks:
    TRSay("\"", result.link, "\" is a symbolic link beyond the 40th: the walk ends", nullptr);
    return INFollow::ended;
  case INLookupEnd::unanswered:
    INRefuseUnanswered(refusal, result.link, errno);
    return INFollow::refused;
  default:
    INRefuse(refusal, INRefusalKind::tooLong, "The target of a symbolic link");
    return INFollow::refused;
  }
}

/* A link's target, as the system keeps it. */
struct Target {
  char text[FN_PATH_SIZE];
};

/* Reads the link at path into target.  A target that does not fit is
 * refused, never cut; so is a path the system cannot read. */
INFollow readLinkAt(const char *path, Target *target, INRefusal *refusal) {
  int length = DRReadLink(path, target->text, sizeof target->text);
  if (length == PL_UNANSWERED) {
    INRefuseUnanswered(refusal, path, errno);
    return INFollow::refused;
  }
  if (length < 0)
    return INFollow::noLink;
  if (length >= static_cast<int>(sizeof target->text)) {
    INRefuse(refusal, INRefusalKind::tooLong, "The target of a symbolic link");
    return INFollow::refused;
  }
  return INFollow::followed;
}

} // namespace

/* ---- Making a path full ------------------------------------------------ */

namespace {

/* INFullForm where ".." is read from where the components before it
 * really lead: out is built component by component from the root or the
 * working directory, and a ".." after a link first looks up the folder
 * before it.  A component that is no link keeps its spelling, one that
 * does not exist too. */
INReading readAsTheSystemDoes(const char *path, INSearchPath *out, INLinkHops *hops,
                              const char *what, INRefusal *refusal) {
  char style = FNSeparatorOf(path);
  if (FNIsSeparator(path[0])) {
    out->text[0] = style != 0 ? style : '/';
    out->text[1] = '\0';
  } else {
    const char *current = DRCurrent(nullptr);
    if (current[0] == '\0')
      return INReading::leadsNowhere;
    if (!INTakePath(out, current, what, refusal))
      return INReading::refused;
    if (style == 0)
      style = FNSeparatorOf(current);
  }
  char separator = style != 0 ? style : '/';
  size_t length = strlen(out->text);
  for (const char *at = path; *at != '\0';) {
    const char *end = at;
    while (*end != '\0' && !FNIsSeparator(*end))
      end++;
    size_t size = static_cast<size_t>(end - at);
    if (isDots(at, size, 2)) {
      /* After a folder that is no link, ".." is the folder before it,
       * whose spelling already leads where the system goes; after a link,
       * the step is taken from where the link really leads. */
      Target target;
      INFollow link = readLinkAt(out->text, &target, refusal);
      INFollow looked = link == INFollow::followed ? lookUpFolder(out, hops, refusal) : link;
      if (looked == INFollow::refused)
        return INReading::refused;
      if (looked == INFollow::ended)
        return INReading::leadsNowhere;
      FNParentKeepingRoot(out->text);
      length = strlen(out->text);
    } else if (size > 0 && !isDots(at, size, 1)) {
      bool needsSeparator = length == 0 || !FNIsSeparator(out->text[length - 1]);
      if (length + needsSeparator + size >= INSearchLimit) {
        INRefuse(refusal, INRefusalKind::tooLong, what);
        return INReading::refused;
      }
      if (needsSeparator)
        out->text[length++] = separator;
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
                                        const char *what, INRefusal *refusal) {
  /* A drive (C:x), which POSIX reads as a name, keeps the lexical rules. */
  bool drive = !FNIsSeparator(path[0]) && FNRootLength(path, false) > 0;
  if (PLPhysicalDotDot && !drive && FNHasDotDot(path))
    return readAsTheSystemDoes(path, out, hops, what, refusal);
  char full[FN_PATH_SIZE];
  const char *made = DRFullForm(path, full);
  if (made == nullptr)
    return INReading::leadsNowhere;
  return INTakePath(out, made, what, refusal) ? INReading::made : INReading::refused;
}

INReading quorvel::internal::INMakeStartFull(const char *path, INSearchPath *out,
                                             INLinkHops *hops, INRefusal *refusal) {
  if (strlen(path) >= FN_PATH_SIZE) {
    INRefuse(refusal, INRefusalKind::tooLong, "The program path");
    return INReading::refused;
  }
  char plain[FN_PATH_SIZE];
  if (FNPlainForm(plain, sizeof plain, path) && strcmp(plain, path) != 0) {
    TRSay("program path \"", path, "\" read as \"", plain, "\"", nullptr);
    path = plain;
  }
  INReading reading = INFullForm(path, out, hops, "The program path", refusal);
  if (reading == INReading::leadsNowhere)
    TRSay("program path \"", path, "\" cannot be made full: not walked", nullptr);
  if (reading == INReading::made)
    TRSay("program path \"", path, "\", made full \"", out->text, "\"", nullptr);
  return reading;
}

/* ---- The link rule ----------------------------------------------------- */

namespace {

/* path := folder, a separator and target (target alone when it is rooted),
 * then rest; made full as the system reads it.  Ended when it leads
 * nowhere; refused when it does not fit. */
INFollow replaceWithTarget(INSearchPath *path, const char *folder, const Target &target,
                           const char *rest, INLinkHops *hops, INRefusal *refusal) {
  char joined[FN_PATH_SIZE];
  size_t length = 0;
  joined[0] = '\0';
  char style = FNSeparatorOf(path->text);
  const char separator[2] = {style != 0 ? style : '/', '\0'};
  bool fits = true;
  if (targetRootLength(target.text) == 0)
    fits = appendIfFits(joined, &length, sizeof joined, folder) &&
           ((length > 0 && FNIsSeparator(joined[length - 1])) ||
            appendIfFits(joined, &length, sizeof joined, separator));
  fits = fits && appendIfFits(joined, &length, sizeof joined, target.text) &&
         appendIfFits(joined, &length, sizeof joined, rest);
  if (!fits) {
    INRefuse(refusal, INRefusalKind::tooLong, "The target of a symbolic link");
    return INFollow::refused;
  }
  switch (INFullForm(joined, path, hops, "The target of a symbolic link", refusal)) {
  case INReading::made:
    return INFollow::followed;
  case INReading::leadsNowhere:
    TRSay("\"", joined, "\" leads nowhere: the walk ends", nullptr);
    return INFollow::ended;
  default:
    return INFollow::refused;
  }
}

} // namespace

INFollow quorvel::internal::INFollowFirstLink(INSearchPath *path, INLinkHops *hops,
                                              INRefusal *refusal) {
  INSearchPath link, folder, rest;
  Target target;
  strcpy(link.text, path->text);
  size_t root = FNRootLength(link.text, PLShareRoots);
  for (;;) {
    if (strlen(link.text) <= root)
      return INFollow::noLink;
    INFollow found = readLinkAt(link.text, &target, refusal);
    if (found == INFollow::refused)
      return found;
    if (found == INFollow::followed)
      break;
    if (!FNParentKeepingRoot(link.text))
      return INFollow::noLink;
  }
  if (hops->count == INMaxLinkHops) {
    TRSay("\"", link.text, "\" is a symbolic link beyond the 40th: the walk ends", nullptr);
    return INFollow::ended;
  }
  hops->count++;
  strcpy(rest.text, path->text + strlen(link.text));
  strcpy(folder.text, link.text);
  if (targetRootLength(target.text) == 0) {
    FNParentKeepingRoot(folder.text);
    INFollow looked = lookUpFolder(&folder, hops, refusal);
    if (looked != INFollow::followed)
      return looked;
  }
  INFollow replaced = replaceWithTarget(path, folder.text, target, rest.text, hops, refusal);
  if (replaced != INFollow::followed)
    return replaced;
  TRSay(rest.text[0] == '\0' ? "\"" : "folder \"", link.text, "\" is a symbolic link to \"",
        target.text, "\": following it to \"", path->text, "\"", nullptr);
  return INFollow::followed;
}
