// fake_system.cpp - the system in memory: its tree, its lookups as the
// kernel makes them, and its answers to the platform calls.
#include "support/fake_system.h"

#include <ctype.h>
#include <errno.h>
#include <string.h>

#include <algorithm>
#include <iterator>

#include "paths/path_core.h"
#include "support/text.h"

namespace qvtest {

const char fakeUser[] = "uid 1000";
const char fakeSuperuser[] = "uid 0";

FakeSystem &fakeSystem() {
  static FakeSystem &system = *new FakeSystem; // blocks may outlive statics
  return system;
}

namespace {

FakeSystem &files = fakeSystem();

// The lookups made since the tree was settled: a walk of 40 hops asks the
// same ones again and again.
std::map<std::pair<std::string, bool>, FakeLookup> &lookups() {
  static std::map<std::pair<std::string, bool>, FakeLookup> &made =
      *new std::map<std::pair<std::string, bool>, FakeLookup>;
  return made;
}

// Pushes the components of text, last first, onto what a lookup has still
// to read; a trailing '/' reads as "/.", which needs a directory.
void pushComponents(std::vector<std::string> &pending, const std::string &text) {
  if (!text.empty() && text.back() == '/')
    pending.push_back(".");
  for (size_t end = text.size(); end > 0;) {
    size_t slash = text.rfind('/', end - 1);
    size_t begin = slash == std::string::npos ? 0 : slash + 1;
    if (end > begin)
      pending.push_back(text.substr(begin, end - begin));
    if (slash == std::string::npos)
      break;
    end = slash;
  }
}

// Reads the pending components (last first) from the directory at, as the
// kernel does: a link met on the way is replaced by its target (read from
// the root when absolute, else in the link's folder); ".." is the parent
// of the directory reached.  The last component's link is followed only
// when followLast.  Every directory it stands in goes to passed, when
// given.  The views stay valid: the tree does not change during a lookup.
void readComponents(FakeLookup &result, std::string at, std::vector<std::string_view> &pending,
                    bool followLast, std::vector<std::string> *passed) {
  while (!pending.empty()) {
    std::string_view part = pending.back();
    pending.pop_back();
    if (!fakeIsDirectoryAt(at))
      return; // a file used as a directory
    if (passed != nullptr)
      passed->push_back(at.empty() ? "/" : at);
    if (part == ".")
      continue;
    if (part == "..") {
      at = at.substr(0, at.rfind('/') == std::string::npos ? 0 : at.rfind('/'));
      continue;
    }
    std::string child = at;
    child += '/';
    child += part;
    auto entry = files.entries.find(child);
    if (entry == files.entries.end())
      return;
    if (entry->second.link) {
      result.linkMet = true;
      if (pending.empty() && !followLast) {
        at = child;
        break;
      }
      if (++result.links > fakeLinkLimit)
        return; // a loop, or too many links
      const FakeEntry &link = entry->second;
      auto drive = link.drive.empty() ? files.drives.end() : files.drives.find(link.drive);
      if (drive != files.drives.end()) {
        at = drive->second == "/" ? "" : drive->second;
        pending.insert(pending.end(), link.driveParts.begin(), link.driveParts.end());
        continue;
      }
      if (FNIsSeparator(link.target[0]))
        at = "";
      pending.insert(pending.end(), link.parts.begin(), link.parts.end());
      continue;
    }
    at = child;
  }
  result.found = true;
  result.path = at.empty() ? "/" : at;
}

// The kernel's lookup of path, from the root or the working directory.
// A path with a folder and a name is the folder's lookup (asked once for
// all the names in it) and one component more, which is the same reading.
FakeLookup lookUpAfresh(const std::string &path, bool followLast,
                        std::vector<std::string> *passed) {
  FakeLookup result;
  const std::string &native = path; // '\' is a byte of a name here
  if (native.empty() || native.size() >= 4096)
    return result;
  size_t slash = native.rfind('/');
  if (passed == nullptr && slash != std::string::npos && slash > 0 &&
      slash + 1 < native.size()) {
    result = fakeLookUp(native.substr(0, slash), true);
    if (!result.found)
      return result;
    result.found = false;
    std::vector<std::string_view> last = {std::string_view(native).substr(slash + 1)};
    readComponents(result, result.path == "/" ? "" : result.path, last, followLast, nullptr);
    return result;
  }
  std::string at; // the root
  if (native[0] != '/') {
    if (!files.cwdReadable)
      return result; // the working directory is gone
    at = files.cwd == "/" ? "" : files.cwd;
  }
  std::vector<std::string> own;
  pushComponents(own, native);
  std::vector<std::string_view> pending(own.begin(), own.end());
  readComponents(result, at, pending, followLast, passed);
  return result;
}

// The entry a lookup reached.
const FakeEntry &entryAt(const std::string &path) {
  return path == "/" ? files.root : files.entries[path];
}

// A text copied whole into out (size bytes): its length; size when it does
// not fit, out then holding nothing of use.
int copyAnswer(const std::string &text, char *out, size_t size) {
  if (text.size() >= size)
    return static_cast<int>(size);
  memcpy(out, text.c_str(), text.size() + 1);
  return static_cast<int>(text.size());
}

bool ownerInto(const std::string &name, PLOwner *owner) {
  if (name.size() >= sizeof owner->name)
    return false;
  *owner = PLOwner{};
  memcpy(owner->name, name.c_str(), name.size() + 1);
  return true;
}

// The drive a text begins with ("D:" before a separator), or "".
std::string driveOf(const std::string &text) {
  bool letter = text.size() >= 3 && isalpha(static_cast<unsigned char>(text[0])) &&
                text[1] == ':' && FNIsSeparator(text[2]);
  return letter ? std::string(1, static_cast<char>(toupper(text[0]))) + ":" : "";
}

// The backend's reading of a path the library gives: both separators are
// '/' to it ([posix:backslash-as-slash]), while the kernel keeps '\' as a byte;
// a drive mounted in the tree is read from its folder.
std::string asBackendReads(const char *path) {
  std::string read = slashed(path);
  auto drive = files.drives.find(driveOf(read));
  if (drive != files.drives.end())
    read = (drive->second == "/" ? "" : drive->second) + read.substr(2);
  return read;
}

int fakeAccess(const char *path, int) {
  unsigned mode;
  return fakeFileMode(path, &mode);
}

// readlink(2): the target of the last component when it is a link.
int fakeReadLink(const char *path, char *out, size_t size) {
  FakeLookup found = fakeLookUp(asBackendReads(path), false);
  if (size == 0 || !found.found || found.path == "/" || !files.entries[found.path].link)
    return -1;
  return copyAnswer(files.entries[found.path].target, out, size);
}

char *fakeWorkingDir(char *buffer, size_t size) {
  if (!files.cwdReadable || files.cwd.size() + 1 > size)
    return nullptr;
  memcpy(buffer, files.cwd.c_str(), files.cwd.size() + 1);
  return buffer;
}

int fakeChangeDir(const char *) { return -1; }

// The record as the system keeps it, or none.
int fakeProgramPath(char *out, size_t size) {
  return files.hasRecord ? copyAnswer(files.record, out, size) : -1;
}

// The file the kernel reaches by path, numbered by its place in the tree.
int identityReached(const std::string &path, PLFileIdentity *id) {
  FakeLookup found = fakeLookUp(path, true);
  if (!found.found || std::find(files.untoldIdentities.begin(), files.untoldIdentities.end(),
                                found.path) != files.untoldIdentities.end())
    return -1;
  id->volume = fakeVolumeOf(found.path);
  id->indexHigh = 0;
  id->index = found.path == "/" ? 1
                                : 2 + static_cast<unsigned long long>(std::distance(
                                          files.entries.begin(), files.entries.find(found.path)));
  return 0;
}

int fakeFileIdentity(const char *path, PLFileIdentity *id) {
  return identityReached(asBackendReads(path), id);
}

// The mode and the identity in one query, as the system gives them; the
// owner of the file as named, a link's own.
int fakeFileStatus(const char *path, unsigned *mode, PLFileIdentity *id, PLOwner *owner) {
  if (fakeFileMode(path, mode) != 0)
    return -1;
  if (owner != nullptr) {
    FakeLookup named = fakeLookUp(asBackendReads(path), false);
    *owner = named.found ? fakeOwnerOf(named.path) : PLOwner{};
  }
  if (fakeFileIdentity(path, id) != 0)
    *id = PLFileIdentity{};
  return 0;
}

// The owner of the file the kernel reaches by path, and who else may
// change it.
int ownerReached(const std::string &path, PLOwner *owner, unsigned *writers) {
  FakeLookup found = fakeLookUp(path, true);
  if (!found.found)
    return -1;
  *owner = fakeOwnerOf(found.path);
  if (owner->name[0] == '\0' && !owner->ownerless)
    return -1;
  const FakeEntry &entry = entryAt(found.path);
  int listed = entry.descriptor.empty() ? -1 : PLWritersOfDescriptorText(entry.descriptor.c_str());
  *writers = listed >= 0 ? static_cast<unsigned>(listed)
                         : (files.otherWriters.count(found.path) != 0 ? PL_OTHERS_WRITE : 0) |
                               ((entry.mode & fakeOthersWrite) != 0 ? PL_EVERYONE_WRITES : 0) |
                               ((entry.mode & PL_TYPE_MASK) == PL_DIRECTORY &&
                                        (entry.mode & fakeSticky) != 0
                                    ? PL_OWNERS_REMOVE
                                    : 0);
  return 0;
}

int fakeFileOwner(const char *path, PLOwner *owner, unsigned *writers) {
  return ownerReached(asBackendReads(path), owner, writers);
}

int fakeEffectiveOwner(PLOwner *owner) { return ownerInto(files.effectiveUser, owner) ? 0 : -1; }

int fakeIsSystemOwner(const PLOwner *owner) { return strcmp(owner->name, fakeSuperuser) == 0; }

int fakeIsPrivileged(void) { return files.privileged; }

// The running program's identity and owner: those of the file its record
// names, '\' a byte of a name, as the kernel knows the file it runs.
int fakeProgramIdentity(PLFileIdentity *id) {
  return files.hasRecord ? identityReached(files.record, id) : -1;
}

int fakeProgramOwner(PLOwner *owner, unsigned *writers) {
  return files.hasRecord ? ownerReached(files.record, owner, writers) : -1;
}

int fakeOtherWriters(const char *path, int (*visit)(const char *, void *), void *context) {
  FakeLookup found = fakeLookUp(asBackendReads(path), true);
  if (!found.found)
    return -1;
  auto writers = files.otherWriters.find(found.path);
  if (writers != files.otherWriters.end())
    for (const std::string &owner : writers->second)
      if (!visit(owner.c_str(), context))
        return 1;
  return 0;
}

int fakeOwnerName(const PLOwner *owner, char *out, size_t size) {
  if (std::find(files.outsiders.begin(), files.outsiders.end(), owner->name) !=
      files.outsiders.end())
    return PL_OUTSIDER;
  auto named = files.ownerNames.find(owner->name);
  if (out == nullptr || named == files.ownerNames.end() || named->second.size() >= size)
    return -1;
  memcpy(out, named->second.c_str(), named->second.size() + 1);
  return 0;
}

const char *fakeEnvironment(const char *name) {
  auto found = files.environment.find(name);
  return found == files.environment.end() ? nullptr : found->second.c_str();
}

// The working directory as getcwd(3) reports it: the directory its path
// reaches, by a path with no link; gone when that is none.
void settleWorkingDirectory() {
  FakeLookup found = fakeLookUp(files.cwd, true);
  if (!found.found || !fakeIsDirectoryAt(found.path))
    files.cwdReadable = false;
  else if (found.linkMet)
    files.cwd = found.path;
}

// Whether the library's path is one the system cannot answer about: then
// errno holds the reason.
bool failsUnanswered(const char *path) {
  auto found = files.unanswered.find(asBackendReads(path));
  if (found == files.unanswered.end())
    return false;
  errno = found->second;
  return true;
}

int queriedFileMode(const char *path, unsigned *mode) {
  return failsUnanswered(path) ? PL_UNANSWERED : fakeFileMode(path, mode);
}

int queriedFileStatus(const char *path, unsigned *mode, PLFileIdentity *id, PLOwner *owner) {
  return failsUnanswered(path) ? PL_UNANSWERED : fakeFileStatus(path, mode, id, owner);
}

int queriedReadLink(const char *path, char *out, size_t size) {
  return failsUnanswered(path) ? PL_UNANSWERED : fakeReadLink(path, out, size);
}

} // namespace

void installFakeEnvironment() { PL.environment = fakeEnvironment; }

std::map<std::string, std::string> &fakeVariables() { return files.environment; }

void installFakeSystem() {
  PL.fileMode = queriedFileMode;
  PL.access = fakeAccess;
  PL.workingDir = fakeWorkingDir;
  PL.fullPath = fakeFullPath;
  PL.changeDir = fakeChangeDir;
  PL.readLink = queriedReadLink;
  PL.programPath = fakeProgramPath;
  PL.fileIdentity = fakeFileIdentity;
  PL.fileStatus = queriedFileStatus;
  PL.fileOwner = fakeFileOwner;
  PL.effectiveOwner = fakeEffectiveOwner;
  PL.isSystemOwner = fakeIsSystemOwner;
  PL.isPrivileged = fakeIsPrivileged;
  PL.programIdentity = fakeProgramIdentity;
  PL.programOwner = fakeProgramOwner;
  PL.ownerName = fakeOwnerName;
  PL.otherWriters = fakeOtherWriters;
  installFakeEnvironment();
}

void resetFakeSystem() {
  files = FakeSystem{};
  lookups().clear();
}

void settleFakeSystem() {
  lookups().clear();
  FakeEntry directory;
  files.entries.emplace(files.cwd, directory);
  const std::string &cwd = files.cwd;
  for (size_t slash = cwd.rfind('/'); slash != std::string::npos && slash > 0;
       slash = cwd.rfind('/', slash - 1))
    files.entries.emplace(cwd.substr(0, slash), directory);
  if (files.cwdReadable)
    settleWorkingDirectory();
  lookups().clear(); // relative paths now start from the settled directory
}

FakeEntry &addFakeEntry(const std::string &path, const FakeEntry &entry) {
  FakeEntry &added = files.entries[path] = entry;
  if (added.link) {
    pushComponents(added.parts, added.target);
    added.drive = driveOf(added.target);
    if (!added.drive.empty())
      pushComponents(added.driveParts, slashed(added.target.substr(3)));
  }
  for (size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0;
       slash = path.rfind('/', slash - 1))
    files.entries.emplace(path.substr(0, slash), FakeEntry{});
  return added;
}

FakeEntry &addFakeProgram(const std::string &path) {
  FakeEntry entry;
  entry.mode = fakeExecutableMode;
  return addFakeEntry(fakeAbsolute(path), entry);
}

FakeEntry &addFakeFile(const std::string &path) {
  FakeEntry entry;
  entry.mode = fakePlainMode;
  return addFakeEntry(fakeAbsolute(path), entry);
}

FakeEntry &addFakeDirectory(const std::string &path) {
  return addFakeEntry(fakeAbsolute(path), FakeEntry{});
}

FakeEntry &addFakeLink(const std::string &path, const std::string &target) {
  FakeEntry link;
  link.link = true;
  link.target = target;
  return addFakeEntry(fakeAbsolute(path), link);
}

// ---- The kernel's reading --------------------------------------------------

std::vector<std::string> fakeComponents(const std::string &path) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos)
      slash = path.size();
    parts.push_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  return parts;
}

