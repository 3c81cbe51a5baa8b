/* windows.cpp - the platform interface on Windows, on the C runtime itself
 * where it has the call.
 *
 * This file may hold only code that works on every Windows system.  Each
 * call the runtime has is the runtime's own, with its own answers (drive
 * letters, "C:" relative paths, UNC names, the mode bits it reports); the
 * decisions below, each under a tag that the code applying it cites, say
 * where a result is brought to the interface's convention and where the
 * system's own calls take over.  Sections: texts (the program's code page
 * and UTF-16, plain and \\?\ forms); file status, access, full path and working directory;
 * handles (identity, links, the program's file); owners and permission
 * lists; the table.
 *
 *
 * [windows:closed-stream]
 *     A standard stream with no output behind it (a program without a
 *     console, a child started with no standard error) has descriptor -1;
 *     the runtime says -2, or gives a descriptor with no handle behind it.
 * [windows:message-box]
 *     A message box that cannot be shown gives -1; the system says 0 (and
 *     Wine without a display -1).
 * [windows:reparse-points]
 *     Symbolic links and junctions (reparse points) are read, so that the
 *     locator follows them as it follows POSIX links: a symbolic link gives
 *     its target, a relative one as it is written; a junction (mount point)
 *     gives the folder it stands for.  Targets in the system's \??\ and
 *     \\?\ forms are given in their plain forms (C:\x, \\server\share\x);
 *     a mounted volume, which has no plain form, is no link.  Any other
 *     reparse point (an App Execution Alias, a cloud file) is no link
 *     either: the locator takes it where it sits.
 * [windows:final-path]
 *     Where the system gives no target one hop at a time, the final path
 *     of the opened file counts as the one hop.  Wine shows the links made
 *     on its host (a Unix link inside the prefix or on drive Z:, the file's
 *     own or one of its folders') only so: no reparse data, but a final
 *     path that differs from the path's own full form.  The two are
 *     compared without regard to case, and with short (8.3) names of the
 *     full form made long, so that neither counts as a link.  A final path
 *     on a share for a path the user gave with a drive letter is not
 *     taken: a drive letter is never turned into a network name.  (Wine
 *     gives no final path of MAX_PATH or more: there a host's link reads
 *     as no link.)
 * [windows:long-paths]
 *     Long paths: a query of a path of MAX_PATH bytes or more (the text
 *     itself, or the working directory and a relative text together) goes
 *     through the wide calls, the path converted from the program's code page, made full
 *     with GetFullPathNameW and given in the \\?\ form (\\?\UNC\ for a
 *     share), which the system takes up to 32767 characters (this file up
 *     to 4095).  The answers
 *     are the C runtime's (see windowsLongFileMode): shorter paths keep the
 *     runtime's own calls.  A full path, a working directory and the
 *     change of directory are given in the plain form: a working directory
 *     in the \\?\ form would pass it on to every relative path.  A byte
 *     count is never smaller than the system's count of UTF-16 units, so
 *     every path the runtime would refuse takes the wide way.  The
 *     application manifest declares the programs long-path aware
 *     (cmake/windows-app.manifest), so that a system set to allow it also
 *     takes a long working directory.
 * [windows:file-handle]
 *     The calls that need a file's handle (its identity, its reparse data, its
 *     final path) open it with CreateFileW, sharing it with every other user
 *     and with FILE_FLAG_BACKUP_SEMANTICS so that a folder opens too; the
 *     identity is the volume serial number of GetFileInformationByHandle (as
 *     ownerlessVolume numbers volumes, [windows:ownerless-volume]) and the
 *     128-bit file id of FILE_ID_INFO, which stays unique on ReFS, where the
 *     64-bit file index need not; where the system gives no FILE_ID_INFO, the
 *     file index.
 * [windows:program-file]
 *     The system's record of the running program is GetModuleFileNameW,
 *     asked with a buffer that grows until the name fits, converted to
 *     the program's code page ([windows:code-page]) and given in its plain form (a \\?\ prefix removed).  A name
 *     that is not valid UTF-16 has no UTF-8 form: the system keeps none.
 * [windows:code-page]
 *     The program's byte texts (its arguments, environment, paths given to
 *     and by the library) are in the code page the C runtime hands them
 *     over in: UTF-8 where GetACP() is 65001 (a program that links the
 *     application manifest, cmake/windows-app.manifest, on a system that
 *     takes it), else the ANSI code page (CP_ACP).  Every conversion to
 *     and from UTF-16 uses that page.  A name the page cannot hold
 *     (WideCharToMultiByte with no best fit says it used its default
 *     character, or the text does not come back whole) is never given cut
 *     or altered: the system's record of the program or of a module then
 *     answers PL_UNANSWERED with EILSEQ, which the search refuses with a
 *     line that says to link the manifest; any other such name reads as
 *     none.
 * [windows:module-file]
 *     The file that holds a piece of code (the program, a DLL, a plugin) is
 *     the module GetModuleHandleExW finds from its address (FROM_ADDRESS,
 *     with UNCHANGED_REFCOUNT: no reference is taken that would keep a
 *     plugin loaded), named by GetModuleFileNameW as [windows:program-file]
 *     names the program's, long names and the plain form included; its
 *     identity and owner are those of that name, as the program's are.
 * [windows:owners]
 *     Owners are SIDs in their text form (S-1-5-21-...), read from the file's
 *     security descriptor (GetSecurityInfo) through a handle opened as
 *     [windows:file-handle] opens it, with READ_CONTROL: as named (the reparse
 *     point itself) for a status query, followed for fileOwner.  A file whose
 *     owner the caller may not read has owner "".  Wine shows a link made on
 *     its host as the file it reaches ([windows:final-path]): its owner is the
 *     target's.
 * [windows:owner-names]
 *     The name shown for an owner is the account's, DOMAIN\name, as
 *     LookupAccountSidW gives it for the SID; an account the system cannot
 *     name (a deleted one, a domain out of reach) is shown by its SID.
 * [windows:other-writers]
 *     Who besides everyone may write to a file is the permission list's
 *     business, judged as a whole by [windows:writers]: no one else is
 *     handed on.
 * [windows:ownerless-volume]
 *     A volume that keeps no owners (FAT, exFAT: no FILE_PERSISTENT_ACLS)
 *     gives its files the owner "", whatever the system makes up for them
 *     (Everyone), and the mark ownerless: no one vouches for such a file,
 *     but one on the running program's own volume is as trustworthy as the
 *     program (installation.cpp, rule 4).  The volume is named by its GUID
 *     path (\\?\Volume{...}\: GetVolumePathNameW of the file's final path,
 *     then GetVolumeNameForVolumeMountPointW), which no other volume of the
 *     machine has; never by its 32-bit serial number, which anyone may give
 *     a stick (format, or a disk editor) and which a network server reports
 *     as it likes.  A volume with no GUID path is "" (unknown), apart from
 *     every real one.
 * [windows:writers]
 *     Who may write is read from the file's permission list (DACL), with
 *     its owner, through the same handle: PL_EVERYONE_WRITES when ordinary
 *     users may add files or folders (FILE_ADD_FILE, FILE_ADD_SUBDIRECTORY;
 *     for a file, the same bits write or append its data) or write it
 *     outright (generic write or all, WRITE_DAC, WRITE_OWNER: the last two
 *     let them grant themselves the rest).  A folder whose entries they may
 *     not delete (no FILE_DELETE_CHILD, nor write outright) has
 *     PL_OWNERS_REMOVE, as POSIX's sticky bit: only who may delete an entry
 *     itself, its owner in the usual lists, removes or replaces it.  A
 *     volume that keeps no owners keeps no lists either: everyone writes
 *     there.  A list that cannot be read says no one writes: its owner
 *     cannot be read either ([windows:owners]), which the owner check refuses.
 * [windows:process-user]
 *     The user the process acts as is its token's user (TokenUser).  The
 *     system's own owners are SYSTEM (S-1-5-18), the Administrators group
 *     (S-1-5-32-544, the owner of what an elevated administrator makes)
 *     and TrustedInstaller (S-1-5-80-956008885-...).  A Windows program
 *     has no set-user-ID bit: it runs with its caller's rights, so it is
 *     never privileged.
 * [windows:dot-dot]
 *     ".." is read by its spelling: the system's own path layer
 *     (GetFullPathName, and every call that takes a path) folds it before
 *     the file system sees it, links or not (installation.cpp, rule 2).
 * [windows:access-check]
 *     A permission list is judged as the system's access check judges it
 *     for an ordinary user: entry by entry in order, each right decided by
 *     the first entry that names it for a group the user is in, a deny
 *     entry as much as an allow; generic rights mapped to a file's.  An
 *     inherit-only entry does not apply to the file itself, and entries of
 *     other kinds (object, callback, audit) grant nothing here.  A null
 *     list lets everyone do everything.  The groups are Everyone
 *     (S-1-1-0), Authenticated Users (S-1-5-11), Users (S-1-5-32-545) and
 *     INTERACTIVE (S-1-5-4).  Not every user is in all of them, and a deny
 *     entry holds back only those who are: each group is judged with
 *     Everyone alone, and a right counts when any of them has it.
 * [windows:remote-volume]
 *     Another machine's volume (a share: a final path \\server\..., or a
 *     drive GetDriveTypeW calls DRIVE_REMOTE) is marked remote, with no
 *     volume name: its server says what it likes of it, so no file on it
 *     is trusted for being on the program's own volume.
 * [windows:unanswered]
 *     A status query that fails reads as no file there (-1) when the runtime's
 *     reason is ENOENT, ENOTDIR or EACCES, or EINVAL, which it gives for a name
 *     the system does not take and for the system's reasons it has no value of
 *     its own for; any other is a query the system could not answer
 *     (PL_UNANSWERED, errno kept).  The runtime folds a drive that is not ready
 *     and most device errors into EACCES, so those still read as no file.  Long
 *     paths ([windows:long-paths]) and link reads give -1 for every failure.
 * [windows:path-search]
 *     "PATH" is read as the command shell (cmd.exe) reads it: entries are
 *     separated by ';' outside double quotes, the quotes are no part of
 *     the folder's name ("C:\suite\bin", as installers write an entry with
 *     a ';' or a blank), and an empty entry, a trailing one included, is
 *     skipped (installation.cpp, rule 1).
 * [windows:file-name-compare]
 *     File names are compared as the file system compares them: each path
 *     made long where it exists (an 8.3 name is the same file as its long
 *     form), then CompareStringOrdinal over UTF-16 ignoring case, which
 *     folds every letter (Ä and ä), not ASCII alone.  A text that is not
 *     valid UTF-8 is compared by the runtime's _stricmp.
 */
