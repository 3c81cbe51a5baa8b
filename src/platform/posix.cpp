/* posix.cpp - the platform interface on POSIX systems.
 *
 * This file may hold only code that works on every POSIX system.  It gives
 * the results the runtime layer relies on from the home platform's C
 * runtime; each place where POSIX must be made to answer like it is one of
 * the decisions below, each under a tag that the code applying it cites
 * (scripts/check-decision-tags checks that every tag cited is defined).
 *
 * [posix:path-search]
 *     "PATH" entries are separated by ':' (';' on the home platform).  An empty
 *     entry anywhere in the list, the last one included, is the working
 *     directory, as POSIX defines it (the home platform skips it:
 *     [windows:path-search]).  A bare name is looked for as written first, in
 *     entry order, as a POSIX shell looks for it (such as an installed link
 *     <prefix>/bin/basefind), and with ".exe" added only when no entry holds it
 *     (installation.cpp, rule 1).
 * [posix:backslash-as-slash]
 *     File-system queries (status, access, change of directory) see every
 *     '\' as '/', since both are separators in this system; mode bits map
 *     directly (type mask 0xF000, regular 0x8000, directory 0x4000,
 *     owner-execute 0x0040).
 * [posix:lexical-full-path]
 *     Full-path resolution is lexical, as the home platform's is: the
 *     working directory, then the path core's resolver.  Only a leading
 *     separator is a root here: drive prefixes and share names mean
 *     nothing to POSIX ("C:" is a name).
 * [posix:closed-stream]
 *     A standard stream whose descriptor is not open has no output (-1).
 * [posix:message-box]
 *     A message box is shown where a person would see it: on the
 *     controlling terminal, or in the system log when there is none.
 * [posix:tool-name]
 *     Installations hold the tool as tools/<type>/bin/basefind.exe here
 *     too: the build names the executable so (CMakeLists.txt).
 * [posix:read-link]
 *     Symbolic links are read with readlink(2); how the locator follows
 *     them is its own rule (installation.cpp, rule 6).
 * [posix:null-device]
 *     The null device is /dev/null.  "NUL" would be an ordinary file in
 *     the working directory, left behind or overwritten by whatever a
 *     program sends there.
 * [posix:native-separator]
 *     The native separator is '/': a "native" copy with '\' would name
 *     another file.  So is the home directory text's last resort, when
 *     neither "HOME" nor "HOMEDRIVE" is set (services, env -i): "/", the
 *     root, whose '/' style every unstyled join and full path then takes.
 * [posix:case-sensitive-names]
 *     File names compare case-sensitively, as POSIX file systems compare
 *     them: README and Readme are two files.
 * [posix:exit-status]
 *     An exit status above 255 ends the process with 255: POSIX hands on
 *     only the low 8 bits, which would turn 256 into success.  The exit
 *     handlers still see the status as given.
 * [posix:program-file]
 *     The system's record of the running program's file: on Linux the link
 *     /proc/self/exe, where the kernel marks a file removed since it was
 *     started with " (deleted)", which is dropped (kept only when a file of
 *     that very name is the running program); on macOS
 *     _NSGetExecutablePath; on FreeBSD the kern.proc.pathname sysctl.
 *     Other systems keep none (-1).  The compiler's own system macros pick
 *     the one that is built.  The running program's identity is, on Linux,
 *     the status of /proc/self/exe opened (O_PATH, which needs no read
 *     permission), which reaches the running file itself, removed or not;
 *     an emulator that runs the program (qemu-user) answers for that link
 *     when it is opened or read, while a stat of it would reach the
 *     emulator.  One stat of the link is the answer where it cannot be
 *     opened.
 * [posix:file-identity]
 *     A file's identity is stat's device and inode (links followed), the path
 *     read as [posix:backslash-as-slash] reads it; a status query gives the
 *     mode and the identity at once.
 * [posix:owners]
 *     Owners are user IDs, named "uid N"; the superuser is uid 0.  A
 *     status query that asks for the owner of a file as named reads it
 *     with lstat first, so that a file that is no link costs one call, and
 *     a link its own owner and then stat.  Everyone may write to a file
 *     with the others' write bit, sticky folder or not: anyone can make a
 *     name there that was not yet taken; the sticky bit is
 *     PL_OWNERS_REMOVE.  Every file has an owner here: a volume that keeps
 *     none (FAT) shows the owner its mount names, so no file sits on an
 *     ownerless volume (ownerless and remote 0, volume "").
 * [posix:privileged]
 *     A privileged process is one the kernel starts in secure mode: on
 *     Linux getauxval(AT_SECURE) (set-user-ID, set-group-ID, file
 *     capabilities, a security module's transition), on the BSDs and macOS
 *     issetugid().  Other systems have no way to tell: never privileged.
 * [posix:dot-dot]
 *     ".." is the parent of the directory really reached, as the kernel
 *     reads it: after a linked folder it is not the spelling's parent
 *     (installation.cpp, rule 2).
 * [posix:any-c-library]
 *     The C library is whichever the system has: every call here is
 *     POSIX's, or on Linux getauxval, which glibc and musl both give, and
 *     nothing relies on what one library adds (such as glibc's assignable
 *     stdout).  The whole suite runs on both and gets the same answers.
 * [posix:no-permission-lists]
 *     Permission lists are the home platform's: there is none to read
 *     here, and PLWritersOfDescriptorText says so (-1).
 * [posix:64-bit-files]
 *     File sizes and inode numbers have 64 bits on every system, 32-bit
 *     ones included: the build asks for the 64-bit interfaces
 *     (_FILE_OFFSET_BITS, CMakeLists.txt), and this file does not compile
 *     without them, since a 32-bit stat fails (EOVERFLOW) for a file whose
 *     number does not fit, which an overlay with xino, XFS and NFS give.
 * [posix:unanswered]
 *     A query that fails reads as no file there (-1) only when the system
 *     says so: no such file (ENOENT), a component that is no folder
 *     (ENOTDIR), no permission to look (EACCES), and, for a call that
 *     follows the last link, a loop of links at the last component itself
 *     (ELOOP with that link there), which names no file as a dangling link
 *     names none.  Any other failure is a query the system could not
 *     answer (PL_UNANSWERED), errno holding its reason: EOVERFLOW, EIO,
 *     ENAMETOOLONG, ELOOP on the way to the last component.  Status
 *     queries and link reads say so; a read-link's EINVAL is a file that
 *     is no link (-1).
 * [posix:owner-names]
 *     The name shown for an owner is its user's in /etc/passwd, read
 *     there directly: the tool is linked statically, where the C
 *     library's name services cannot load their modules (a user known
 *     only to a directory service is shown by number).  Inside a user
 *     namespace, the kernel shows every owner it maps no ID for as the
 *     overflow ID (/proc/sys/kernel/overflowuid, 65534): that owner is no
 *     one the namespace can name (PL_OUTSIDER).  The namespace is the
 *     initial one when /proc/self/uid_map maps all IDs to themselves.
 * [posix:other-writers]
 *     Besides the owner and everyone, a file may be written by the members
 *     of its group when the group may write (S_IWGRP): the users the group's
 *     line of /etc/group lists and those whose primary group it is in
 *     /etc/passwd, read directly as [posix:owner-names] reads names; and, on
 *     Linux, by each user and each group's members that its access ACL
 *     (system.posix_acl_access) lets write, the ACL's mask applied.  A group
 *     the files do not list has members no one can tell (-1).
 * [posix:loader-start]
 *     A program started through its dynamic loader (ld.so run as a
 *     program, the program's path its argument) has the loader as
 *     /proc/self/exe.  Where that file is the main program's own PT_INTERP,
 *     the running program is the file mapped as the main program
 *     (dl_iterate_phdr's first object, its mapping read back through
 *     /proc/self/map_files), for its name, identity and owner alike; where
 *     /proc does not tell that mapping, the system keeps no record (-1),
 *     and the search goes by argv[0]: the loader's folder is never taken.
 * [posix:module-file]
 *     The file that holds a piece of code (the program, a shared library,
 *     a plugin) is, on Linux, the mapping that holds its address in
 *     /proc/self/maps, named and asked through /proc/self/map_files, which
 *     reach the mapped file itself, as [posix:program-file] does for the
 *     program.  Without /proc it is the object dl_iterate_phdr finds
 *     holding the address, by the name the loader keeps, when that is a
 *     full path; the main program's name is not taken (the loader keeps
 *     it as it was given, or as argv[0], which is what dladdr says of
 *     it): its file is the running program's, as [posix:program-file]
 *     records it.  On other systems it is dladdr's dli_fname, when a full path.
 *     A name that is no full path is none (-1).
 * [posix:module-owner]
 *     The owner of that file, and who may write to it, are asked as
 *     [posix:program-owner] asks them: of the mapped file through
 *     /proc/self/map_files on Linux, else stat of the name.
 * [posix:program-owner]
 *     The running program's owner, and who may write to its file, are
 *     asked of the file the system runs: on Linux the status of
 *     /proc/self/exe as [posix:program-file] reaches it; elsewhere stat of the
 *     record's name as the kernel gave it, '\' a byte of that name
 *     ([posix:backslash-as-slash] reads only the paths the library gives).
 */
