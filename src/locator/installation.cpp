/* installation.cpp - the installation locator: which installation a
 * program was started from.  The search is stated here as its rules, in
 * the order they run, each a function under its number (docs/locating.md
 * states them in full); the mechanics live beside this file:
 *   1. startPath            argv[0], or a bare name's "PATH" entry (path_search.h)
 *   2. walkFromStart        the program path made full, as the system reads it (lookup.h)
 *   3. probeUpwards         basefind.exe beside, pcb\bin\basefind.exe below, up to the root
 *   4. judgeRoot            the trust rule, at each hit and for the root taken (trust.h)
 *   5. inInstallationLayout root/tools/<type>: a hit taken as it is
 *   6. walkFollowingLinks   outside the layout, the first link followed (lookup.h)
 *   7. walkFromRecord       the system's record of the running program
 *   8. fallBack             the variables, then the working directory (fallbacks.h)
 *   9. makeValues           the root, two levels above the type directory; the values
 * INLocateModule starts from the file that holds a piece of code, which
 * takes the running program's part (program_file.h).  A privileged program
 * walks from the system's record alone, with no fallbacks.  A refusal travels back as a value
 * (refusal.h) to the entry point, which reports it: INRegisterProgram then
 * ends the process, INLocate returns -1.  Nothing else here ends it.
 *
 * Sections: the search's state; entry points; the route; rules 1 to 9.
 */
#include "quorvel/installation.h"

#include <string.h>

#include "locator/fallbacks.h"
#include "locator/installation_values_internal.h"
#include "locator/lookup.h"
#include "locator/path_search.h"
#include "locator/refusal.h"
#include "locator/search_path.h"
#include "locator/trace.h"
#include "locator/trust.h"
#include "paths/directories_internal.h"
#include "paths/path_core.h"
#include "quorvel/path_texts.h"
#include "quorvel/status.h"

/* ---- The search's state ------------------------------------------------ */

namespace {

/* One search, from its entry point to its answer or refusal. */
struct Search {
  INTrust trust;            /* the owners this search trusts (rule 4) */
  INLinkHops hops;          /* links followed in the current walk (rule 6) */
  INSearchPath walkedStart; /* the last walk's full start path, not walked twice */
  INRefusal refusal;        /* why the search ended without an answer */
};

/* What a walk came to: the type directory known; no locator, or a hit
 * passed over (the record, then the fallbacks decide); the search over,
 * search.refusal saying why. */
enum class Walk { found, nothing, passedOver, refused };

enum class Record { never, whenNothingFound, instead }; /* when rule 7 asks the record */

/* The search under way and the values it found: one at a time, kept off
 * the stack (a few KB); each entry point begins it afresh. */
Search current;
INInstallation values;

bool locate(Search &search, const char *name, INInstallation *out);
bool locateModule(Search &search, const void *address, INInstallation *out);
bool findInstallation(Search &search, const char *path, Record record, INInstallation *out);
bool findPrivileged(Search &search, INInstallation *out);
bool startPath(Search &search, const char *name, INInstallation *out);
Walk walkFromStart(Search &search, INSearchPath *found, const char *path, bool onlyLayout);
Walk walkFollowingLinks(Search &search, INSearchPath *path, bool *inLayout);
Walk walkFromRecord(Search &search, INSearchPath *found, const char *why);
bool fallBack(Search &search, INSearchPath *found);
bool makeValues(Search &search, INSearchPath *typeDirectory, INInstallation *out);

/* A search afresh; module, when not null, is code whose file takes the
 * running program's part (INLocateModule). */
void beginSearch(Search &search, const void *module = nullptr) {
  search = Search{};
  search.trust.privileged = PL.isPrivileged() != 0;
  search.trust.program.module = module;
  TRBeginReports();
}

} // namespace

/* ---- Entry points ------------------------------------------------------ */

extern "C" {

int INRegisterProgram(const char *name) {
  INSetValuesOrEnd(current.refusal, locate(current, name, &values), values);
  return 0;
}

void INFindInstallation(const char *path) {
  beginSearch(current);
  INSetValuesOrEnd(current.refusal, findInstallation(current, path, Record::never, &values),
                   values);
}

int INLocate(const char *startPath, INInstallation *out) {
  return INFillOrReport(current.refusal, locate(current, startPath, &values), values, out);
}

int INLocateModule(const void *address, INInstallation *out) {
  return INFillOrReport(current.refusal, locateModule(current, address, &values), values, out);
}

} // extern "C"

