/* locator.cpp - the installation locator: finding the installation a
 * program was started from, the five directory values, and the path
 * builders over them.
 *
 * Sections: state; helpers; locating the installation; builders.
 */
#include "quorvel/installation.h"

#include <stdio.h>
#include <string.h>

#include "platform/platform.h"
#include "quorvel/directories.h"
#include "quorvel/path_texts.h"
#include "quorvel/status.h"
#include "textcopy.h"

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

const char locatorName[] = "basefind.exe";
const char typeProbe[] = "pcb\\bin\\basefind.exe"; /* below a directory */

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

/* A separator first, or a drive and a separator (FNIsAbsolute would also
 * take a ':' further on for a drive). */
bool isRooted(const char *path) {
  bool separatorFirst = path[0] == '/' || path[0] == '\\';
  bool driveRoot = path[0] != '\0' && path[1] == ':' && (path[2] == '/' || path[2] == '\\');
  return separatorFirst || driveRoot;
}

/* Writes probe after p in the search buffer and tests it. */
bool probeAt(char *search, char *p, const char *probe) {
  if (static_cast<size_t>(p + 1 - search) + strlen(probe) >= searchSize)
    return false;
  strcpy(p + 1, probe);
  return FTIsExecutable(search) != 0;
}

/* One component up, like FNParent, but a root stays whole: FNParent gives
 * "" for /a and C: for C:\a, whose full paths would be the working
 * directory rather than the root. */
void parentKeepingRoot(char *path) {
  char style = FNSeparatorOf(path);
  if (FNParent(path) == nullptr)
    return;
  size_t length = strlen(path);
  if (length == 0 || path[length - 1] == ':') {
    path[length] = style;
    path[length + 1] = '\0';
  }
}

/* Walks up from the program's directory, probing for the locator beside
 * it and for pcb\bin\basefind.exe below each directory.  On success the
 * search buffer holds the type directory. */
bool walkUp(char *search) {
  /* The last separator of either kind: a path such as
   * C:/inst\tools\pcb\bin\basefind.exe is walked from its own directory. */
  char *p = FNLastSeparator(search, 0);
  while (p != nullptr) {
    if (probeAt(search, p, locatorName) || probeAt(search, p, typeProbe)) {
      parentKeepingRoot(search);
      parentKeepingRoot(search);
      return true;
    }
    FNParent(search);
    FNParent(search);
    FNParent(search);
    *p = '\0';
    p = FNLastSeparator(search, 0);
  }
  return false;
}

/* Copies a fallback value into the search buffer, or refuses it. */
bool takeFallback(char *search, const char *value, const char *what) {
  if (copyIfFits(search, value, searchSize))
    return true;
  refuseTooLong(what);
  return false;
}

/* The type directory when the walk found nothing: "QUORVEL_INSTALL_DIR",
 * else the directory above a "MORENV" file, else the working directory.
 * False when the one that applies is too long or unknown. */
bool fallBack(char *search) {
  const char *install = PL.environment("QUORVEL_INSTALL_DIR");
  if (install != nullptr)
    return takeFallback(search, install, "QUORVEL_INSTALL_DIR");
  const char *morenv = PL.environment("MORENV");
  if (morenv != nullptr && FTIsRegular(morenv)) {
    char directory[FN_PATH_SIZE];
    bool split = FNSplit(morenv, nullptr, directory, nullptr, nullptr, nullptr) == 0;
    if (!takeFallback(search, split ? directory : morenv, "MORENV"))
      return false;
    FNParent(search);
    return true;
  }
  const char *current = DRCurrent(nullptr);
  if (current[0] == '\0')
    return false; /* unreadable: already reported, and nothing to go on */
  return takeFallback(search, current, "The working directory");
}

/* Sets one directory value to a heap copy of text. */
void setValue(char **value, const char *text) { *value = heapCopy(text); }

/* Joins root, tree ("share" or "tools") and type into search. */
void joinTree(char *search, char *work, const char *tree) {
  FNJoin(work, kelRoot, tree);
  FNJoin(search, work, kelType);
}

