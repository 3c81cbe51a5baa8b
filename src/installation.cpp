/* installation.cpp - the installation locator: which installation a
 * program was started from.  This file holds the search's rules, in the
 * order they run; its mechanics sit beside it: the search's buffers
 * (search_path.h), following symbolic links one hop at a time
 * (symbolic_links.h), and the five values with the builders over them
 * (installation_values_internal.h, quorvel/installation_values.h).
 *
 * The rules of the search, in the words of the trace's lines:
 *  1. The start path is argv[0] when it holds a separator.  A bare name is
 *     looked up in "PATH": the first entry where it is a program (a regular
 *     file with the execute bit).  On POSIX the name as written is looked
 *     for first, in entry order, since that is the file a shell ran; only
 *     when no entry holds it, the name with ".exe" added.  The home
 *     platform looks only for the name with ".exe" added when it has no
 *     extension.  How entries are split and what an empty one means is the
 *     platform's (POSIX decision 1).
 *  2. The program path is made full and tidy, unless it is absolute and
 *     tidy already: then it is used as written, spelling kept.  A path in
 *     the \\?\ form is read as its plain form.  A ".." is read as the
 *     system reads it (PLPhysicalDotDot): on POSIX, after a link, it
 *     steps up from where the link really leads, links resolved, in a
 *     start path, a "PATH" entry and a link's target alike; after a folder
 *     that is no link, it drops that folder and the spelling before it is
 *     kept, whatever links came earlier.  The fallback values of rule 8
 *     keep the lexical reading.
 *  3. From the program's directory upwards, every directory is probed for
 *     basefind.exe beside it and pcb\bin\basefind.exe below it, up to and
 *     including the root (a drive's C:\, a share's \\server\share\, or /),
 *     never above it.  The first hit gives the type directory: two levels
 *     above the hit.
 *  4. The trust rule: a hit is taken only when the answer it gives is made
 *     of files whose owners the program trusts.  At every hit: the hit as
 *     named (a link by its own owner) and each folder from the hit's up to
 *     the type directory.  For a hit that is taken (rule 5, or rule 6 with
 *     no link on its path): the root it gives, which on POSIX must not be
 *     writable by everyone; a hit whose link is followed names no answer,
 *     and the walk judges the hit it reaches.  Trusted are the user the
 *     program acts as, the system (the superuser; SYSTEM, Administrators,
 *     TrustedInstaller) and the owner of the running program's own file.
 *     A file whose owner cannot be told is trusted only on a volume that
 *     keeps no owners and holds the running program's own file too.  A
 *     hit that fails ends the search from the program (nothing above it is
 *     probed, and the system's record is not asked): the fallbacks decide,
 *     and one line on standard error names the file passed over and why.
 *  5. The layout test: a type directory whose parent is named tools
 *     (root/tools/<type>) sits in an installation's layout, and the hit is
 *     taken as it is, link or not, with no read-link call: a locator linked
 *     in from a shared store keeps the installation it sits in, and a root
 *     reached through a link keeps the spelling it was given.
 *  6. The link rule: a hit outside the layout, and a start path whose walk
 *     finds nothing, are checked for symbolic links component by
 *     component: the file first, then its folders from the nearest
 *     upwards.  The first link found is followed one hop and the walk
 *     starts again from the result.  A relative target is read against the
 *     folder the link really sits in (that folder's own links resolved
 *     first, from the root down), as the system reads it, not against the
 *     spelling that led there.  With no link on its path, a hit is taken
 *     where it sits.  At most 40 hops in one walk; a loop, a dangling link
 *     or more hops end the walk with nothing found.
 *  7. The system's record of the running program: when argv[0]'s route
 *     (rules 1 to 6) finds no locator, or argv[0] was a bare name and the
 *     "PATH" entry found is another file than the running program (the
 *     identity check), the walk starts from the file the system says is
 *     running, by the same rules.  Its answer is taken only when it sits in
 *     an installation's layout.  INFindInstallation, given a path by its
 *     caller, never asks.
 *  8. When nothing is found: "QUORVEL_INSTALL_DIR" names the type
 *     directory; else "MORENV" names a file two levels below it (root/
 *     share/<type>/<dir>/file); else the working directory is the type
 *     directory.  Each is made full first.
 *  9. The root is two levels above the type directory; the values are
 *     joined from it.
 *
 * A privileged program (one the system runs with rights its caller does
 * not have: set-user-ID, set-group-ID, file capabilities) lets no caller
 * steer it: its start path is the system's record alone (rule 7, taken
 * only in a layout), it reads none of the search's variables and no trace
 * setting, it has no fallbacks, and it trusts only the system and its own
 * file's owner.  Finding nothing, it says so and ends with status 2.
 *
 * The locator reaches the file system and the environment by one road: the
 * directory service and file tests (directories.h, directories_internal.h).
 * They carry what every program of the suite must see alike: the directory
 * hooks, the home directory text's separator style in full paths, the
 * "getwd error" report.  Only the trust rule's owners come straight from
 * the platform table, as the heap does in every module.
 *
 * Sections: state; entry points; the route; rules 1 to 9.
 */