/* ---- The route --------------------------------------------------------- */

namespace {

/* The search from a program's start path, as argv[0] gives it. */
bool locate(Search &search, const char *name, INInstallation *out) {
  beginSearch(search);
  if (name == nullptr || name[0] == '\0')
    return INRefuse(&search.refusal, INRefusalKind::noName);
  if (search.trust.privileged)
    return findPrivileged(search, out);
  TRBegin(name, true);
  TRSay("start path \"", name, "\"", nullptr);
  return startPath(search, name, out);
}

/* The search from the file that holds the code at address, which takes
 * the running program's part: its path is the start path and the record
 * both, and no identity check is made, since no argv[0] was given. */
bool locateModule(Search &search, const void *address, INInstallation *out) {
  beginSearch(search, address);
  if (address == nullptr)
    return INRefuse(&search.refusal, INRefusalKind::noModule);
  if (search.trust.privileged)
    return findPrivileged(search, out);
  TRBegin(nullptr, true);
  if (INRecordUnheld(search.trust.program, &search.refusal))
    return false;
  char file[FN_PATH_SIZE];
  int length = INProgramFilePath(search.trust.program, file, sizeof file);
  if (length >= static_cast<int>(INSearchLimit))
    return INRefuse(&search.refusal, INRefusalKind::tooLong, "The path of the code's file");
  if (length < 0 || !INRecordToWalk(search.trust.program, file, "the code's own file",
                                    &search.refusal))
    return search.refusal.kind == INRefusalKind::none &&
           INRefuse(&search.refusal, INRefusalKind::noModule);
  return findInstallation(search, file, Record::whenNothingFound, out);
}

/* The start path's walk, the record's when it applies, the fallbacks when
 * nothing is found; the values from what is found. */
bool findInstallation(Search &search, const char *path, Record record, INInstallation *out) {
  INSearchPath found;
  Walk walk = Walk::nothing;
  if (record == Record::instead) {
    walk = walkFromRecord(search, &found, "the PATH entry is another file");
  } else if (path[0] != '\0' && strcmp(path, ".") != 0) {
    /* "." means that no program file was found. */
    search.trust.route = "the program's walk";
    walk = walkFromStart(search, &found, path, false);
    if ((walk == Walk::nothing || walk == Walk::passedOver) && record == Record::whenNothingFound)
      walk = walkFromRecord(search, &found,
                            walk == Walk::passedOver
                                ? "a hit on the start path's walk was passed over"
                                : "the start path led to no locator");
  } else {
    TRSay("no program file: nothing to walk from", nullptr);
    if (record == Record::whenNothingFound)
      walk = walkFromRecord(search, &found, "no program file was found");
  }
  if (walk == Walk::refused || (walk != Walk::found && !fallBack(search, &found)))
    return false;
  return makeValues(search, &found, out);
}

/* A privileged program's: the record alone, only in a layout, no fallbacks. */
bool findPrivileged(Search &search, INInstallation *out) {
  char record[FN_PATH_SIZE];
  int length = INProgramFilePath(search.trust.program, record, sizeof record);
  bool named = search.trust.program.module == nullptr && length >= 0 &&
               length < static_cast<int>(sizeof record);
  TRBegin(named ? record : nullptr, false);
  INSearchPath found;
  Walk walk = walkFromRecord(search, &found, "the program runs privileged");
  if (walk == Walk::refused || (walk != Walk::found && !fallBack(search, &found)))
    return false;
  return makeValues(search, &found, out);
}

/* ---- Rule 1: the start path -------------------------------------------- */

/* argv[0] when it holds a separator; else the first "PATH" entry that
 * holds the program, its walk by the record when that is another file
 * than the running program (rule 7), or no program file at all. */
bool startPath(Search &search, const char *name, INInstallation *out) {
  if (strchr(name, '/') != nullptr || strchr(name, '\\') != nullptr) {
    if (strlen(name) >= INNameSize)
      return INRefuse(&search.refusal, INRefusalKind::tooLong, "The program path");
    return findInstallation(search, name, Record::whenNothingFound, out);
  }
  char candidate[INNameSize];
  PLFileIdentity identity;
  if (!INSearchPathFor(candidate, name, &identity, &search.refusal))
    return false;
  if (candidate[0] == '\0') {
    TRSay("no PATH entry holds the program", nullptr);
    return findInstallation(search, ".", Record::whenNothingFound, out);
  }
  Record record = INIsRunningProgram(search.trust.program, candidate, identity)
                      ? Record::whenNothingFound
                      : Record::instead;
  return findInstallation(search, candidate, record, out);
}

/* ---- Rule 2: the program path, made full ------------------------------- */

/* Makes the program path full and tidy and walks from it (rules 3 to 6).
 * Found: found holds the type directory; nothing also when the walk's
 * answer does not sit in an installation's layout and onlyLayout is set. */
Walk walkFromStart(Search &search, INSearchPath *found, const char *path, bool onlyLayout) {
  search.hops.count = 0;
  switch (INMakeStartFull(path, found, &search.hops, &search.refusal)) {
  case INReading::refused:
    return Walk::refused;
  case INReading::leadsNowhere:
    return Walk::nothing;
  case INReading::made:
    break;
  }
  const char *start = found->text;
  if (onlyLayout && strcmp(start, search.walkedStart.text) == 0) {
    TRSay("\"", start, "\" was walked already", nullptr);
    return Walk::nothing;
  }
  strcpy(search.walkedStart.text, start);
  bool inLayout = false;
  Walk walk = walkFollowingLinks(search, found, &inLayout);
  if (walk == Walk::found && onlyLayout && !inLayout) {
    TRSay("type directory \"", found->text, "\" is not in an installation's layout: not taken",
          nullptr);
    return Walk::nothing;
  }
  if (walk == Walk::found)
    TRSay("type directory \"", found->text, "\" from the walk", nullptr);
  return walk;
}

/* ---- Rule 3: the walk -------------------------------------------------- */

/* Probes from the directory of path upwards, for the locator beside it and
 * for pcb\bin\basefind.exe below each directory, every level once: a
 * program with path holding the probe that hit and *hitOwner its owner as
 * named. */
INProbe probeUpwards(Search &search, INSearchPath *path, PLOwner *hitOwner) {
  /* The last separator of either kind: a path such as
   * C:/inst\tools\pcb\bin\basefind.exe is walked from its own directory. */
  size_t root = FNRootLength(path->text, PLShareRoots);
  char *p = FNLastSeparator(path->text, 0);
  /* Never above the root: \\server\x is no directory, nor is the working
   * drive's root for a start on a share. */
  while (p != nullptr && static_cast<size_t>(p + 1 - path->text) >= root) {
    INProbe probe = INProbeAt(path, p, INLocatorName, hitOwner, &search.refusal);
    if (probe == INProbe::none)
      probe = INProbeAt(path, p, INTypeProbe, hitOwner, &search.refusal);
    if (probe != INProbe::none)
      return probe;
    *p = '\0'; /* the probe and the level are gone: one directory up */
    p = FNLastSeparator(path->text, 0);
  }
  return INProbe::none;
}

/* ---- Rule 4: the trust rule -------------------------------------------- */

/* A hit's verdict: the hit and its folders to the type directory at
 * every hit; the root's whole lookup when it is taken (trust.h). */
Walk judgeRoot(Search &search, INSearchPath *typeDirectory, bool installation = true) {
  INVerdict verdict = INJudgeRoot(search.trust, typeDirectory, installation, &search.refusal);
  return verdict == INVerdict::taken        ? Walk::found
         : verdict == INVerdict::passedOver ? Walk::passedOver
                                            : Walk::refused;
}

/* ---- Rule 5: the layout test ------------------------------------------- */

/* True when the type directory's parent is named tools: root/tools/<type>. */
bool inInstallationLayout(const char *typeDirectory) {
  INSearchPath parent;
  strcpy(parent.text, typeDirectory);
  if (FNParent(parent.text) == nullptr)
    return false;
  const char *separator = FNLastSeparator(parent.text, 1);
  return strcmp(separator != nullptr ? separator + 1 : parent.text, "tools") == 0;
}

/* ---- Rule 6: the link rule --------------------------------------------- */

/* The walk from the full program path in path (rules 3 to 6): probes
 * upwards; a hit is judged (rule 4), taken in a layout (rule 5), else the
 * first link on its path is followed and the walk starts again.  Found:
 * path holds the type directory, and *inLayout says whether it sits in an
 * installation's layout. */
Walk walkFollowingLinks(Search &search, INSearchPath *path, bool *inLayout) {
  INSearchPath start, hit;
  PLOwner hitOwner;
  for (;;) {
    strcpy(start.text, path->text);
    INProbe probe = probeUpwards(search, path, &hitOwner);
    if (probe == INProbe::refused)
      return Walk::refused;
    INFollow follow;
    if (probe == INProbe::program) {
      strcpy(hit.text, path->text);
      FNParentKeepingRoot(path->text);
      FNParentKeepingRoot(path->text);
      if (!INIsTrustedHit(search.trust, hit.text, hitOwner, path->text))
        return Walk::passedOver;
      *inLayout = inInstallationLayout(path->text);
      if (*inLayout) {
        TRSay("\"", hit.text, "\" sits in an installation's layout", nullptr);
        return judgeRoot(search, path);
      }
      strcpy(start.text, hit.text);
      follow = INFollowFirstLink(&start, &search.hops, &search.refusal);
      if (follow == INFollow::noLink) {
        TRSay("\"", hit.text, "\" sits outside an installation's layout and no link is on its path",
              nullptr);
        return judgeRoot(search, path);
      }
      /* A hit whose link is followed names no answer: the walk that
       * follows judges the hit it reaches, and that hit's root. */
    } else {
      follow = INFollowFirstLink(&start, &search.hops, &search.refusal);
      if (follow == INFollow::noLink)
        TRSay("the walk from \"", start.text, "\" found no locator", nullptr);
    }
    if (follow == INFollow::refused)
      return Walk::refused;
    if (follow != INFollow::followed)
      return Walk::nothing;
    strcpy(path->text, start.text);
  }
}

/* ---- Rule 7: the system's record --------------------------------------- */

/* Walks from the system's record of the running program: found only in
 * an installation's layout. */
Walk walkFromRecord(Search &search, INSearchPath *found, const char *why) {
  char record[FN_PATH_SIZE];
  if (INRecordUnheld(search.trust.program, &search.refusal))
    return Walk::refused;
  if (!INRecordToWalk(search.trust.program, record, why, &search.refusal))
    return search.refusal.kind == INRefusalKind::none ? Walk::nothing : Walk::refused;
  search.trust.route = "the system's record";
  Walk walk = walkFromStart(search, found, record, true);
  return walk == Walk::passedOver ? Walk::nothing : walk;
}

/* ---- Rule 8: the fallbacks --------------------------------------------- */

/* The type directory when the walk found nothing: "QUORVEL_INSTALL_DIR",
 * else the directory above a "MORENV" file, else the working directory,
 * each made full first.  The variables are the user's own word and are
 * not judged; the working directory is where the user stands, so its root
 * is judged as a taken hit's is.  A privileged program has none: the
 * variables and the working directory are its caller's. */
bool fallBack(Search &search, INSearchPath *found) {
  INRefusal *refusal = &search.refusal;
  if (search.trust.privileged)
    return INRefuse(refusal, search.trust.passedOver > 0 ? INRefusalKind::privilegedRefused
                                                         : INRefusalKind::privileged);
  switch (INTypeDirectoryFromVariables(found, refusal)) {
  case INProbe::program:
    return true;
  case INProbe::refused:
    return false;
  case INProbe::none:
    break;
  }
  /* After a refusal the working directory is no answer: the user meant
   * what was passed over, not where they stand. */
  if (search.trust.passedOver > 0)
    return INRefuse(refusal, INRefusalKind::untrusted);
  if (!INWorkingDirectory(found, refusal))
    return false;
  search.trust.route = "the working directory";
  Walk walk = judgeRoot(search, found, false);
  if (walk == Walk::passedOver) /* its lines are said: not "nothing found" */
    return INRefuse(refusal, INRefusalKind::untrusted);
  return walk == Walk::found;
}

/* ---- Rule 9: the root and the values ----------------------------------- */

/* The root two levels above the type directory, its name the type. */
bool makeValues(Search &search, INSearchPath *typeDirectory, INInstallation *out) {
  return INMakeValues(typeDirectory->text, out, &search.refusal);
}

} // namespace
