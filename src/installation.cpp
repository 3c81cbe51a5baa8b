/* installation.cpp - the installation locator: finding the installation a
 * program was started from, the five directory values, and the path
 * builders over them.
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
 *     the \\?\ form is read as its plain form.
 *  3. From the program's directory upwards, every directory is probed for
 *     basefind.exe beside it and pcb\bin\basefind.exe below it, up to and
 *     including the root (a drive's C:\, a share's \\server\share\, or /),
 *     never above it.  The first hit gives the type directory: two levels
 *     above the hit.
 *  4. The layout test: a type directory whose parent is named tools
 *     (root/tools/<type>) sits in an installation's layout, and the hit is
 *     taken as it is, link or not, with no read-link call: a locator linked
 *     in from a shared store keeps the installation it sits in, and a root
 *     reached through a link keeps the spelling it was given.
 *  5. The link rule: a hit outside the layout, and a start path whose walk
 *     finds nothing, are checked for symbolic links component by
 *     component: the file first, then its folders from the nearest
 *     upwards.  The first link found is followed one hop and the walk
 *     starts again from the result.  A relative target is read against the
 *     folder the link really sits in (that folder's own links resolved
 *     first, from the root down), as the system reads it, not against the
 *     spelling that led there.  With no link on its path, a hit is taken
 *     where it sits.  At most 40 hops in one walk; a loop, a dangling link
 *     or more hops end the walk with nothing found.
 *  6. The system's record of the running program: when argv[0]'s route
 *     (rules 1 to 5) finds no locator, or argv[0] was a bare name and the
 *     "PATH" entry found is another file than the running program (the
 *     identity check), the walk starts from the file the system says is
 *     running, by the same rules.  Its answer is taken only when it sits in
 *     an installation's layout.  INFindInstallation, given a path by its
 *     caller, never asks.
 *  7. When nothing is found: "QUORVEL_INSTALL_DIR" names the type
 *     directory; else "MORENV" names a file two levels below it (root/
 *     share/<type>/<dir>/file); else the working directory is the type
 *     directory.  Each is made full first.
 *  8. The root is two levels above the type directory; the values are
 *     joined from it.
 *
 * The locator reaches the file system and the environment by one road: the
 * directory service and file tests (directories.h, directories_internal.h).
 * They carry what every program of the suite must see alike: the directory
 * hooks, the home directory text's separator style in full paths, the
 * "getwd error" report.  Only the heap comes straight from the platform
 * table, as in every module.
 *
 * Sections: state; helpers; locating the installation; builders.
 */
#include "quorvel/installation.h"

#include <stdio.h>
#include <string.h>

#include "directories_internal.h"
#include "path_core.h"
#include "platform/platform.h"
#include "quorvel/directories.h"
#include "quorvel/path_texts.h"
#include "quorvel/status.h"
#include "textcopy.h"
#include "trace.h"

/* ---- State ------------------------------------------------------------- */

/* The header gives every public name C linkage.  Heap copies, set by
 * INFindInstallation and kept for the process. */
char *kelRoot;   /* absolute installation root */
char *kelShare;  /* root/share/type */
char *kelTools;  /* root/tools/type */
char *kelRShare; /* share/type */
char *kelType;   /* name of the type directory */

namespace {

constexpr size_t nameSize = 1024;   /* candidate path; name with ".exe" */
constexpr size_t searchSize = 512;  /* search buffer, type name, work area */
constexpr int maxLinkHops = 40;     /* symbolic links followed in one search */

const char locatorName[] = "basefind.exe";
const char typeProbe[] = "pcb\\bin\\basefind.exe"; /* below a directory */
const char toolsName[] = "tools"; /* the parent of a type directory */

/* The search buffer: a path that fits searchSize, and room after it for the
 * longer probe, so that every level of a path that fits is probed. */
constexpr size_t searchRoom = searchSize + sizeof typeProbe;

/* The labels of the five directory values, in the order of the listing. */
const char *const listingLabels[] = {"kelShare  = ", "kelRShare = ", "kelTools  = ",
                                     "kelRoot   = ", "kelType   = "};

/* One path builder: a reusable buffer and its capacity. */
struct Builder {
  char *buffer;
  int capacity;
};

/* Each builder's result stays valid until that builder is called again. */
Builder shareBuilder, shareBuilder2, toolsBuilder, relShareBuilder, rootBuilder;

} // namespace