#include "quorvel/installation.h"

#include <stdio.h>
#include <string.h>

#include "directories_internal.h"
#include "installation_values_internal.h"
#include "path_core.h"
#include "path_texts_internal.h"
#include "platform/platform.h"
#include "quorvel/directories.h"
#include "quorvel/path_texts.h"
#include "quorvel/status.h"
#include "search_path.h"
#include "symbolic_links.h"
#include "textcopy.h"
#include "trace.h"

/* ---- State ------------------------------------------------------------- */

namespace {

constexpr size_t nameSize = 1024; /* a start path; a name with ".exe" */
const char toolsName[] = "tools"; /* the parent of a type directory */

/* What a walk came to. */
enum class Walk {
  found,      /* the type directory is known */
  nothing,    /* no locator: the record or the fallbacks decide */
  passedOver, /* a hit failed the trust rule: the fallbacks decide */
  refused,    /* an input too long: refused, the search is over */
};

/* When the system's record of the running program is asked (rule 7). */
enum class Record { never, whenNothingFound, instead };

/* The owners the trust rule takes (rule 4), learnt when first needed. */
struct Trust {
  bool userAsked;          /* user holds the user the program acts as */
  bool userKnown;          /* ... and the system told it */
  PLOwner user;            /* the effective user */
  bool programOwnerAsked;  /* programOwner has been asked for */
  bool programOwnerKnown;  /* ... and the system told it */
  PLOwner programOwner;    /* the owner of the running program's file */
  bool programVolumeAsked;  /* programVolume has been asked for */
  unsigned long long programVolume; /* the volume of the program's file; 0: unknown */
};

/* One search's state: the tool runs one search a process, the suite's
 * programs one each; a search starts it afresh. */
struct Search {
  bool privileged;            /* the process runs with rights its caller lacks */
  INLinkHops hops;            /* links followed in the current walk */
  INSearchPath walkedStart;   /* the last walk's full start path, not walked twice */
  Trust trust;                /* owners learnt for rule 4 */
};

Search search;

/* The rules, in the order they run. */
bool startFromPath(char *candidate, const char *name, PLFileIdentity *identity);
Walk walkFromStart(INSearchPath *found, const char *path, bool onlyLayout);
bool probeUpwards(INSearchPath *path, PLOwner *hitOwner);
bool isTrustedHit(const char *hit, const PLOwner &hitOwner, const char *typeDirectory);
bool isTrustedRoot(const char *typeDirectory);
bool inInstallationLayout(const char *typeDirectory);
Walk walkFollowingLinks(INSearchPath *path, bool *inLayout);
bool walkFromRecord(INSearchPath *found, const char *why);
bool isRunningProgram(const char *candidate, const PLFileIdentity &found);
bool fallBack(INSearchPath *found);
void setValuesFrom(INSearchPath *typeDirectory);

void findInstallation(const char *path, Record record);
void findPrivileged(void);

} // namespace

