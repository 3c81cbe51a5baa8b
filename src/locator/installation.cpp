/* installation.cpp - the installation locator: which installation a
 * program was started from.  The search is stated here as its rules, in
 * the order they run, each a function under its number; docs/locating.md
 * states them in full, and the mechanics live beside this file:
 *   1. startPath            argv[0], or for a bare name its "PATH" entry
 *                           (path_search.h)
 *   2. walkFromStart        the program path made full, ".." read as the
 *                           system reads it (lookup.h)
 *   3. probeUpwards         basefind.exe beside, pcb\bin\basefind.exe below,
 *                           every directory up to the root
 *   4. judgeRoot            the trust rule: at each hit its folders
 *                           (INIsTrustedHit), for the root taken its whole
 *                           lookup (trust.h)
 *   5. inInstallationLayout root/tools/<type>: a hit taken as it is
 *   6. walkFollowingLinks   outside the layout, the first link followed and
 *                           the walk made again (lookup.h)
 *   7. walkFromRecord       the system's record of the running program
 *   8. fallBack             "QUORVEL_INSTALL_DIR", "MORENV", the working
 *                           directory, its root judged
 *   9. makeValues           the root, two levels above the type directory,
 *                           and the five values
 * A privileged program walks from the system's record alone and has no
 * fallbacks (findPrivileged).  Nothing here ends the process but the entry
 * points that the design lets end it: a refusal travels back as a value
 * (refusal.h), and INRegisterProgram reports it and ends the process;
 * INLocate reports it and returns -1.
 *
 * Sections: the search's state; entry points; the route; rules 1 to 9.
 */
#include "quorvel/installation.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "locator/installation_values_internal.h"
#include "locator/lookup.h"
#include "locator/path_search.h"
#include "locator/refusal.h"
#include "locator/search_path.h"
#include "locator/trace.h"
#include "locator/trust.h"
#include "paths/directories_internal.h"
#include "paths/path_texts_internal.h"
#include "paths/path_core.h"
#include "quorvel/directories.h"
#include "quorvel/path_texts.h"
#include "quorvel/status.h"

/* ---- The search's state ------------------------------------------------ */

namespace {

const char toolsName[] = "tools"; /* the parent of a type directory */

/* One search, from its entry point to its answer or refusal. */
struct Search {
  INTrust trust;            /* the owners this search trusts (rule 4) */
  INLinkHops hops;          /* links followed in the current walk (rule 6) */
  INSearchPath walkedStart; /* the last walk's full start path, not walked twice */
  INRefusal refusal;        /* why the search ended without an answer */
};

/* What a walk came to. */
enum class Walk {
  found,      /* the type directory is known */
  nothing,    /* no locator: the record or the fallbacks decide */
  passedOver, /* a hit failed the trust rule: the record, then the fallbacks decide */
  refused,    /* the search is over: search.refusal says why */
};

/* When the system's record of the running program is asked (rule 7). */
enum class Record { never, whenNothingFound, instead };

bool locate(Search &search, const char *name, INInstallation *out);
bool findInstallation(Search &search, const char *path, Record record, INInstallation *out);
bool findPrivileged(Search &search, INInstallation *out);
bool startPath(Search &search, const char *name, INInstallation *out);
Walk walkFromStart(Search &search, INSearchPath *found, const char *path, bool onlyLayout);
Walk walkFollowingLinks(Search &search, INSearchPath *path, bool *inLayout);
Walk walkFromRecord(Search &search, INSearchPath *found, const char *why);
bool fallBack(Search &search, INSearchPath *found);
bool makeValues(Search &search, INSearchPath *typeDirectory, INInstallation *out);

void beginSearch(Search &search) {
  search = Search{};
  search.trust.privileged = PL.isPrivileged() != 0;
}

} // namespace

/* ---- Entry points ------------------------------------------------------ */