#include "platform/platform.h"

#include "paths/path_core.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#if defined(__linux__)
#include <link.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/auxv.h>
#include <sys/xattr.h>
#else
#include <dlfcn.h>
#endif
#if defined(__APPLE__)
#include <mach-o/dyld.h>
#include <stdint.h>
#elif defined(__FreeBSD__)
#include <sys/sysctl.h>
#include <sys/types.h>
#endif

/* [posix:64-bit-files] */
static_assert(sizeof(off_t) >= 8 && sizeof(ino_t) >= 8,
              "64-bit file interfaces are needed: build with _FILE_OFFSET_BITS=64");

namespace {

constexpr size_t nativePathSize = PATH_MAX;

/* [posix:unanswered]: -1 when the failure just met says that no file is there,
 * else PL_UNANSWERED with errno kept. */
int failure(void) {
  return errno == ENOENT || errno == ENOTDIR || errno == EACCES ? -1 : PL_UNANSWERED;
}

/* [posix:unanswered], for a call that followed the last link of native: a loop
 * at that link itself names no file. */
int followedFailure(const char *native) {
  int reason = errno;
  struct stat own;
  if (reason == ELOOP && lstat(native, &own) == 0)
    return -1;
  errno = reason;
  return failure();
}

/* [posix:backslash-as-slash]: copies path into native with '\' turned into '/'.
 * False when it does not fit, which the callers report as a failed query. */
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
  if (!toNative(path, native))
    return -1;
  if (stat(native, &status) != 0)
    return followedFailure(native); /* [posix:unanswered] */
  *mode = static_cast<unsigned>(status.st_mode) & 0xFFFF;
  return 0;
}

