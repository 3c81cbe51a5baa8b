// directories.cpp - the directory service (home directory text, working directory,
// full paths), the path texts that take the home directory text's separator style,
// and file tests.
//
// Sections: state; directory service; path texts in the home directory style; file
// tests; the locator's road; starting afresh.  Everything that touches the disk or the
// environment goes through the platform table PL.
#include "quorvel/directories.h"

#include <stdio.h>
#include <string.h>

#include "paths/directories_internal.h"
#include "paths/path_core.h"
#include "paths/path_texts_internal.h"
#include "platform/platform.h"
#include "quorvel/path_texts.h"
#include "quorvel/status.h"
#include "runtime/textcopy.h"

/* ---- State ------------------------------------------------------------- */

namespace {

struct DirectoryService {
  int initialised;           // set to 1 as DRInit starts
  const char *home;          // the home directory text, computed once
  DRReadDirHook readDir;     // replaces the system's working-directory call
  DRChangeDirHook changeDir; // replaces the system's change of directory
  const char *lastHomeCopy;  // DRComputeHome's last heap copy, kept for the process
};

DirectoryService directories; // zero-initialised: no start-up code runs

} // namespace

extern "C" {
char *CurrentDirBuffer;            /* 1024 bytes, allocated by DRInit */
char FullPathBuffer[FN_PATH_SIZE]; /* DRFullPath's result; home directory scratch */
}

namespace {

// The style of the home directory text; its first use starts the directory service.
char homeStyle() {
  const char *home = DRHome(nullptr);
  return home ? FNSeparatorOf(home) : 0;
}

// FNCompose's style for a directory with none: the home directory text's, else the
// system's own, since on POSIX a '\' would be a byte of the file's name.
char homeOrSystemStyle() {
  char style = homeStyle();
  return style != 0 ? style : PLNativeSeparator;
}

// The home directory text that stands in when the real one cannot be kept: its style
// alone, which is all the home directory text is used for.
const char *styleOnlyHome(char style) {
  return style == '\\' ? "\\" : style == '/' ? "/" : "";
}

// A heap copy of the home directory text, made once for each text: a text
// equal to the last copy is that copy, so repeated calls take no more heap.
// A copy, once given, lives for the process.  Null when none can be had.
const char *homeCopy(const char *text) {
  const char *last = directories.lastHomeCopy;
  if (last != nullptr && strcmp(last, text) == 0)
    return last;
  char *copy = heapCopy(text);
  if (copy != nullptr)
    directories.lastHomeCopy = copy;
  return copy;
}

// A folder is the same with or without a trailing separator: /tmp/ is /tmp.
// Only separators past the root go (/, C:\ and \\srv\share\ stay whole); on
// POSIX /a:/ is the folder a: in /.
void trimBeyondRoot(char *full) {
  size_t root = FNRootLength(full, PLShareRoots);
  size_t length = strlen(full);
  while (length > root && FNIsSeparator(full[length - 1]))
    full[--length] = '\0';
}

} // namespace

