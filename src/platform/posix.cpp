/* posix.cpp - the platform interface on POSIX systems.
 *
 * This file may hold only code that works on every POSIX system.  It gives
 * the results the runtime layer relies on from the home platform's C
 * runtime; each place where POSIX must be made to answer like it is one of
 * the decisions below.
 *
 *  1. "PATH" entries are separated by ':' (';' on the home platform).  An
 *     empty entry anywhere in the list, the last one included, is the
 *     working directory, as POSIX defines it (on the home platform the last
 *     entry always gets "/" and the name).  A bare name that gained ".exe"
 *     and is found on no entry is looked for again as written: that is the
 *     file a POSIX shell ran, such as an installed link <prefix>/bin/basefind.
 *  2. File-system queries (status, access, change of directory) see every
 *     '\' as '/', since both are separators in this system; mode bits map
 *     directly (type mask 0xF000, regular 0x8000, directory 0x4000,
 *     owner-execute 0x0040).
 *  3. Full-path resolution is lexical, as the home platform's is: see
 *     posixFullPath.  Drive prefixes mean nothing here: "C:" is a name.
 *  4. A standard stream whose descriptor is not open has no output (-1).
 *  5. A message box is shown where a person would see it: on the
 *     controlling terminal, or in the system log when there is none.
 *  6. Installations hold the tool as tools/<type>/bin/basefind.exe here
 *     too: the build names the executable so (CMakeLists.txt).
 *  7. Symbolic links, read with readlink(2), are how POSIX systems install
 *     commands; the locator (installation.cpp) follows them so that a link
 *     to an installation's locator finds that installation:
 *     - a probe hit whose type directory has a parent named tools (root/
 *       tools/<type>/bin/basefind.exe, or root/tools/pcb/bin/basefind.exe
 *       found from root/tools) sits in an installation's layout and is
 *       taken as it is, link or not, with no read-link call: a locator that
 *       is a link into a shared store keeps the installation it sits in,
 *       and a root reached through a link keeps the spelling it was given;
 *     - a hit elsewhere is asked whether it is a link: one that is not is
 *       taken where it sits; a link is followed one hop, a relative target
 *       read against the link's directory and the result tidied lexically
 *       (decision 3), and the walk starts again from the target;
 *     - when a walk finds nothing and the path it started from is a link
 *       (a link of another name, such as /usr/local/bin/bf), that link is
 *       followed the same way;
 *     - at most 40 hops in one search; a loop, a dangling link or more
 *       hops end the walk with nothing found, and the fallbacks decide.
 *  8. The system's record of the running program's file: on Linux the link
 *     /proc/self/exe, where the kernel marks a file removed since it was
 *     started with " (deleted)", which is dropped (kept only when a file of
 *     that very name is the running program); on macOS
 *     _NSGetExecutablePath; on FreeBSD the kern.proc.pathname sysctl.
 *     Other systems keep none (-1).  The compiler's own system macros pick
 *     the one that is built.
 *  9. A file's identity is stat's device and inode (links followed), the
 *     path read as decision 2 reads it.
 */
#include "platform/platform.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#include <stdint.h>
#elif defined(__FreeBSD__)
#include <errno.h>
#include <sys/sysctl.h>
#include <sys/types.h>
#endif