#include "platform/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include <direct.h>
#include <errno.h>
#include <io.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <wchar.h>

namespace {

/* Room for a path in UTF-16 units, its terminator included: the
 * interface's paths are far shorter (the locator's stop at 1024 bytes);
 * one that does not fit fails its query. */
constexpr size_t widePathSize = 4096;
/* The longest name the system keeps, in UTF-16 units. */
constexpr DWORD longestSystemName = 32768;

/* ---- Texts: UTF-8 and UTF-16, plain and \\?\ forms ----------------------- */

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

/* "C:\" or "C:/" at the start of path, in either width. */
template <typename Char> bool startsWithDriveRoot(const Char *path) {
  bool letter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
  return letter && path[1] == ':' && isSeparator(path[2]);
}

/* "size or more": the answer of a call whose result does not fit. */
int doesNotFit(size_t size) {
  return static_cast<int>(size < INT_MAX ? size : INT_MAX);
}

/* [windows:code-page]: the code page of the program's byte texts, the one
 * the C runtime hands them over in. */
UINT programCodePage(void) { return GetACP() == CP_UTF8 ? CP_UTF8 : CP_ACP; }

/* [windows:code-page]: toProgramText's answer for a text the program's code
 * page cannot hold. */
constexpr int unheld = -3;

/* path (in the program's code page) in UTF-16; false when it is not valid
 * there or does not fit size units. */
bool toWide(const char *path, wchar_t *out, size_t size) {
  return MultiByteToWideChar(programCodePage(), MB_ERR_INVALID_CHARS, path, -1, out,
                             static_cast<int>(size)) > 0;
}

/* [windows:code-page]: text in the program's code page, in out (size bytes):
 * its length, doesNotFit, -1 when text is not valid UTF-16, or unheld when
 * the code page has no character for one of its own (no best fit is taken:
 * "ł" is never "l") or does not give it back whole. */
int toProgramText(const wchar_t *text, char *out, size_t size) {
  UINT page = programCodePage();
  if (page == CP_UTF8) {
    int needed = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1,
                                     nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
      return -1;
    if (static_cast<size_t>(needed) > size)
      return doesNotFit(size);
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, out, needed,
                        nullptr, nullptr);
    return needed - 1;
  }
  BOOL defaulted = FALSE;
  int needed = WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, text, -1, nullptr, 0,
                                   nullptr, &defaulted);
  if (needed <= 0)
    return -1;
  if (defaulted)
    return unheld;
  if (static_cast<size_t>(needed) > size)
    return doesNotFit(size);
  WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, text, -1, out, needed, nullptr, &defaulted);
  size_t length = wcslen(text);
  wchar_t back[widePathSize];
  if (defaulted || length >= widePathSize ||
      MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, out, -1, back, widePathSize) <= 0 ||
      wcscmp(back, text) != 0) {
    out[0] = '\0';
    return unheld;
  }
  return needed - 1;
}