/* ---- Entry points ------------------------------------------------------ */

extern "C" {

void INFatal(const char *message) {
  /* Written as plain text: a message is never taken as a format. */
  fputs(message, stderr);
  SYExit(2);
}

int INRegisterProgram(const char *name) {
  /* INFatal and INRefuseTooLong return only while exit handlers run. */
  if (name == nullptr || name[0] == '\0') {
    INFatal("cannot register a NULL or empty program name.\n");
    return 0;
  }
  search = Search{};
  search.privileged = PL.isPrivileged() != 0;
  if (search.privileged) {
    findPrivileged();
    return 0;
  }
  TRBegin(name, true);
  TRSay("start path \"", name, "\"", nullptr);
  if (strchr(name, '/') != nullptr || strchr(name, '\\') != nullptr) {
    if (strlen(name) >= nameSize)
      INRefuseTooLong("The program path");
    else
      findInstallation(name, Record::whenNothingFound);
    return 0;
  }
  char candidate[nameSize];
  PLFileIdentity identity;
  if (!startFromPath(candidate, name, &identity))
    return 0; /* reported */
  if (candidate[0] == '\0') {
    TRSay("no PATH entry holds the program", nullptr);
    findInstallation(".", Record::whenNothingFound);
    return 0;
  }
  findInstallation(candidate, isRunningProgram(candidate, identity) ? Record::whenNothingFound
                                                                    : Record::instead);
  return 0;
}

void INFindInstallation(const char *path) {
  search = Search{};
  search.privileged = PL.isPrivileged() != 0;
  findInstallation(path, Record::never);
}

} // extern "C"

/* ---- The route --------------------------------------------------------- */

namespace {

/* The start path's walk, the record's when it applies, the fallbacks when
 * nothing is found, and the values from the type directory found. */
void findInstallation(const char *path, Record record) {
  INSearchPath found;
  Walk walk = Walk::nothing;
  if (record == Record::instead) {
    walk = walkFromRecord(&found, "the PATH entry is another file") ? Walk::found
                                                                   : Walk::nothing;
  } else if (path[0] != '\0' && strcmp(path, ".") != 0) {
    /* "." means that no program file was found. */
    walk = walkFromStart(&found, path, false);
    if (walk == Walk::refused)
      return;
    if (walk == Walk::nothing && record == Record::whenNothingFound &&
        walkFromRecord(&found, "the start path led to no locator"))
      walk = Walk::found;
  } else {
    TRSay("no program file: nothing to walk from", nullptr);
    if (record == Record::whenNothingFound &&
        walkFromRecord(&found, "no program file was found"))
      walk = Walk::found;
  }
  if (walk != Walk::found && !fallBack(&found))
    return;
  setValuesFrom(&found);
}

/* A privileged program's search: the system's record alone, its answer
 * only in a layout, no fallbacks. */
void findPrivileged(void) {
  char record[FN_PATH_SIZE];
  int length = DRProgramPath(record, sizeof record);
  TRBegin(length >= 0 && length < static_cast<int>(sizeof record) ? record : nullptr, false);
  INSearchPath found;
  if (walkFromRecord(&found, "the program runs privileged") || fallBack(&found))
    setValuesFrom(&found);
}

} // namespace

/* ---- Rule 1: the start path -------------------------------------------- */