/* The "PATH" candidate for one entry.  An empty entry stands for the
 * current directory and gives the program alone; every other entry, the
 * last one included even when empty, gets "/" and the program, whatever
 * separator it already ends with.  False when it does not fit. */
bool pathCandidate(char *candidate, const char *entry, size_t length,
                   bool last, const char *program) {
  if (length == 0 && !last)
    return copyIfFits(candidate, program, nameSize);
  size_t programLength = strlen(program);
  if (length + 1 + programLength >= nameSize)
    return false;
  memcpy(candidate, entry, length);
  candidate[length] = '/';
  memcpy(candidate + length + 1, program, programLength + 1);
  return true;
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
  if (strchr(name, '/') != nullptr || strchr(name, '\\') != nullptr) {
    if (strlen(name) >= nameSize)
      refuseTooLong("The program path");
    else
      INFindInstallation(name);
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

  const char *path = PL.environment("PATH");
  if (path == nullptr || path[0] == '\0') {
    INFatal("Unable to get the PATH environment variable.\n");
    return 0;
  }

  char candidate[nameSize];
  const char *found = ".";
  for (const char *entry = path;;) {
    const char *next = strchr(entry, PLPathListSeparator);
    size_t length = next != nullptr ? static_cast<size_t>(next - entry) : strlen(entry);
    /* An entry too long to form a candidate is passed over. */
    if (pathCandidate(candidate, entry, length, next == nullptr, program) &&
        FTIsExecutable(candidate)) {
      found = candidate;
      break;
    }
    if (next == nullptr)
      break;
    entry = next + 1;
  }
  INFindInstallation(found);
  return 0;
}

void INFindInstallation(const char *path) {
  char search[searchSize], work[searchSize];
  /* A relative program path is made absolute first: walking up a relative
   * path would stop at its first component and take that for the root, and
   * a program found in the working directory has no directory part at all.
   * "." means that no program file was found. */
  char full[FN_PATH_SIZE];
  if (strlen(path) < sizeof search && path[0] != '\0' && strcmp(path, ".") != 0 &&
      !FNIsAbsolute(path))
    path = DRFullPath(full, path);
  if (!copyIfFits(search, path, sizeof search)) {
    refuseTooLong("The program path");
    return;
  }
  if (!walkUp(search) && !fallBack(search))
    return;
  /* R/tools/T/ names the type T, as R/tools/T does. */
  FNTrimSeparators(search);

  char type[FN_PATH_SIZE];
  FNSplit(search, nullptr, nullptr, nullptr, type, nullptr);
  setValue(&kelType, type);

  strcpy(work, search);
  parentKeepingRoot(work);
  parentKeepingRoot(work);
  setValue(&kelRoot, DRFullPath(nullptr, work));
  if (kelRoot == nullptr || kelType == nullptr)
    return; /* out of memory: the builders find no base and give null */
  /* DRFullPath gives its input back when the working directory cannot be
   * read or the full path does not fit: a relative root names no place. */
  if (!isRooted(kelRoot)) {
    fputs("The installation root cannot be made absolute.\n", stderr);
    SYExit(1);
    return;
  }
  if (strlen(kelRoot) + strlen("share") + strlen(kelType) + 3 > sizeof search) {
    refuseTooLong("The installation root");
    return;
  }

  joinTree(search, work, "share");
  setValue(&kelShare, search);
  joinTree(search, work, "tools");
  setValue(&kelTools, search);
  FNJoin(search, "share", kelType);
  setValue(&kelRShare, search);
}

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
  const char *labels[] = {"kelShare  = %s\n", "kelRShare = %s\n", "kelTools  = %s\n",
                          "kelRoot   = %s\n", "kelType   = %s\n"};
  const char *values[] = {kelShare, kelRShare, kelTools, kelRoot, kelType};
  for (int i = 0; i < 5; i++)
    printf(labels[i], values[i] != nullptr ? values[i] : "");
}

} // extern "C"