/* The plain form of a path in the system's \\?\ or \??\ form, in place
 * where it has one:
 *   \\?\C:\x => C:\x      \\?\UNC\server\share\x => \\server\share\x
 *   \??\C:\x => C:\x      C:\x, \\server\x, x    => themselves
 *   \\?\Volume{...}\x     => null (no plain form) */
wchar_t *plainForm(wchar_t *path) {
  bool system = (path[0] == L'\\' && path[1] == L'\\' && path[2] == L'?' &&
                 path[3] == L'\\') ||
                (path[0] == L'\\' && path[1] == L'?' && path[2] == L'?' &&
                 path[3] == L'\\');
  if (!system)
    return path;
  wchar_t *rest = path + 4;
  if (_wcsnicmp(rest, L"UNC\\", 4) == 0 && rest[4] != L'\0') {
    rest[2] = L'\\'; /* "UNC\server" => "\\server" */
    return rest + 2;
  }
  bool drive = ((rest[0] >= L'A' && rest[0] <= L'Z') ||
                (rest[0] >= L'a' && rest[0] <= L'z')) &&
               rest[1] == L':' && (rest[2] == L'\\' || rest[2] == L'\0');
  return drive ? rest : nullptr;
}

/* path (UTF-8) made full by the system, in full (widePathSize units). */
bool toFullWide(const char *path, wchar_t *full) {
  wchar_t wide[widePathSize];
  if (!toWide(path, wide, widePathSize))
    return false;
  DWORD length = GetFullPathNameW(wide, widePathSize, full, nullptr);
  return length > 0 && length < widePathSize;
}

/* text in UTF-8 in out (size bytes): out, or null when it is not valid
 * UTF-16 or does not fit. */
char *toUtf8Text(const wchar_t *text, char *out, size_t size) {
  int written = toProgramText(text, out, size);
  if (written == unheld)
    out[0] = '\0';
  return written >= 0 && static_cast<size_t>(written) < size ? out : nullptr;
}

/* "C:\x" or "\\server\x": a full path in its plain form. */
bool isPlainFull(const wchar_t *path) {
  if (startsWithDriveRoot(path))
    return true;
  return isSeparator(path[0]) && isSeparator(path[1]) && path[2] != L'\0' &&
         path[2] != L'?' && path[2] != L'.' && !isSeparator(path[2]);
}

/* [windows:long-paths]: the wide form of path the system takes at any length,
 * in out (widePathSize units): made full, and given in the \\?\ form.
 *   C:\a\..\b => \\?\C:\b      \\server\share\x => \\?\UNC\server\share\x
 *   \\?\C:\x  => itself */
bool toLongForm(const char *path, wchar_t *out) {
  wchar_t full[widePathSize];
  if (!toFullWide(path, full))
    return false;
  const wchar_t *prefix = L"\\\\?\\";
  const wchar_t *rest = full;
  if (full[0] == L'\\' && full[1] == L'\\') {
    if (full[2] == L'?' || full[2] == L'.')
      prefix = L""; /* already a system form */
    else {
      prefix = L"\\\\?\\UNC\\";
      rest = full + 2;
    }
  }
  size_t prefixLength = wcslen(prefix), restLength = wcslen(rest);
  if (prefixLength + restLength >= widePathSize)
    return false;
  wmemcpy(out, prefix, prefixLength);
  wmemcpy(out + prefixLength, rest, restLength + 1);
  return true;
}

/* "C:\x" and "\\server\x" (or "//"): full paths that need no working
 * directory. */
bool isFullyQualified(const char *path) {
  return (isSeparator(path[0]) && isSeparator(path[1])) || startsWithDriveRoot(path);
}

/* [windows:long-paths]: whether a query of path takes the wide way. */
bool isLongPath(const char *path) {
  size_t length = strlen(path);
  if (length >= MAX_PATH)
    return true;
  if (isFullyQualified(path))
    return false;
  /* The working directory's length with its terminator: no system call. */
  return GetCurrentDirectoryW(0, nullptr) + length >= MAX_PATH;
}

/* The form of path the wide calls take: the \\?\ form for a long path,
 * else the path as it is. */