namespace {

/* The "PATH" candidate for one entry.  An empty entry stands for the
 * current directory on POSIX and gives the program alone (decision 1); the
 * home platform skips it before this.  Every other entry gets "/" and the
 * program, whatever separator it already ends with.  False when it does
 * not fit candidate (nameSize bytes). */
bool pathCandidate(char *candidate, const char *entry, size_t length, const char *program) {
  if (length == 0)
    return copyIfFits(candidate, program, nameSize);
  size_t programLength = strlen(program);
  if (length + 1 + programLength >= nameSize)
    return false;
  memcpy(candidate, entry, length);
  candidate[length] = '/';
  memcpy(candidate + length + 1, program, programLength + 1);
  return true;
}

const char *findingText(FTFinding finding) {
  switch (finding) {
  case FTFinding::nothing:
    return "not found";
  case FTFinding::notRegular:
    return "not a regular file, passed over";
  case FTFinding::notExecutable:
    return "not executable, passed over";
  default:
    return "found";
  }
}

/* Tests path as a program, with a trace line of what kind; id and owner,
 * when given, receive the file's identity and its owner as named. */
bool isProgram(const char *path, const char *kind, PLFileIdentity *id = nullptr,
               PLOwner *owner = nullptr) {
  FTFinding finding = FTFindProgram(path, id, owner);
  TRSay(kind, " \"", path, "\": ", findingText(finding), nullptr);
  return finding == FTFinding::program;
}

/* Where the "PATH" entry at entry ends: at the next list separator, or on
 * the home platform the next one outside double quotes (windows.cpp,
 * decision 13); null when it is the last. */
const char *pathEntryEnd(const char *entry) {
  if (PLPosixPathSearch)
    return strchr(entry, PLPathListSeparator);
  bool quoted = false;
  for (const char *p = entry; *p != '\0'; p++) {
    if (*p == '"')
      quoted = !quoted;
    else if (*p == PLPathListSeparator && !quoted)
      return p;
  }
  return nullptr;
}

/* The entry's text as the system reads it, in out (nameSize bytes): on the
 * home platform without its double quotes (decision 13).  Its length, or
 * nameSize when it does not fit. */
size_t pathEntryText(char *out, const char *entry, size_t length) {
  size_t kept = 0;
  for (size_t i = 0; i < length; i++) {
    if (entry[i] == '"' && !PLPosixPathSearch)
      continue;
    if (kept + 1 >= nameSize)
      return nameSize;
    out[kept++] = entry[i];
  }
  out[kept] = '\0';
  return kept;
}

/* Looks for program along the "PATH" value; true with the program's path
 * in candidate (nameSize bytes) and its identity in *id.  The home platform
 * skips an empty entry, as its command shell does (decision 13). */
bool searchPath(char *candidate, const char *path, const char *program, PLFileIdentity *id) {
  for (const char *entry = path;;) {
    const char *next = pathEntryEnd(entry);
    char text[nameSize];
    size_t length = pathEntryText(
        text, entry, next != nullptr ? static_cast<size_t>(next - entry) : strlen(entry));
    bool skipped = length == 0 && !PLPosixPathSearch;
    /* An entry too long to form a candidate is passed over. */
    if (!skipped && length < nameSize && pathCandidate(candidate, text, length, program) &&
        isProgram(candidate, "PATH candidate", id))
      return true;
    if (next == nullptr)
      return false;
    entry = next + 1;
  }
}

/* The start path of a bare name, from "PATH": candidate (nameSize bytes)
 * holds the program found and *identity its identity, or "" when no entry
 * holds it.  False, after the report, when the name is too long or "PATH"
 * is unset. */
bool startFromPath(char *candidate, const char *name, PLFileIdentity *identity) {
  char program[nameSize];
  size_t length = strlen(name);
  if (length + 4 >= sizeof program) {
    INRefuseTooLong("The program name");
    return false;
  }
  bool extension = FNHasExtension(name) != 0;
  memcpy(program, name, length);
  strcpy(program + length, extension ? "" : ".exe");

  const char *path = DREnvironment("PATH");
  if (path == nullptr || path[0] == '\0') {
    INFatal("Unable to get the PATH environment variable.\n");
    return false;
  }
  /* On POSIX the name as written first, the file a shell ran, and the name
   * with ".exe" only when no entry holds that. */
  bool asWritten = PLPosixPathSearch && !extension;
  if (!(asWritten && searchPath(candidate, path, name, identity)) &&
      !searchPath(candidate, path, program, identity))
    candidate[0] = '\0';
  return true;
}

} // namespace

