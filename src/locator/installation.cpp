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
 *     no link on its path), and for the working directory's fallback: the
 *     root's whole lookup, as the system makes it from the file system's
 *     root down along the spelling that will be printed, every link
 *     followed as the system follows it.  Each link (by its own owner) and
 *     each folder on it has a trusted owner; no folder above the root is
 *     one everyone may write to unless only their owners may remove what
 *     it holds (the sticky bit, as /tmp has), and the root is none that
 *     everyone may write to.  The one exception: where everyone may change
 *     or replace the running program's own file too, such a folder is
 *     taken, since refusing it protects nothing.  A link whose owner is not
 *     trusted may be retargeted later: the root is then printed as the
 *     system reaches it, no link left on it, and judged so.  A hit whose
 *     link is followed names no answer, and the walk judges the hit it
 *     reaches.  Trusted are the user the program acts as, the system (the
 *     superuser; SYSTEM, Administrators, TrustedInstaller) and the owner of
 *     the running program's own file, asked of the file the system runs.
 *     A file whose owner cannot be told is trusted only on a volume that
 *     keeps no owners and holds the running program's own file too, told
 *     for certain: by a name unique on the machine, never on another
 *     machine's volume.  A hit that fails ends the walk from the program
 *     (nothing above it is probed): one line on standard error names the
 *     file passed over and why, and the system's record (rule 7), then the
 *     fallbacks, decide.
 *     A probe the system cannot answer (a reason other than no such file,
 *     no folder or no permission: EOVERFLOW, EIO, a loop of links on the
 *     way) ends the search as a refused input does: one line names the
 *     path and the reason, and the status is 2.  It says nothing of
 *     whether the locator is there, and the walk, the record or the
 *     fallbacks would go on to a wrong answer.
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
 *     (rules 1 to 6) finds no locator or passes its hit over, or argv[0]
 *     was a bare name and the "PATH" entry found is another file than the
 *     running program (the identity check), the walk starts from the file
 *     the system says is running, by the same rules.  Its answer is taken
 *     only when it sits in an installation's layout.  A record the walk
 *     would read as another path (a '\' in a POSIX name) is not walked.
 *     INFindInstallation, given a path by its caller, never asks.
 *  8. When nothing is found: "QUORVEL_INSTALL_DIR" names the type
 *     directory; else "MORENV" names a file two levels below it (root/
 *     share/<type>/<dir>/file); else the working directory is the type
 *     directory.  Each is made full first.  The two variables are the
 *     user's own word and are not judged; the working directory's root is
 *     judged by rule 4, and when it fails the search ends with nothing
 *     found (status 2).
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

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "paths/directories_internal.h"
#include "locator/installation_values_internal.h"
#include "paths/path_core.h"
#include "paths/path_texts_internal.h"
#include "platform/platform.h"
#include "quorvel/directories.h"
#include "quorvel/path_texts.h"
#include "quorvel/status.h"
#include "locator/search_path.h"
#include "locator/symbolic_links.h"
#include "runtime/textcopy.h"
#include "locator/trace.h"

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
  PLOwner programOwner;    /* the owner of the running program's file, its volume */
  unsigned programWriters; /* who besides that owner may write to the file */
  char program[FN_PATH_SIZE]; /* the running program's file, as the system records it */
};

/* One search's state: the tool runs one search a process, the suite's
 * programs one each; a search starts it afresh. */
struct Search {
  bool privileged;            /* the process runs with rights its caller lacks */
  INLinkHops hops;            /* links followed in the current walk */
  INSearchPath walkedStart;   /* the last walk's full start path, not walked twice */
  Trust trust;                /* owners learnt for rule 4 */
  bool unanswered;            /* a probe the system could not answer ended it */
};

Search search;

/* The rules, in the order they run. */
bool startFromPath(char *candidate, const char *name, PLFileIdentity *identity);
Walk walkFromStart(INSearchPath *found, const char *path, bool onlyLayout);
bool probeUpwards(INSearchPath *path, PLOwner *hitOwner);
bool isTrustedHit(const char *hit, const PLOwner &hitOwner, const char *typeDirectory);
bool isTrustedRootLookup(INSearchPath *typeDirectory);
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
    /* A hit passed over gives nothing: the record still may. */
    if (walk != Walk::found && record == Record::whenNothingFound &&
        walkFromRecord(&found, walk == Walk::passedOver ? "a hit on the start path's walk was "
                                                          "passed over"
                                                        : "the start path led to no locator"))
      walk = Walk::found;
  } else {
    TRSay("no program file: nothing to walk from", nullptr);
    if (record == Record::whenNothingFound &&
        walkFromRecord(&found, "no program file was found"))
      walk = Walk::found;
  }
  if (walk != Walk::found && (search.unanswered || !fallBack(&found)))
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
  if (walkFromRecord(&found, "the program runs privileged") ||
      (!search.unanswered && fallBack(&found)))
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
  if (finding == FTFinding::unanswered) {
    INRefuseUnanswered(path, errno);
    return false;
  }
  TRSay(kind, " \"", path, "\": ", findingText(finding), nullptr);
  return finding == FTFinding::program;
}