extern "C" {

void INFatal(const char *message) {
  /* Written as plain text: a message is never taken as a format. */
  fputs(message, stderr);
  SYExit(2);
}

int INRegisterProgram(const char *name) {
  static Search search; /* a few KB, kept off the stack */
  INInstallation values;
  if (!locate(search, name, &values)) {
    INReportRefusal(search.refusal, false);
    if (INRefusalStatus(search.refusal) != 0)
      SYExit(INRefusalStatus(search.refusal)); /* returns only while exit handlers run */
    return 0;
  }
  INSetValues(values);
  return 0;
}

void INFindInstallation(const char *path) {
  static Search search;
  beginSearch(search);
  INInstallation values;
  if (!findInstallation(search, path, Record::never, &values)) {
    INReportRefusal(search.refusal, false);
    if (INRefusalStatus(search.refusal) != 0)
      SYExit(INRefusalStatus(search.refusal));
    return;
  }
  INSetValues(values);
}

int INLocate(const char *startPath, INInstallation *out) {
  static Search search;
  static INInstallation values;
  if (!locate(search, startPath, &values)) {
    INReportRefusal(search.refusal, true);
    return -1;
  }
  *out = values;
  return 0;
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

/* The start path's walk, the record's when it applies, the fallbacks when
 * nothing is found, and the values from the type directory found. */
bool findInstallation(Search &search, const char *path, Record record, INInstallation *out) {
  INSearchPath found;
  Walk walk = Walk::nothing;
  if (record == Record::instead) {
    walk = walkFromRecord(search, &found, "the PATH entry is another file");
  } else if (path[0] != '\0' && strcmp(path, ".") != 0) {
    /* "." means that no program file was found. */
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
  if (walk == Walk::refused)
    return false;
  if (walk != Walk::found && !fallBack(search, &found))
    return false;
  return makeValues(search, &found, out);
}

/* A privileged program's search: the system's record alone, its answer
 * only in a layout, no fallbacks. */
bool findPrivileged(Search &search, INInstallation *out) {
  char record[FN_PATH_SIZE];
  int length = DRProgramPath(record, sizeof record);
  TRBegin(length >= 0 && length < static_cast<int>(sizeof record) ? record : nullptr, false);
  INSearchPath found;
  Walk walk = walkFromRecord(search, &found, "the program runs privileged");
  if (walk == Walk::refused || (walk != Walk::found && !fallBack(search, &found)))
    return false;
  return makeValues(search, &found, out);
}

} // namespace

/* ---- Rule 1: the start path -------------------------------------------- */

namespace {

bool isRunningProgram(const char *candidate, const PLFileIdentity &found);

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
  Record record = isRunningProgram(candidate, identity) ? Record::whenNothingFound
                                                        : Record::instead;
  return findInstallation(search, candidate, record, out);
}

} // namespace

/* ---- Rule 2: the program path, made full ------------------------------- */

namespace {

/* Makes the program path full and tidy and walks from it (rules 3 to 6).
 * Found: found holds the type directory; nothing also when the walk's
 * answer does not sit in an installation's layout and onlyLayout is set. */
Walk walkFromStart(Search &search, INSearchPath *found, const char *path, bool onlyLayout) {
  /* Walking up a relative path would stop at its first component and take
   * that for the root, and "." or ".." components would be taken for
   * directories. */
  if (strlen(path) >= FN_PATH_SIZE) {
    INRefuse(&search.refusal, INRefusalKind::tooLong, "The program path");
    return Walk::refused;
  }
  char plain[FN_PATH_SIZE];
  if (FNPlainForm(plain, sizeof plain, path) && strcmp(plain, path) != 0) {
    TRSay("program path \"", path, "\" read as \"", plain, "\"", nullptr);
    path = plain; /* \\?\C:\x is C:\x, whose levels the walk knows */
  }
  search.hops.count = 0;
  switch (INFullForm(path, found, &search.hops, "The program path", &search.refusal)) {
  case INReading::refused:
    return Walk::refused;
  case INReading::leadsNowhere:
    TRSay("program path \"", path, "\" cannot be made full: not walked", nullptr);
    return Walk::nothing;
  case INReading::made:
    break;
  }
  const char *start = found->text;
  TRSay("program path \"", path, "\", made full \"", start, "\"", nullptr);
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

} // namespace

/* ---- Rule 3: the walk -------------------------------------------------- */

namespace {

/* Writes probe after the separator p of path and tests it; owner receives
 * the hit's owner as named. */
INProbe probeAt(Search &search, INSearchPath *path, char *p, const char *probe, PLOwner *owner) {
  if (static_cast<size_t>(p + 1 - path->text) + strlen(probe) >= sizeof path->text)
    return INProbe::none;
  strcpy(p + 1, probe);
  return INProbeProgram(path->text, "probe", &search.refusal, nullptr, owner);
}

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
    INProbe probe = probeAt(search, path, p, INLocatorName, hitOwner);
    if (probe == INProbe::none)
      probe = probeAt(search, path, p, INTypeProbe, hitOwner);
    if (probe != INProbe::none)
      return probe;
    *p = '\0'; /* the probe and the level are gone: one directory up */
    p = FNLastSeparator(path->text, 0);
  }
  return INProbe::none;
}

} // namespace

