// fake_system.h - a whole system in memory, put into PL over the host's:
// files, folders, symbolic links, identities, owners and modes, volumes
// that keep no owners, the system's record of the running program, the
// working directory and the environment.  The locator fuzz target and the locator's rule table run
// on it, so every rule runs the same on every host, links included.
//
// Its answers are a POSIX kernel's: a lookup follows every link it meets
// (the last component's only when asked to), ".." is the parent of the
// directory really reached, a relative target is read in the folder the
// link sits in, and a dangling link, a loop or more than 40 links make the
// lookup fail (ELOOP); a file used as a folder fails it too (ENOTDIR).
// Paths are kept absolute with '/' as the separator; '\' is a byte of a
// name, as the kernel reads it, in the tree, the record and link targets.
// The platform calls read a path the library gives as the POSIX backend
// does, '\' as '/' ([posix:backslash-as-slash]), while the running
// program's identity and owner are those of the file its record names, byte for byte.  The working directory is reported as the
// directory it really is, with no link on its path, or as unreadable when
// its path leads nowhere.  A file's identity is the file reached.
//
// Lay a tree out with resetFakeSystem, the add functions and the fields,
// then settleFakeSystem; lookups are remembered until the next reset or
// settle, so the tree must not change in between.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace qvtest {

constexpr unsigned fakeExecutableMode = PL_REGULAR | 0755;
constexpr unsigned fakePlainMode = PL_REGULAR | 0644;
constexpr unsigned fakeDirectoryMode = PL_DIRECTORY | 0755;
constexpr unsigned fakeOthersWrite = 0002; // everyone may write to it
constexpr unsigned fakeSticky = 01000;     // only owners remove a folder's entries
constexpr int fakeLinkLimit = 40;          // links in one lookup, as Linux allows
extern const char fakeUser[];              // every entry's owner unless set: "uid 1000"
extern const char fakeSuperuser[];         // the system's own owner: "uid 0"

// A file or directory with its mode, or a symbolic link with its target as
// written.
struct FakeEntry {
  unsigned mode = fakeDirectoryMode;
  bool link = false;
  std::string target;
  std::vector<std::string> parts; // a link's target as a lookup reads it, last first
  std::string owner = fakeUser;
  // The permission list as the home platform's descriptor language writes
  // it ("" none): where the platform reads such lists, it says who may
  // write to the entry instead of the mode.
  std::string descriptor;
  // A target that begins with a drive mounted in the tree (FakeSystem's
  // drives): that drive ("D:"), and the rest of the target as a lookup reads
  // it from the drive's root, last first.
  std::string drive;
  std::vector<std::string> driveParts;
};

struct FakeSystem {
  std::map<std::string, FakeEntry> entries; // absolute path, '/' only => entry
  FakeEntry root{fakeDirectoryMode, false, {}, {}, fakeSuperuser, {}, {}, {}}; // "/"
  std::string cwd = "/";                    // as the system would report it
  bool cwdReadable = true;
  bool hasRecord = false; // the system keeps a record of the running program
  std::string record;
  std::string effectiveUser = fakeUser; // the user the process acts as
  bool privileged = false;              // a set-user-ID program
  // Folders where a volume that keeps no owners is mounted: every entry
  // below one has no owner and that volume.
  std::vector<std::string> ownerlessVolumes;
  // What the system tells of such a volume, by the folder where it is
  // mounted: the serial its identities give (two volumes may share one,
  // and the main volume's is 7), its name unique on the machine ("" when
  // it cannot be told), and whether it is another machine's.  A volume
  // with none has a serial and a name of its own.
  struct Volume {
    unsigned long long serial;
    std::string name;
    bool remote = false;
  };
  std::map<std::string, Volume> volumes;
  unsigned long long mainVolume = 7; // the serial of the volume that holds every other entry
  // The home platform's drives, by their letter and colon ("D:"), and the
  // folder of the tree each stands for: a path or a link's target that
  // begins with one is read from that folder.  None: "D:" is a name.
  std::map<std::string, std::string> drives;
  // The names the system gives owners, for people to read ("uid 2002" =>
  // "mallory"; none: shown by number), and the owners the process's user
  // namespace shows as outside it.
  std::map<std::string, std::string> ownerNames;
  std::vector<std::string> outsiders;
  // Owners besides its own who may write to an entry by a group or a
  // permission list entry, by the entry's path.
  std::map<std::string, std::vector<std::string>> otherWriters;
  std::map<std::string, std::string> environment; // a missing name is unset
  // Files whose identity cannot be had (an App Execution Alias, which the
  // system cannot open); their status can.
  std::vector<std::string> untoldIdentities;
  // Paths, as the library gives them with '\' read as '/', whose status
  // queries (fileMode, fileStatus) and readLink fail as a query the system
  // cannot answer fails: PL_UNANSWERED, errno the reason mapped to (EIO,
  // EOVERFLOW, ELOOP).  Every other path is answered.
  std::map<std::string, int> unanswered;
};