bool toSystemForm(const char *path, wchar_t *out) {
  return isLongPath(path) ? toLongForm(path, out) : toWide(path, out, widePathSize);
}

/* ---- File status, access, full path, working directory ------------------- */

/* [windows:long-paths]: _stat's answer for a long path: a trailing separator
 * fails (only a drive's root, never long, may have one); a folder is
 * searchable; a file is executable by its extension; everything is readable,
 * and writable unless read-only; each owner bit is copied to group and others.
 */
int windowsLongFileMode(const char *path, unsigned *mode) {
  size_t length = strlen(path);
  wchar_t wide[widePathSize];
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (length == 0 || isSeparator(path[length - 1]) || !toLongForm(path, wide) ||
      !GetFileAttributesExW(wide, GetFileExInfoStandard, &data))
    return -1;
  unsigned bits = 0400;
  if (!(data.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
    bits |= 0200;
  const wchar_t *name = wide + wcslen(wide);
  while (name > wide && !isSeparator(name[-1]))
    name--;
  const wchar_t *extension = wcsrchr(name, L'.');
  bool runnable = extension != nullptr &&
                  (_wcsicmp(extension, L".exe") == 0 || _wcsicmp(extension, L".com") == 0 ||
                   _wcsicmp(extension, L".bat") == 0 || _wcsicmp(extension, L".cmd") == 0);
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    bits |= PL_DIRECTORY | 0100;
  else
    bits |= PL_REGULAR | (runnable ? 0100 : 0);
  *mode = bits | (bits & 0700) >> 3 | (bits & 0700) >> 6;
  return 0;
}

/* The 64-bit size form, so that a file of 2 GB or more still has a mode. */
int windowsFileMode(const char *path, unsigned *mode) {
  if (isLongPath(path))
    return windowsLongFileMode(path, mode);
  struct _stat64 status;
  if (_stat64(path, &status) != 0) /* [windows:unanswered] */
    return errno == ENOENT || errno == ENOTDIR || errno == EACCES || errno == EINVAL
               ? -1
               : PL_UNANSWERED;
  *mode = static_cast<unsigned>(status.st_mode) & 0xFFFF;
  return 0;
}

/* [windows:long-paths]: _access's answer for a long path: write access is only
 * the read-only attribute. */
int windowsAccess(const char *path, int mode) {
  if (!isLongPath(path))
    return _access(path, mode);
  wchar_t wide[widePathSize];
  if (!toLongForm(path, wide))
    return -1;
  DWORD attributes = GetFileAttributesW(wide);
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return -1;
  return (mode & PL_WRITE) && (attributes & FILE_ATTRIBUTE_READONLY) ? -1 : 0;
}

/* [windows:long-paths]: the full form of a long path, in its plain form. */
char *windowsLongFullPath(char *out, const char *path, size_t size) {
  wchar_t full[widePathSize];
  const wchar_t *plain = toFullWide(path, full) ? plainForm(full) : nullptr;
  return plain != nullptr ? toUtf8Text(plain, out, size) : nullptr;
}

/* Never with a null out: the runtime would allocate the result itself. */
char *windowsFullPath(char *out, const char *path, size_t size) {
  if (out == nullptr)
    return nullptr;
  if (isLongPath(path))
    return windowsLongFullPath(out, path, size);
  return _fullpath(out, path, size);
}

/* The runtime's answer; only a working directory of MAX_PATH or more, which the
 * runtime cannot give, is asked of the system ([windows:long-paths]). */
char *windowsWorkingDir(char *buffer, size_t size) {
  char *answer = _getcwd(buffer, size > INT_MAX ? INT_MAX : static_cast<int>(size));
  if (answer != nullptr || buffer == nullptr || GetCurrentDirectoryW(0, nullptr) <= MAX_PATH)
    return answer;
  wchar_t wide[widePathSize];
  DWORD length = GetCurrentDirectoryW(widePathSize, wide);
  if (length == 0 || length >= widePathSize)
    return nullptr;
  return toUtf8Text(wide, buffer, size);
}

/* [windows:long-paths]: a long path becomes the working directory in its plain
 * full form, where the system allows one that long. */
int windowsChangeDir(const char *path) {
  if (!isLongPath(path))
    return _chdir(path);
  wchar_t full[widePathSize];
  const wchar_t *plain = toFullWide(path, full) ? plainForm(full) : nullptr;
  return plain != nullptr && SetCurrentDirectoryW(plain) ? 0 : -1;
}

/* ---- Handles: identity, links, the program's file ------------------------- */

/* [windows:file-handle]: the file at path, opened for its attributes (and
 * access, such as READ_CONTROL for its owner); links are followed unless flags
 * asks for the reparse point itself. */
HANDLE openForQuery(const char *path, DWORD flags, DWORD access = 0) {
  wchar_t wide[widePathSize];
  if (!toSystemForm(path, wide))
    return INVALID_HANDLE_VALUE;
  return CreateFileW(wide, FILE_READ_ATTRIBUTES | access,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

/* [windows:file-handle]: the identity of file, whose information is given. */
void identityOf(HANDLE file, const BY_HANDLE_FILE_INFORMATION &information, PLFileIdentity *id) {
  id->volume = information.dwVolumeSerialNumber;
  FILE_ID_INFO wide;
  if (GetFileInformationByHandleEx(file, FileIdInfo, &wide, sizeof wide)) {
    unsigned long long halves[2];
    static_assert(sizeof halves == sizeof wide.FileId.Identifier, "a 128-bit file id");
    memcpy(halves, wide.FileId.Identifier, sizeof halves);
    id->index = halves[0];
    id->indexHigh = halves[1];
    return;
  }
  id->index = static_cast<unsigned long long>(information.nFileIndexHigh) << 32 |
              information.nFileIndexLow;
  id->indexHigh = 0;
}

/* [windows:file-handle] */
int windowsFileIdentity(const char *path, PLFileIdentity *id) {
  HANDLE file = openForQuery(path, 0);
  if (file == INVALID_HANDLE_VALUE)
    return -1;
  BY_HANDLE_FILE_INFORMATION information;
  BOOL known = GetFileInformationByHandle(file, &information);
  if (known)
    identityOf(file, information, id);
  CloseHandle(file);
  return known ? 0 : -1;
}

/* The reparse data of symbolic links and mount points, as the system
 * gives it (the driver kit's REPARSE_DATA_BUFFER): names are UTF-16,
 * placed by byte offsets from the start of names. */
struct ReparseData {
  DWORD tag;
  WORD dataLength;
  WORD reserved;
  WORD substituteOffset, substituteLength, printOffset, printLength;
  /* symbolic links only: the flags, then the names */
  ULONG flags;
};
constexpr size_t mountPointNames = offsetof(ReparseData, flags);
constexpr size_t symbolicLinkNames = sizeof(ReparseData);
constexpr ULONG relativeLink = 1; /* SYMLINK_FLAG_RELATIVE */

/* What a reparse point says of its target. */
enum class Reparse { target, noLink, unknown };

/* Copies one name of the reparse data (offset and length in bytes from
 * the names) into name, terminated; false when it lies outside the data. */
bool reparseName(const unsigned char *data, size_t received, size_t names,
                 WORD offset, WORD length, wchar_t *name) {
  if (names + offset + length > received || length / 2 >= widePathSize)
    return false;
  memcpy(name, data + names + offset, length);
  name[length / 2] = L'\0';
  return true;
}

/* [windows:reparse-points]: the target that reparse data (received bytes)
 * names, in target (widePathSize units).
 *   symbolic link \??\C:\x, print name C:\x => C:\x
 *   symbolic link ..\x, relative              => ..\x
 *   mount point \??\Volume{...}\             => no link
 *   App Execution Alias                       => no link */
Reparse targetOfReparseData(const unsigned char *data, size_t received, wchar_t *target) {
  ReparseData header = {};
  if (received < mountPointNames)
    return Reparse::noLink;
  memcpy(&header, data, received < sizeof header ? received : sizeof header);
  size_t names;
  if (header.tag == IO_REPARSE_TAG_SYMLINK && received >= symbolicLinkNames)
    names = symbolicLinkNames;
  else if (header.tag == IO_REPARSE_TAG_MOUNT_POINT)
    names = mountPointNames;
  else
    return Reparse::noLink;
  bool relative = names == symbolicLinkNames && (header.flags & relativeLink);
  wchar_t name[widePathSize];
  /* The substitute name is the one the system follows; the print name
   * stands in when it has no plain form. */
  const WORD offsets[2][2] = {{header.substituteOffset, header.substituteLength},
                              {header.printOffset, header.printLength}};
  for (const auto &place : offsets) {
    if (!reparseName(data, received, names, place[0], place[1], name) || name[0] == L'\0')
      continue;
    const wchar_t *plain = relative ? name : plainForm(name);
    if (plain != nullptr && (relative || isPlainFull(plain))) {
      wmemcpy(target, plain, wcslen(plain) + 1);
      return Reparse::target;
    }
  }
  return Reparse::noLink;
}

/* [windows:reparse-points]: the target of the reparse point file, in
 * target (widePathSize units); unknown when the file has no reparse data
 * the system will give. */
Reparse readReparsePoint(HANDLE file, wchar_t *target) {
  alignas(8) unsigned char data[MAXIMUM_REPARSE_DATA_BUFFER_SIZE];
  DWORD received = 0;
  if (!DeviceIoControl(file, FSCTL_GET_REPARSE_POINT, nullptr, 0, data, sizeof data,
                       &received, nullptr))
    return GetLastError() == ERROR_NOT_A_REPARSE_POINT ? Reparse::unknown : Reparse::noLink;
  return targetOfReparseData(data, received, target);
}

/* Removes one trailing separator but the root's: C:\x\ => C:\x. */
void withoutTrailingSeparator(wchar_t *path) {
  size_t length = wcslen(path);
  if (length > 3 && isSeparator(path[length - 1]))
    path[length - 1] = L'\0';
}

bool sameText(const wchar_t *a, const wchar_t *b) {
  return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

/* [windows:file-name-compare]: path (UTF-8) in UTF-16, made long where it
 * exists, in out (widePathSize units); false when it is not valid UTF-8 or does
 * not fit. */
bool longWide(const char *path, wchar_t *out) {
  wchar_t wide[widePathSize];
  if (!toWide(path, wide, widePathSize))
    return false;
  DWORD length = GetLongPathNameW(wide, out, widePathSize);
  if (length == 0 || length >= widePathSize)
    wmemcpy(out, wide, wcslen(wide) + 1);
  return true;
}

/* [windows:file-name-compare] */
int windowsCompareFileNames(const char *a, const char *b) {
  wchar_t wideA[widePathSize], wideB[widePathSize];
  if (!longWide(a, wideA) || !longWide(b, wideB))
    return _stricmp(a, b);
  int order = CompareStringOrdinal(wideA, -1, wideB, -1, TRUE);
  return order == CSTR_EQUAL ? 0 : order == CSTR_LESS_THAN ? -1 : 1;
}

/* [windows:final-path]: the final path of file, in target, when it is not the
 * path's own full form; false when it is, or has no plain form. */
bool finalPathHop(HANDLE file, const char *path, wchar_t *target) {
  wchar_t full[widePathSize], final[widePathSize], longFull[widePathSize];
  DWORD length = GetFinalPathNameByHandleW(file, final, widePathSize, VOLUME_NAME_DOS);
  if (length == 0 || length >= widePathSize || !toFullWide(path, full))
    return false;
  wchar_t *plainFinal = plainForm(final), *plainFull = plainForm(full);
  if (plainFinal == nullptr || plainFull == nullptr)
    return false;
  bool onShare = plainFinal[0] == L'\\';
  if (onShare && plainFull[0] != L'\\')
    return false;
  withoutTrailingSeparator(plainFinal);
  withoutTrailingSeparator(plainFull);
  if (sameText(plainFinal, plainFull))
    return false;
  /* Short (8.3) names made long are the same path. */
  length = GetLongPathNameW(plainFull, longFull, widePathSize);
  if (length > 0 && length < widePathSize) {
    withoutTrailingSeparator(longFull);
    if (sameText(plainFinal, longFull))
      return false;
  }
  wmemcpy(target, plainFinal, wcslen(plainFinal) + 1);
  return true;
}

/* [windows:reparse-points] and [windows:final-path].  The file is opened as it
 * is, not followed, for its reparse data; when it has none, the same handle
 * gives its final path (on Windows the file's folders' links resolved; under
 * Wine also its own).
 */
int windowsReadLink(const char *path, char *out, size_t size) {
  if (size == 0)
    return -1;
  HANDLE file = openForQuery(path, FILE_FLAG_OPEN_REPARSE_POINT);
  if (file == INVALID_HANDLE_VALUE)
    return -1;
  wchar_t target[widePathSize];
  Reparse reparse = readReparsePoint(file, target);
  bool found = reparse == Reparse::target ||
               (reparse == Reparse::unknown && finalPathHop(file, path, target));
  CloseHandle(file);
  int length = found ? toProgramText(target, out, size) : -1;
  return length >= 0 ? length : -1;
}

/* [windows:program-file]: the name of module's file in out when it fits; the
 * buffer grows up to the longest name the system keeps, or until the name, less
 * a \\?\UNC\ prefix, is plainly longer than out. */
int moduleFileName(HMODULE module, char *out, size_t size) {
  wchar_t first[MAX_PATH];
  wchar_t *name = first;
  DWORD capacity = MAX_PATH;
  int result = -1;
  for (;;) {
    DWORD length = GetModuleFileNameW(module, name, capacity);
    if (length == 0)
      break;
    if (length < capacity) {
      const wchar_t *plain = plainForm(name);
      result = plain != nullptr ? toProgramText(plain, out, size) : -1;
      if (result == unheld) {
        errno = EILSEQ; /* [windows:code-page] */
        result = PL_UNANSWERED;
      }
      break;
    }
    if (capacity >= longestSystemName || capacity - 6 >= size) {
      result = doesNotFit(size);
      break;
    }
    if (name != first)
      PL.release(name);
    capacity *= 2;
    name = static_cast<wchar_t *>(PL.allocate(capacity * sizeof(wchar_t)));
    if (name == nullptr)
      return -1;
  }
  if (name != first)
    PL.release(name);
  return result;
}

int windowsProgramPath(char *out, size_t size) { return moduleFileName(nullptr, out, size); }

/* [windows:module-file]: the module that holds address, its reference count
 * left as it is. */
int windowsModulePath(const void *address, char *out, size_t size) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(address), &module) ||
      module == nullptr)
    return -1;
  return moduleFileName(module, out, size);
}

const char *windowsEnvironment(const char *name) { return getenv(name); }


/* ---- Owners -------------------------------------------------------------- */

/* [windows:owners]: sid in its text form in owner; false when it has none that
 * fits (a SID's text is at most 184 bytes). */
bool sidText(PSID sid, PLOwner *owner) {
  wchar_t *text = nullptr;
  if (sid == nullptr || !IsValidSid(sid) || !ConvertSidToStringSidW(sid, &text))
    return false;
  int written = toProgramText(text, owner->name, sizeof owner->name);
  LocalFree(text);
  return written >= 0 && static_cast<size_t>(written) < sizeof owner->name;
}

/* [windows:ownerless-volume]: whether the volume that holds file keeps owners.
 * */
bool volumeKeepsOwners(HANDLE file) {
  DWORD flags = 0;
  if (!GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0))
    return true; /* unknown: the owner the file has */
  return (flags & FILE_PERSISTENT_ACLS) != 0;
}

/* [windows:ownerless-volume] and [windows:remote-volume]: the volume that
 * holds file, which keeps no owners, named in owner by its GUID path;
 * remote for another machine's; "" when it cannot be told. */
void nameOwnerlessVolume(HANDLE file, PLOwner *owner) {
  wchar_t final[widePathSize], volumePath[widePathSize], guidPath[MAX_PATH];
  owner->ownerless = 1;
  DWORD length = GetFinalPathNameByHandleW(file, final, widePathSize, VOLUME_NAME_DOS);
  const wchar_t *plain = length > 0 && length < widePathSize ? plainForm(final) : nullptr;
  if (plain == nullptr)
    return;
  if (plain[0] == L'\\') { /* \\server\share\... */
    owner->remote = 1;
    return;
  }
  if (!GetVolumePathNameW(plain, volumePath, widePathSize))
    return;
  if (GetDriveTypeW(volumePath) == DRIVE_REMOTE) {
    owner->remote = 1;
    return;
  }
  if (!GetVolumeNameForVolumeMountPointW(volumePath, guidPath, MAX_PATH) ||
      toUtf8Text(guidPath, owner->volume, sizeof owner->volume) == nullptr)
    owner->volume[0] = '\0';
}

/* ---- Permission lists ---------------------------------------------------- */

/* The rights an ordinary user in the group of sid, and Everyone, holds by
 * acl ([windows:access-check]). */
ACCESS_MASK rightsOfGroup(PACL acl, PSID group, PSID everyone) {
  GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                             FILE_ALL_ACCESS};
  ACL_SIZE_INFORMATION size;
  if (!GetAclInformation(acl, &size, sizeof size, AclSizeInformation))
    return 0;
  ACCESS_MASK granted = 0, denied = 0;
  for (DWORD i = 0; i < size.AceCount; i++) {
    void *entry = nullptr;
    if (!GetAce(acl, i, &entry))
      return 0; /* a list that cannot be read through grants nothing it could not */
    const ACE_HEADER *header = static_cast<const ACE_HEADER *>(entry);
    bool allow = header->AceType == ACCESS_ALLOWED_ACE_TYPE;
    if ((!allow && header->AceType != ACCESS_DENIED_ACE_TYPE) ||
        (header->AceFlags & INHERIT_ONLY_ACE))
      continue;
    /* Allowed and denied entries share one layout: the mask, then the SID. */
    ACCESS_ALLOWED_ACE *ace = static_cast<ACCESS_ALLOWED_ACE *>(entry);
    PSID sid = &ace->SidStart;
    bool applies = IsValidSid(sid) &&
                   (EqualSid(sid, everyone) || (group != nullptr && EqualSid(sid, group)));
    if (!applies)
      continue;
    ACCESS_MASK mask = ace->Mask;
    MapGenericMask(&mask, &mapping);
    if (allow)
      granted |= mask & ~denied;
    else
      denied |= mask & ~granted;
  }
  return granted;
}