/* [posix:unanswered]: EINVAL (not a link) gives -1, as nothing there does. */
int posixReadLink(const char *path, char *out, size_t size) {
  char native[nativePathSize];
  if (size == 0 || !toNative(path, native))
    return -1;
  ssize_t length = readlink(native, out, size);
  if (length < 0)
    return errno == EINVAL ? -1 : failure();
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

/* [posix:lexical-full-path]: a path not beginning with a separator is taken
 * against the real working directory, then resolved by the path core; only a
 * leading separator is a root here.  The empty path gives the working
 * directory.  Null when the result does not fit size bytes. */
char *posixFullPath(char *out, const char *path, size_t size) {
  if (out == nullptr || size < 2)
    return nullptr;
  char cwd[nativePathSize];
  const char *base = nullptr;
  if (!FNIsSeparator(path[0])) {
    if (getcwd(cwd, sizeof cwd) == nullptr)
      return nullptr;
    base = cwd;
  }
  return FNResolveDots(out, size, base, path, 1, '/') ? out : nullptr;
}

char *posixWorkingDir(char *buffer, size_t size) { return getcwd(buffer, size); }

const char *posixEnvironment(const char *name) { return getenv(name); }

/* [posix:closed-stream] */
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

/* [posix:message-box]: "caption [icon]: text" on the terminal, else the system
 * log.  Nothing waits for a button: the answer is OK (1). */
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

/* Copies the name (length bytes) into out, terminated; its length, or
 * doesNotFit. */
int copyName(const char *name, size_t length, char *out, size_t size) {
  if (length >= size || length >= INT_MAX)
    return doesNotFit(size);
  memcpy(out, name, length);
  out[length] = '\0';
  return static_cast<int>(length);
}

#if defined(__linux__)

/* [posix:module-file]: the link /proc/self/map_files gives the file mapped
 * at address, in link (size bytes); false when /proc tells none (not
 * mounted, or no file behind that mapping). */
bool mappedFileLink(const void *address, char *link, size_t size) {
  FILE *maps = fopen("/proc/self/maps", "re");
  if (maps == nullptr)
    return false;
  unsigned long long at = reinterpret_cast<uintptr_t>(address);
  char line[256]; /* the range, the fields and the start of the name */
  bool found = false, lineStart = true;
  while (!found && fgets(line, sizeof line, maps) != nullptr) {
    bool starts = lineStart;
    lineStart = strchr(line, '\n') != nullptr;
    unsigned long long low, high, inode;
    if (!starts || sscanf(line, "%llx-%llx %*s %*s %*s %llu", &low, &high, &inode) != 3 ||
        at < low || at >= high)
      continue;
    int written = snprintf(link, size, "/proc/self/map_files/%llx-%llx", low, high);
    found = inode != 0 && written > 0 && static_cast<size_t>(written) < size;
    break;
  }
  fclose(maps);
  return found;
}

/* The status of the file a link of /proc names, through the link opened,
 * else the link's own stat ([posix:program-file]). */
bool linkedFileStatus(const char *link, struct stat *status) {
  int opened = open(link, O_PATH | O_CLOEXEC);
  if (opened >= 0) {
    bool known = fstat(opened, status) == 0;
    close(opened);
    if (known)
      return true;
  }
  return stat(link, status) == 0;
}

/* What dl_iterate_phdr's first object, the main program, says of itself. */
struct MainProgram {
  bool seen;
  const void *header;      /* its program headers, inside its mapped file */
  const char *interpreter; /* its PT_INTERP, the dynamic loader; null for a static program */
};

int readMainProgram(struct dl_phdr_info *info, size_t, void *context) {
  MainProgram &main = *static_cast<MainProgram *>(context);
  main.seen = true;
  main.header = info->dlpi_phdr;
  for (int i = 0; i < info->dlpi_phnum; i++)
    if (info->dlpi_phdr[i].p_type == PT_INTERP)
      main.interpreter = reinterpret_cast<const char *>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
  return 1; /* the first object alone */
}

constexpr size_t mappedLinkSize = 96;

/* [posix:loader-start]: the link that names the running program's file, in
 * link (mappedLinkSize bytes): /proc/self/exe, or, where that is the
 * dynamic loader the main program names, the main program's mapping.  False
 * when the program was started through its loader and /proc does not say
 * which file is mapped as the program. */
bool runningProgramLink(char *link) {
  strcpy(link, "/proc/self/exe");
  MainProgram main{};
  dl_iterate_phdr(readMainProgram, &main);
  struct stat exe, loader;
  if (main.interpreter == nullptr || !linkedFileStatus(link, &exe) ||
      stat(main.interpreter, &loader) != 0 || exe.st_dev != loader.st_dev ||
      exe.st_ino != loader.st_ino)
    return true;
  return mappedFileLink(main.header, link, mappedLinkSize);
}

/* [posix:program-file], [posix:loader-start]: the status of the running
 * program's file. */
bool runningProgramStatus(struct stat *status) {
  char link[mappedLinkSize];
  return runningProgramLink(link) && linkedFileStatus(link, status);
}

/* [posix:program-file]: the kernel's " (deleted)" after the name of a removed
 * file, whose status through its link is file. */
size_t withoutDeletedMark(const char *name, size_t length, const struct stat &file) {
  static const char mark[] = " (deleted)";
  const size_t markLength = sizeof mark - 1;
  if (length <= markLength || memcmp(name + length - markLength, mark, markLength) != 0)
    return length;
  /* A file really named so, that is the file linked, keeps its name. */
  struct stat named;
  if (stat(name, &named) == 0 && named.st_dev == file.st_dev && named.st_ino == file.st_ino)
    return length;
  return length - markLength;
}

/* The name of the file a link of /proc names, in out; as the program's
 * record is given. */
int linkedFileName(const char *link, char *out, size_t size) {
  char name[PATH_MAX + 1];
  struct stat file;
  ssize_t length = readlink(link, name, sizeof name - 1);
  if (length <= 0)
    return -1;
  name[length] = '\0';
  size_t kept = static_cast<size_t>(length);
  if (linkedFileStatus(link, &file))
    kept = withoutDeletedMark(name, kept, file);
  return copyName(name, kept, out, size);
}

/* [posix:program-file]: the kernel gives at most PATH_MAX - 1 bytes here. */
int posixProgramPath(char *out, size_t size) {
  char link[mappedLinkSize];
  return runningProgramLink(link) ? linkedFileName(link, out, size) : -1;
}
#elif defined(__APPLE__)
/* [posix:program-file]: the call says -1 when out is too small. */
int posixProgramPath(char *out, size_t size) {
  uint32_t capacity = size < UINT32_MAX ? static_cast<uint32_t>(size) : UINT32_MAX;
  if (capacity == 0 || _NSGetExecutablePath(out, &capacity) != 0)
    return doesNotFit(size);
  size_t length = strlen(out);
  return length > 0 && length < INT_MAX ? static_cast<int>(length) : -1;
}
#elif defined(__FreeBSD__)
/* [posix:program-file]: ENOMEM when out is too small; the length counts the
 * zero. */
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
/* [posix:program-file] */
int posixProgramPath(char *, size_t) { return -1; }
#endif

void identityOf(const struct stat &status, PLFileIdentity *id) {
  id->volume = static_cast<unsigned long long>(status.st_dev);
  id->index = static_cast<unsigned long long>(status.st_ino);
  id->indexHigh = 0;
}

/* [posix:owners] */
void nameOwner(uid_t uid, PLOwner *owner) {
  *owner = PLOwner{};
  snprintf(owner->name, sizeof owner->name, "uid %lu", static_cast<unsigned long>(uid));
}

void ownerOf(const struct stat &status, PLOwner *owner) { nameOwner(status.st_uid, owner); }

/* [posix:file-identity]: one stat gives both; [posix:owners]: with
 * the owner, lstat first. */
int posixFileStatus(const char *path, unsigned *mode, PLFileIdentity *id, PLOwner *owner) {
  char native[nativePathSize];
  struct stat status;
  if (!toNative(path, native))
    return -1;
  /* [posix:unanswered]: lstat follows no last link. */
  if (owner != nullptr) {
    if (lstat(native, &status) != 0)
      return failure();
    ownerOf(status, owner);
    if (S_ISLNK(status.st_mode) && stat(native, &status) != 0)
      return followedFailure(native);
  } else if (stat(native, &status) != 0) {
    return followedFailure(native);
  }
  *mode = static_cast<unsigned>(status.st_mode) & 0xFFFF;
  identityOf(status, id);
  return 0;
}

int posixFileIdentity(const char *path, PLFileIdentity *id) {
  unsigned mode;
  return posixFileStatus(path, &mode, id, nullptr);
}

/* [posix:owners] */
int posixFileOwner(const char *path, PLOwner *owner, unsigned *writers) {
  char native[nativePathSize];
  struct stat status;
  if (!toNative(path, native) || stat(native, &status) != 0)
    return -1;
  ownerOf(status, owner);
  /* [posix:other-writers]: an ACL that lets anyone else write shows in
   * the group bits, its mask. */
  *writers = ((status.st_mode & S_IWOTH) != 0 ? PL_EVERYONE_WRITES : 0) |
             ((status.st_mode & S_IWGRP) != 0 ? PL_OTHERS_WRITE : 0) |
             (S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0 ? PL_OWNERS_REMOVE : 0);
  return 0;
}

int posixEffectiveOwner(PLOwner *owner) {
  nameOwner(geteuid(), owner);
  return 0;
}

int posixIsSystemOwner(const PLOwner *owner) { return strcmp(owner->name, "uid 0") == 0; }

/* [posix:owner-names]: the ID this process's user namespace shows for
 * owners it maps none for, or -1 in the initial namespace (every ID maps
 * to itself) and where /proc cannot tell. */
long outsiderId(void) {
  static long outsider = -2; /* not asked yet */
  if (outsider != -2)
    return outsider;
  outsider = -1;
  FILE *map = fopen("/proc/self/uid_map", "r");
  if (map == nullptr)
    return outsider;
  unsigned long inside, outside, count;
  int read = fscanf(map, "%lu %lu %lu", &inside, &outside, &count);
  bool initial = read == 3 && inside == 0 && outside == 0 && count == 4294967295UL &&
                 fscanf(map, "%lu", &inside) != 1;
  fclose(map);
  if (read != 3 || initial)
    return outsider;
  FILE *overflow = fopen("/proc/sys/kernel/overflowuid", "r");
  long id = 65534;
  if (overflow != nullptr) {
    if (fscanf(overflow, "%ld", &id) != 1)
      id = 65534;
    fclose(overflow);
  }
  outsider = id;
  return outsider;
}

/* [posix:owner-names] */
int posixOwnerName(const PLOwner *owner, char *out, size_t size) {
  unsigned long uid;
  char rest;
  if (sscanf(owner->name, "uid %lu%c", &uid, &rest) != 1)
    return -1;
  if (outsiderId() >= 0 && uid == static_cast<unsigned long>(outsiderId()))
    return PL_OUTSIDER;
  if (out == nullptr)
    return -1;
  FILE *passwd = fopen("/etc/passwd", "r");
  if (passwd == nullptr)
    return -1;
  int found = -1;
  char line[1024];
  while (found != 0 && fgets(line, sizeof line, passwd) != nullptr) {
    if (strchr(line, '\n') == nullptr && !feof(passwd)) {
      /* A line longer than any name's: skipped whole. */
      int c;
      while ((c = fgetc(passwd)) != EOF && c != '\n') {
      }
      continue;
    }
    /* name:password:uid:... */
    char *nameEnd = strchr(line, ':');
    char *uidAt = nameEnd != nullptr ? strchr(nameEnd + 1, ':') : nullptr;
    if (uidAt == nullptr || nameEnd == line)
      continue;
    char *uidEnd;
    unsigned long lineUid = strtoul(uidAt + 1, &uidEnd, 10);
    size_t length = static_cast<size_t>(nameEnd - line);
    if (uidEnd == uidAt + 1 || *uidEnd != ':' || lineUid != uid || length >= size)
      continue;
    memcpy(out, line, length);
    out[length] = '\0';
    found = 0;
  }
  fclose(passwd);
  return found;
}

/* [posix:privileged] */
int posixIsPrivileged(void) {
#if defined(__linux__)
  return getauxval(AT_SECURE) != 0;
#elif defined(__APPLE__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)
  return issetugid() != 0;
#else
  return 0;
#endif
}

/* [posix:program-file] */
int posixProgramIdentity(PLFileIdentity *id) {
#if defined(__linux__)
  struct stat status; /* the kernel's link reaches the running file itself */
  if (!runningProgramStatus(&status))
    return -1;
  identityOf(status, id);
  return 0;
#else
  char path[PATH_MAX];
  int length = posixProgramPath(path, sizeof path);
  if (length < 0 || static_cast<size_t>(length) >= sizeof path)
    return -1;
  return posixFileIdentity(path, id);
#endif
}

/* [posix:program-owner] */
int posixProgramOwner(PLOwner *owner, unsigned *writers) {
  struct stat status;
#if defined(__linux__)
  if (!runningProgramStatus(&status))
    return -1;
#else
  char path[PATH_MAX];
  int length = posixProgramPath(path, sizeof path);
  if (length < 0 || static_cast<size_t>(length) >= sizeof path || stat(path, &status) != 0)
    return -1;
#endif
  ownerOf(status, owner);
  *writers = (status.st_mode & S_IWOTH) != 0 ? PL_EVERYONE_WRITES : 0;
  return 0;
}

#if defined(__linux__)
/* The loaded object whose segments hold an address. */
struct ObjectSearch {
  uintptr_t address;
  int index;        /* the objects seen so far */
  bool found;       /* an object holds the address */
  bool main;        /* ... the main program, the first object */
  const char *name; /* ... its name as the loader keeps it */
};

int findObject(struct dl_phdr_info *info, size_t, void *context) {
  ObjectSearch &search = *static_cast<ObjectSearch *>(context);
  for (int i = 0; i < info->dlpi_phnum; i++) {
    const ElfW(Phdr) &segment = info->dlpi_phdr[i];
    uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (segment.p_type == PT_LOAD && search.address >= start &&
        search.address - start < segment.p_memsz) {
      search.found = true;
      search.main = search.index == 0;
      search.name = info->dlpi_name;
      return 1;
    }
  }
  search.index++;
  return 0;
}

/* [posix:module-file]: without /proc's mapping, the loader's own name of
 * the object that holds address, when it is a full path; for the main
 * program, whose name the loader keeps as it was given (or as argv[0]), the
 * running program's record. */
int namedModulePath(const void *address, char *out, size_t size) {
  ObjectSearch search{reinterpret_cast<uintptr_t>(address), 0, false, false, nullptr};
  dl_iterate_phdr(findObject, &search);
  if (search.found && search.main)
    return posixProgramPath(out, size);
  if (!search.found || search.name == nullptr || search.name[0] != '/')
    return -1;
  return copyName(search.name, strlen(search.name), out, size);
}
#else
/* [posix:module-file]: dladdr's name of the image that holds address, when
 * it is a full path. */
int namedModulePath(const void *address, char *out, size_t size) {
  Dl_info info;
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] != '/')
    return -1;
  return copyName(info.dli_fname, strlen(info.dli_fname), out, size);
}
#endif

