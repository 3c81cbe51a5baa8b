// path_texts.cpp - path texts: pure operations on paths as text, and the
// core of those that need a separator style, which their caller gives.
//
// Sections: helpers; separators and components; the styled core; further
// path operations.  Nothing here touches the disk, the environment or the
// heap.
#include "quorvel/path_texts.h"

#include <stdarg.h>
#include <string.h>

#include "paths/path_core.h"
#include "paths/path_texts_internal.h"
#include "platform/platform.h"
#include "runtime/textcopy.h"

/* ---- Helpers ----------------------------------------------------------- */

namespace {

char styleOf(FNStyleFn fallback) { return fallback != nullptr ? fallback() : 0; }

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

// Where the name of path starts after: its last '/' or '\', or, in a path
// with neither, its last ':' (C:name).  A ':' after a separator is a byte
// of a name: /tmp/a:b names a:b in /tmp.  Null when the whole path is the
// name.
char *nameBoundary(const char *path) {
  char *separator = FNLastSeparator(path, 0);
  return separator != nullptr ? separator : const_cast<char *>(strrchr(path, ':'));
}

// Splits work (a copy of the path) into parts, which start empty.  The
// directory part is formed only when wanted, since a bare drive needs the
// fallback style.  False when a part would not fit.
bool splitWork(char *work, const char *defaultExt, bool wantDirectory,
               FNStyleFn fallback, SplitParts *parts) {
  char *separator = nameBoundary(work);
  if (separator != nullptr && wantDirectory) {
    size_t length = static_cast<size_t>(separator - work) + 1;
    memcpy(parts->directory, work, length);
    parts->directory[length] = '\0';
    FNTrimSeparators(parts->directory);
    if (*separator == ':') {
      // A bare drive (C:name) means the drive's current directory: C:.\ .
      const char suffix[3] = {'.', styleOf(fallback), '\0'};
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

/* ---- Separators and components ----------------------------------------- */

char FNSeparatorOf(const char *text) {
  if (strchr(text, '\\') != nullptr)
    return '\\';
  return strchr(text, '/') != nullptr ? '/' : 0;
}

char *FNSetSeparators(char *text, char style) {
  if (style == 0)
    return text; // a zero would cut the text
  for (char *p = text; *p; p++)
    if (FNIsSeparator(*p))
      *p = style;
  return text;
}

char *FNLastSeparator(const char *text, int countColon) {
  for (size_t i = strlen(text); i > 0; i--) {
    char c = text[i - 1];
    if (FNIsSeparator(c) || (countColon && c == ':'))
      return const_cast<char *>(text + i - 1);
  }
  return nullptr;
}

char *FNTrimSeparators(char *text) {
  size_t length = strlen(text);
  while (length >= 2 && FNIsSeparator(text[length - 1]) &&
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
    // Trailing separators, however many, end the folder itself: a/b// is
    // a/b, whose parent is a.  A root they leave (/, C:\) stays whole.
    FNTrimSeparators(path);
    separator = FNLastSeparator(path, 0);
    if (separator == nullptr)
      return nullptr;
    if (separator[1] == '\0')
      return path;
  }
  *separator = '\0';
  return path;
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

} // extern "C"

/* ---- The styled core --------------------------------------------------- */

namespace quorvel::internal {

char FNSharedStyle(const char *a, const char *b) {
  char styleA = FNSeparatorOf(a), styleB = FNSeparatorOf(b);
  if (styleA == '\\' || styleB == '\\')
    return '\\';
  return styleA ? styleA : styleB;
}

int FNHasExtension(const char *path) {
  const char *separator = nameBoundary(path);
  const char *dot = strrchr(separator != nullptr ? separator + 1 : path, '.');
  return dot != nullptr && dot[1] != '\0';
}

int FNSplitWithStyle(const char *path, const char *defaultExt, char *directory,
                     char *stem, char *name, char *extension,
                     FNStyleFn fallback) {
  char work[FN_PATH_SIZE];
  SplitParts parts;
  emptyParts(&parts); // only the texts' first bytes: no 4 KB fill per call
  bool fits = copyIfFits(work, path, sizeof work) &&
              splitWork(work, defaultExt, directory != nullptr, fallback, &parts);
  if (!fits)
    emptyParts(&parts);
  giveOutput(directory, parts.directory);
  giveOutput(stem, parts.stem);
  giveOutput(name, parts.name);
  giveOutput(extension, parts.extension);
  return fits ? 0 : -1;
}

char *FNJoinWithStyle(char *out, const char *directory, const char *name,
                      FNStyleFn fallback) {
  if (directory == nullptr)
    directory = "";
  if (name == nullptr)
    name = "";
  char style = FNSharedStyle(directory, name);
  if (style == 0)
    style = styleOf(fallback);
  // What a name's last ':' ends is dropped (a drive: ab:cd gives cd), unless
  // a separator comes before it, where the ':' is a byte of a name.
  const char *colon = strrchr(name, ':');
  if (colon != nullptr && strcspn(name, "/\\") > static_cast<size_t>(colon - name))
    name = colon + 1;
  size_t directoryLength = strlen(directory);
  bool endsWithSeparator =
      directoryLength > 0 && FNIsSeparator(directory[directoryLength - 1]);
  size_t nameAt = directoryLength + (endsWithSeparator ? 0 : 1);
  // The name moves first, so that out may be the directory itself.
  memmove(out + nameAt, name, strlen(name) + 1);
  if (!endsWithSeparator)
    out[directoryLength] = '/';
  memmove(out, directory, directoryLength);
  FNSetSeparators(out, style);
  return FNTrimSeparators(out);
}

char *FNComposeWithStyle(char *out, const char *directory, const char *stem,
                         const char *extension, const char *tail,
                         FNStyleFn fallback) {
  char work[FN_PATH_SIZE];
  work[0] = '\0';
  size_t length = 0;
  bool fits = true;
  if (directory != nullptr && directory[0] != '\0') {
    fits = appendIfFits(work, &length, sizeof work, directory);
    char last = directory[strlen(directory) - 1];
    if (fits && !FNIsSeparator(last) && last != ':') {
      fits = appendIfFits(work, &length, sizeof work, "\\");
      char style = FNSeparatorOf(directory);
      FNSetSeparators(work, style != 0 ? style : styleOf(fallback));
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

} // namespace quorvel::internal

extern "C" {

/* ---- Further path operations ------------------------------------------- */

const char *FNNullDevice(void) { return PLNullDevice; }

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
    FNSetSeparators(destination, PLNativeSeparator);
  }
  return 1;
}

int FNIsAbsolute(const char *path) {
  // A ':' ends a drive only where no separator comes before it.
  size_t prefix = strcspn(path, ":/\\");
  return FNIsSeparator(path[prefix] == ':' ? path[prefix + 1] : path[0]);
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
  if (FNIsSeparator(last) && length > 1 && path[length - 2] != ':') {
    if (length > FN_DIRFORM_SIZE)
      return nullptr;
    memcpy(buffer, path, length - 1);
    buffer[length - 1] = '\0';
    return buffer;
  }
  return path;
}

} // extern "C"