namespace {

constexpr size_t nativePathSize = PATH_MAX;

/* Decision 2: copies path into native with '\' turned into '/'.  False when
 * it does not fit, which the callers report as a failed query. */
bool toNative(const char *path, char *native) {
  size_t length = strlen(path);
  if (length >= nativePathSize)
    return false;
  for (size_t i = 0; i <= length; i++)
    native[i] = path[i] == '\\' ? '/' : path[i];
  return true;
}

int posixFileMode(const char *path, unsigned *mode) {
  char native[nativePathSize];
  struct stat status;
  if (!toNative(path, native) || stat(native, &status) != 0)
    return -1;
  *mode = static_cast<unsigned>(status.st_mode) & 0xFFFF;
  return 0;
}

/* Decision 7: EINVAL (not a link) and every other failure give -1. */
int posixReadLink(const char *path, char *out, size_t size) {
  char native[nativePathSize];
  if (size == 0 || !toNative(path, native))
    return -1;
  ssize_t length = readlink(native, out, size);
  if (length < 0)
    return -1;
  if (static_cast<size_t>(length) >= size)
    return static_cast<int>(size < INT_MAX ? size : INT_MAX);
  out[length] = '\0';
  return static_cast<int>(length);
}

int posixAccess(const char *path, int mode) {
  char native[nativePathSize];
  int how = F_OK;
  if (mode & PL_WRITE)
    how |= W_OK;
  if (mode & PL_READ)
    how |= R_OK;
  if (!toNative(path, native))
    return -1;
  return access(native, how) == 0 ? 0 : -1;
}

int posixChangeDir(const char *path) {
  char native[nativePathSize];
  if (!toNative(path, native))
    return -1;
  return chdir(native) == 0 ? 0 : -1;
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

/* Appends the components of text to the absolute path out[0..*length),
 * kept as "/a/b" ("" is the root).  "." is skipped, ".." removes one
 * component (none above the root), empty components vanish.  False when
 * the result would not fit size bytes with its terminating zero. */
bool appendComponents(char *out, size_t *length, size_t size,
                      const char *text) {
  const char *p = text;
  while (*p) {
    while (isSeparator(*p))
      p++;
    const char *start = p;
    while (*p && !isSeparator(*p))
      p++;
    size_t n = static_cast<size_t>(p - start);
    if (n == 0 || (n == 1 && start[0] == '.'))
      continue;
    if (n == 2 && start[0] == '.' && start[1] == '.') {
      while (*length > 0 && out[*length - 1] != '/')
        --*length;
      if (*length > 0)
        --*length;
      continue;
    }
    if (*length + 1 + n + 1 > size)
      return false;
    out[(*length)++] = '/';
    memcpy(out + *length, start, n);
    *length += n;
  }
  return true;
}

/* Decision 3: lexical full path.  A path not beginning with a separator is
 * taken against the real working directory; "." and ".." are resolved
 * without touching the disk; repeated separators become one; a trailing
 * separator is kept; the result is written with '/'; the empty path gives
 * the working directory.  Null when the result does not fit size bytes. */
char *posixFullPath(char *out, const char *path, size_t size) {
  if (out == nullptr || size < 2)
    return nullptr;
  size_t length = 0;
  if (!isSeparator(path[0])) {
    char cwd[nativePathSize];
    if (getcwd(cwd, sizeof cwd) == nullptr ||
        !appendComponents(out, &length, size, cwd))
      return nullptr;
  }
  if (!appendComponents(out, &length, size, path))
    return nullptr;
  bool trailing = path[0] != '\0' && isSeparator(path[strlen(path) - 1]);
  if (length == 0 || trailing) {
    if (length + 2 > size)
      return nullptr;
    out[length++] = '/';
  }
  out[length] = '\0';
  return out;
}

char *posixWorkingDir(char *buffer, size_t size) { return getcwd(buffer, size); }

const char *posixEnvironment(const char *name) { return getenv(name); }

/* Decision 4. */
int posixStreamDescriptor(FILE *stream) {
  int fd = stream != nullptr ? fileno(stream) : -1;
  if (fd < 0 || fcntl(fd, F_GETFD) == -1)
    return -1;
  return fd;
}

const char *iconName(unsigned style) {
  switch (style & 0xF0) {
  case PL_ICON_STOP:
    return "Error";
  case PL_ICON_EXCLAMATION:
    return "Warning";
  default:
    return "Information";
  }
}

/* Decision 5: "caption [icon]: text" on the terminal, else the system log.
 * Nothing waits for a button: the answer is OK (1). */
int posixMessageBox(const char *text, const char *caption, unsigned style) {
  int tty = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0) {
    dprintf(tty, "%s [%s]: %s\n", caption, iconName(style), text);
    close(tty);
    return 1;
  }
  int priority = (style & 0xF0) == PL_ICON_STOP          ? LOG_ERR
                 : (style & 0xF0) == PL_ICON_EXCLAMATION ? LOG_WARNING
                                                         : LOG_INFO;
  syslog(LOG_USER | priority, "%s [%s]: %s", caption, iconName(style), text);
  return 1;
}

/* "size or more": the answer of a call whose result does not fit. */
[[maybe_unused]] int doesNotFit(size_t size) {
  return static_cast<int>(size < INT_MAX ? size : INT_MAX);
}

#if defined(__linux__)
/* Copies the name (length bytes) into out, terminated; its length, or
 * doesNotFit. */
int copyName(const char *name, size_t length, char *out, size_t size) {
  if (length >= size || length >= INT_MAX)
    return doesNotFit(size);
  memcpy(out, name, length);
  out[length] = '\0';
  return static_cast<int>(length);
}

/* Decision 8: the kernel's " (deleted)" after the name of a removed file. */
size_t withoutDeletedMark(const char *name, size_t length) {
  static const char mark[] = " (deleted)";
  const size_t markLength = sizeof mark - 1;
  if (length <= markLength || memcmp(name + length - markLength, mark, markLength) != 0)
    return length;
  /* A file really named so, that is the running program, keeps its name. */
  struct stat named, running;
  if (stat(name, &named) == 0 && stat("/proc/self/exe", &running) == 0 &&
      named.st_dev == running.st_dev && named.st_ino == running.st_ino)
    return length;
  return length - markLength;
}

/* Decision 8: the kernel gives at most PATH_MAX - 1 bytes here. */
int posixProgramPath(char *out, size_t size) {
  char name[PATH_MAX + 1];
  ssize_t length = readlink("/proc/self/exe", name, sizeof name - 1);
  if (length <= 0)
    return -1;
  name[length] = '\0';
  return copyName(name, withoutDeletedMark(name, static_cast<size_t>(length)), out, size);
}
#elif defined(__APPLE__)
/* Decision 8: the call says -1 when out is too small. */
int posixProgramPath(char *out, size_t size) {
  uint32_t capacity = size < UINT32_MAX ? static_cast<uint32_t>(size) : UINT32_MAX;
  if (capacity == 0 || _NSGetExecutablePath(out, &capacity) != 0)
    return doesNotFit(size);
  size_t length = strlen(out);
  return length > 0 && length < INT_MAX ? static_cast<int>(length) : -1;
}
#elif defined(__FreeBSD__)
/* Decision 8: ENOMEM when out is too small; the length counts the zero. */
int posixProgramPath(char *out, size_t size) {
  int request[4] = {CTL_KERN, KERN_PROC, KERN_PROC_PATHNAME, -1};
  size_t length = size;
  if (size == 0)
    return doesNotFit(size);
  if (sysctl(request, 4, out, &length, nullptr, 0) != 0)
    return errno == ENOMEM ? doesNotFit(size) : -1;
  length = strnlen(out, size);
  if (length == size)
    return doesNotFit(size);
  return length > 0 && length < INT_MAX ? static_cast<int>(length) : -1;
}
#else
/* Decision 8. */
int posixProgramPath(char *, size_t) { return -1; }
#endif

/* Decision 9. */
int posixFileIdentity(const char *path, PLFileIdentity *id) {
  char native[nativePathSize];
  struct stat status;
  if (!toNative(path, native) || stat(native, &status) != 0)
    return -1;
  id->volume = static_cast<unsigned long long>(status.st_dev);
  id->index = static_cast<unsigned long long>(status.st_ino);
  return 0;
}

} // namespace

namespace quorvel::internal {

/* Decision 1. */
const char PLPathListSeparator = ':';
const int PLPosixPathSearch = 1;

/* Both copies are constant-initialised: no start-up code runs for them. */
static constexpr PLCalls posixCalls = {
    posixFileMode,    posixReadLink,         posixAccess,
    posixFullPath,    posixWorkingDir,       posixChangeDir,
    strcasecmp,
    posixEnvironment, posixStreamDescriptor, posixMessageBox,
    posixProgramPath, posixFileIdentity,
    malloc,           calloc,                realloc,
    free,
};

const PLCalls PLDefault = posixCalls;
PLCalls PL = posixCalls;

} // namespace quorvel::internal