/* ---- Rule 2: the program path, made full ------------------------------- */

namespace {

/* Makes the program path full and tidy and walks from it (rules 3 to 6).
 * Found: found holds the type directory; nothing also when the walk's
 * answer does not sit in an installation's layout and onlyLayout is set. */
Walk walkFromStart(INSearchPath *found, const char *path, bool onlyLayout) {
  /* Walking up a relative path would stop at its first component and take
   * that for the root, and "." or ".." components would be taken for
   * directories. */
  if (strlen(path) >= FN_PATH_SIZE) {
    INRefuseTooLong("The program path");
    return Walk::refused;
  }
  char plain[FN_PATH_SIZE];
  if (FNPlainForm(plain, sizeof plain, path) && strcmp(plain, path) != 0) {
    TRSay("program path \"", path, "\" read as \"", plain, "\"", nullptr);
    path = plain; /* \\?\C:\x is C:\x, whose levels the walk knows */
  }
  search.hops.count = 0;
  switch (INFullForm(path, found, &search.hops, "The program path")) {
  case INReading::refused:
    return Walk::refused;
  case INReading::leadsNowhere:
    TRSay("program path \"", path, "\" cannot be made full: not walked", nullptr);
    return Walk::nothing;
  default:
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
  Walk walk = walkFollowingLinks(found, &inLayout);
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
bool probeAt(INSearchPath *path, char *p, const char *probe, PLOwner *owner) {
  if (static_cast<size_t>(p + 1 - path->text) + strlen(probe) >= sizeof path->text)
    return false;
  strcpy(p + 1, probe);
  return isProgram(path->text, "probe", nullptr, owner);
}

/* Probes from the directory of path upwards, for the locator beside it and
 * for pcb\bin\basefind.exe below each directory, every level once.  True
 * with path holding the probe that hit and *hitOwner its owner as named. */
bool probeUpwards(INSearchPath *path, PLOwner *hitOwner) {
  /* The last separator of either kind: a path such as
   * C:/inst\tools\pcb\bin\basefind.exe is walked from its own directory. */
  size_t root = FNRootLength(path->text, PLShareRoots);
  char *p = FNLastSeparator(path->text, 0);
  /* Never above the root: \\server\x is no directory, nor is the working
   * drive's root for a start on a share. */
  while (p != nullptr && static_cast<size_t>(p + 1 - path->text) >= root) {
    if (probeAt(path, p, INLocatorName, hitOwner) || probeAt(path, p, INTypeProbe, hitOwner))
      return true;
    *p = '\0'; /* the probe and the level are gone: one directory up */
    p = FNLastSeparator(path->text, 0);
  }
  return false;
}

/* The walk from the full program path in path (rules 3 to 6): probes
 * upwards; a hit is judged (rule 4), taken in a layout (rule 5), else
 * links on its path are followed and the walk starts again (rule 6).
 * Found: path holds the type directory, and *inLayout says whether it
 * sits in an installation's layout. */
Walk walkFollowingLinks(INSearchPath *path, bool *inLayout) {
  INSearchPath start, hit;
  PLOwner hitOwner;
  for (;;) {
    strcpy(start.text, path->text);
    INFollow follow;
    if (probeUpwards(path, &hitOwner)) {
      strcpy(hit.text, path->text);
      FNParentKeepingRoot(path->text);
      FNParentKeepingRoot(path->text);
      if (!isTrustedHit(hit.text, hitOwner, path->text))
        return Walk::passedOver;
      *inLayout = inInstallationLayout(path->text);
      if (*inLayout) {
        TRSay("\"", hit.text, "\" sits in an installation's layout", nullptr);
        return isTrustedRoot(path->text) ? Walk::found : Walk::passedOver;
      }
      strcpy(start.text, hit.text);
      follow = INFollowFirstLink(&start, &search.hops);
      if (follow == INFollow::noLink) {
        TRSay("\"", hit.text, "\" sits outside an installation's layout and no link is on its path",
              nullptr);
        return isTrustedRoot(path->text) ? Walk::found : Walk::passedOver;
      }
      /* A hit whose link is followed names no answer: the walk that
       * follows judges the hit it reaches, and that hit's root. */
    } else {
      follow = INFollowFirstLink(&start, &search.hops);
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

/* ---- Rule 4: the trust rule -------------------------------------------- */

namespace {

/* Whether the volume that keeps no owners is the one the running
 * program's own file sits on. */
bool isProgramsVolume(unsigned long long volume) {
  Trust &trust = search.trust;
  if (!trust.programVolumeAsked) {
    trust.programVolumeAsked = true;
    PLFileIdentity running;
    trust.programVolume = DRProgramIdentity(&running) == 0 ? running.volume : 0;
  }
  return volume != 0 && volume == trust.programVolume;
}

/* Whether owner is one the program trusts: the system, the owner of the
 * running program's file, and, unless it runs privileged, the user it acts
 * as.  A file with no owner is trusted only on a volume that keeps none
 * and holds the running program too: whoever could write there could as
 * well have replaced the program.  Each is asked of the system once, when
 * first needed. */
bool isTrustedOwner(const PLOwner &owner) {
  Trust &trust = search.trust;
  if (owner.name[0] == '\0')
    return isProgramsVolume(owner.ownerlessVolume);
  if (PL.isSystemOwner(&owner))
    return true;
  if (!search.privileged) {
    if (!trust.userAsked) {
      trust.userAsked = true;
      trust.userKnown = PL.effectiveOwner(&trust.user) == 0;
    }
    if (trust.userKnown && strcmp(owner.name, trust.user.name) == 0)
      return true;
  }
  if (!trust.programOwnerAsked) {
    trust.programOwnerAsked = true;
    char record[FN_PATH_SIZE];
    int length = DRProgramPath(record, sizeof record);
    unsigned writers;
    trust.programOwnerKnown = length >= 0 && length < static_cast<int>(sizeof record) &&
                              PL.fileOwner(record, &trust.programOwner, &writers) == 0;
  }
  return trust.programOwnerKnown && strcmp(owner.name, trust.programOwner.name) == 0;
}

/* Says on standard error, and in the trace, that file was passed over:
 * for its owner, when owner is given, else for why. */
bool passOver(const char *file, const char *why, const PLOwner *owner = nullptr) {
  if (owner != nullptr && owner->name[0] != '\0') {
    TRWarn("passed over \"", file, "\": owned by ", owner->name,
           ", whom this program does not trust", nullptr);
    return false;
  }
  if (owner != nullptr)
    why = owner->ownerlessVolume != 0
              ? "it sits on a volume that keeps no owners, not the running program's"
              : "its owner cannot be told";
  TRWarn("passed over \"", file, "\": ", why, nullptr);
  return false;
}

/* Whether the folder at path (links followed) has a trusted owner; a root
 * also must not be writable by everyone, where the system says so. */
bool isTrustedFolder(const char *path, bool isRoot) {
  PLOwner owner;
  unsigned writers = 0;
  if (PL.fileOwner(path, &owner, &writers) != 0)
    return passOver(path, "its owner cannot be told");
  if (!isTrustedOwner(owner))
    return passOver(path, nullptr, &owner);
  if (isRoot && (writers & PL_EVERYONE_WRITES) != 0)
    return passOver(path, "everyone may write to it");
  return true;
}

/* Rule 4, at every hit: the hit (a probe's path, hitOwner its owner as
 * named, from the probe's own query) and each folder from the hit's up to
 * the type directory. */
bool isTrustedHit(const char *hit, const PLOwner &hitOwner, const char *typeDirectory) {
  if (!isTrustedOwner(hitOwner))
    return passOver(hit, nullptr, &hitOwner);
  INSearchPath folder;
  strcpy(folder.text, hit);
  size_t typeLength = strlen(typeDirectory);
  while (FNParentKeepingRoot(folder.text) && strlen(folder.text) >= typeLength)
    if (!isTrustedFolder(folder.text, false))
      return false;
  TRSay("\"", hit, "\" and its folders have owners this program trusts", nullptr);
  return true;
}

/* Rule 4, for a hit that is taken: the root its values will name, two
 * levels above the type directory. */
bool isTrustedRoot(const char *typeDirectory) {
  INSearchPath root;
  strcpy(root.text, typeDirectory);
  FNParentKeepingRoot(root.text);
  FNParentKeepingRoot(root.text);
  if (!isTrustedFolder(root.text, true))
    return false;
  TRSay("root \"", root.text, "\" has an owner this program trusts", nullptr);
  return true;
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

/* Rule 6, the link rule, is walkFollowingLinks' step when a hit sits
 * outside the layout or nothing is found, with the mechanics of following
 * one link in symbolic_links.cpp. */

/* ---- Rule 7: the system's record --------------------------------------- */

namespace {

/* Walks from the system's record of the running program.  True with found
 * holding a type directory in an installation's layout. */
bool walkFromRecord(INSearchPath *found, const char *why) {
  char record[FN_PATH_SIZE];
  int length = DRProgramPath(record, sizeof record);
  if (length < 0) {
    TRSay("the system keeps no record of the running program (", why, ")", nullptr);
    return false;
  }
  if (length >= static_cast<int>(INSearchLimit)) {
    TRSay("the system's record of the running program is too long to walk from (", why, ")",
          nullptr);
    return false;
  }
  TRSay("start path \"", record, "\" from the system's record of the running program: ", why,
        nullptr);
  return walkFromStart(found, record, true) == Walk::found;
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
 * each made full first.  False when the one that applies is too long or
 * unknown, and for a privileged program, which has none. */
bool fallBack(INSearchPath *found) {
  if (search.privileged) {
    /* The variables and the working directory are the caller's. */
    TRWarn("the program runs privileged, so it takes only the installation its own file sits "
           "in, and none was found",
           nullptr);
    SYExit(2);
    return false;
  }
  char full[FN_PATH_SIZE];
  const char *install = DREnvironment("QUORVEL_INSTALL_DIR");
  if (install != nullptr) {
    if (!INTakePath(found, DRFullFormOrGiven(install, full), "QUORVEL_INSTALL_DIR"))
      return false;
    TRSay("type directory \"", found->text, "\" from QUORVEL_INSTALL_DIR \"", install, "\"",
          nullptr);
    return true;
  }
  TRSay("QUORVEL_INSTALL_DIR is not set", nullptr);
  const char *morenv = DREnvironment("MORENV");
  const char *file = morenv != nullptr ? DRFullFormOrGiven(morenv, full) : nullptr;
  if (file != nullptr && FTIsRegular(file)) {
    char directory[FN_PATH_SIZE];
    bool split = FNSplit(file, nullptr, directory, nullptr, nullptr, nullptr) == 0;
    if (!INTakePath(found, split ? directory : file, "MORENV"))
      return false;
    FNParent(found->text);
    TRSay("type directory \"", found->text, "\" from MORENV \"", morenv, "\"", nullptr);
    return true;
  }
  if (morenv != nullptr)
    TRSay("MORENV \"", morenv, "\" names no regular file", nullptr);
  else
    TRSay("MORENV is not set", nullptr);
  const char *current = DRCurrent(nullptr);
  if (current[0] == '\0') {
    TRSay("the working directory is unknown: no installation", nullptr);
    return false; /* unreadable: already reported, and nothing to go on */
  }
  if (!INTakePath(found, DRFullFormOrGiven(current, full), "The working directory"))
    return false;
  TRSay("type directory \"", found->text, "\" from the working directory", nullptr);
  return true;
}

} // namespace

/* ---- Rule 9: the root and the values ----------------------------------- */

namespace {

void setValuesFrom(INSearchPath *typeDirectory) {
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
  INSetValues(type, root.text);
}

} // namespace
