/* platform.h - the one interface through which the runtime layer reaches
 * the operating system and the heap.
 *
 * Exactly one backend (posix.cpp or windows.cpp) defines PLDefault and PL.
 * Every call goes through PL, so a test can swap one entry to inject a
 * fault (a failing allocation, an unreadable working directory, a process
 * without a console, a recorded message box) and restore it with
 * PL = PLDefault.
 *
 * The names are the library's own: they live in the namespace
 * quorvel::internal, where no program's names can meet them, and are used
 * unqualified by the library and its tests through the using-declarations
 * at the end.  A shared library does not export them.
 */
#ifndef QUORVEL_PLATFORM_H
#define QUORVEL_PLATFORM_H

#include <stddef.h>
#include <stdio.h>

/* File mode bits, as the home platform's _stat reports them. */
#define PL_TYPE_MASK 0xF000
#define PL_REGULAR 0x8000
#define PL_DIRECTORY 0x4000
#define PL_EXECUTE 0x0040

/* Who besides its owner may change a file, as fileOwner reports it. */
#define PL_EVERYONE_WRITES 1  /* every user may write to it (make entries in a folder) */
#define PL_OTHERS_WRITE 4     /* some owner besides its own may write to it, by a group
                                 or a permission list entry: otherWriters tells whom */
#define PL_OWNERS_REMOVE 2    /* a folder whose entries only their owners (and the
                                 folder's) may remove or rename: the sticky bit; on
                                 Windows, ordinary users lack "delete child" */

/* Access modes, as _access takes them. */
#define PL_EXISTS 0
#define PL_WRITE 2
#define PL_READ 4

/* Message-box style: task-modal with one icon. */
#define PL_TASKMODAL 0x2000
#define PL_ICON_STOP 0x10
#define PL_ICON_EXCLAMATION 0x30
#define PL_ICON_INFORMATION 0x40