/* ---- Rule 4: the trust rule -------------------------------------------- */

namespace {

/* A hit's verdict: the hit and its folders to the type directory at
 * every hit; the root's whole lookup when it is taken (trust.h). */
Walk judgeRoot(Search &search, INSearchPath *typeDirectory) {
  switch (INJudgeRoot(search.trust, typeDirectory, &search.refusal)) {
  case INVerdict::taken:
    return Walk::found;
  case INVerdict::passedOver:
    return Walk::passedOver;
  default:
    return Walk::refused;
  }
}

} // namespace

/* ---- Rule 5: the layout test ------------------------------------------- */

namespace {

/* True when the type directory's parent is named tools: root/tools/<type>. */
bool inInstallationLayout(const char *typeDirectory) {
  INSearchPath parent;
  strcpy(parent.text, typeDirectory);
  if (FNParent(parent.text) == nullptr)
    return false;
  const char *separator = FNLastSeparator(parent.text, 1);
  return strcmp(separator != nullptr ? separator + 1 : parent.text, toolsName) == 0;
}

} // namespace

/* ---- Rule 6: the link rule --------------------------------------------- */

namespace {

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

} // namespace

/* ---- Rule 7: the system's record --------------------------------------- */

namespace {

/* Walks from the system's record of the running program: found only with
 * a type directory in an installation's layout. */
Walk walkFromRecord(Search &search, INSearchPath *found, const char *why) {
  char record[FN_PATH_SIZE];
  int length = DRProgramPath(record, sizeof record);
  if (length < 0) {
    TRSay("the system keeps no record of the running program (", why, ")", nullptr);
    return Walk::nothing;
  }
  if (length >= static_cast<int>(INSearchLimit)) {
    TRSay("the system's record of the running program is too long to walk from (", why, ")",
          nullptr);
    return Walk::nothing;
  }
  if (PLNativeSeparator != '\\' && strchr(record, '\\') != nullptr) {
    /* '\' is a byte of a name to this system, and a separator to the walk:
     * walked, the record would name another file. */
    TRSay("the system's record of the running program \"", record,
          "\" holds '\\', which this system's names keep as a byte: not walked (", why, ")",
          nullptr);
    return Walk::nothing;
  }
  TRSay("start path \"", record, "\" from the system's record of the running program: ", why,
        nullptr);
  Walk walk = walkFromStart(search, found, record, true);
  return walk == Walk::passedOver ? Walk::nothing : walk;
}

/* The identity check: false when the system says the file at candidate
 * (whose identity is found) is not the running program, and when that
 * file's identity cannot be told while the system's record is there (an
 * App Execution Alias, which cannot be opened): the record then decides,
 * not a file that may be any other. */
bool isRunningProgram(const char *candidate, const PLFileIdentity &found) {
  PLFileIdentity running;
  if (DRProgramIdentity(&running) != 0) {
    TRSay("whether \"", candidate, "\" is the running program cannot be told: taken", nullptr);
    return true;
  }
  if (!PLIdentityKnown(found)) {
    TRSay("whether \"", candidate,
          "\" is the running program cannot be told: the system's record instead", nullptr);
    return false;
  }
  bool same = PLSameFile(found, running);
  TRSay("\"", candidate, same ? "\" is the running program" : "\" is not the running program",
        nullptr);
  return same;
}

} // namespace