/* [windows:writers] and [windows:access-check]: the writers bits of a file
 * whose security descriptor is descriptor, folder saying whether it is one. */
unsigned writersOfDescriptor(PSECURITY_DESCRIPTOR descriptor, bool folder) {
  BOOL present = FALSE, defaulted = FALSE;
  PACL acl = nullptr;
  if (!GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted))
    return 0;
  ACCESS_MASK rights = 0;
  if (!present || acl == nullptr) {
    rights = FILE_ALL_ACCESS; /* a null list: everyone, everything */
  } else {
    alignas(8) unsigned char sids[4][SECURITY_MAX_SID_SIZE];
    const WELL_KNOWN_SID_TYPE groups[4] = {WinWorldSid, WinAuthenticatedUserSid,
                                           WinBuiltinUsersSid, WinInteractiveSid};
    for (int i = 0; i < 4; i++) {
      DWORD sidSize = SECURITY_MAX_SID_SIZE;
      if (!CreateWellKnownSid(groups[i], nullptr, sids[i], &sidSize))
        return 0;
    }
    for (int i = 0; i < 4; i++)
      rights |= rightsOfGroup(acl, i == 0 ? nullptr : sids[i], sids[0]);
  }
  const ACCESS_MASK outright = WRITE_DAC | WRITE_OWNER;
  unsigned writers = 0;
  if (rights & (FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | outright))
    writers |= PL_EVERYONE_WRITES;
  if (folder && !(rights & (FILE_DELETE_CHILD | outright)))
    writers |= PL_OWNERS_REMOVE;
  return writers;
}