namespace quorvel::internal {

/* Which file a path names, links followed: two paths name the same file
 * when all fields are equal (PLSameFile).  Device and inode on POSIX; the
 * volume's serial number and the 128-bit file id on Windows.  All zero:
 * the identity cannot be told. */
struct PLFileIdentity {
  unsigned long long volume;    /* the file system that holds the file */
  unsigned long long index;     /* the file within it */
  unsigned long long indexHigh; /* the upper half of a 128-bit file id; 0 elsewhere */
};

inline bool PLSameFile(const PLFileIdentity &a, const PLFileIdentity &b) {
  return a.volume == b.volume && a.index == b.index && a.indexHigh == b.indexHigh;
}

inline bool PLIdentityKnown(const PLFileIdentity &id) {
  return id.volume != 0 || id.index != 0 || id.indexHigh != 0;
}

/* Who owns a file, as the locator's trust rule compares owners: two files
 * have one owner when the names are equal.  "uid N" on POSIX; the owner's
 * SID in its text form (S-1-5-...) on Windows; "" when it cannot be had.
 * A file on a volume that keeps no owners (FAT, exFAT on Windows) has the
 * name "", ownerless set, and that volume named in volume by a text unique
 * on the machine (the volume's GUID path, \\?\Volume{...}\), never by a
 * serial number two volumes may share; "" when the volume cannot be told
 * for certain, as for another machine's volume (remote set).
 *   a file on the program's own FAT stick => "", 1, 0, "\\?\Volume{1b2c...}\"
 *   a file on a share with no ACLs         => "", 1, 1, ""
 *   a file on NTFS, owner unreadable       => "", 0, 0, "" */
#define PL_OWNER_SIZE 192
#define PL_VOLUME_SIZE 64
struct PLOwner {
  char name[PL_OWNER_SIZE];
  int ownerless;               /* 1: the file's volume keeps no owners */
  int remote;                  /* 1: ... and it is another machine's (a share) */
  char volume[PL_VOLUME_SIZE]; /* that volume, unique on the machine; "" unknown */
};

/* A query the system could not answer, as fileMode, fileStatus and
 * readLink give it: not "no file there" (-1), which only no such file, a
 * component that is no folder and no permission to look mean; errno holds
 * the system's reason ([posix:unanswered], [windows:unanswered]). */
#define PL_UNANSWERED (-2)
/* An owner no name on this system stands for, as ownerName gives it: one
 * the kernel shows as outside the user namespace the process runs in
 * ([posix:owner-names]). */
#define PL_OUTSIDER 1

struct PLCalls {
  /* file status: 0 and *mode; -1 when no file is there; PL_UNANSWERED */
  int (*fileMode)(const char *path, unsigned *mode);
  /* target of the symbolic link path, in out (size bytes, terminated): its
   * length; -1 when path is not a link (or nothing is there); size or more
   * when the target does not fit, out then holding nothing of use;
   * PL_UNANSWERED */
  int (*readLink)(const char *path, char *out, size_t size);
  /* access test by mode: 0 granted, -1 not */
  int (*access)(const char *path, int mode);
  /* absolute form of path in out (size bytes), or null */
  char *(*fullPath)(char *out, const char *path, size_t size);
  /* working directory in buffer (size bytes), or null */
  char *(*workingDir)(char *buffer, size_t size);
  /* change of directory: 0 on success */
  int (*changeDir)(const char *path);
  /* comparison of two file names as the file system compares them: 0 when
   * they name one file */
  int (*compareFileNames)(const char *a, const char *b);
  /* environment value, or null when unset */
  const char *(*environment)(const char *name);
  /* descriptor of a standard stream, -1 when it has no output */
  int (*streamDescriptor)(FILE *stream);
  /* presents a message box; gives the button pressed, or -1 */
  int (*messageBox)(const char *text, const char *caption, unsigned style);
  /* the system's record of the running program's file, in out (size bytes,
   * terminated): its length; -1 when the system keeps none; size or more
   * when it does not fit, out then holding nothing of use; PL_UNANSWERED
   * with errno EILSEQ when its name cannot be written in the program's
   * code page ([windows:code-page]) */
  int (*programPath)(char *out, size_t size);
  /* identity of the file at path, links followed: 0 with *id set, or -1 */
  int (*fileIdentity)(const char *path, PLFileIdentity *id);
  /* fileMode and fileIdentity in one query where the system has one: 0
   * with *mode set and *id set, both fields 0 when the identity cannot be
   * had; -1 and PL_UNANSWERED as fileMode.  With owner, the owner of the file as named: a
   * link's own owner, not its target's ("" when it cannot be had) */
  int (*fileStatus)(const char *path, unsigned *mode, PLFileIdentity *id, PLOwner *owner);
  /* owner of the file at path, links followed: 0 with *owner set and
   * *writers the PL_EVERYONE_WRITES and PL_OWNERS_REMOVE bits that hold
   * for it, or -1 */
  int (*fileOwner)(const char *path, PLOwner *owner, unsigned *writers);
  /* the user the process acts as: 0 with *owner set, or -1 */
  int (*effectiveOwner)(PLOwner *owner);
  /* 1 when owner is the system itself, whom every program trusts: the
   * superuser; SYSTEM, Administrators, TrustedInstaller */
  int (*isSystemOwner)(const PLOwner *owner);
  /* 1 when the process runs with rights its caller does not have (a
   * set-user-ID or set-group-ID program, file capabilities) */
  int (*isPrivileged)(void);
  /* identity of the running program's file: 0 with *id set, or -1 */
  int (*programIdentity)(PLFileIdentity *id);
  /* owner of the running program's file, asked of the file the system
   * runs, never of a name read back: 0 with *owner set and *writers as
   * fileOwner gives them, or -1 */
  int (*programOwner)(PLOwner *owner, unsigned *writers);
  /* the name the system gives an owner, for people to read ("mallory";
   * "FILESERVER\alice-adm"), in out (size bytes, terminated): 0; -1 when
   * the system has none for it; PL_OUTSIDER for one outside the user
   * namespace; the owner's name itself stays what is compared.  With out
   * null, only whether the owner is an outsider (PL_OUTSIDER, else -1),
   * asked without looking a name up */
  int (*ownerName)(const PLOwner *owner, char *out, size_t size);
  /* each owner other than the file's own who may write to the file at
   * path (links followed) by a group or a permission list entry, handed to
   * visit ("uid N"; a SID), everyone's own right aside (fileOwner's
   * PL_EVERYONE_WRITES): 0 when all were handed on, -1 when who they are
   * cannot be told.  visit gives false to stop; 1 then */
  int (*otherWriters)(const char *path, int (*visit)(const char *owner, void *context),
                      void *context);
  /* the file that holds the code at address (the program, a shared
   * library, a plugin) as the system maps it, in out (size bytes,
   * terminated): its length; -1 when the system cannot tell; size or more
   * when it does not fit, out then holding nothing of use; PL_UNANSWERED
   * as programPath gives it */
  int (*modulePath)(const void *address, char *out, size_t size);
  /* identity of the file that holds address: 0 with *id set, or -1 */
  int (*moduleIdentity)(const void *address, PLFileIdentity *id);
  /* owner of the file that holds address, asked of the file mapped where
   * the system has a way: 0 with *owner and *writers as fileOwner gives
   * them, or -1 */
  int (*moduleOwner)(const void *address, PLOwner *owner, unsigned *writers);
  /* the heap */
  void *(*allocate)(size_t size);
  void *(*allocateZeroed)(size_t count, size_t size);
  void *(*reallocate)(void *block, size_t size);
  void (*release)(void *block);
};

extern const PLCalls PLDefault; /* the backend's own calls */
extern PLCalls PL;              /* the calls in use */

/* The name of the device that discards what is written to it. */
extern const char PLNullDevice[];
/* The separator the system's own file names use. */
extern const char PLNativeSeparator;
/* The largest exit status the system hands on whole. */
extern const int PLLargestExitStatus;
/* 1 where \\server\share\ is a root, as a drive's C:\ is (Windows); 0
 * where only a leading separator is (POSIX). */
extern const int PLShareRoots;
/* 1 where the system reads ".." as a step up from where the components
 * before it really lead, links resolved (POSIX); 0 where its path layer
 * folds ".." by the spelling before the file system sees it (Windows). */
extern const int PLPhysicalDotDot;
/* Separator of the entries of "PATH". */
extern const char PLPathListSeparator;
/* 1 when "PATH" is searched for a bare program name as POSIX searches it
 * ([posix:path-search]), 0 for the home platform's rule
 * ([windows:path-search]). */
extern const int PLPosixPathSearch;

/* The Windows backend's reading of a folder's permission list
 * ([windows:writers], [windows:access-check]), for tests to try on lists no
 * real folder under test can have: the writers bits of a folder whose security
 * descriptor is text, in the system's descriptor language.  -1 when text is no
 * descriptor, and always on POSIX, which keeps no such lists.
 *   "D:(A;;0x2;;;AU)"            => PL_EVERYONE_WRITES | PL_OWNERS_REMOVE
 *   "D:(A;;FA;;;SY)(A;;FA;;;BA)" => PL_OWNERS_REMOVE */
int PLWritersOfDescriptorText(const char *text);

} // namespace quorvel::internal

using quorvel::internal::PL;
using quorvel::internal::PLCalls;
using quorvel::internal::PLDefault;
using quorvel::internal::PLFileIdentity;
using quorvel::internal::PLIdentityKnown;
using quorvel::internal::PLSameFile;
using quorvel::internal::PLOwner;
using quorvel::internal::PLShareRoots;
using quorvel::internal::PLLargestExitStatus;
using quorvel::internal::PLNativeSeparator;
using quorvel::internal::PLNullDevice;
using quorvel::internal::PLPathListSeparator;
using quorvel::internal::PLPhysicalDotDot;
using quorvel::internal::PLPosixPathSearch;
using quorvel::internal::PLWritersOfDescriptorText;

#endif /* QUORVEL_PLATFORM_H */
