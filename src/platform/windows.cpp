/* windows.cpp - the platform interface on Windows, on the C runtime itself.
 *
 * This file may hold only code that works on every Windows system.  Each
 * call is the runtime's own, with its own answers (drive letters, "C:"
 * relative paths, UNC names, the mode bits it reports); only two results
 * are brought to the interface's convention:
 *
 *  1. A standard stream with no output behind it (a program without a
 *     console, a child started with no standard error) has descriptor -1;
 *     the runtime says -2, or gives a descriptor with no handle behind it.
 *  2. A message box that cannot be shown gives -1; the system says 0 (and
 *     Wine without a display -1).
 *  3. Symbolic links are not read: the read-link call reports every path as
 *     "not a link", and the locator takes what the file status (which goes
 *     through links) finds.
 */
#include "platform/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <direct.h>
#include <io.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

/* The 64-bit size form, so that a file of 2 GB or more still has a mode. */
int windowsFileMode(const char *path, unsigned *mode) {
  struct _stat64 status;
  if (_stat64(path, &status) != 0)
    return -1;
  *mode = static_cast<unsigned>(status.st_mode) & 0xFFFF;
  return 0;
}

/* Decision 3. */
int windowsReadLink(const char *, char *, size_t) { return -1; }

/* Never with a null out: the runtime would allocate the result itself. */
char *windowsFullPath(char *out, const char *path, size_t size) {
  return out != nullptr ? _fullpath(out, path, size) : nullptr;
}

char *windowsWorkingDir(char *buffer, size_t size) {
  return _getcwd(buffer, size > INT_MAX ? INT_MAX : static_cast<int>(size));
}

const char *windowsEnvironment(const char *name) { return getenv(name); }

int windowsProgramPath(char *, size_t) { return -1; }
int windowsFileIdentity(const char *, PLFileIdentity *) { return -1; }

/* The runtime's status for the mode, as every query has it; the identity
 * from the file itself. */
int windowsFileStatus(const char *path, unsigned *mode, PLFileIdentity *id) {
  if (windowsFileMode(path, mode) != 0)
    return -1;
  if (windowsFileIdentity(path, id) != 0)
    *id = PLFileIdentity{};
  return 0;
}

int windowsProgramIdentity(PLFileIdentity *id) {
  char path[32768 * 3];
  int length = windowsProgramPath(path, sizeof path);
  if (length < 0 || static_cast<size_t>(length) >= sizeof path)
    return -1;
  return windowsFileIdentity(path, id);
}

/* Decision 1. */
int windowsStreamDescriptor(FILE *stream) {
  int fd = stream != nullptr ? _fileno(stream) : -1;
  if (fd < 0)
    return -1;
  intptr_t handle = _get_osfhandle(fd);
  if (handle == -1 || handle == -2 || handle == 0)
    return -1;
  return fd;
}

/* Decision 2. */
int windowsMessageBox(const char *text, const char *caption, unsigned style) {
  int button = MessageBoxA(nullptr, text, caption, style);
  return button > 0 ? button : -1;
}

} // namespace

namespace quorvel::internal {

/* Entries of "PATH" are separated by ';'; the last entry always gets "/"
 * and the name, and only an empty entry before it is the current
 * directory. */
const char PLPathListSeparator = ';';
const int PLPosixPathSearch = 0;
const char PLNullDevice[] = "NUL";
const int PLShareRoots = 1;
const char PLNativeSeparator = '\\';
const int PLLargestExitStatus = INT_MAX;

/* Both copies are constant-initialised: no start-up code runs for them. */
static constexpr PLCalls windowsCalls = {
    windowsFileMode,         windowsReadLink,
    _access,                 windowsFullPath,
    windowsWorkingDir,       _chdir,
    _stricmp,                windowsEnvironment,
    windowsStreamDescriptor, windowsMessageBox,
    windowsProgramPath,      windowsFileIdentity,
    windowsFileStatus,       windowsProgramIdentity,
    malloc,                  calloc,
    realloc,                 free,
};

const PLCalls PLDefault = windowsCalls;
PLCalls PL = windowsCalls;

} // namespace quorvel::internal