/* [posix:module-file] */
int posixModulePath(const void *address, char *out, size_t size) {
#if defined(__linux__)
  char link[mappedLinkSize];
  int length = -1;
  /* An emulator (qemu-user) shows the mapping, but no link of it. */
  if (mappedFileLink(address, link, sizeof link) && (length = linkedFileName(link, out, size)) >= 0)
    return length;
#endif
  return namedModulePath(address, out, size);
}

/* [posix:module-owner]: the status of the file that holds address. */
bool moduleStatus(const void *address, struct stat *status) {
#if defined(__linux__)
  char link[mappedLinkSize];
  if (mappedFileLink(address, link, sizeof link) && linkedFileStatus(link, status))
    return true;
#endif
  char path[PATH_MAX];
  int length = namedModulePath(address, path, sizeof path);
  return length >= 0 && static_cast<size_t>(length) < sizeof path && stat(path, status) == 0;
}

int posixModuleIdentity(const void *address, PLFileIdentity *id) {
  struct stat status;
  if (!moduleStatus(address, &status))
    return -1;
  identityOf(status, id);
  return 0;
}

/* [posix:module-owner] */
int posixModuleOwner(const void *address, PLOwner *owner, unsigned *writers) {
  struct stat status;
  if (!moduleStatus(address, &status))
    return -1;
  ownerOf(status, owner);
  *writers = (status.st_mode & S_IWOTH) != 0 ? PL_EVERYONE_WRITES : 0;
  return 0;
}

} // namespace