/* Where the "PATH" entry at entry ends: at the next list separator, or on
 * the home platform the next one outside double quotes (windows.cpp,
 * decision 16); null when it is the last. */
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
 * home platform without its double quotes (decision 16).  Its length, or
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
 * skips an empty entry, as its command shell does (decision 16). */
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
    if (next == nullptr || search.unanswered)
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
  bool found = asWritten && searchPath(candidate, path, name, identity);
  if (!found && !search.unanswered)
    found = searchPath(candidate, path, program, identity);
  if (search.unanswered)
    return false; /* reported */
  if (!found)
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
    if (probeAt(path, p, INLocatorName, hitOwner) ||
        (!search.unanswered && probeAt(path, p, INTypeProbe, hitOwner)))
      return true;
    if (search.unanswered)
      return false;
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
        return isTrustedRootLookup(path) ? Walk::found : Walk::passedOver;
      }
      strcpy(start.text, hit.text);
      follow = INFollowFirstLink(&start, &search.hops);
      if (follow == INFollow::noLink) {
        TRSay("\"", hit.text, "\" sits outside an installation's layout and no link is on its path",
              nullptr);
        return isTrustedRootLookup(path) ? Walk::found : Walk::passedOver;
      }
      /* A hit whose link is followed names no answer: the walk that
       * follows judges the hit it reaches, and that hit's root. */
    } else {
      if (search.unanswered)
        return Walk::refused;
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

/* The owner of the running program's own file, its volume and who may
 * write to it, asked of the system once; null when it cannot be told. */
const PLOwner *programOwner(void) {
  Trust &trust = search.trust;
  if (!trust.programOwnerAsked) {
    /* Asked of the file the system runs: the record's text, read back as a
     * path, may name another file (a '\' in a POSIX name). */
    trust.programOwnerAsked = true;
    trust.programOwnerKnown = PL.programOwner(&trust.programOwner, &trust.programWriters) == 0;
    int length = DRProgramPath(trust.program, sizeof trust.program);
    if (length < 0 || length >= static_cast<int>(sizeof trust.program))
      trust.program[0] = '\0';
  }
  return trust.programOwnerKnown ? &trust.programOwner : nullptr;
}

/* Whether the volume that keeps no owners and holds a file (its owner
 * owner) is, for certain, the one the running program's own file sits on:
 * that volume keeps no owners either, neither is another machine's, and
 * the names the system gives them, unique on the machine, are equal. */
bool isOnProgramsVolume(const PLOwner &owner) {
  const PLOwner *program = programOwner();
  return program != nullptr && owner.ownerless && program->ownerless && !owner.remote &&
         !program->remote && owner.volume[0] != '\0' &&
         strcmp(owner.volume, program->volume) == 0;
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
    return isOnProgramsVolume(owner);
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
  const PLOwner *program = programOwner();
  return program != nullptr && strcmp(owner.name, program->name) == 0;
}

/* What the user can do about a file passed over, by the reason the line
 * gives: one hint for a program that reads its caller's settings, one for
 * a privileged program, which reads none and so names no variable.  The
 * last row, with no reason, serves every reason not listed. */
struct PassOverHint {
  const char *reason;     /* as the line writes it; "owned by": an owner not trusted */
  const char *hint;       /* for a program that reads its caller's settings */
  const char *privileged; /* for a privileged program */
};

const PassOverHint passOverHints[] = {
    {"owned by",
     "choose the installation you mean with QUORVEL_INSTALL_DIR=<type directory>, or, if you "
     "trust its owner, give it to yourself or to the system",
     "a privileged program trusts only the system and its own file's owner: have an "
     "administrator give it to one of them"},
    {"its owner cannot be told",
     "choose the installation you mean with QUORVEL_INSTALL_DIR=<type directory>, or keep the "
     "installation where the system records owners",
     "have an administrator install the program where the system records owners"},
    {"it sits on a volume that keeps no owners, not the running program's",
     "start the suite's programs from that volume, or choose the installation you mean with "
     "QUORVEL_INSTALL_DIR=<type directory>",
     "have an administrator keep the program and its installation on one volume"},
    {"it sits on another machine's volume, which keeps no owners",
     "copy the installation to a volume of this machine, or choose the installation you mean "
     "with QUORVEL_INSTALL_DIR=<type directory>",
     "have an administrator install the program on a volume of this machine"},
    {"everyone may write to it and remove or replace what it holds",
     "install under folders only their owners may change (a folder every user shares must "
     "let only owners remove what it holds, as the sticky bit, chmod +t, does on /tmp), or "
     "choose the installation you mean with QUORVEL_INSTALL_DIR=<type directory>",
     "have an administrator take write access from everyone on that folder, or set its sticky "
     "bit"},
    {"everyone may write to it",
     "take write access from everyone on that folder or install elsewhere, or choose the "
     "installation you mean with QUORVEL_INSTALL_DIR=<type directory>",
     "have an administrator take write access from everyone on that folder"},
    {nullptr,
     "choose the installation you mean with QUORVEL_INSTALL_DIR=<type directory>; "
     "QUORVEL_TRACE=1 shows the whole search",
     "a privileged program takes only an installation the system or its own file's owner "
     "owns: ask an administrator"},
};

/* Writes the hint for a file passed over for reason. */
void hintPassedOver(const char *reason) {
  const PassOverHint *row = passOverHints;
  while (row->reason != nullptr && strcmp(row->reason, reason) != 0)
    row++;
  TRHint(search.privileged ? row->privileged : row->hint, nullptr);
}

/* Says on standard error, and in the trace, that file was passed over:
 * for its owner, when owner is given, else for why; then what the user
 * can do about it. */
bool passOver(const char *file, const char *why, const PLOwner *owner = nullptr) {
  if (owner != nullptr && owner->name[0] != '\0') {
    TRWarn("passed over \"", file, "\": owned by ", owner->name,
           ", whom this program does not trust", nullptr);
    hintPassedOver("owned by");
    return false;
  }
  if (owner != nullptr)
    why = !owner->ownerless ? "its owner cannot be told"
          : owner->remote   ? "it sits on another machine's volume, which keeps no owners"
                            : "it sits on a volume that keeps no owners, not the running "
                              "program's";
  TRWarn("passed over \"", file, "\": ", why, nullptr);
  hintPassedOver(why);
  return false;
}

/* The one exception to a folder everyone may write to (folder, the root
 * when isRoot, for the trace): everyone may change or replace the running
 * program's own file too, as in a folder made where every user may make
 * one, which inherits that right.  Refusing the folder then protects
 * nothing, and only breaks the installation.  Change or replace: the file is writable by everyone,
 * or its folder is one everyone may write to whose entries others may
 * remove (no sticky bit).  Never for a privileged program. */
bool everyoneMayReplaceProgram(const char *folder, bool isRoot) {
  if (search.privileged || programOwner() == nullptr)
    return false;
  const char *program = search.trust.program;
  bool replaceable = (search.trust.programWriters & PL_EVERYONE_WRITES) != 0;
  /* A record that holds '\' on POSIX names another folder when read as a
   * path: its own folder is not judged. */
  if (!replaceable && program[0] != '\0' &&
      !(PLNativeSeparator != '\\' && strchr(program, '\\') != nullptr)) {
    char holder[FN_PATH_SIZE];
    strcpy(holder, program);
    PLOwner owner;
    unsigned writers = 0;
    replaceable = FNParentKeepingRoot(holder) && PL.fileOwner(holder, &owner, &writers) == 0 &&
                  (writers & (PL_EVERYONE_WRITES | PL_OWNERS_REMOVE)) == PL_EVERYONE_WRITES;
  }
  if (replaceable)
    TRSay(isRoot ? "root \"" : "folder \"", folder, "\": everyone may write to it, but also "
          "change or replace the running program's own file \"", program, "\": taken", nullptr);
  return replaceable;
}

} // namespace