/* ---- Helpers ----------------------------------------------------------- */

namespace {

/* An input beyond the locator's fixed buffers is refused, never cut: a cut
 * path would name another place.  SYExit returns only while exit handlers
 * run; the callers then give up the search. */
void refuseTooLong(const char *what) {
  fprintf(stderr, "%s is too long to search for the installation.\n", what);
  SYExit(2);
}

/* The full, tidy form of path, by DRFullPath's lexical rules: path itself
 * when it is absolute and tidy already (its spelling, separators included,
 * is kept), else the full path in out (FN_PATH_SIZE bytes).  Null when it
 * cannot be made full (no working directory, or too long). */
const char *fullForm(const char *path, char *out) {
  /* Rooted as the system reads it: a ':' further on is no drive, and on
   * POSIX a leading pair of separators is one. */
  bool leadingPair = FNIsSeparator(path[0]) && FNIsSeparator(path[1]);
  if (FNRootLength(path, PLShareRoots) > 0 && FNIsTidy(path) && (PLShareRoots || !leadingPair))
    return path;
  if (strlen(path) >= FN_PATH_SIZE)
    return nullptr;
  DRFullPath(out, path);
  return FNIsRooted(out) ? out : nullptr;
}

/* fullForm, or path as given when it cannot be made full. */
const char *fullFormOrGiven(const char *path, char *out) {
  const char *full = fullForm(path, out);
  return full != nullptr ? full : path;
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

/* Tests path as a program, with a trace line of what kind; id, when
 * given, receives the file's identity. */
bool isProgram(const char *path, const char *kind, PLFileIdentity *id = nullptr) {
  FTFinding finding = FTFindProgram(path, id);
  TRSay(kind, " \"", path, "\": ", findingText(finding), nullptr);
  return finding == FTFinding::program;
}

/* Writes probe after p in the search buffer and tests it. */
bool probeAt(char *search, char *p, const char *probe) {
  if (static_cast<size_t>(p + 1 - search) + strlen(probe) >= searchRoom)
    return false;
  strcpy(p + 1, probe);
  return isProgram(search, "probe");
}

/* Probes from the directory of the path in search (searchRoom bytes)
 * upwards, for the locator beside it and for pcb\bin\basefind.exe below
 * each directory, every level once.  True with search holding the probe
 * that hit. */
bool probeUpwards(char *search) {
  /* The last separator of either kind: a path such as
   * C:/inst\tools\pcb\bin\basefind.exe is walked from its own directory. */
  size_t root = FNRootLength(search, PLShareRoots);
  char *p = FNLastSeparator(search, 0);
  /* Never above the root: \\server\x is no directory, nor is the working
   * drive's root for a start on a share. */
  while (p != nullptr && static_cast<size_t>(p + 1 - search) >= root) {
    if (probeAt(search, p, locatorName) || probeAt(search, p, typeProbe))
      return true;
    *p = '\0'; /* the probe and the level are gone: one directory up */
    p = FNLastSeparator(search, 0);
  }
  return false;
}

/* True when the type directory's parent is named tools: root/tools/<type>. */
bool inInstallationLayout(const char *typeDirectory) {
  char parent[searchRoom];
  strcpy(parent, typeDirectory);
  if (FNParent(parent) == nullptr)
    return false;
  const char *separator = FNLastSeparator(parent, 1);
  return strcmp(separator != nullptr ? separator + 1 : parent, toolsName) == 0;
}

/* The outcome of a walk, and of following a link. */
enum class Walk { found, nothing, refused };
enum class Follow { followed, noLink, ended, refused };

/* Links followed in this walk, against maxLinkHops. */
int linkHops;
/* The full start path of the last walk, so that a walk from the system's
 * record is not made again from the same path. */
char walkedStart[searchSize];

/* Reads the link at path into target (FN_PATH_SIZE bytes).  A target that
 * does not fit is refused, never cut. */
Follow readLinkAt(const char *path, char *target) {
  int length = DRReadLink(path, target, FN_PATH_SIZE);
  if (length < 0)
    return Follow::noLink;
  if (length >= FN_PATH_SIZE) {
    refuseTooLong("The target of a symbolic link");
    return Follow::refused;
  }
  return Follow::followed;
}

/* Counts one more hop; false, with a trace line, beyond the 40th. */
bool countHop(const char *link) {
  if (linkHops == maxLinkHops) {
    TRSay("\"", link, "\" is a symbolic link beyond the 40th: the walk ends", nullptr);
    return false;
  }
  linkHops++;
  return true;
}

/* path (searchSize bytes at least) := folder, a separator and target (target alone
 * when it is rooted or folder is null), then rest; made full and tidy.
 * False, after the refusal, when it does not fit. */
bool replaceWithTarget(char *path, const char *folder, const char *target, const char *rest) {
  char joined[FN_PATH_SIZE], full[FN_PATH_SIZE];
  size_t length = 0;
  joined[0] = '\0';
  const char separator[2] = {FNSeparatorOf(path) != 0 ? FNSeparatorOf(path) : '/', '\0'};
  bool fits = true;
  if (folder != nullptr && !FNIsRooted(target))
    fits = appendIfFits(joined, &length, sizeof joined, folder) &&
           ((length > 0 && FNIsSeparator(joined[length - 1])) ||
            appendIfFits(joined, &length, sizeof joined, separator));
  fits = fits && appendIfFits(joined, &length, sizeof joined, target) &&
         appendIfFits(joined, &length, sizeof joined, rest);
  const char *result = fits ? fullForm(joined, full) : nullptr;
  if (result == nullptr || !copyIfFits(path, result, searchSize)) {
    refuseTooLong("The target of a symbolic link");
    return false;
  }
  return true;
}

/* Resolves every symbolic link of folder (full and tidy, in searchRoom
 * bytes) in place, component by component from the root down, as the system
 * reads it: a link's relative target is read against the folder the link
 * really sits in, whose links are resolved already. */
Follow resolveFolder(char *folder) {
  char target[FN_PATH_SIZE], rest[searchRoom];
  size_t at = FNRootLength(folder, PLShareRoots);
  while (folder[at] != '\0') {
    size_t end = at;
    while (FNIsSeparator(folder[end]))
      end++;
    while (folder[end] != '\0' && !FNIsSeparator(folder[end]))
      end++;
    strcpy(rest, folder + end);
    folder[end] = '\0';
    Follow link = readLinkAt(folder, target);
    if (link == Follow::refused)
      return link;
    if (link == Follow::noLink) {
      strcpy(folder + end, rest);
      at = end;
      continue;
    }
    if (!countHop(folder))
      return Follow::ended;
    char linkName[searchRoom];
    strcpy(linkName, folder);
    folder[at] = '\0'; /* the folder the link sits in, free of links */
    if (!replaceWithTarget(folder, folder, target, rest))
      return Follow::refused;
    TRSay("folder \"", linkName, "\" is a symbolic link to \"", target, "\": reading on from \"",
          folder, "\"", nullptr);
    at = FNRootLength(folder, PLShareRoots); /* the target's own links from the root */
  }
  return Follow::followed;
}

/* Follows the first symbolic link on path (searchRoom bytes, as a probe's
 * hit may be longer than a start path): path itself,
 * then its folders from the nearest upwards.  Followed: path names the
 * same file through the link's target, read against the folder the link
 * really sits in. */
Follow followFirstLink(char *path) {
  char link[searchRoom], target[FN_PATH_SIZE];
  strcpy(link, path);
  size_t root = FNRootLength(link, PLShareRoots);
  for (;;) {
    if (strlen(link) <= root)
      return Follow::noLink;
    Follow found = readLinkAt(link, target);
    if (found == Follow::refused)
      return found;
    if (found == Follow::followed)
      break;
    if (!FNParentKeepingRoot(link))
      return Follow::noLink;
  }
  if (!countHop(link))
    return Follow::ended;
  size_t linkLength = strlen(link);
  char rest[searchRoom], folder[searchRoom];
  strcpy(rest, path + linkLength);
  strcpy(folder, link);
  if (!FNIsRooted(target)) {
    FNParentKeepingRoot(folder);
    Follow resolved = resolveFolder(folder);
    if (resolved != Follow::followed)
      return resolved;
  }
  if (!replaceWithTarget(path, folder, target, rest))
    return Follow::refused;
  if (rest[0] == '\0')
    TRSay("\"", link, "\" is a symbolic link to \"", target, "\": following it to \"", path,
          "\"", nullptr);
  else
    TRSay("folder \"", link, "\" is a symbolic link to \"", target, "\": following it to \"",
          path, "\"", nullptr);
  return Follow::followed;
}

/* Walks from the full program path in search (rules 3 to 5).  Found:
 * search holds the type directory, and inLayout says whether it sits in
 * an installation's layout. */
Walk walkFollowingLinks(char *search, bool *inLayout) {
  char path[searchRoom], hit[searchRoom];
  for (;;) {
    strcpy(path, search);
    Follow follow;
    if (probeUpwards(search)) {
      strcpy(hit, search);
      FNParentKeepingRoot(search);
      FNParentKeepingRoot(search);
      *inLayout = inInstallationLayout(search);
      if (*inLayout) {
        TRSay("\"", hit, "\" sits in an installation's layout", nullptr);
        return Walk::found;
      }
      strcpy(path, hit);
      follow = followFirstLink(path);
      if (follow == Follow::noLink) {
        TRSay("\"", hit, "\" sits outside an installation's layout and no link is on its path",
              nullptr);
        return Walk::found;
      }
    } else {
      follow = followFirstLink(path);
      if (follow == Follow::noLink)
        TRSay("the walk from \"", path, "\" found no locator", nullptr);
    }
    if (follow == Follow::refused)
      return Walk::refused;
    if (follow != Follow::followed)
      return Walk::nothing;
    strcpy(search, path);
  }
}

/* When the system's record of the running program is asked (rule 6). */
enum class Record { never, whenNothingFound, instead };

/* Makes the program path full and tidy (rule 2) and walks from it.  Found:
 * search holds the type directory; nothing also when the walk's answer
 * does not sit in an installation's layout and onlyLayout is set. */
Walk walkFromStart(char *search, const char *path, bool onlyLayout = false) {
  char full[FN_PATH_SIZE];
  /* Walking up a relative path would stop at its first component and take
   * that for the root, and "." or ".." components would be taken for
   * directories. */
  if (strlen(path) >= FN_PATH_SIZE) {
    refuseTooLong("The program path");
    return Walk::refused;
  }
  char plain[FN_PATH_SIZE];
  if (FNPlainForm(plain, sizeof plain, path) && strcmp(plain, path) != 0) {
    TRSay("program path \"", path, "\" read as \"", plain, "\"", nullptr);
    path = plain; /* \\?\C:\x is C:\x, whose levels the walk knows */
  }
  const char *start = fullForm(path, full);
  if (start == nullptr) {
    TRSay("program path \"", path, "\" cannot be made full: not walked", nullptr);
    return Walk::nothing;
  }
  TRSay("program path \"", path, "\", made full \"", start, "\"", nullptr);
  if (!copyIfFits(search, start, searchSize)) {
    refuseTooLong("The program path");
    return Walk::refused;
  }
  if (onlyLayout && strcmp(start, walkedStart) == 0) {
    TRSay("\"", start, "\" was walked already", nullptr);
    return Walk::nothing;
  }
  strcpy(walkedStart, start);
  linkHops = 0;
  bool inLayout = false;
  Walk walk = walkFollowingLinks(search, &inLayout);
  if (walk == Walk::found && onlyLayout && !inLayout) {
    TRSay("type directory \"", search, "\" is not in an installation's layout: not taken",
          nullptr);
    return Walk::nothing;
  }
  if (walk == Walk::found)
    TRSay("type directory \"", search, "\" from the walk", nullptr);
  return walk;
}

/* Rule 6: walks from the system's record of the running program.  True
 * with search holding a type directory in an installation's layout. */
bool walkFromRecord(char *search, const char *why) {
  char record[FN_PATH_SIZE];
  int length = DRProgramPath(record, sizeof record);
  if (length < 0) {
    TRSay("the system keeps no record of the running program (", why, ")", nullptr);
    return false;
  }
  if (length >= static_cast<int>(searchSize)) {
    TRSay("the system's record of the running program is too long to walk from (", why, ")",
          nullptr);
    return false;
  }
  TRSay("start path \"", record, "\" from the system's record of the running program: ", why,
        nullptr);
  Walk walk = walkFromStart(search, record, true);
  return walk == Walk::found;
}

/* The identity check of rule 6: false only when the system says the file
 * at candidate (whose identity is found) is not the running program. */
bool isRunningProgram(const char *candidate, const PLFileIdentity &found) {
  PLFileIdentity running;
  if ((found.volume == 0 && found.index == 0) || DRProgramIdentity(&running) != 0) {
    TRSay("whether \"", candidate, "\" is the running program cannot be told: taken", nullptr);
    return true;
  }
  bool same = found.volume == running.volume && found.index == running.index;
  TRSay("\"", candidate, same ? "\" is the running program" : "\" is not the running program",
        nullptr);
  return same;
}

void findInstallation(const char *path, Record record);

/* Copies a fallback value into the search buffer, or refuses it. */
bool takeFallback(char *search, const char *value, const char *what) {
  if (copyIfFits(search, value, searchSize))
    return true;
  refuseTooLong(what);
  return false;
}

/* Rule 7: the type directory when the walk found nothing: "QUORVEL_INSTALL_DIR",
 * else the directory above a "MORENV" file, else the working directory,
 * each made full first.  False when the one that applies is too long or
 * unknown. */
bool fallBack(char *search) {
  char full[FN_PATH_SIZE];
  const char *install = DREnvironment("QUORVEL_INSTALL_DIR");
  if (install != nullptr) {
    if (!takeFallback(search, fullFormOrGiven(install, full), "QUORVEL_INSTALL_DIR"))
      return false;
    TRSay("type directory \"", search, "\" from QUORVEL_INSTALL_DIR \"", install, "\"",
             nullptr);
    return true;
  }
  TRSay("QUORVEL_INSTALL_DIR is not set", nullptr);
  const char *morenv = DREnvironment("MORENV");
  const char *file = morenv != nullptr ? fullFormOrGiven(morenv, full) : nullptr;
  if (file != nullptr && FTIsRegular(file)) {
    char directory[FN_PATH_SIZE];
    bool split = FNSplit(file, nullptr, directory, nullptr, nullptr, nullptr) == 0;
    if (!takeFallback(search, split ? directory : file, "MORENV"))
      return false;
    FNParent(search);
    TRSay("type directory \"", search, "\" from MORENV \"", morenv, "\"", nullptr);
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
  if (!takeFallback(search, fullFormOrGiven(current, full), "The working directory"))
    return false;
  TRSay("type directory \"", search, "\" from the working directory", nullptr);
  return true;
}

/* Sets one directory value to a heap copy of text. */
void setValue(char **value, const char *text) { *value = heapCopy(text); }

/* Joins root, tree ("share" or "tools") and type into search. */
void joinTree(char *search, char *work, const char *tree) {
  FNJoin(work, kelRoot, tree);
  FNJoin(search, work, kelType);
}

/* The "PATH" candidate for one entry.  An empty entry stands for the
 * current directory and gives the program alone; so does an empty last
 * entry on POSIX (decision 1), while on the home platform the last entry,
 * even when empty, gets "/" and the program.  Every other entry gets "/"
 * and the program, whatever separator it already ends with.  False when it
 * does not fit. */
bool pathCandidate(char *candidate, const char *entry, size_t length,
                   bool last, const char *program) {
  if (length == 0 && (!last || PLPosixPathSearch))
    return copyIfFits(candidate, program, nameSize);
  size_t programLength = strlen(program);
  if (length + 1 + programLength >= nameSize)
    return false;
  memcpy(candidate, entry, length);
  candidate[length] = '/';
  memcpy(candidate + length + 1, program, programLength + 1);
  return true;
}

/* Looks for program along the "PATH" value; true with the program's path
 * in candidate (nameSize bytes) and its identity in *id. */
bool searchPath(char *candidate, const char *path, const char *program, PLFileIdentity *id) {
  for (const char *entry = path;;) {
    const char *next = strchr(entry, PLPathListSeparator);
    size_t length = next != nullptr ? static_cast<size_t>(next - entry) : strlen(entry);
    /* An entry too long to form a candidate is passed over. */
    if (pathCandidate(candidate, entry, length, next == nullptr, program) &&
        isProgram(candidate, "PATH candidate", id))
      return true;
    if (next == nullptr)
      return false;
    entry = next + 1;
  }
}

/* The five directory values in the order of the listing, "" for one not
 * set. */
void listingValues(const char *values[5]) {
  const char *set[] = {kelShare, kelRShare, kelTools, kelRoot, kelType};
  for (int i = 0; i < 5; i++)
    values[i] = set[i] != nullptr ? set[i] : "";
}

const char *build(Builder &builder, const char *base, const char *name) {
  return INBuildPath(&builder.buffer, &builder.capacity, base, name);
}

} // namespace

extern "C" {

/* ---- Locating the installation ----------------------------------------- */

void INFatal(const char *message) {
  /* Written as plain text: a message is never taken as a format. */
  fputs(message, stderr);
  SYExit(2);
}

int INRegisterProgram(const char *name) {
  /* INFatal and refuseTooLong return only while exit handlers run. */
  if (name == nullptr || name[0] == '\0') {
    INFatal("cannot register a NULL or empty program name.\n");
    return 0;
  }
  TRBegin(name);
  TRSay("start path \"", name, "\"", nullptr);
  if (strchr(name, '/') != nullptr || strchr(name, '\\') != nullptr) {
    if (strlen(name) >= nameSize)
      refuseTooLong("The program path");
    else
      findInstallation(name, Record::whenNothingFound);
    return 0;
  }

  char program[nameSize], extension[FN_PATH_SIZE];
  if (strlen(name) + 4 >= sizeof program ||
      FNSplit(name, nullptr, nullptr, nullptr, nullptr, extension) != 0) {
    refuseTooLong("The program name");
    return 0;
  }
  size_t length = strlen(name);
  memcpy(program, name, length);
  strcpy(program + length, extension[0] != '\0' ? "" : ".exe");

  const char *path = DREnvironment("PATH");
  if (path == nullptr || path[0] == '\0') {
    INFatal("Unable to get the PATH environment variable.\n");
    return 0;
  }

  /* Rule 1: on POSIX the name as written first, the file a shell ran, and
   * the name with ".exe" only when no entry holds that. */
  char candidate[nameSize];
  PLFileIdentity identity;
  bool asWritten = PLPosixPathSearch && extension[0] == '\0';
  bool found = (asWritten && searchPath(candidate, path, name, &identity)) ||
               searchPath(candidate, path, program, &identity);
  if (!found) {
    TRSay("no PATH entry holds the program", nullptr);
    findInstallation(".", Record::whenNothingFound);
    return 0;
  }
  findInstallation(candidate,
                   isRunningProgram(candidate, identity) ? Record::whenNothingFound
                                                         : Record::instead);
  return 0;
}

void INFindInstallation(const char *path) { findInstallation(path, Record::never); }

} // extern "C"

namespace {

void findInstallation(const char *path, Record record) {
  char search[searchRoom], work[searchSize];
  /* "." means that no program file was found. */
  bool found = false;
  walkedStart[0] = '\0';
  if (record == Record::instead) {
    found = walkFromRecord(search, "the PATH entry is another file");
  } else if (path[0] != '\0' && strcmp(path, ".") != 0) {
    Walk walk = walkFromStart(search, path);
    if (walk == Walk::refused)
      return;
    found = walk == Walk::found;
    if (!found && record == Record::whenNothingFound)
      found = walkFromRecord(search, "the start path led to no locator");
  } else {
    TRSay("no program file: nothing to walk from", nullptr);
    if (record == Record::whenNothingFound)
      found = walkFromRecord(search, "no program file was found");
  }
  if (!found && !fallBack(search))
    return;
  /* R/tools/T/ names the type T, as R/tools/T does. */
  FNTrimSeparators(search);

  char type[FN_PATH_SIZE];
  FNSplit(search, nullptr, nullptr, nullptr, type, nullptr);
  setValue(&kelType, type);

  strcpy(work, search);
  FNParentKeepingRoot(work);
  FNParentKeepingRoot(work);
  setValue(&kelRoot, DRFullPath(nullptr, work));
  if (kelRoot == nullptr || kelType == nullptr)
    return; /* out of memory: the builders find no base and give null */
  /* DRFullPath gives its input back when the working directory cannot be
   * read or the full path does not fit: a relative root names no place. */
  if (!FNIsRooted(kelRoot)) {
    fputs("The installation root cannot be made absolute.\n", stderr);
    SYExit(1);
    return;
  }
  if (strlen(kelRoot) + strlen("share") + strlen(kelType) + 3 > searchSize) {
    refuseTooLong("The installation root");
    return;
  }

  joinTree(search, work, "share");
  setValue(&kelShare, search);
  joinTree(search, work, "tools");
  setValue(&kelTools, search);
  FNJoin(search, "share", kelType);
  setValue(&kelRShare, search);
  const char *values[5];
  listingValues(values);
  for (int i = 0; i < 5; i++)
    TRSay(listingLabels[i], values[i], nullptr);
}

} // namespace

extern "C" {

/* ---- Builders ---------------------------------------------------------- */

const char *INBuildPath(char **buffer, int *capacity, const char *base,
                        const char *name) {
  if (name == nullptr)
    name = "";
  if (name[0] == '/')
    return name;
  if (base == nullptr)
    return nullptr; /* the installation is not known (yet) */
  size_t needed = strlen(base) + strlen(name) + 4;
  if (needed > static_cast<size_t>(*capacity)) {
    PL.release(*buffer);
    *buffer = needed <= 0x7FFFFFFF ? static_cast<char *>(PL.allocate(needed)) : nullptr;
    *capacity = *buffer != nullptr ? static_cast<int>(needed) : 0;
    if (*buffer == nullptr)
      return nullptr;
  }
  return FNJoin(*buffer, base, name);
}

const char *INShareFile(const char *name) { return build(shareBuilder, kelShare, name); }
const char *INShareFile2(const char *name) { return build(shareBuilder2, kelShare, name); }
const char *INToolsFile(const char *name) { return build(toolsBuilder, kelTools, name); }
const char *INRelShareFile(const char *name) { return build(relShareBuilder, kelRShare, name); }
const char *INRootFile(const char *name) { return build(rootBuilder, kelRoot, name); }

const char *INType(void) { return kelType; }

void INListDirs(void) {
  const char *values[5];
  listingValues(values);
  for (int i = 0; i < 5; i++)
    printf("%s%s\n", listingLabels[i], values[i]);
}

} // extern "C"