/* ---- Owners, continued --------------------------------------------------- */

/* [windows:owners], [windows:ownerless-volume] and [windows:writers]: the owner
 * of the file opened with READ_CONTROL, in owner, "" when it cannot be had,
 * marked when its volume keeps no owners; with writers, who besides its owner
 * may write to it. */
void ownerOfHandle(HANDLE file, PLOwner *owner, unsigned *writers = nullptr) {
  *owner = PLOwner{};
  if (writers != nullptr)
    *writers = 0;
  if (!volumeKeepsOwners(file)) {
    nameOwnerlessVolume(file, owner);
    if (writers != nullptr)
      *writers = PL_EVERYONE_WRITES;
    return;
  }
  PSID sid = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  SECURITY_INFORMATION asked = OWNER_SECURITY_INFORMATION;
  if (writers != nullptr)
    asked |= DACL_SECURITY_INFORMATION;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, asked, &sid, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS)
    return;
  if (!sidText(sid, owner))
    owner->name[0] = '\0';
  if (writers != nullptr) {
    BY_HANDLE_FILE_INFORMATION information;
    bool folder = GetFileInformationByHandle(file, &information) &&
                  (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    *writers = writersOfDescriptor(descriptor, folder);
  }
  LocalFree(descriptor);
}

/* The runtime's status for the mode, as every query has it; the identity
 * from the file itself.  With owner ([windows:owners]), the file is opened as
 * named, and that handle gives the identity too unless it is a reparse
 * point, whose target is opened for it. */