std::string fakeReportedDirectory(const std::string &text) {
  std::string cwd;
  for (const std::string &part : fakeComponents(text))
    if (!part.empty() && part != "." && part != "..")
      cwd += "/" + part;
  return cwd.empty() ? "/" : cwd;
}

std::string fakeAbsolute(const std::string &path) {
  std::string native = path;
  if (native.empty() || native[0] != '/')
    native = files.cwd + "/" + native;
  std::string full;
  for (const std::string &part : fakeComponents(native)) {
    if (part.empty() || part == ".")
      continue;
    if (part == "..") {
      size_t slash = full.rfind('/');
      full = slash == std::string::npos ? "" : full.substr(0, slash);
    } else {
      full += "/" + part;
    }
  }
  return full.empty() ? "/" : full;
}

bool fakeIsDirectoryAt(const std::string &physical) {
  if (physical.empty() || physical == "/")
    return true;
  auto found = files.entries.find(physical);
  return found != files.entries.end() && !found->second.link &&
         (found->second.mode & PL_TYPE_MASK) == PL_DIRECTORY;
}

FakeLookup fakeLookUp(const std::string &path, bool followLast,
                      std::vector<std::string> *passed) {
  if (passed != nullptr)
    return lookUpAfresh(path, followLast, passed);
  auto &made = lookups();
  auto known = made.find({path, followLast});
  if (known == made.end())
    known = made.emplace(std::make_pair(path, followLast),
                         lookUpAfresh(path, followLast, nullptr)).first;
  return known->second;
}