/* ---- Rule 8: the fallbacks --------------------------------------------- */

namespace {

/* The type directory when the walk found nothing: "QUORVEL_INSTALL_DIR",
 * else the directory above a "MORENV" file, else the working directory,
 * each made full first.  The variables are the user's own word and are
 * not judged; the working directory is where the user stands, so its root
 * is judged as a taken hit's is.  A privileged program has none: the
 * variables and the working directory are its caller's. */
bool fallBack(Search &search, INSearchPath *found) {
  INRefusal *refusal = &search.refusal;
  if (search.trust.privileged)
    return INRefuse(refusal, INRefusalKind::privileged);
  char full[FN_PATH_SIZE];
  const char *install = DREnvironment("QUORVEL_INSTALL_DIR");
  if (install != nullptr) {
    if (!INTakePath(found, DRFullFormOrGiven(install, full), "QUORVEL_INSTALL_DIR", refusal))
      return false;
    TRSay("type directory \"", found->text, "\" from QUORVEL_INSTALL_DIR \"", install, "\"",
          nullptr);
    return true;
  }
  TRSay("QUORVEL_INSTALL_DIR is not set", nullptr);
  const char *morenv = DREnvironment("MORENV");
  if (morenv != nullptr) {
    const char *file = DRFullFormOrGiven(morenv, full);
    FTFinding finding = FTFindProgram(file);
    if (finding == FTFinding::unanswered)
      return INRefuseUnanswered(refusal, file, errno);
    if (finding == FTFinding::program || finding == FTFinding::notExecutable) {
      char directory[FN_PATH_SIZE];
      bool split = FNSplit(file, nullptr, directory, nullptr, nullptr, nullptr) == 0;
      if (!INTakePath(found, split ? directory : file, "MORENV", refusal))
        return false;
      FNParent(found->text);
      TRSay("type directory \"", found->text, "\" from MORENV \"", morenv, "\"", nullptr);
      return true;
    }
    TRSay("MORENV \"", morenv, "\" names no regular file", nullptr);
  } else {
    TRSay("MORENV is not set", nullptr);
  }
  const char *current = DRCurrent(nullptr);
  if (current[0] == '\0') {
    TRSay("the working directory is unknown: no installation", nullptr);
    return INRefuse(refusal, INRefusalKind::noDirectory);
  }
  if (!INTakePath(found, DRFullFormOrGiven(current, full), "The working directory", refusal))
    return false;
  TRSay("type directory \"", found->text, "\" from the working directory", nullptr);
  switch (judgeRoot(search, found)) {
  case Walk::found:
    return true;
  case Walk::refused:
    return false;
  default:
    return INRefuse(refusal, INRefusalKind::untrusted);
  }
}

} // namespace

/* ---- Rule 9: the root and the values ----------------------------------- */

namespace {

bool makeValues(Search &search, INSearchPath *typeDirectory, INInstallation *out) {
  /* R/tools/T/ names the type T, as R/tools/T does. */
  FNTrimSeparators(typeDirectory->text);
  char type[FN_PATH_SIZE];
  FNSplit(typeDirectory->text, nullptr, nullptr, nullptr, type, nullptr);
  /* The builders join a name from its last ':' on, so the type is taken
   * the same way: kelType is the name kelShare and kelTools end in. */
  const char *colon = strrchr(type, ':');
  if (colon != nullptr)
    memmove(type, colon + 1, strlen(colon + 1) + 1);
  INSearchPath root;
  strcpy(root.text, typeDirectory->text);
  FNParentKeepingRoot(root.text);
  FNParentKeepingRoot(root.text);
  return INMakeValues(type, root.text, out, &search.refusal);
}

} // namespace