int windowsFileStatus(const char *path, unsigned *mode, PLFileIdentity *id, PLOwner *owner) {
  if (int failed = windowsFileMode(path, mode); failed != 0)
    return failed;
  if (owner == nullptr) {
    if (windowsFileIdentity(path, id) != 0)
      *id = PLFileIdentity{};
    return 0;
  }
  *owner = PLOwner{};
  *id = PLFileIdentity{};
  HANDLE file = openForQuery(path, FILE_FLAG_OPEN_REPARSE_POINT, READ_CONTROL);
  if (file == INVALID_HANDLE_VALUE)
    file = openForQuery(path, FILE_FLAG_OPEN_REPARSE_POINT); /* no owner: identity only */
  else
    ownerOfHandle(file, owner);
  BY_HANDLE_FILE_INFORMATION information;
  bool known = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &information);
  bool reparse = known && (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (known && !reparse)
    identityOf(file, information, id);
  if (file != INVALID_HANDLE_VALUE)
    CloseHandle(file);
  if ((!known || reparse) && windowsFileIdentity(path, id) != 0)
    *id = PLFileIdentity{};
  return 0;
}

/* [windows:owners], [windows:ownerless-volume] and [windows:writers] */
int windowsFileOwner(const char *path, PLOwner *owner, unsigned *writers) {
  HANDLE file = openForQuery(path, 0, READ_CONTROL);
  if (file == INVALID_HANDLE_VALUE)
    return -1;
  ownerOfHandle(file, owner, writers);
  CloseHandle(file);
  return 0;
}