// The owner-less volume an entry sits on, by its place in
// ownerlessVolumes (the innermost mount); -1 for the main volume.
static int ownerlessVolumeOf(const std::string &physical) {
  int volume = -1;
  size_t longest = 0;
  for (size_t i = 0; i < files.ownerlessVolumes.size(); i++) {
    const std::string &top = files.ownerlessVolumes[i];
    bool below = top == "/" || physical == top ||
                 (physical.compare(0, top.size(), top) == 0 && physical[top.size()] == '/');
    if (below && top.size() >= longest) {
      volume = static_cast<int>(i);
      longest = top.size();
    }
  }
  return volume;
}

unsigned long long fakeVolumeOf(const std::string &physical) {
  int volume = ownerlessVolumeOf(physical);
  if (volume < 0)
    return files.mainVolume;
  auto facts = files.volumes.find(files.ownerlessVolumes[volume]);
  return facts != files.volumes.end() ? facts->second.serial : files.mainVolume + 1 + volume;
}

std::string fakeOwnerlessMount(const std::string &physical) {
  int volume = ownerlessVolumeOf(physical);
  return volume < 0 ? "" : files.ownerlessVolumes[volume];
}

PLOwner fakeOwnerOf(const std::string &physical) {
  PLOwner owner{};
  int volume = ownerlessVolumeOf(physical);
  if (volume < 0) {
    if (!ownerInto(entryAt(physical).owner, &owner))
      owner = PLOwner{};
    return owner;
  }
  owner.ownerless = 1;
  std::string name = "\\\\?\\Volume{" + std::to_string(volume) + "}\\";
  auto facts = files.volumes.find(files.ownerlessVolumes[volume]);
  if (facts != files.volumes.end()) {
    name = facts->second.name;
    owner.remote = facts->second.remote;
  }
  if (name.size() < sizeof owner.volume)
    memcpy(owner.volume, name.c_str(), name.size() + 1);
  return owner;
}