// The one fake system.
FakeSystem &fakeSystem();

// Puts the fake's calls into PL: the file queries, links, full paths, the
// working directory (never changed), the record and identity, owners and
// privilege, and the environment.  The heap and the streams stay.  PL's
// fileMode, fileStatus and readLink fail unanswered where
// FakeSystem::unanswered says; the fake's own functions below never do.
void installFakeSystem();
// Only PL.environment: the fake's variables.
void installFakeEnvironment();
// The fake's variables (fakeSystem().environment).
std::map<std::string, std::string> &fakeVariables();
// An empty tree with the working directory "/", no record, no variables.
void resetFakeSystem();
// The working directory made a directory and reported as getcwd(3) would
// report it, and the remembered lookups forgotten: call once the tree is
// laid out.
void settleFakeSystem();

// An entry at path (made absolute against the working directory, '\' a
// byte of a name), and a directory for each folder above it that has none yet.
FakeEntry &addFakeEntry(const std::string &path, const FakeEntry &entry);
FakeEntry &addFakeProgram(const std::string &path);
FakeEntry &addFakeFile(const std::string &path);
FakeEntry &addFakeDirectory(const std::string &path);
// A link's target is never empty: the system refuses to make one.
FakeEntry &addFakeLink(const std::string &path, const std::string &target);

// ---- The kernel's reading, for models of what the system does ------------

// The components of a '/' path, empty ones included.
std::vector<std::string> fakeComponents(const std::string &path);
// The working directory as given: absolute, no empty, "." or ".."
// component ('\' stays part of a name).
std::string fakeReportedDirectory(const std::string &text);
// Lexical absolute form of path against the fake working directory, '\'
// a byte of a name.
std::string fakeAbsolute(const std::string &path);
// "" is the root here, which is always a directory.
bool fakeIsDirectoryAt(const std::string &physical);

// What the system's lookup of a path finds.
struct FakeLookup {
  bool found = false;
  std::string path;     // the entry reached: no link, ".", ".." or empty component
  bool linkMet = false; // a link on the way, the last component included
  int links = 0;        // links followed
};
// The kernel's lookup of path; every directory it stands in goes to
// passed, when given.
FakeLookup fakeLookUp(const std::string &path, bool followLast,
                      std::vector<std::string> *passed = nullptr);

// The volume an entry reached by a lookup sits on, as identities number
// volumes; the owner it shows ("" and the volume on an ownerless one).
unsigned long long fakeVolumeOf(const std::string &physical);
PLOwner fakeOwnerOf(const std::string &physical);

// Where the volume that keeps no owners and holds the entry is mounted
// (the innermost such mount); "" for the main volume.
std::string fakeOwnerlessMount(const std::string &physical);

// The fake's own answers to the platform calls, for models that ask as the
// library does.
int fakeFileMode(const char *path, unsigned *mode);
char *fakeFullPath(char *out, const char *path, size_t size);

}  // namespace qvtest