extern "C" {

/* ---- Directory service ------------------------------------------------- */

const char *DRInit(void) {
  directories.initialised = 1;
  if (CurrentDirBuffer == nullptr) {
    // Null only while exit handlers run; the readers then give "".
    CurrentDirBuffer =
        static_cast<char *>(SYMallocChecked(FN_PATH_SIZE, nullptr));
    if (CurrentDirBuffer != nullptr)
      CurrentDirBuffer[0] = '\0';
  }
  if (directories.home == nullptr)
    directories.home = DRComputeHome();
  return directories.home;
}

const char *DRComputeHome(void) {
  const char *home = PL.environment("HOME");
  if (home != nullptr) {
    if (strlen(home) >= FN_PATH_SIZE)
      return styleOnlyHome(FNSeparatorOf(home));
    // A copy outlives any later change of the environment; without one the
    // environment's own text stands.
    const char *copy = homeCopy(home);
    return copy != nullptr ? copy : home;
  }
  const char *drive = PL.environment("HOMEDRIVE");
  if (drive == nullptr)
    return styleOnlyHome(PLNativeSeparator);
  const char *homePath = PL.environment("HOMEPATH");
  if (homePath == nullptr)
    homePath = "";
  // Composed in a buffer of its own: FullPathBuffer holds a DRFullPath result
  // that must stay until the next DRFullPath.
  char composed[FN_PATH_SIZE];
  int length = snprintf(composed, sizeof composed, "%s%s", drive, homePath);
  if (length < 0 || length >= FN_PATH_SIZE)
    return styleOnlyHome(FNSharedStyle(drive, homePath));
  const char *copy = homeCopy(composed);
  return copy != nullptr ? copy : styleOnlyHome(FNSeparatorOf(composed));
}

const char *DRHome(char *out) {
  const char *home = directories.home != nullptr ? directories.home : DRInit();
  if (out == nullptr)
    return home;
  if (home == nullptr || !copyIfFits(out, home, FN_PATH_SIZE))
    out[0] = '\0';
  return out;
}

const char *DRCurrent(char *out) {
  if (directories.home == nullptr)
    DRInit();
  DRRefreshCurrent();
  const char *current = CurrentDirBuffer != nullptr ? CurrentDirBuffer : "";
  if (out == nullptr)
    return current;
  strcpy(out, current); // both hold FN_PATH_SIZE bytes
  return out;
}

void DRRefreshCurrent(void) {
  char *buffer = CurrentDirBuffer;
  if (buffer == nullptr)
    return;
  const char *obtained;
  if (directories.readDir != nullptr) {
    obtained = directories.readDir(buffer, FN_PATH_SIZE);
    // A hook that left the buffer unterminated has told nothing usable.
    if (obtained != nullptr && memchr(buffer, '\0', FN_PATH_SIZE) == nullptr)
      obtained = nullptr;
  } else {
    obtained = PL.workingDir(buffer, FN_PATH_SIZE);
  }
  if (obtained == nullptr) {
    fputs("getwd error\n", stderr);
    // No working directory is known: the empty text says so.  ("PATH" is a
    // list of directories and cannot stand in for one.)
    buffer[0] = '\0';
    obtained = buffer;
  }
  if (FNSeparatorOf(obtained) == '/')
    FNSetSeparators(buffer, '/');
}

char *DRFullPath(char *out, const char *path) {
  if (!directories.initialised)
    DRInit();
  char *result = out != nullptr ? out : FullPathBuffer;
  // Resolving from a copy lets out be the path itself.
  char input[FN_PATH_SIZE];
  if (!copyIfFits(input, path, sizeof input)) {
    result[0] = '\0';
    return result;
  }
  if (PL.fullPath(result, input, FN_PATH_SIZE) == nullptr) {
    strcpy(result, input);
    return result;
  }
  char style = FNSeparatorOf(input);
  if (style == 0 && directories.home != nullptr)
    style = FNSeparatorOf(directories.home);
  return FNSetSeparators(result, style);
}

void DRSetHooks(DRChangeDirHook change, DRReadDirHook read) {
  if (directories.home == nullptr)
    DRInit();
  directories.changeDir = change;
  directories.readDir = read;
}

int DRChange(const char *path) {
  if (directories.home == nullptr)
    DRInit();
  if (directories.changeDir != nullptr)
    return directories.changeDir(path);
  return PL.changeDir(path);
}

int DRSamePath(const char *a, const char *b) {
  if (!directories.initialised)
    DRInit();
  char fullA[FN_PATH_SIZE], fullB[FN_PATH_SIZE];
  if (PL.fullPath(fullA, a, sizeof fullA) == nullptr ||
      PL.fullPath(fullB, b, sizeof fullB) == nullptr)
    return 0;
  // Compared as the file system compares names: on the home platform two
  // spellings that differ only in case name the same place.
  FNSetSeparators(fullA, '\\');
  FNSetSeparators(fullB, '\\');
  trimBeyondRoot(fullA);
  trimBeyondRoot(fullB);
  return PL.compareFileNames(fullA, fullB) == 0;
}

/* ---- Path texts in the home directory style -------------------------------------- */

int FNSplit(const char *path, const char *defaultExt, char *directory,
            char *stem, char *name, char *extension) {
  return FNSplitWithStyle(path, defaultExt, directory, stem, name, extension,
                          homeStyle);
}

char *FNJoin(char *out, const char *directory, const char *name) {
  return FNJoinWithStyle(out, directory, name, homeStyle);
}

char *FNCompose(char *out, const char *directory, const char *stem,
                const char *extension, const char *tail) {
  return FNComposeWithStyle(out, directory, stem, extension, tail, homeOrSystemStyle);
}

/* ---- File tests -------------------------------------------------------- */

int FTIsRegular(const char *path) {
  unsigned mode;
  return PL.fileMode(path, &mode) == 0 &&
         (mode & PL_TYPE_MASK) == PL_REGULAR;
}

int FTIsExecutable(const char *path) {
  unsigned mode;
  return PL.fileMode(path, &mode) == 0 && (mode & PL_EXECUTE) != 0;
}

int FTExists(const char *path) { return PL.access(path, PL_EXISTS) == 0; }

int FTIsReadable(const char *path) { return PL.access(path, PL_READ) == 0; }

int FTWriteStatus(const char *path) {
  if (PL.access(path, PL_WRITE) == 0)
    return 2;
  return FTExists(path) ? 0 : 1;
}

int FTDirStatus(const char *path) {
  char buffer[FN_DIRFORM_SIZE];
  const char *form = FNDirForm(path, buffer);
  unsigned mode;
  if (form == nullptr || PL.fileMode(form, &mode) != 0)
    return -1;
  if ((mode & PL_TYPE_MASK) != PL_DIRECTORY)
    return 0;
  return FTWriteStatus(form) == 2 ? 2 : 1;
}

int FTIsDirectory(const char *path) {
  char buffer[FN_DIRFORM_SIZE];
  const char *form = FNDirForm(path, buffer);
  unsigned mode;
  return form != nullptr && PL.fileMode(form, &mode) == 0 &&
         (mode & PL_TYPE_MASK) == PL_DIRECTORY;
}

} // extern "C"