// A status query: the file reached through every link.
int fakeFileMode(const char *path, unsigned *mode) {
  FakeLookup found = fakeLookUp(asBackendReads(path), true);
  if (!found.found)
    return -1;
  *mode = entryAt(found.path).mode;
  return 0;
}

// The system's lexical resolution against the fake working directory: a
// leading separator is the root, "." is dropped, ".." takes the component
// before it (never the root), separators fold to one '/', and a trailing
// one is kept after a name.  Null when the result does not fit size bytes,
// or a relative path has no working directory to start from.
char *fakeFullPath(char *out, const char *path, size_t size) {
  std::string text = path;
  if (text.empty() || !FNIsSeparator(text[0])) {
    if (!files.cwdReadable)
      return nullptr;
    text = files.cwd + "/" + text;
  }
  std::string full = "/";
  for (const std::string &part : fakeComponents(slashed(text))) {
    if (part.empty() || part == ".")
      continue;
    if (part == "..")
      full.erase(full.size() == 1 ? 1 : full.rfind('/') == 0 ? 1 : full.rfind('/'));
    else
      full += (full.size() > 1 ? "/" : "") + part;
  }
  if (full.size() > 1 && FNIsSeparator(text.back()))
    full += '/';
  if (size < 2 || full.size() >= size)
    return nullptr;
  memcpy(out, full.c_str(), full.size() + 1);
  return out;
}

}  // namespace qvtest