namespace quorvel::internal {

/* [posix:path-search] */
const char PLPathListSeparator = ':';
const int PLPosixPathSearch = 1;
/* [posix:null-device] */
const char PLNullDevice[] = "/dev/null";
/* [posix:lexical-full-path] */
const int PLShareRoots = 0;
/* [posix:dot-dot] */
const int PLPhysicalDotDot = 1;
/* [posix:native-separator] */
const char PLNativeSeparator = '/';
/* [posix:exit-status] */
const int PLLargestExitStatus = 255;

/* [posix:no-permission-lists] */
int PLWritersOfDescriptorText(const char *) { return -1; }

namespace {

using WriterVisit = int (*)(const char *owner, void *context);

/* The users of group gid, from /etc/group's member list and /etc/passwd's
 * primary groups, each handed to visit as "uid N": 0, 1 when visit
 * stopped, -1 when the group is in neither file or a file is unreadable. */
int groupMembers(unsigned long gid, WriterVisit visit, void *context) {
  char line[4096];
  bool listed = false;
  char members[4096] = "";
  if (FILE *groups = fopen("/etc/group", "r")) {
    while (fgets(line, sizeof line, groups) != nullptr) {
      /* name:password:gid:member,member */
      char *fields[4] = {line, nullptr, nullptr, nullptr};
      for (int i = 1; i < 4 && fields[i - 1] != nullptr; i++) {
        char *colon = strchr(fields[i - 1], ':');
        fields[i] = colon != nullptr ? colon + 1 : nullptr;
        if (colon != nullptr)
          *colon = '\0';
      }
      char *end;
      if (fields[3] == nullptr || strtoul(fields[2], &end, 10) != gid || end == fields[2])
        continue;
      listed = true;
      fields[3][strcspn(fields[3], "\n")] = '\0';
      snprintf(members, sizeof members, ",%s,", fields[3]);
      break;
    }
    fclose(groups);
  }
  FILE *passwd = fopen("/etc/passwd", "r");
  if (passwd == nullptr)
    return -1;
  int result = 0;
  while (result == 0 && fgets(line, sizeof line, passwd) != nullptr) {
    /* name:password:uid:gid:... */
    char *nameEnd = strchr(line, ':');
    char *uidAt = nameEnd != nullptr ? strchr(nameEnd + 1, ':') : nullptr;
    char *gidAt = uidAt != nullptr ? strchr(uidAt + 1, ':') : nullptr;
    if (gidAt == nullptr)
      continue;
    *nameEnd = '\0';
    char *end;
    unsigned long uid = strtoul(uidAt + 1, &end, 10);
    unsigned long primary = strtoul(gidAt + 1, nullptr, 10);
    char named[sizeof line + 2];
    snprintf(named, sizeof named, ",%s,", line);
    if (primary != gid && strstr(members, named) == nullptr)
      continue;
    listed = true;
    char owner[32];
    snprintf(owner, sizeof owner, "uid %lu", uid);
    if (!visit(owner, context))
      result = 1;
  }
  fclose(passwd);
  return listed ? result : -1;
}

/* [posix:other-writers] */
int posixOtherWriters(const char *path, WriterVisit visit, void *context) {
  char native[nativePathSize];
  struct stat status;
  if (!toNative(path, native) || stat(native, &status) != 0)
    return -1;
  unsigned char acl[4096];
  ssize_t length = -1;
#if defined(__linux__)
  length = getxattr(native, "system.posix_acl_access", acl, sizeof acl);
#endif
  if (length < 4) {
    if ((status.st_mode & S_IWGRP) == 0)
      return 0;
    return groupMembers(static_cast<unsigned long>(status.st_gid), visit, context);
  }
  /* A version-2 header, then entries of a 16-bit tag, 16-bit permissions
   * and a 32-bit ID, little-endian as the kernel writes them. */
  auto entryAt = [&](size_t at, unsigned *tag, unsigned *perm, unsigned long *id) {
    const unsigned char *e = acl + 4 + 8 * at;
    *tag = e[0] | (e[1] << 8);
    *perm = e[2] | (e[3] << 8);
    *id = static_cast<unsigned long>(e[4]) | (static_cast<unsigned long>(e[5]) << 8) |
          (static_cast<unsigned long>(e[6]) << 16) | (static_cast<unsigned long>(e[7]) << 24);
  };
  size_t entries = (static_cast<size_t>(length) - 4) / 8;
  unsigned mask = 7, tag, perm;
  unsigned long id;
  for (size_t i = 0; i < entries; i++) {
    entryAt(i, &tag, &perm, &id);
    if (tag == 0x10)
      mask = perm;
  }
  for (size_t i = 0; i < entries; i++) {
    entryAt(i, &tag, &perm, &id);
    if ((perm & mask & 2) == 0)
      continue;
    int result = 0;
    if (tag == 2) { /* a named user */
      char owner[32];
      snprintf(owner, sizeof owner, "uid %lu", id);
      result = visit(owner, context) ? 0 : 1;
    } else if (tag == 4) { /* the file's own group */
      result = groupMembers(static_cast<unsigned long>(status.st_gid), visit, context);
    } else if (tag == 8) { /* a named group */
      result = groupMembers(id, visit, context);
    }
    if (result != 0)
      return result;
  }
  return 0;
}

} // namespace

/* Both copies are constant-initialised: no start-up code runs for them. */
static constexpr PLCalls posixCalls = {
    .fileMode = posixFileMode,
    .readLink = posixReadLink,
    .access = posixAccess,
    .fullPath = posixFullPath,
    .workingDir = posixWorkingDir,
    .changeDir = posixChangeDir,
    .compareFileNames = strcmp, /* [posix:case-sensitive-names] */
    .environment = posixEnvironment,
    .streamDescriptor = posixStreamDescriptor,
    .messageBox = posixMessageBox,
    .programPath = posixProgramPath,
    .fileIdentity = posixFileIdentity,
    .fileStatus = posixFileStatus,
    .fileOwner = posixFileOwner,
    .effectiveOwner = posixEffectiveOwner,
    .isSystemOwner = posixIsSystemOwner,
    .isPrivileged = posixIsPrivileged,
    .programIdentity = posixProgramIdentity,
    .programOwner = posixProgramOwner,
    .ownerName = posixOwnerName,
    .otherWriters = posixOtherWriters,
    .modulePath = posixModulePath,
    .moduleIdentity = posixModuleIdentity,
    .moduleOwner = posixModuleOwner,
    .allocate = malloc,
    .allocateZeroed = calloc,
    .reallocate = realloc,
    .release = free,
};

const PLCalls PLDefault = posixCalls;
PLCalls PL = posixCalls;

} // namespace quorvel::internal
