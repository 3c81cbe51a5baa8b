// path_core.cpp - what a path is, as text: roots, tidiness, one component
// up, lexical resolution, the plain form of a \\?\ path.
#include "paths/path_core.h"

#include <string.h>

namespace {

// Length of the name that starts at text, up to a separator or the end.
size_t nameLength(const char *text) {
  size_t n = 0;
  while (text[n] != '\0' && !quorvel::internal::FNIsSeparator(text[n]))
    n++;
  return n;
}

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Appends the components of text to out[0..*length), whose first root bytes
// are the root, resolving "." and ".." and folding separators.  False when
// the result would not fit size bytes with a terminating zero.
bool appendResolved(char *out, size_t *length, size_t size, size_t root, const char *text,
                    char style) {
  for (const char *p = text; *p != '\0';) {
    while (quorvel::internal::FNIsSeparator(*p))
      p++;
    const char *name = p;
    size_t n = nameLength(p);
    p += n;
    bool dotDot = n == 2 && name[0] == '.' && name[1] == '.';
    if (n == 0 || (n == 1 && name[0] == '.'))
      continue;
    if (dotDot) {
      size_t last = *length;
      while (last > root && out[last - 1] != style)
        last--;
      bool climbable = *length > root && !(*length - last == 2 && out[last] == '.' &&
                                           out[last + 1] == '.');
      if (climbable) {
        *length = last > root ? last - 1 : root; // the component and its separator
        continue;
      }
      if (root > 0)
        continue; // nothing above the root
    }
    bool first = *length == root;
    if (*length + (first ? 0 : 1) + n + 1 > size)
      return false;
    if (!first)
      out[(*length)++] = style;
    memcpy(out + *length, name, n);
    *length += n;
  }
  return true;
}

} // namespace

namespace quorvel::internal {

size_t FNRootLength(const char *path, bool uncRoots) {
  // A drive ends at a ':' that no separator comes before: /:/ is no drive.
  if (path[0] != '\0' && !FNIsSeparator(path[0]) && path[1] == ':' && FNIsSeparator(path[2]))
    return 3;
  if (!FNIsSeparator(path[0]))
    return 0;
  // \\server\share: both names present, neither a separator.
  if (uncRoots && FNIsSeparator(path[1])) {
    size_t server = nameLength(path + 2);
    if (server > 0 && FNIsSeparator(path[2 + server])) {
      size_t shareAt = 2 + server + 1;
      size_t share = nameLength(path + shareAt);
      if (share > 0)
        return shareAt + share + (path[shareAt + share] != '\0' ? 1 : 0);
    }
  }
  return 1;
}

bool FNIsTidy(const char *path) {
  for (size_t i = 0; path[i] != '\0'; i++) {
    bool componentStart = i == 0 || FNIsSeparator(path[i - 1]);
    if (componentStart && path[i] == '.') {
      size_t dots = path[i + 1] == '.' ? 2 : 1;
      if (path[i + dots] == '\0' || FNIsSeparator(path[i + dots]))
        return false;
    }
    // A leading pair opens a share name (\\server\share), not an empty one.
    if (FNIsSeparator(path[i]) && FNIsSeparator(path[i + 1]) &&
        (i > 0 || FNIsSeparator(path[2])))
      return false;
  }
  return true;
}

bool FNHasDotDot(const char *path) {
  for (size_t i = 0; path[i] != '\0'; i++)
    if ((i == 0 || FNIsSeparator(path[i - 1])) && path[i] == '.' && path[i + 1] == '.' &&
        (path[i + 2] == '\0' || FNIsSeparator(path[i + 2])))
      return true;
  return false;
}

bool FNParentKeepingRoot(char *path) {
  size_t root = FNRootLength(path);
  size_t end = strlen(path);
  while (end > root && FNIsSeparator(path[end - 1]))
    end--; // a/b/ is cut as a/b
  size_t cut = end;
  while (cut > root && !FNIsSeparator(path[cut - 1]))
    cut--;
  if (cut == root && (root == 0 || end == root))
    return false; // a name alone, or a root alone
  while (cut > root && FNIsSeparator(path[cut - 1]))
    cut--;
  path[cut] = '\0';
  return true;
}

bool FNResolveDots(char *out, size_t size, const char *base, const char *path,
                   size_t rootLength, char style) {
  const char *first = base != nullptr ? base : path;
  if (size <= rootLength)
    return false;
  for (size_t i = 0; i < rootLength; i++)
    out[i] = FNIsSeparator(first[i]) ? style : first[i];
  size_t length = rootLength;
  if ((base != nullptr && !appendResolved(out, &length, size, rootLength, base + rootLength,
                                          style)) ||
      !appendResolved(out, &length, size, rootLength,
                      base != nullptr ? path : path + rootLength, style))
    return false;
  bool trailing = path[0] != '\0' && FNIsSeparator(path[strlen(path) - 1]);
  if (trailing && length > rootLength) {
    if (length + 2 > size)
      return false;
    out[length++] = style;
  }
  out[length] = '\0';
  return true;
}

bool FNPlainForm(char *out, size_t size, const char *path) {
  size_t skip = 0;
  const char *restore = "";
  if (strncmp(path, "\\\\?\\", 4) == 0) {
    if (isDriveLetter(path[4]) && path[5] == ':' && (path[6] == '\0' || FNIsSeparator(path[6])))
      skip = 4; // \\?\C:\a => C:\a
    else if ((strncmp(path + 4, "UNC\\", 4) == 0 || strncmp(path + 4, "unc\\", 4) == 0))
      skip = 8, restore = "\\\\"; // \\?\UNC\srv\sh => \\srv\sh
  }
  size_t restoreLength = strlen(restore), rest = strlen(path + skip);
  if (restoreLength + rest >= size)
    return false;
  memmove(out + restoreLength, path + skip, rest + 1);
  memcpy(out, restore, restoreLength);
  return true;
}

} // namespace quorvel::internal
