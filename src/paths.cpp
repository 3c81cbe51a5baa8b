// paths.cpp - the path toolkit: path texts, the directory service and file
// tests.
//
// Sections: state; helpers; path texts; directory service; file tests;
// further path operations.  The path-text functions never touch the disk;
// everything that does goes through the platform table PL.
#include "quorvel/paths.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "textcopy.h"
#include "platform/platform.h"
#include "quorvel/system.h"

/* ---- State ------------------------------------------------------------- */

namespace {

struct DirectoryService {
  int initialised;           // set to 1 as DRInit starts
  const char *home;          // the home text, computed once
  DRReadDirHook readDir;     // replaces the system's working-directory call
  DRChangeDirHook changeDir; // replaces the system's change of directory
};

DirectoryService directories; // zero-initialised: no start-up code runs

} // namespace

extern "C" {
char *CurrentDirBuffer;            /* 1024 bytes, allocated by DRInit */
char FullPathBuffer[FN_PATH_SIZE]; /* DRFullPath's result; home scratch */
}

/* ---- Helpers ----------------------------------------------------------- */

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Appends source to text, which holds *length characters in size bytes.
bool appendIfFits(char *text, size_t *length, size_t size,
                  const char *source) {
  size_t extra = strlen(source);
  if (*length + extra >= size)
    return false;
  memcpy(text + *length, source, extra + 1);
  *length += extra;
  return true;
}

// The style two texts have together: '\' wins over '/'.
char sharedStyle(const char *a, const char *b) {
  char styleA = FNSeparatorOf(a), styleB = FNSeparatorOf(b);
  if (styleA == '\\' || styleB == '\\')
    return '\\';
  return styleA ? styleA : styleB;
}

// The style of the home text; its first use starts the directory service.
char homeStyle() {
  const char *home = DRHome(nullptr);
  return home ? FNSeparatorOf(home) : 0;
}

// The home text that stands in when the real one cannot be kept: its style
// alone, which is all the home text is used for.
const char *styleOnlyHome(char style) {
  return style == '\\' ? "\\" : style == '/' ? "/" : "";
}

// The parts of one path as FNSplit finds them.
struct SplitParts {
  char directory[FN_PATH_SIZE];
  char stem[FN_PATH_SIZE];
  char name[FN_PATH_SIZE];
  char extension[FN_PATH_SIZE];
};

void emptyParts(SplitParts *parts) {
  parts->directory[0] = parts->stem[0] = parts->name[0] = parts->extension[0] = '\0';
}

bool onlyDots(const char *text) { return text[strspn(text, ".")] == '\0'; }

// Splits work (a copy of the path) into parts, which start empty.  The
// directory part is formed only when wanted, since a bare drive needs the
// home text.  False when a part would not fit.
bool splitWork(char *work, const char *defaultExt, bool wantDirectory,
               SplitParts *parts) {
  char *separator = FNLastSeparator(work, 1);
  if (separator != nullptr && wantDirectory) {
    size_t length = static_cast<size_t>(separator - work) + 1;
    memcpy(parts->directory, work, length);
    parts->directory[length] = '\0';
    FNTrimSeparators(parts->directory);
    if (*separator == ':') {
      // A bare drive (C:name) means the drive's current directory: C:.\ .
      const char suffix[3] = {'.', homeStyle(), '\0'};
      length = strlen(parts->directory);
      if (!appendIfFits(parts->directory, &length, FN_PATH_SIZE, suffix))
        return false;
    }
  }
  if (separator != nullptr && separator[1] == '\0')
    return true; // a directory part and no name

  const char *name = separator != nullptr ? separator + 1 : work;
  strcpy(parts->name, name); // shorter than work
  char *dot = strrchr(parts->name, '.');
  if (dot == nullptr) {
    strcpy(parts->stem, parts->name);
    if (defaultExt == nullptr)
      return true;
    size_t length = strlen(parts->name);
    return appendIfFits(parts->name, &length, FN_PATH_SIZE, ".") &&
           appendIfFits(parts->name, &length, FN_PATH_SIZE, defaultExt) &&
           copyIfFits(parts->extension, defaultExt, FN_PATH_SIZE);
  }
  strcpy(parts->extension, dot + 1);
  if (dot[1] == '\0' && onlyDots(parts->name)) {
    strcpy(parts->stem, parts->name); // . and .. are names, not extensions
  } else {
    size_t length = static_cast<size_t>(dot - parts->name);
    memcpy(parts->stem, parts->name, length);
    parts->stem[length] = '\0';
  }
  return true;
}