/* [windows:process-user] */
int windowsEffectiveOwner(PLOwner *owner) {
  HANDLE token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
    return -1;
  alignas(8) unsigned char user[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD needed = 0;
  bool known = GetTokenInformation(token, TokenUser, user, sizeof user, &needed) &&
               sidText(reinterpret_cast<TOKEN_USER *>(user)->User.Sid, owner);
  CloseHandle(token);
  return known ? 0 : -1;
}

/* [windows:process-user] */
int windowsIsSystemOwner(const PLOwner *owner) {
  static const char *const system[] = {
      "S-1-5-18", "S-1-5-32-544",
      "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"};
  for (const char *name : system)
    if (strcmp(owner->name, name) == 0)
      return 1;
  return 0;
}

/* [windows:process-user] */
int windowsIsPrivileged(void) { return 0; }

/* [windows:owner-names] */
int windowsOwnerName(const PLOwner *owner, char *out, size_t size) {
  if (out == nullptr)
    return -1; /* no user namespaces here */
  wchar_t sidText[PL_OWNER_SIZE];
  PSID sid = nullptr;
  if (!toWide(owner->name, sidText, PL_OWNER_SIZE) || !ConvertStringSidToSidW(sidText, &sid))
    return -1;
  wchar_t name[256], domain[256];
  DWORD nameSize = 256, domainSize = 256;
  SID_NAME_USE use;
  BOOL named = LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use);
  LocalFree(sid);
  if (!named)
    return -1;
  wchar_t shown[2 * 256 + 1]; /* DOMAIN\name; each part fits its 256 units */
  shown[0] = L'\0';
  if (domain[0] != L'\0') {
    wcscpy(shown, domain);
    wcscat(shown, L"\\");
  }
  wcscat(shown, name);
  int written = toProgramText(shown, out, size);
  return written >= 0 && static_cast<size_t>(written) < size ? 0 : -1;
}

/* [windows:other-writers] */
int windowsOtherWriters(const char *, int (*)(const char *, void *), void *) { return 0; }

int windowsProgramIdentity(PLFileIdentity *id) {
  char path[4096]; /* longer names are beyond every caller: no identity */
  int length = windowsProgramPath(path, sizeof path);
  if (length < 0 || static_cast<size_t>(length) >= sizeof path)
    return -1;
  return windowsFileIdentity(path, id);
}

/* [windows:program-file]: the system's own record names the file it runs, '\'
 * and '/' both separators here. */
int windowsProgramOwner(PLOwner *owner, unsigned *writers) {
  char path[4096];
  int length = windowsProgramPath(path, sizeof path);
  if (length < 0 || static_cast<size_t>(length) >= sizeof path)
    return -1;
  return windowsFileOwner(path, owner, writers);
}

/* [windows:module-file]: as the program's, from the module's own name. */
int windowsModuleIdentity(const void *address, PLFileIdentity *id) {
  char path[4096];
  int length = windowsModulePath(address, path, sizeof path);
  if (length < 0 || static_cast<size_t>(length) >= sizeof path)
    return -1;
  return windowsFileIdentity(path, id);
}

/* [windows:module-file] */
int windowsModuleOwner(const void *address, PLOwner *owner, unsigned *writers) {
  char path[4096];
  int length = windowsModulePath(address, path, sizeof path);
  if (length < 0 || static_cast<size_t>(length) >= sizeof path)
    return -1;
  return windowsFileOwner(path, owner, writers);
}

/* [windows:closed-stream] */
int windowsStreamDescriptor(FILE *stream) {
  int fd = stream != nullptr ? _fileno(stream) : -1;
  if (fd < 0)
    return -1;
  intptr_t handle = _get_osfhandle(fd);
  if (handle == -1 || handle == -2 || handle == 0)
    return -1;
  return fd;
}

/* [windows:message-box] */
int windowsMessageBox(const char *text, const char *caption, unsigned style) {
  int button = MessageBoxA(nullptr, text, caption, style);
  return button > 0 ? button : -1;
}

} // namespace

namespace quorvel::internal {

/* [windows:path-search] */
const char PLPathListSeparator = ';';
const int PLPosixPathSearch = 0;
const char PLNullDevice[] = "NUL";
const int PLShareRoots = 1;
/* [windows:dot-dot] */
const int PLPhysicalDotDot = 0;
const char PLNativeSeparator = '\\';
const int PLLargestExitStatus = INT_MAX;

/* [windows:writers] and [windows:access-check], for a folder. */
int PLWritersOfDescriptorText(const char *text) {
  wchar_t wide[4096];
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!toWide(text, wide, sizeof wide / sizeof wide[0]) ||
      !ConvertStringSecurityDescriptorToSecurityDescriptorW(wide, SDDL_REVISION_1, &descriptor,
                                                            nullptr))
    return -1;
  unsigned writers = writersOfDescriptor(descriptor, true);
  LocalFree(descriptor);
  return static_cast<int>(writers);
}

/* Both copies are constant-initialised: no start-up code runs for them. */
static constexpr PLCalls windowsCalls = {
    .fileMode = windowsFileMode,
    .readLink = windowsReadLink,
    .access = windowsAccess,
    .fullPath = windowsFullPath,
    .workingDir = windowsWorkingDir,
    .changeDir = windowsChangeDir,
    .compareFileNames = windowsCompareFileNames, /* [windows:file-name-compare] */
    .environment = windowsEnvironment,
    .streamDescriptor = windowsStreamDescriptor,
    .messageBox = windowsMessageBox,
    .programPath = windowsProgramPath,
    .fileIdentity = windowsFileIdentity,
    .fileStatus = windowsFileStatus,
    .fileOwner = windowsFileOwner,
    .effectiveOwner = windowsEffectiveOwner,
    .isSystemOwner = windowsIsSystemOwner,
    .isPrivileged = windowsIsPrivileged,
    .programIdentity = windowsProgramIdentity,
    .programOwner = windowsProgramOwner,
    .ownerName = windowsOwnerName,
    .otherWriters = windowsOtherWriters,
    .modulePath = windowsModulePath,
    .moduleIdentity = windowsModuleIdentity,
    .moduleOwner = windowsModuleOwner,
    .allocate = malloc,
    .allocateZeroed = calloc,
    .reallocate = realloc,
    .release = free,
};

const PLCalls PLDefault = windowsCalls;
PLCalls PL = windowsCalls;

} // namespace quorvel::internal