/* A probe the system could not answer: not a file passed over but the
 * search's end, reported beside them. */
void quorvel::internal::INRefuseUnanswered(const char *path, int reason) {
  search.unanswered = true;
  TRWarn("cannot probe \"", path, "\": ", strerror(reason), nullptr);
  TRHint("the system could not say whether this file is there (a loop of symbolic links on "
         "the way, a failing disk or network share): mend that, or start the program by a "
         "path that avoids it", nullptr);
  SYExit(2);
}

namespace {

/* Whether the folder at path (links followed) has a trusted owner.  The
 * root must not be one everyone may write to; a folder above it may be,
 * when only their owners may remove what it holds (/tmp).  Either is taken
 * all the same under the one exception. */
bool isTrustedFolder(const char *path, bool isRoot) {
  PLOwner owner;
  unsigned writers = 0;
  if (PL.fileOwner(path, &owner, &writers) != 0)
    return passOver(path, "its owner cannot be told");
  if (!isTrustedOwner(owner))
    return passOver(path, nullptr, &owner);
  bool everyoneWrites = (writers & PL_EVERYONE_WRITES) != 0;
  bool ownersRemove = (writers & PL_OWNERS_REMOVE) != 0;
  if (everyoneWrites && (isRoot || !ownersRemove) && everyoneMayReplaceProgram(path, isRoot))
    return true;
  if (isRoot && everyoneWrites)
    return passOver(path, "everyone may write to it");
  if (everyoneWrites && !ownersRemove)
    return passOver(path, "everyone may write to it and remove or replace what it holds");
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

/* The system's lookup of a root, component by component from the file
 * system's root, each link replaced by its target as the system reads it. */
struct RootLookup {
  INSearchPath reached;    /* the folders looked up so far: no link among them */
  char rest[2 * FN_PATH_SIZE]; /* what is still to be looked up */
  int links;               /* links met */
  bool respelled;          /* a link with an untrusted owner was met */
};

/* lookup->rest := text, a separator and the rest; false when it does not
 * fit. */
bool prependToRest(RootLookup *lookup, const char *text) {
  char joined[sizeof lookup->rest];
  size_t length = 0;
  joined[0] = '\0';
  const char separator[2] = {'/', '\0'};
  if (!appendIfFits(joined, &length, sizeof joined, text) ||
      (lookup->rest[0] != '\0' &&
       !(appendIfFits(joined, &length, sizeof joined, separator) &&
         appendIfFits(joined, &length, sizeof joined, lookup->rest))))
    return false;
  memcpy(lookup->rest, joined, length + 1);
  return true;
}

/* Takes the next component off lookup->rest into component (INSearchLimit
 * bytes); false when none is left. */
bool nextComponent(RootLookup *lookup, char *component) {
  const char *at = lookup->rest;
  while (FNIsSeparator(*at))
    at++;
  const char *end = at;
  while (*end != '\0' && !FNIsSeparator(*end))
    end++;
  size_t size = static_cast<size_t>(end - at);
  if (size == 0) {
    lookup->rest[0] = '\0';
    return false;
  }
  size_t kept = size < INSearchLimit ? size : INSearchLimit - 1; /* longer: refused below */
  memcpy(component, at, kept);
  component[kept] = '\0';
  memmove(lookup->rest, end, strlen(end) + 1);
  return true;
}

/* Whether nothing but separators and "." is left to look up. */
bool isLastComponent(const RootLookup &lookup) {
  for (const char *at = lookup.rest; *at != '\0'; at++)
    if (!FNIsSeparator(*at) && !(*at == '.' && (at[1] == '\0' || FNIsSeparator(at[1])) &&
                                  (at == lookup.rest || FNIsSeparator(at[-1]))))
      return false;
  return true;
}

/* One link met on the lookup, at path: its own owner judged, its target
 * put in front of what is left.  A link whose owner the program does not
 * trust is still followed, as the system follows it, but its spelling is
 * not printed: whoever owns it could make it lead elsewhere later. */
bool followLinkOnLookup(RootLookup *lookup, const char *path, const char *target,
                        const char *root) {
  if (++lookup->links > INMaxLinkHops)
    return passOver(root, "its lookup meets more than 40 symbolic links");
  unsigned mode;
  PLFileIdentity id;
  PLOwner owner;
  if (PL.fileStatus(path, &mode, &id, &owner) != 0)
    return passOver(root, "its lookup leads nowhere");
  if (!isTrustedOwner(owner) && !lookup->respelled) {
    lookup->respelled = true;
    TRSay("link \"", path, "\" on the lookup of root \"", root,
          "\" has an owner this program does not trust: the root is printed as the system "
          "reaches it",
          nullptr);
  }
  if (!prependToRest(lookup, target))
    return passOver(root, "its lookup is too long to follow");
  if (FNIsRooted(lookup->rest)) {
    size_t rootLength = FNRootLength(lookup->rest, PLShareRoots);
    if (rootLength >= INSearchLimit)
      return passOver(root, "its lookup is too long to follow");
    memcpy(lookup->reached.text, lookup->rest, rootLength);
    lookup->reached.text[rootLength] = '\0';
    memmove(lookup->rest, lookup->rest + rootLength, strlen(lookup->rest + rootLength) + 1);
  }
  return true;
}

/* Rule 4, for the root a taken hit or the working directory gives: the
 * system's whole lookup of it, from the file system's root down along the
 * spelling the values will print, every link followed as the system
 * follows it.  Each link and each folder met has a trusted owner; no
 * folder above the root is one everyone may write to unless only their
 * owners may remove what it holds, and the root is none everyone may write
 * to.  Where a link has an owner the program does not trust, the root is
 * printed as the system reaches it, no link left on it, and typeDirectory
 * is rewritten so. */
bool isTrustedRootLookup(INSearchPath *typeDirectory) {
  INSearchPath root;
  strcpy(root.text, typeDirectory->text);
  FNParentKeepingRoot(root.text);
  FNParentKeepingRoot(root.text);
  size_t rootLength = FNRootLength(root.text, PLShareRoots);
  if (rootLength == 0)
    return passOver(root.text, "it is no full path");
  static RootLookup lookup; /* one search at a time; 3 KB kept off the stack */
  lookup = RootLookup{};
  memcpy(lookup.reached.text, root.text, rootLength);
  lookup.reached.text[rootLength] = '\0';
  strcpy(lookup.rest, root.text + rootLength);
  char separator = FNSeparatorOf(root.text) != 0 ? FNSeparatorOf(root.text) : '/';
  char component[INSearchLimit];
  char target[FN_PATH_SIZE];
  if (!isTrustedFolder(lookup.reached.text, isLastComponent(lookup)))
    return false;
  while (nextComponent(&lookup, component)) {
    if (strcmp(component, ".") == 0)
      continue;
    if (strcmp(component, "..") == 0) {
      FNParentKeepingRoot(lookup.reached.text); /* no link on it: its own parent */
      continue;
    }
    size_t length = strlen(lookup.reached.text);
    bool needsSeparator = !FNIsSeparator(lookup.reached.text[length - 1]);
    if (length + needsSeparator + strlen(component) >= INSearchLimit)
      return passOver(root.text, "its lookup is too long to follow");
    if (needsSeparator)
      lookup.reached.text[length++] = separator;
    strcpy(lookup.reached.text + length, component);
    int linkLength = DRReadLink(lookup.reached.text, target, sizeof target);
    if (linkLength >= static_cast<int>(sizeof target))
      return passOver(root.text, "a link on its lookup is too long to read");
    if (linkLength >= 0) {
      char link[sizeof lookup.reached.text];
      strcpy(link, lookup.reached.text);
      FNParentKeepingRoot(lookup.reached.text);
      if (!followLinkOnLookup(&lookup, link, target, root.text))
        return false;
      continue;
    }
    bool last = isLastComponent(lookup);
    const char *named = last && !lookup.respelled ? root.text : lookup.reached.text;
    if (!isTrustedFolder(named, last))
      return false;
  }
  if (lookup.respelled) {
    /* The values are joined from the root the system reaches. */
    char tail[sizeof typeDirectory->text];
    strcpy(tail, typeDirectory->text + strlen(root.text));
    size_t length = strlen(lookup.reached.text);
    if (length > 0 && FNIsSeparator(lookup.reached.text[length - 1]) && FNIsSeparator(tail[0]))
      lookup.reached.text[--length] = '\0';
    if (length + strlen(tail) >= INSearchLimit)
      return passOver(root.text, "its lookup is too long to follow");
    strcpy(typeDirectory->text, lookup.reached.text);
    strcat(typeDirectory->text, tail);
    strcpy(root.text, lookup.reached.text);
  }
  TRSay("root \"", root.text, "\": every link and folder on its lookup has an owner this "
        "program trusts",
        nullptr);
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
  if (PLNativeSeparator != '\\' && strchr(record, '\\') != nullptr) {
    /* '\' is a byte of a name to this system, and a separator to the walk:
     * walked, the record would name another file. */
    TRSay("the system's record of the running program \"", record,
          "\" holds '\\', which this system's names keep as a byte: not walked (", why, ")",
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
  FTFinding finding = file != nullptr ? FTFindProgram(file) : FTFinding::nothing;
  if (finding == FTFinding::unanswered) {
    INRefuseUnanswered(file, errno);
    return false;
  }
  if (finding == FTFinding::program || finding == FTFinding::notExecutable) {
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
  /* The working directory is where the user stands, not the user's word
   * for an installation: its root is judged as a taken hit's is. */
  if (!isTrustedRootLookup(found)) {
    SYExit(2); /* as a search that found nothing */
    return false;
  }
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