void giveOutput(char *output, const char *part) {
  if (output != nullptr)
    strcpy(output, part);
}

} // namespace

extern "C" {

/* ---- Path texts -------------------------------------------------------- */

char FNSeparatorOf(const char *text) {
  if (strchr(text, '\\') != nullptr)
    return '\\';
  return strchr(text, '/') != nullptr ? '/' : 0;
}

char *FNSetSeparators(char *text, char style) {
  if (style == 0)
    return text; // a zero would cut the text
  for (char *p = text; *p; p++)
    if (isSeparator(*p))
      *p = style;
  return text;
}

char *FNLastSeparator(const char *text, int countColon) {
  for (size_t i = strlen(text); i > 0; i--) {
    char c = text[i - 1];
    if (isSeparator(c) || (countColon && c == ':'))
      return const_cast<char *>(text + i - 1);
  }
  return nullptr;
}

char *FNTrimSeparators(char *text) {
  size_t length = strlen(text);
  while (length >= 2 && isSeparator(text[length - 1]) &&
         text[length - 2] != ':')
    text[--length] = '\0';
  return text;
}

char *FNParent(char *path) {
  char *separator = FNLastSeparator(path, 0);
  if (separator == nullptr)
    return nullptr;
  if (path[1] == '\0')
    return path; // a lone separator
  if (separator[1] == '\0') {
    if (separator > path && separator[-1] == ':')
      return path; // a drive root
    *separator = '\0';
    separator = FNLastSeparator(path, 0);
    if (separator == nullptr)
      return nullptr;
  }
  *separator = '\0';
  return path;
}

int FNSplit(const char *path, const char *defaultExt, char *directory,
            char *stem, char *name, char *extension) {
  char work[FN_PATH_SIZE];
  SplitParts parts;
  emptyParts(&parts); // only the texts' first bytes: no 4 KB fill per call
  bool fits = copyIfFits(work, path, sizeof work) &&
              splitWork(work, defaultExt, directory != nullptr, &parts);
  if (!fits)
    emptyParts(&parts);
  giveOutput(directory, parts.directory);
  giveOutput(stem, parts.stem);
  giveOutput(name, parts.name);
  giveOutput(extension, parts.extension);
  return fits ? 0 : -1;
}

char *FNJoin(char *out, const char *directory, const char *name) {
  if (directory == nullptr)
    directory = "";
  if (name == nullptr)
    name = "";
  char style = sharedStyle(directory, name);
  if (style == 0)
    style = homeStyle();
  const char *colon = strrchr(name, ':');
  if (colon != nullptr)
    name = colon + 1; // a drive of the name is dropped
  size_t directoryLength = strlen(directory);
  bool endsWithSeparator =
      directoryLength > 0 && isSeparator(directory[directoryLength - 1]);
  size_t nameAt = directoryLength + (endsWithSeparator ? 0 : 1);
  // The name moves first, so that out may be the directory itself.
  memmove(out + nameAt, name, strlen(name) + 1);
  if (!endsWithSeparator)
    out[directoryLength] = '/';
  memmove(out, directory, directoryLength);
  FNSetSeparators(out, style);
  return FNTrimSeparators(out);
}

char *FNConcat(char *out, ...) {
  va_list texts;
  va_start(texts, out);
  char *end = out; // out may be the first text, so it is not cleared first
  for (const char *text = va_arg(texts, const char *); text != nullptr;
       text = va_arg(texts, const char *))
    end = FNAppend(end, text);
  va_end(texts);
  if (end == out)
    *out = '\0'; // no text, or only empty ones
  return out;
}

char *FNAppend(char *destination, const char *source) {
  size_t length = strlen(source);
  memmove(destination, source, length + 1);
  return destination + length;
}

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
    char *copy = heapCopy(home);
    return copy != nullptr ? copy : home;
  }
  const char *drive = PL.environment("HOMEDRIVE");
  if (drive == nullptr)
    return "\\";
  const char *homePath = PL.environment("HOMEPATH");
  if (homePath == nullptr)
    homePath = "";
  int length = snprintf(FullPathBuffer, FN_PATH_SIZE, "%s%s", drive, homePath);
  if (length < 0 || length >= FN_PATH_SIZE)
    return styleOnlyHome(sharedStyle(drive, homePath));
  char *copy = heapCopy(FullPathBuffer);
  return copy != nullptr ? copy : styleOnlyHome(FNSeparatorOf(FullPathBuffer));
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