/* ---- The locator's road ------------------------------------------------ */

namespace quorvel::internal {

FTFinding FTFindProgram(const char *path, PLFileIdentity *id, PLOwner *owner) {
  unsigned mode;
  PLFileIdentity unused;
  bool status = id != nullptr || owner != nullptr;
  int failed = status ? PL.fileStatus(path, &mode, id != nullptr ? id : &unused, owner)
                      : PL.fileMode(path, &mode);
  if (failed != 0)
    return failed == PL_UNANSWERED ? FTFinding::unanswered : FTFinding::nothing;
  if ((mode & PL_TYPE_MASK) != PL_REGULAR)
    return FTFinding::notRegular;
  return (mode & PL_EXECUTE) != 0 ? FTFinding::program : FTFinding::notExecutable;
}

int DRReadLink(const char *path, char *out, size_t size) {
  return PL.readLink(path, out, size);
}

const char *DRFullForm(const char *path, char *out) {
  /* Rooted as the system reads it: a ':' further on is no drive, and on
   * POSIX a leading pair of separators is one. */
  bool leadingPair = FNIsSeparator(path[0]) && FNIsSeparator(path[1]);
  /* On POSIX only a leading separator roots a path: "C:\x" is a name in
   * the working directory ([posix:lexical-full-path]). */
  bool rooted = PLShareRoots ? FNRootLength(path, true) > 0 : FNIsSeparator(path[0]);
  if (rooted && FNIsTidy(path) && (PLShareRoots || !leadingPair))
    return path;
  if (strlen(path) >= FN_PATH_SIZE)
    return nullptr;
  DRFullPath(out, path);
  return FNIsRooted(out) ? out : nullptr;
}

const char *DRFullFormOrGiven(const char *path, char *out) {
  const char *full = DRFullForm(path, out);
  return full != nullptr ? full : path;
}

const char *DREnvironment(const char *name) { return PL.environment(name); }

namespace {

/* A file's name as the system gives it (length, as programPath says), in
 * its plain form. */
int plainFileName(int length, char *out, size_t size) {
  if (length < 0 || static_cast<size_t>(length) >= size)
    return length;
  return FNPlainForm(out, size, out) ? static_cast<int>(strlen(out)) : -1;
}

} // namespace

int DRProgramPath(char *out, size_t size) {
  return plainFileName(PL.programPath(out, size), out, size);
}

int DRModulePath(const void *address, char *out, size_t size) {
  return plainFileName(PL.modulePath(address, out, size), out, size);
}

int DRFileIdentity(const char *path, PLFileIdentity *id) { return PL.fileIdentity(path, id); }

int DRProgramIdentity(PLFileIdentity *id) { return PL.programIdentity(id); }

} // namespace quorvel::internal

/* ---- Starting afresh --------------------------------------------------- */

void quorvel::internal::DRStartAfresh(void) {
  CurrentDirBuffer = nullptr;
  directories = DirectoryService{};
}