/* ---- Further path operations ------------------------------------------- */

const char *FNNullDevice(void) { return "NUL"; }

char *FNCompose(char *out, const char *directory, const char *stem,
                const char *extension, const char *tail) {
  char work[FN_PATH_SIZE];
  work[0] = '\0';
  size_t length = 0;
  bool fits = true;
  if (directory != nullptr && directory[0] != '\0') {
    fits = appendIfFits(work, &length, sizeof work, directory);
    char last = directory[strlen(directory) - 1];
    if (fits && !isSeparator(last) && last != ':') {
      fits = appendIfFits(work, &length, sizeof work, "\\");
      char style = FNSeparatorOf(directory);
      FNSetSeparators(work, style != 0 ? style : homeStyle());
    }
  }
  if (fits && stem != nullptr)
    fits = appendIfFits(work, &length, sizeof work, stem);
  if (fits && extension != nullptr && extension[0] != '\0')
    fits = appendIfFits(work, &length, sizeof work, ".") &&
           appendIfFits(work, &length, sizeof work, extension);
  if (fits && tail != nullptr)
    fits = appendIfFits(work, &length, sizeof work, tail);
  if (!fits)
    work[0] = '\0';
  strcpy(out, work);
  return out;
}

int FNCopy(const char *source, char *destination) {
  if (source == nullptr)
    return -1;
  memmove(destination, source, strlen(source) + 1);
  return 0;
}

int FNCopyTrimmed(const char *source, char *destination) {
  if (FNCopy(source, destination) != 0)
    return -1;
  FNTrimSeparators(destination);
  return 0;
}

int FNEqual(const char *a, const char *b) { return strcmp(a, b) == 0; }

char *FNToSlashes(char *text) {
  for (char *p = text; p != nullptr && *p; p++)
    if (*p == '\\')
      *p = '/';
  return text;
}

char *FNToBackslashes(char *text) {
  for (char *p = text; p != nullptr && *p; p++)
    if (*p == '/')
      *p = '\\';
  return text;
}

char *FNForwardSlashes(char *text) { return FNSetSeparators(text, '/'); }

int FNNativeCopy(const char *source, char *destination) {
  if (source != nullptr && destination != nullptr) {
    memmove(destination, source, strlen(source) + 1);
    FNToBackslashes(destination);
  }
  return 1;
}

int FNIsAbsolute(const char *path) {
  const char *colon = strchr(path, ':');
  return isSeparator(colon != nullptr ? colon[1] : path[0]);
}

const char *FNDirForm(const char *path, char *buffer) {
  size_t length = strlen(path);
  if (length == 0)
    return path;
  char last = path[length - 1];
  if (last == ':') { // C: means the drive's current directory; C:/ its root
    if (length + 2 > FN_DIRFORM_SIZE)
      return nullptr;
    memcpy(buffer, path, length);
    memcpy(buffer + length, "/", 2);
    return buffer;
  }
  if (isSeparator(last) && length > 1 && path[length - 2] != ':') {
    if (length > FN_DIRFORM_SIZE)
      return nullptr;
    memcpy(buffer, path, length - 1);
    buffer[length - 1] = '\0';
    return buffer;
  }
  return path;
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
  // File names compare without regard to case on the home platform, so two
  // spellings that differ only in case name the same place.
  FNSetSeparators(fullA, '\\');
  FNSetSeparators(fullB, '\\');
  return PL.compareNoCase(fullA, fullB) == 0;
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
