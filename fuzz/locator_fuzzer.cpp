// locator_fuzzer.cpp - the whole locator, run as the tool's main runs it,
// on a fake system installed through the platform table: the start path,
// the arguments, "PATH", "QUORVEL_INSTALL_DIR", "MORENV", "HOME",
// "HOMEDRIVE", "HOMEPATH", the working directory, the files, the symbolic
// links, their owners and who may write to them, volumes that keep no
// owners, the user the process acts as, privilege and the system's record
// of the running program all come from the input, and allocations fail on
// request.
//
// The fake system is the tests' own (support/fake_system.h): its answers
// are a POSIX kernel's, links, ".." and the 40-link limit included.
//
// The tool's own flow runs (tool/basefind_run.h) with SYExitPhase held at
// 1, so that a startup error or a failed checked allocation reports and
// returns instead of ending the
// process, as they do while exit handlers run.  Then:
//  - every text on standard error is one of the locator's reports;
//  - with no answer, something was reported or an allocation failed;
//  - the five values agree with each other: the type is one component,
//    the root is absolute and in normal form, share and tools are the root
//    joined with "share" or "tools" and the type, the relative share is
//    "share" and the type, none mixes separator styles;
//  - the builders give the join of their base and the name, the name
//    itself when it begins with '/', or null only when there is no base or
//    no memory; INListDirs prints the five values.
// And against a model of the whole search, which reads every text with its
// own code and asks the fake system only what the locator asks it (a
// file's mode, a link's target, a lexical full path, the working
// directory, a file's owner and volume): the lines on standard error, in order, and the answer's
// root and type must be the model's, for every input.  The model covers
// the route (argv0, the "PATH" search, the identity check, the record, a
// privileged program's record alone and no fallbacks), the trust rule
// (the hit as named and its folders at every hit, the root of a hit that
// is taken; the system, the user unless privileged, the program file's
// owner; an owner not told only on the program's own owner-less volume)
// with the warning it writes, escapes included, and the hint line after
// each warning (a privileged program's naming no variable it ignores),
// the full form of a start path (tidy and rooted: as written; with "..":
// as the system reads it, checked against the system's own lookup; else
// lexically), the walk (the first hit from the start's directory upwards,
// basefind.exe before pcb/bin/basefind.exe at each level, so the nearest
// of several locators), the layout test, every link followed one hop at a
// time with the 40-hop limit, the fallbacks, the root two levels up, and
// every refusal of a text over a limit: a start path of 1024 bytes or a
// full path of 512, a "PATH" candidate of 1024, a link's target of 1024, a
// fallback value of 512, a root too long for root/share/type.  The rules
// the locator keeps that POSIX does not have are stated with the model.
//
// Input: lines of the tree language (support/tree_language.h), the first
// 200 read; a line it does not read is passed over.  "QUORVEL_TRACE" is
// left unset: its lines are the trace's, not the locator's reports.
#include <string.h>

#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "basefind_run.h"
#include "fuzz_support.h"
#include "platform/platform.h"
#include "quorvel/locator.h"
#include "quorvel/paths.h"
#include "quorvel/system.h"
#include "support/text.h"
#include "support/tree_language.h"

namespace {

using qvfuzz::shown;
using qvtest::slashed;

using qvtest::FakeEntry;
using qvtest::fakeFileMode;
using qvtest::fakeFullPath;
using qvtest::FakeLookup;
using qvtest::fakeComponents;
using qvtest::fakeLookUp;

qvtest::FakeSystem &files = qvtest::fakeSystem();

constexpr size_t maxLines = 200;

// A program, as the locator asks for one: a regular file with the execute
// bit (a directory is never one).
bool isProgramMode(unsigned mode) {
  return (mode & PL_TYPE_MASK) == PL_REGULAR && (mode & PL_EXECUTE) != 0;
}

bool isProgramAt(const std::string &path) {
  unsigned mode;
  return fakeFileMode(path.c_str(), &mode) == 0 && isProgramMode(mode);
}

// ---- The model: what the locator must print -----------------------------
//
// The model reads every text itself, '/' for '\' (both are separators to
// the locator, and the system here reads them alike), and asks the system
// (the fake's lookups, readlink and lexical full path) only what the
// locator asks it.  Where the locator keeps a rule of its own design that
// POSIX does not have, the rule is stated in one line:
//  - a text "X:/..." (any byte, ':' and a separator) is rooted at the drive "X:/": kept as written when tidy, never climbed above, though the system looks it up from the working directory;
//  - ':' ends a component where a name is taken (the type, the layout's "tools", an extension): "/i/tools/a:b" names the type "b";
//  - a "\\?\C:\x" or "\\?\UNC\s\h\x" start path or record is read as "C:\x" or "\\s\h\x";
//  - a drive path's ".." is read lexically, as the fallback values' are;
//  - before a "..", a component that does not exist (or is a file) keeps its spelling, and a link that leads nowhere is still replaced by its target, where the system's lookup fails.
// A leading pair of separators is one root, as POSIX reads it: "//r/x" is
// "/r/x"; ':' separates "PATH" entries.

bool isSep(char c) { return c == '/'; }

constexpr size_t searchLimit = 512;  // a path the search takes is shorter
constexpr size_t fullLimit = 1024;   // a full path, a link's target, a name
constexpr int hopLimit = 40;         // links one walk follows
const char toolTarget[] = "The target of a symbolic link";

// The length of the root that opens path (0: relative): a drive "X:/",
// with shares a "//server/share/", else one separator.
size_t rootLength(const std::string &path, bool shares) {
  if (path.size() >= 3 && !isSep(path[0]) && path[1] == ':' && isSep(path[2]))
    return 3; // no drive where a separator comes before the ':': "/:/"
  if (path.empty() || !isSep(path[0]))
    return 0;
  if (shares && path.size() > 1 && isSep(path[1])) {
    size_t server = path.find('/', 2);
    if (server != std::string::npos && server > 2) {
      size_t shareEnd = path.find('/', server + 1);
      if (shareEnd == std::string::npos)
        shareEnd = path.size();
      if (shareEnd > server + 1)
        return shareEnd + (shareEnd < path.size() ? 1 : 0);
    }
  }
  return 1;
}

bool isRootedText(const std::string &path) { return rootLength(path, true) > 0; }

// No "." or ".." component, no repeated separator but a leading pair that
// opens a share name.
bool isTidyText(const std::string &path) {
  for (size_t i = 0; i < path.size(); i++) {
    bool componentStart = i == 0 || isSep(path[i - 1]);
    if (componentStart && path[i] == '.') {
      size_t dots = i + 1 < path.size() && path[i + 1] == '.' ? 2 : 1;
      if (i + dots == path.size() || isSep(path[i + dots]))
        return false;
    }
    if (isSep(path[i]) && i + 1 < path.size() && isSep(path[i + 1]) &&
        (i > 0 || (path.size() > 2 && isSep(path[2]))))
      return false;
  }
  return true;
}

// The last separator, or ':' too when colon: npos when none.
size_t lastSeparator(const std::string &text, bool colon) {
  for (size_t i = text.size(); i > 0; i--)
    if (isSep(text[i - 1]) || (colon && text[i - 1] == ':'))
      return i - 1;
  return std::string::npos;
}

// One level up, the root kept whole (shares counted); false when nothing
// is cut.
bool upKeepingRoot(std::string &path) {
  size_t root = rootLength(path, true), end = path.size();
  while (end > root && isSep(path[end - 1]))
    end--;
  size_t cut = end;
  while (cut > root && !isSep(path[cut - 1]))
    cut--;
  if (cut == root && (root == 0 || end == root))
    return false;
  while (cut > root && isSep(path[cut - 1]))
    cut--;
  path.resize(cut);
  return true;
}

// The parent as the layout test takes it: the text before the last
// separator ("/a" gives ""); a lone separator, or a drive's root, stays.
bool parentText(std::string &path) {
  size_t separator = lastSeparator(path, false);
  if (separator == std::string::npos)
    return false;
  if (path.size() == 1)
    return true;
  if (separator + 1 == path.size()) {
    if (separator > 0 && path[separator - 1] == ':')
      return true;
    path = qvfuzz::trimmed(path); // however many, they end the folder itself
    separator = lastSeparator(path, false);
    if (separator == std::string::npos)
      return false;
    if (separator + 1 == path.size())
      return true; // a root is left
  }
  path.resize(separator);
  return true;
}

// The name after the last separator or ':'.
std::string lastName(const std::string &path) {
  size_t separator = lastSeparator(path, true);
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

bool hasDotDotPart(const std::string &path) {
  for (const std::string &part : fakeComponents(path))
    if (part == "..")
      return true;
  return false;
}

// The working directory as the locator is told it: none when unreadable,
// or too long for its buffer.
bool workingDirectoryKnown() { return files.cwdReadable && files.cwd.size() < fullLimit; }

// The system's lexical full path, or the text itself when it gives none;
// "" when the text is too long to ask about.
std::string lexicalFull(const std::string &path) {
  if (path.size() >= fullLimit)
    return "";
  char out[fullLimit];
  return fakeFullPath(out, path.c_str(), sizeof out) != nullptr ? slashed(out) : path;
}

// A path without ".." made full: kept when rooted (one separator), tidy;
// else lexically; none when that is no full path.
bool lexicallyMadeFull(const std::string &path, std::string *full) {
  bool leadingPair = path.size() >= 2 && isSep(path[0]) && isSep(path[1]);
  if (rootLength(path, false) > 0 && isTidyText(path) && !leadingPair) {
    *full = path;
    return true;
  }
  if (path.size() >= fullLimit)
    return false;
  *full = lexicalFull(path);
  return isRootedText(*full);
}

std::string madeFullOrGiven(const std::string &path) {
  std::string full;
  return lexicallyMadeFull(path, &full) ? full : path;
}

// A bare drive's folder ("C:" + this): "." and the home directory text's
// separator, which it may lack ("HOME=x").
std::string bareDriveFolder() {
  auto &environment = qvfuzz::fakeVariables();
  auto home = environment.find("HOME"), drive = environment.find("HOMEDRIVE"),
       homePath = environment.find("HOMEPATH");
  std::string text = home != environment.end()    ? home->second
                     : drive == environment.end() ? "/"
                                                  : drive->second;
  if (home == environment.end() && drive != environment.end() && homePath != environment.end())
    text += homePath->second;
  return text.find_first_of("/\\") != std::string::npos ? "./" : ".";
}

// readlink(2): the target of path's last component when it is a link.
bool linkTarget(const std::string &path, std::string *target) {
  FakeLookup named = fakeLookUp(path, false);
  if (!named.found || named.path == "/")
    return false;
  const FakeEntry &entry = files.entries[named.path];
  if (!entry.link)
    return false;
  *target = entry.target;
  return true;
}

enum class Reading { made, nowhere, refused };
enum class Walked { found, nothing, passedOver, refused };

struct Expected {
  std::vector<std::string> lines; // on standard error, "getwd error" aside
  bool answered = false;
  std::string typeDirectory; // found, or named by a fallback
  std::string root, type;    // the answer, when answered
};

// ---- The model of the trust rule ----------------------------------------

// A text as the trace writes it: each control byte (C0, DEL, and C1 both
// as UTF-8 and as a stray byte 0x80 to 0x9F) as \xNN, every other byte as
// it is.
std::string traced(const std::string &text) {
  auto at = [&](size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
  };
  // The length of the valid UTF-8 sequence at i, 0 for none, and its value.
  auto sequence = [&](size_t i, unsigned *value) -> size_t {
    unsigned lead = at(i);
    size_t length = lead < 0x80        ? 1
                    : lead >> 5 == 6   ? 2
                    : lead >> 4 == 14  ? 3
                    : lead >> 3 == 30  ? 4
                                       : 0;
    if (length == 0)
      return 0;
    *value = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; k++) {
      if ((at(i + k) & 0xC0) != 0x80)
        return 0;
      *value = *value << 6 | (at(i + k) & 0x3F);
    }
    static const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
    bool valid = *value >= least[length] && *value <= 0x10FFFF &&
                 !(*value >= 0xD800 && *value <= 0xDFFF);
    return valid ? length : 0;
  };
  std::string out;
  char escape[8];
  for (size_t i = 0; i < text.size();) {
    unsigned value = 0;
    size_t length = sequence(i, &value);
    bool control = length == 0 ? at(i) >= 0x80 && at(i) <= 0x9F
                               : value < 0x20 || (value >= 0x7F && value <= 0x9F);
    size_t taken = length == 0 ? 1 : length;
    for (size_t k = 0; k < taken; k++, i++) {
      if (control) {
        snprintf(escape, sizeof escape, "\\x%02X", at(i));
        out += escape;
      } else {
        out += text[i];
      }
    }
  }
  return out;
}

// The trace's prefix for a start path: its stem (the last name, past its
// last separator, or in a path with none its last ':', without its
// extension), else the library's program name.
std::string prefixOf(const std::string *startPath) {
  std::string stem;
  if (startPath != nullptr && startPath->size() < fullLimit) {
    size_t separator = startPath->find_last_of("/\\");
    if (separator == std::string::npos)
      separator = startPath->rfind(':');
    std::string name =
        separator == std::string::npos ? *startPath : startPath->substr(separator + 1);
    size_t dot = name.rfind('.');
    bool onlyDots = name.find_first_not_of('.') == std::string::npos;
    stem = dot == std::string::npos || (dot + 1 == name.size() && onlyDots) ? name
                                                                           : name.substr(0, dot);
  }
  return traced(stem.empty() ? SYProgramName() : stem);
}

// One search as the locator must make it.
struct LocatorModel {
  Expected expected;
  int hops = 0;
  std::string walkedStart;
  bool privileged = files.privileged;
  std::string prefix; // each warning's

  void warn(const std::string &file, const std::string &why) {
    expected.lines.push_back(prefix + ": passed over \"" + traced(file) + "\": " + why);
  }

  // The file the system runs, its record named byte for byte.
  static FakeLookup runningFile() {
    return files.hasRecord ? fakeLookUp(files.record, true) : FakeLookup{};
  }

  // Who the rule trusts: the system, the owner of the running program's
  // file, the user unless privileged.  An owner that cannot be told only
  // on an owner-less volume that is, by its name unique on the machine,
  // the one the running program's file sits on, and no other machine's.
  bool trusted(const PLOwner &owner) {
    if (owner.name[0] == '\0') {
      FakeLookup program = runningFile();
      if (!owner.ownerless || owner.remote || owner.volume[0] == '\0' || !program.found)
        return false;
      PLOwner running = qvtest::fakeOwnerOf(program.path);
      return running.ownerless && !running.remote &&
             std::string(running.volume) == owner.volume;
    }
    if (std::string(owner.name) == "uid 0")
      return true;
    if (!privileged && files.effectiveUser.size() < PL_OWNER_SIZE &&
        owner.name == files.effectiveUser)
      return true;
    FakeLookup running = runningFile();
    return running.found &&
           std::string(qvtest::fakeOwnerOf(running.path).name) == owner.name;
  }

  std::string distrust(const PLOwner &owner) {
    if (owner.name[0] != '\0')
      return "owned by " + traced(owner.name) + ", whom this program does not trust";
    if (!owner.ownerless)
      return "its owner cannot be told";
    return owner.remote ? "it sits on another machine's volume, which keeps no owners"
                        : "it sits on a volume that keeps no owners, not the running program's";
  }

  // Whether everyone may change or replace the running program's file: it
  // is writable by everyone, or the folder its record names is, with no
  // sticky bit.  Then a folder everyone may write to is taken all the same.
  bool everyoneMayReplaceProgram() {
    FakeLookup program = runningFile();
    if (privileged || !program.found)
      return false;
    PLOwner owner = qvtest::fakeOwnerOf(program.path);
    if (owner.name[0] == '\0' && !owner.ownerless)
      return false;
    const FakeEntry &file = program.path == "/" ? files.root : files.entries[program.path];
    if ((file.mode & qvtest::fakeOthersWrite) != 0)
      return true;
    if (files.record.size() >= fullLimit ||
        (PLNativeSeparator != '\\' && files.record.find('\\') != std::string::npos))
      return false; // a record not walked as it stands names no folder
    std::string folderText = plainForm(files.record);
    FakeLookup folder;
    if (upKeepingRoot(folderText))
      folder = fakeLookUp(folderText, true);
    if (!folder.found)
      return false;
    PLOwner folderOwner = qvtest::fakeOwnerOf(folder.path);
    if (folderOwner.name[0] == '\0' && !folderOwner.ownerless)
      return false;
    const FakeEntry &entry = folder.path == "/" ? files.root : files.entries[folder.path];
    return (entry.mode & qvtest::fakeOthersWrite) != 0 &&
           !((entry.mode & PL_TYPE_MASK) == PL_DIRECTORY && (entry.mode & qvtest::fakeSticky) != 0);
  }

  // A folder, links followed, named as the warning names it: its owner
  // trusted; the root none everyone writes to, a folder above it none
  // unless only owners remove its entries.
  bool trustedFolder(const std::string &folder, bool isRoot) {
    FakeLookup found = fakeLookUp(folder, true);
    PLOwner owner = found.found ? qvtest::fakeOwnerOf(found.path) : PLOwner{};
    if (!found.found || (owner.name[0] == '\0' && !owner.ownerless)) {
      warn(folder, "its owner cannot be told");
      return false;
    }
    if (!trusted(owner)) {
      warn(folder, distrust(owner));
      return false;
    }
    const FakeEntry &entry = found.path == "/" ? files.root : files.entries[found.path];
    bool everyone = (entry.mode & qvtest::fakeOthersWrite) != 0;
    bool sticky = (entry.mode & PL_TYPE_MASK) == PL_DIRECTORY &&
                  (entry.mode & qvtest::fakeSticky) != 0;
    if (everyone && (isRoot || !sticky) && everyoneMayReplaceProgram())
      return true;
    if (isRoot && everyone) {
      warn(folder, "everyone may write to it");
      return false;
    }
    if (everyone && !sticky) {
      warn(folder, "everyone may write to it and remove or replace what it holds");
      return false;
    }
    return true;
  }

  // At every hit: the hit as named and its folders up to the type
  // directory.
  bool trustedHit(const std::string &hit, const std::string &typeDirectory) {
    FakeLookup named = fakeLookUp(hit, false);
    PLOwner owner = named.found ? qvtest::fakeOwnerOf(named.path) : PLOwner{};
    if (!trusted(owner)) {
      warn(hit, distrust(owner));
      return false;
    }
    std::string folder = hit;
    while (upKeepingRoot(folder) && folder.size() >= typeDirectory.size())
      if (!trustedFolder(folder, false))
        return false;
    return true;
  }

  // The root two levels above the type directory, looked up as the system
  // looks it up, from its root down along its spelling: each link met
  // (by its own owner) and each folder stood in judged.  A link with an
  // untrusted owner is followed, and the root becomes the folder the
  // lookup reaches, typeDirectory rewritten so.
  bool judgedRoot(std::string &typeDirectory) {
    std::string root = typeDirectory;
    upKeepingRoot(root);
    upKeepingRoot(root);
    size_t top = rootLength(root, false);
    if (top == 0) {
      warn(root, "it is no full path");
      return false;
    }
    std::string reached = root.substr(0, top), rest = root.substr(top);
    auto onlyDots = [&]() {
      for (const std::string &part : fakeComponents(rest))
        if (!part.empty() && part != ".")
          return false;
      return true;
    };
    if (!trustedFolder(reached, onlyDots()))
      return false;
    int links = 0;
    bool respelled = false;
    for (;;) {
      size_t begin = rest.find_first_not_of('/');
      if (begin == std::string::npos)
        break;
      size_t end = rest.find('/', begin);
      std::string part = rest.substr(begin, end == std::string::npos ? end : end - begin);
      rest = end == std::string::npos ? "" : rest.substr(end);
      if (part == ".")
        continue;
      if (part == "..") {
        upKeepingRoot(reached);
        continue;
      }
      bool separator = !isSep(reached.back());
      if (reached.size() + separator + part.size() >= searchLimit) {
        warn(root, "its lookup is too long to follow");
        return false;
      }
      std::string folder = reached;
      reached += (separator ? "/" : "") + part;
      std::string target;
      if (linkTarget(reached, &target)) {
        if (target.size() >= fullLimit) {
          warn(root, "a link on its lookup is too long to read");
          return false;
        }
        if (++links > hopLimit) {
          warn(root, "its lookup meets more than 40 symbolic links");
          return false;
        }
        FakeLookup named = fakeLookUp(reached, false);
        if (!fakeLookUp(reached, true).found) {
          warn(root, "its lookup leads nowhere");
          return false;
        }
        respelled = respelled || !trusted(qvtest::fakeOwnerOf(named.path));
        std::string joined = slashed(target) + (rest.empty() ? "" : "/" + rest);
        if (joined.size() >= 2 * fullLimit) {
          warn(root, "its lookup is too long to follow");
          return false;
        }
        size_t linkTop = rootLength(joined, false);
        reached = linkTop > 0 ? joined.substr(0, linkTop) : folder;
        rest = joined.substr(linkTop);
        continue;
      }
      bool last = onlyDots();
      if (!trustedFolder(last && !respelled ? root : reached, last))
        return false;
    }
    if (respelled) {
      std::string tail = typeDirectory.substr(root.size());
      if (!reached.empty() && isSep(reached.back()) && !tail.empty() && isSep(tail[0]))
        reached.pop_back();
      if (reached.size() + tail.size() >= searchLimit) {
        warn(root, "its lookup is too long to follow");
        return false;
      }
      typeDirectory = reached + tail;
    }
    return true;
  }

  // For a hit that is taken: its root, judged.
  Walked taken(std::string &typeDirectory) {
    return judgedRoot(typeDirectory) ? Walked::found : Walked::passedOver;
  }

  Reading refuse(const std::string &what) {
    expected.lines.push_back(what + " is too long to search for the installation.");
    return Reading::refused;
  }

  bool countHop() { return hops < hopLimit && ++hops > 0; }

  // A link's target, or a refusal of one too long; false for no link.
  bool readLink(const std::string &path, std::string *target, bool *refused) {
    *refused = false;
    if (!linkTarget(path, target))
      return false;
    if (target->size() >= fullLimit) {
      refuse(toolTarget);
      *refused = true;
      return false;
    }
    *target = slashed(*target);
    return true;
  }

  // path := folder/target + rest (target alone when rooted), made full.
  Reading replaceWithTarget(std::string &path, const std::string &folder,
                            const std::string &target, const std::string &rest) {
    std::string joined;
    if (!isRootedText(target))
      joined = !folder.empty() && isSep(folder.back()) ? folder : folder + "/";
    joined += target + rest;
    if (joined.size() >= fullLimit)
      return refuse(toolTarget);
    return makeFull(joined, &path, toolTarget);
  }

  // Every link of folder resolved, from the root down, each read in the
  // folder it sits in.
  Reading resolveFolder(std::string &folder) {
    size_t at = rootLength(folder, false);
    while (at < folder.size()) {
      size_t end = at;
      while (end < folder.size() && isSep(folder[end]))
        end++;
      while (end < folder.size() && !isSep(folder[end]))
        end++;
      std::string target;
      bool refused;
      if (!readLink(folder.substr(0, end), &target, &refused)) {
        if (refused)
          return Reading::refused;
        at = end;
        continue;
      }
      if (!countHop())
        return Reading::nowhere;
      std::string rest = folder.substr(end);
      Reading replaced = replaceWithTarget(folder, folder.substr(0, at), target, rest);
      if (replaced != Reading::made)
        return replaced;
      at = rootLength(folder, false);
    }
    return Reading::made;
  }

  // A path with ".." read as the system reads it: from the root or the
  // working directory, component by component, each ".." a step up from
  // the folder the components before it lead to: where the last of them
  // is a link, the folder it really leads to.
  Reading readPhysically(const std::string &path, std::string *out, const std::string &what) {
    if (isSep(path[0])) {
      *out = "/";
    } else {
      if (!workingDirectoryKnown())
        return Reading::nowhere;
      *out = slashed(files.cwd);
      if (out->size() >= searchLimit)
        return refuse(what);
    }
    for (const std::string &part : fakeComponents(path)) {
      if (part == "..") {
        // After a link, from where it leads; after anything else, the
        // folder before it, spelling kept.
        std::string target;
        bool refused;
        if (readLink(*out, &target, &refused)) {
          Reading resolved = resolveFolder(*out);
          if (resolved != Reading::made)
            return resolved;
        } else if (refused) {
          return Reading::refused;
        }
        upKeepingRoot(*out);
      } else if (!part.empty() && part != ".") {
        bool separator = out->empty() || !isSep(out->back());
        if (out->size() + separator + part.size() >= searchLimit)
          return refuse(what);
        *out += (separator ? "/" : "") + part;
      }
    }
    return Reading::made;
  }

  Reading makeFull(const std::string &path, std::string *out, const std::string &what) {
    bool drive = !path.empty() && !isSep(path[0]) && rootLength(path, false) > 0;
    if (!drive && hasDotDotPart(path)) {
      Reading reading = readPhysically(path, out, what);
      // Where the system's lookup reaches a file, the reading reaches it too.
      FakeLookup asked = fakeLookUp(path, true);
      if (reading == Reading::made && asked.found)
        FUZZ_CHECK(fakeLookUp(*out, true).path == asked.path,
                   "the model reads " + shown(path) + " as " + shown(*out) +
                       ", which is not the system's " + shown(asked.path));
      return reading;
    }
    if (!lexicallyMadeFull(path, out))
      return Reading::nowhere;
    return out->size() >= searchLimit ? refuse(what) : Reading::made;
  }

  // The path's first link (itself, then its folders upwards) followed one hop.
  Reading followFirstLink(std::string &path, bool *linked) {
    *linked = false;
    std::string link = path, target;
    size_t root = rootLength(link, false);
    for (;;) {
      if (link.size() <= root)
        return Reading::made;
      bool refused;
      if (readLink(link, &target, &refused))
        break;
      if (refused)
        return Reading::refused;
      if (!upKeepingRoot(link))
        return Reading::made;
    }
    *linked = true;
    if (!countHop())
      return Reading::nowhere;
    std::string rest = path.substr(link.size()), folder = link;
    if (!isRootedText(target)) {
      upKeepingRoot(folder);
      Reading resolved = resolveFolder(folder);
      if (resolved != Reading::made)
        return resolved;
    }
    return replaceWithTarget(path, folder, target, rest);
  }

  static bool isProgram(const std::string &path) { return isProgramAt(path); }

  // From the path's directory upwards, basefind.exe beside each level
  // first, then pcb/bin/basefind.exe below it: the first that is a program.
  static bool probeUpwards(std::string path, std::string *hit) {
    size_t root = rootLength(path, false);
    for (size_t p = lastSeparator(path, false); p != std::string::npos && p + 1 >= root;
         p = lastSeparator(path, false)) {
      for (const char *probe : {"basefind.exe", "pcb/bin/basefind.exe"})
        if (isProgram(path.substr(0, p + 1) + probe)) {
          *hit = path.substr(0, p + 1) + probe;
          return true;
        }
      path.resize(p);
    }
    return false;
  }

  static bool inLayout(std::string typeDirectory) {
    return parentText(typeDirectory) && lastName(typeDirectory) == "tools";
  }

  Walked walk(std::string &path, bool *layout) {
    for (;;) {
      std::string start = path, hit;
      bool linked;
      Reading follow;
      if (probeUpwards(path, &hit)) {
        path = hit;
        upKeepingRoot(path);
        upKeepingRoot(path);
        if (!trustedHit(hit, path))
          return Walked::passedOver;
        *layout = inLayout(path);
        if (*layout)
          return taken(path);
        start = hit;
        follow = followFirstLink(start, &linked);
        if (follow == Reading::made && !linked)
          return taken(path);
      } else {
        follow = followFirstLink(start, &linked);
      }
      if (follow == Reading::refused)
        return Walked::refused;
      if (follow != Reading::made || !linked)
        return Walked::nothing;
      path = start;
    }
  }

  // The plain form of a \\?\ path, as given otherwise.
  static std::string plainForm(const std::string &raw) {
    if (raw.compare(0, 4, "\\\\?\\") != 0)
      return raw;
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (raw.size() >= 6 && letter(raw[4]) && raw[5] == ':' &&
        (raw.size() == 6 || raw[6] == '/' || raw[6] == '\\'))
      return raw.substr(4);
    if (raw.compare(4, 4, "UNC\\") == 0 || raw.compare(4, 4, "unc\\") == 0)
      return raw.size() - 6 < fullLimit ? "\\\\" + raw.substr(8) : raw;
    return raw;
  }

  Walked walkFromStart(const std::string &raw, bool onlyLayout) {
    if (raw.size() >= fullLimit) {
      refuse("The program path");
      return Walked::refused;
    }
    std::string path = slashed(plainForm(raw)), full;
    hops = 0;
    Reading reading = makeFull(path, &full, "The program path");
    if (reading == Reading::refused)
      return Walked::refused;
    if (reading == Reading::nowhere)
      return Walked::nothing;
    if (onlyLayout && full == walkedStart)
      return Walked::nothing;
    walkedStart = full;
    bool layout = false;
    Walked walked = walk(full, &layout);
    if (walked == Walked::found && onlyLayout && !layout)
      return Walked::nothing;
    if (walked == Walked::found)
      expected.typeDirectory = full;
    return walked;
  }

  bool walkFromRecord() {
    // '\\' is a byte of a POSIX name: such a record is not walked.
    if (!files.hasRecord || files.record.size() >= fullLimit ||
        files.record.find('\\') != std::string::npos)
      return false;
    std::string record = plainForm(files.record);
    return record.size() < searchLimit && walkFromStart(record, true) == Walked::found;
  }

  // The fallbacks: QUORVEL_INSTALL_DIR, the folder above a MORENV file,
  // the working directory; each made full lexically.
  bool fallBack() {
    if (privileged) {
      expected.lines.push_back(prefix + ": the program runs privileged, so it takes only the "
                                        "installation its own file sits in, and none was found");
      return false;
    }
    auto &environment = qvfuzz::fakeVariables();
    auto take = [&](const std::string &path, const char *what) {
      if (path.size() >= searchLimit)
        return refuse(what), false;
      expected.typeDirectory = path;
      return true;
    };
    auto install = environment.find("QUORVEL_INSTALL_DIR");
    if (install != environment.end())
      return take(madeFullOrGiven(slashed(install->second)), "QUORVEL_INSTALL_DIR");
    auto morenv = environment.find("MORENV");
    unsigned mode;
    if (morenv != environment.end()) {
      std::string file = madeFullOrGiven(slashed(morenv->second));
      if (fakeFileMode(file.c_str(), &mode) == 0 && (mode & PL_TYPE_MASK) == PL_REGULAR) {
        std::string directory = file;
        if (file.size() < fullLimit) {
          // The file's folder: up to its last separator, or in a text with
          // none, its last ':' ("C:f"); a ':' after a separator is a name's.
          size_t separator = lastSeparator(file, false);
          if (separator == std::string::npos)
            separator = file.rfind(':');
          directory = separator == std::string::npos
                          ? ""
                          : qvfuzz::trimmed(file.substr(0, separator + 1)) +
                                (file[separator] == ':' ? bareDriveFolder() : "");
        }
        if (!take(directory, "MORENV"))
          return false;
        parentText(expected.typeDirectory);
        return true;
      }
    }
    if (!workingDirectoryKnown())
      return false;
    // The working directory's root is judged; the variables' are not.
    return take(madeFullOrGiven(slashed(files.cwd)), "The working directory") &&
           judgedRoot(expected.typeDirectory);
  }

  // The root two levels above the type directory, made full.
  void setValues() {
    std::string typeDirectory = qvfuzz::trimmed(expected.typeDirectory);
    std::string type = lastName(typeDirectory), root = typeDirectory;
    upKeepingRoot(root);
    upKeepingRoot(root);
    root = lexicalFull(root);
    if (!isRootedText(root)) {
      expected.lines.push_back("The installation root cannot be made absolute.");
      return;
    }
    if (root.size() + 5 + type.size() + 3 > searchLimit) {
      refuse("The installation root");
      return;
    }
    expected.answered = true;
    expected.root = root;
    expected.type = type;
  }

  enum class Record { never, whenNothingFound, instead };

  void findInstallation(const std::string &path, Record record) {
    bool found = false;
    if (record == Record::instead) {
      found = walkFromRecord();
    } else if (!path.empty() && path != ".") {
      Walked walked = walkFromStart(path, false);
      if (walked == Walked::refused)
        return;
      // A hit passed over leaves the answer to the record, then the
      // fallbacks.
      found = walked == Walked::found ||
              (record == Record::whenNothingFound && walkFromRecord());
    } else {
      found = record == Record::whenNothingFound && walkFromRecord();
    }
    if (found || fallBack())
      setValues();
  }

  // The first "PATH" entry where program is a program: an empty entry is
  // the working directory; an entry too long for a name is passed over.
  static bool searchPath(const std::string &path, const std::string &program,
                         std::string *candidate) {
    size_t at = 0;
    for (;;) {
      size_t colon = path.find(':', at);
      std::string entry = path.substr(at, colon == std::string::npos ? colon : colon - at);
      std::string name = entry.empty() ? program : entry + "/" + program;
      if (name.size() < fullLimit && isProgram(name)) {
        *candidate = name;
        return true;
      }
      if (colon == std::string::npos)
        return false;
      at = colon + 1;
    }
  }

  // The identity check: the system tells both files, and they differ.
  static bool isAnotherFile(const std::string &candidate) {
    if (!files.hasRecord)
      return false;
    FakeLookup found = fakeLookUp(candidate, true), running = fakeLookUp(files.record, true);
    return found.found && running.found && found.path != running.path;
  }

  void registerProgram(bool hasArgv0, const std::string &name) {
    if (!hasArgv0 || name.empty()) {
      expected.lines.push_back("cannot register a NULL or empty program name.");
      return;
    }
    if (privileged) {
      // The system's record alone, named after it.
      std::string record = files.hasRecord && files.record.size() < fullLimit
                               ? plainForm(files.record)
                               : "";
      prefix = prefixOf(record.empty() ? nullptr : &record);
      if (walkFromRecord() || fallBack())
        setValues();
      return;
    }
    prefix = prefixOf(&name);
    if (name.find_first_of("/\\") != std::string::npos) {
      if (name.size() >= fullLimit)
        refuse("The program path");
      else
        findInstallation(name, Record::whenNothingFound);
      return;
    }
    if (name.size() + 4 >= fullLimit) {
      refuse("The program name");
      return;
    }
    std::string afterName = lastName(name);
    size_t dot = afterName.rfind('.');
    bool extension = dot != std::string::npos && dot + 1 < afterName.size();
    auto &environment = qvfuzz::fakeVariables();
    auto path = environment.find("PATH");
    if (path == environment.end() || path->second.empty()) {
      expected.lines.push_back("Unable to get the PATH environment variable.");
      return;
    }
    std::string candidate;
    if (!(!extension && searchPath(path->second, name, &candidate)) &&
        !searchPath(path->second, extension ? name : name + ".exe", &candidate)) {
      findInstallation(".", Record::whenNothingFound);
      return;
    }
    findInstallation(candidate,
                     isAnotherFile(candidate) ? Record::instead : Record::whenNothingFound);
  }
};

std::string nameOf(const std::string &path) { return path.substr(path.rfind('/') + 1); }

std::string withChild(const std::string &directory, const std::string &child) {
  return !directory.empty() && directory.back() == '/' ? directory + child
                                                       : directory + "/" + child;
}

bool reportLine(const std::string &line, bool allocationFailed) {
  static const std::string tooLong = " is too long to search for the installation.";
  if (line == "cannot register a NULL or empty program name." ||
      line == "Unable to get the PATH environment variable." || line == "getwd error" ||
      line == "The installation root cannot be made absolute.")
    return true;
  if (line.size() > tooLong.size() &&
      line.compare(line.size() - tooLong.size(), tooLong.size(), tooLong) == 0)
    return true;
  // The trust rule's warnings, and a query the system could not answer,
  // after the program's name.
  static const std::string privileged = ": the program runs privileged, so it takes only the "
                                        "installation its own file sits in, and none was found";
  if (line.find(": passed over \"") != std::string::npos ||
      line.find(": cannot probe \"") != std::string::npos ||
      (line.size() > privileged.size() &&
       line.compare(line.size() - privileged.size(), privileged.size(), privileged) == 0))
    return true;
  return allocationFailed && line == "Memory Allocation failure in source file: UNKNOWN";
}

// ---- The outcome: what must hold of any answer ---------------------------
//
// Stated in the trust rule's own terms, with the fake system asked afresh
// and never walked as the locator walks:
//  (i)   an answer given with status 0 and nothing on standard error has a
//        root whose whole lookup is trusted: looked up from the file
//        system's root along the answer's spelling, component by component,
//        every link met followed as the kernel follows it, each link and
//        each folder stood in has an owner the program trusts; no folder on
//        the way may be one everyone writes to unless it is sticky (only
//        owners remove its entries), and the root itself none everyone
//        writes to at all;
//  (ii)  after a "passed over" line, no status-0 answer has a root that
//        fails (i);
//  (iii) the working directory's root is judged the same way.
// A folder everyone may write to passes all the same where everyone may
// change or replace the running program's own file too: the file is
// writable by everyone, or the folder its record names is one everyone may
// write to and remove from (no sticky bit); never for a privileged program.
// Trusted: the superuser, the user the process acts as unless it runs
// privileged, and the owner of the file the system runs (the record named
// byte for byte, as the kernel knows it); a file with no owner only on an
// owner-less volume that holds the running program too.  The values of
// "QUORVEL_INSTALL_DIR" and "MORENV" are the user's own word: an answer
// they give is not judged.
struct Outcome {
  bool privileged = files.privileged;

  // The entry the kernel runs, when it knows one.
  static bool runningFile(std::string *physical) {
    if (!files.hasRecord)
      return false;
    FakeLookup running = fakeLookUp(files.record, true);
    *physical = running.path;
    return running.found;
  }

  bool trusted(const std::string &physical) {
    PLOwner owner = qvtest::fakeOwnerOf(physical);
    std::string running;
    bool known = runningFile(&running);
    std::string mount = qvtest::fakeOwnerlessMount(physical);
    if (!mount.empty())
      return known && qvtest::fakeOwnerlessMount(running) == mount && !owner.remote &&
             owner.volume[0] != '\0';
    std::string name = owner.name;
    if (name.empty())
      return false;
    if (name == "uid 0" || (!privileged && name == files.effectiveUser))
      return true;
    return known && qvtest::fakeOwnerlessMount(running).empty() &&
           name == qvtest::fakeOwnerOf(running).name;
  }

  bool programOpenToAll() {
    std::string running;
    if (privileged || !runningFile(&running))
      return false;
    if ((modeAt(running) & qvtest::fakeOthersWrite) != 0)
      return true;
    std::string record = files.record;
    if (record.size() >= fullLimit ||
        (PLNativeSeparator != '\\' && record.find('\\') != std::string::npos) ||
        !upKeepingRoot(record))
      return false;
    FakeLookup folder = fakeLookUp(record, true);
    unsigned mode = folder.found ? modeAt(folder.path) : 0;
    return (mode & qvtest::fakeOthersWrite) != 0 && (mode & qvtest::fakeSticky) == 0;
  }

  static unsigned modeAt(const std::string &physical) {
    return physical.empty() || physical == "/" ? files.root.mode : files.entries[physical].mode;
  }

  // What is wrong with the lookup of root (as the library's paths are read,
  // '\' as '/'), or "" when nothing is.
  std::string fault(const std::string &rootText) {
    std::string text = slashed(rootText), at;
    if (text.empty())
      return "";
    if (text[0] != '/')
      at = files.cwd == "/" ? "" : files.cwd;
    std::vector<std::string> pending;
    auto push = [&](const std::string &path) {
      std::vector<std::string> parts = fakeComponents(path);
      pending.insert(pending.end(), parts.rbegin(), parts.rend());
    };
    push(text);
    int links = 0;
    auto standIn = [&](const std::string &folder) -> std::string {
      std::string shownFolder = folder.empty() ? "/" : folder;
      if (!trusted(shownFolder))
        return "folder " + shown(shownFolder) + " on the root's lookup has an untrusted owner";
      unsigned mode = modeAt(folder);
      if ((mode & qvtest::fakeOthersWrite) != 0 && (mode & qvtest::fakeSticky) == 0 &&
          !programOpenToAll())
        return "everyone may write to folder " + shown(shownFolder) + " on the root's lookup";
      return "";
    };
    for (std::string problem = standIn(at);;) {
      if (!problem.empty() || pending.empty())
        return !problem.empty() ? problem : rootWritable(at);
      std::string part = pending.back();
      pending.pop_back();
      if (part.empty() || part == ".")
        continue;
      if (part == "..") {
        size_t slash = at.rfind('/');
        at = slash == std::string::npos ? "" : at.substr(0, slash);
        continue;
      }
      std::string child = at + "/" + part;
      auto entry = files.entries.find(child);
      if (entry == files.entries.end())
        return ""; // no root: nothing is read through it
      if (entry->second.link) {
        if (!trusted(child))
          return "link " + shown(child) + " on the root's lookup has an untrusted owner";
        if (++links > qvtest::fakeLinkLimit)
          return "";
        if (entry->second.target[0] == '/')
          at = "";
        push(entry->second.target);
        continue;
      }
      if (!qvtest::fakeIsDirectoryAt(child))
        return "";
      at = child;
      problem = standIn(at);
    }
  }

  std::string rootWritable(const std::string &root) {
    if ((modeAt(root) & qvtest::fakeOthersWrite) != 0 && !programOpenToAll())
      return "everyone may write to the root " + shown(root.empty() ? "/" : root);
    return "";
  }
};

// Whether a fallback variable decides where the walk finds nothing.
bool variableDecides() {
  auto &environment = qvfuzz::fakeVariables();
  if (environment.count("QUORVEL_INSTALL_DIR") != 0)
    return true;
  auto morenv = environment.find("MORENV");
  unsigned mode;
  return morenv != environment.end() &&
         fakeFileMode(madeFullOrGiven(slashed(morenv->second)).c_str(), &mode) == 0 &&
         (mode & PL_TYPE_MASK) == PL_REGULAR;
}

// Properties (i) to (iii) of an answer given with status 0.
void checkOutcome(const std::string &trace, const std::vector<std::string> &lines) {
  bool silent = lines.empty(), passedOver = false;
  for (const std::string &line : lines)
    passedOver = passedOver || line.find(": passed over \"") != std::string::npos;
  if (!(silent || passedOver) || variableDecides())
    return;
  std::string problem = Outcome{}.fault(kelRoot);
  if (problem.empty())
    return;
  std::string working = lexicalFull(slashed(files.cwd));
  upKeepingRoot(working);
  upKeepingRoot(working);
  bool fromWorkingDirectory = workingDirectoryKnown() && working == slashed(kelRoot);
  FUZZ_CHECK(!(fromWorkingDirectory && silent),
             trace + ": (iii) the working directory's root, given silently: " + problem);
  FUZZ_CHECK(!silent, trace + ": (i) an answer given silently: " + problem);
  FUZZ_CHECK(!passedOver, trace + ": (ii) an answer after a passed-over line: " + problem);
}

std::string treeText() {
  std::string text;
  for (const auto &[path, entry] : files.entries)
    if (entry.link)
      text += " " + path + " -> " + entry.target + ";";
    else if (nameOf(path) == "basefind.exe")
      text += " " + path + ";";
  return text + (files.hasRecord ? " record " + files.record : " no record");
}

void checkValues(const qvtest::TreeStart &inputs, const std::string &err, bool allocationFailed) {
  std::string trace = "argv0 " + shown(inputs.argv0) + ", cwd " + shown(files.cwd) +
                      "; root " + shown(kelRoot) + " type " + shown(kelType) + " share " +
                      shown(kelShare) + " tools " + shown(kelTools) + " rshare " +
                      shown(kelRShare) + "; error " + shown(err) + "; tree" + treeText();
  std::vector<std::string> lines;
  for (size_t at = 0; at < err.size();) {
    size_t end = err.find('\n', at);
    FUZZ_CHECK(end != std::string::npos, trace + ": a report without its newline");
    lines.push_back(err.substr(at, end - at));
    at = end + 1;
  }
  // Each passed-over line is followed by one hint, and nothing else is: a
  // privileged program's hint names none of the variables it ignores.  The
  // hints are then set aside, and the other lines are the model's.
  std::vector<std::string> reports;
  for (size_t i = 0; i < lines.size(); i++) {
    bool passedOver = lines[i].find(": passed over \"") != std::string::npos ||
                      lines[i].find(": cannot probe \"") != std::string::npos;
    bool hinted = i + 1 < lines.size() && lines[i + 1].compare(0, 6, "hint: ") == 0;
    FUZZ_CHECK(lines[i].compare(0, 6, "hint: ") != 0,
               trace + ": a hint after no passed-over line");
    reports.push_back(lines[i]);
    if (!passedOver)
      continue;
    FUZZ_CHECK(hinted, trace + ": no hint after " + shown(lines[i]));
    if (!hinted)
      continue;
    const std::string &hint = lines[++i];
    if (files.privileged)
      for (const char *variable : {"QUORVEL_INSTALL_DIR", "MORENV", "QUORVEL_TRACE"})
        FUZZ_CHECK(hint.find(variable) == std::string::npos,
                   trace + ": a privileged program's hint names " + variable);
  }
  lines = reports;
  for (const std::string &line : lines)
    FUZZ_CHECK(reportLine(line, allocationFailed), trace + ": unknown report " + shown(line));

  bool all = kelRoot && kelShare && kelTools && kelRShare && kelType;
  if (!all) {
    FUZZ_CHECK(!err.empty() || allocationFailed, trace + ": no answer and no report");
  } else {
    std::string type = kelType, root = kelRoot;
    FUZZ_CHECK(type.find_first_of("/\\:") == std::string::npos,
               trace + ": type is no component");
    for (const char *value : {kelRoot, kelShare, kelTools, kelRShare})
      FUZZ_CHECK(!qvfuzz::mixesStyles(value), trace + ": mixed separators in " + shown(value));
    // A full path begins with a separator, or a drive and a separator.
    FUZZ_CHECK(isRootedText(slashed(root)), trace + ": the root is not a full path");
    std::string rootSlashed = slashed(root);
    for (const std::string &part : fakeComponents(rootSlashed.substr(1)))
      FUZZ_CHECK(part != "." && part != "..", trace + ": the root is not in normal form");
    std::string tail = type.empty() ? "" : "/" + type;
    FUZZ_CHECK(slashed(kelShare) == withChild(rootSlashed, "share") + tail,
               trace + ": share disagrees with root and type");
    FUZZ_CHECK(slashed(kelTools) == withChild(rootSlashed, "tools") + tail,
               trace + ": tools disagrees with root and type");
    FUZZ_CHECK(slashed(kelRShare) == "share" + tail, trace + ": rshare disagrees with type");
  }
  if (allocationFailed)
    return;
  std::vector<std::string> judged;
  for (const std::string &line : lines)
    if (line != "getwd error")
      judged.push_back(line);
  if (all)
    checkOutcome(trace, judged);
  // What the locator must print: the model's lines, in order, and its
  // answer; "getwd error" as often as the working directory is asked for,
  // when it cannot be read.
  LocatorModel model;
  model.registerProgram(inputs.hasArgv0, inputs.argv0);
  // The model writes '/' for '\\', in the paths the warnings name too.
  std::vector<std::string> reported, modelled;
  for (const std::string &line : lines)
    if (line != "getwd error" || workingDirectoryKnown())
      reported.push_back(slashed(line));
  std::string said;
  for (const std::string &line : model.expected.lines) {
    said += shown(line) + " ";
    modelled.push_back(slashed(line));
  }
  FUZZ_CHECK(reported == modelled, trace + ": the model reports " + said);
  if (!model.expected.answered) {
    FUZZ_CHECK(!all, trace + ": an answer where the model has none");
    return;
  }
  const Expected &e = model.expected;
  FUZZ_CHECK(all && slashed(kelRoot) == e.root && e.type == kelType,
             trace + ": the model's answer is root " + shown(e.root) + " type " + shown(e.type));
}

void checkBuilders(const char *name, const char *path, bool tools, bool allocationFailed,
                   char homeStyle) {
  const char *base = tools ? kelTools : kelShare;
  std::string trace = "name " + shown(name) + " base " + shown(base) + " => " + shown(path);
  if (name[0] == '/') {
    FUZZ_CHECK(path == name, trace);
    return;
  }
  if (base == nullptr) {
    FUZZ_CHECK(path == nullptr, trace);
    return;
  }
  if (path == nullptr) {
    FUZZ_CHECK(allocationFailed, trace + ": no path and no failed allocation");
    return;
  }
  std::string model = qvfuzz::modelJoin(base, name, homeStyle);
  FUZZ_CHECK(path == model, trace + ", not " + shown(model));
  FUZZ_CHECK(!qvfuzz::mixesStyles(path), trace);
}

} // namespace

// Once, before the first input (libFuzzer's, or the replay's, start-up).
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  qvfuzz::installHeap();
  qvtest::installFakeSystem();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qvtest::resetFakeSystem();
  std::vector<std::string> lines;
  for (const std::string &line : qvfuzz::splitLines(data, size)) {
    if (lines.size() >= maxLines)
      break;
    lines.push_back(qvfuzz::cText(line));
  }
  qvtest::TreeStart inputs = qvtest::layOutTree(lines);
  // The trace writes lines of its own, which are not the locator's reports.
  qvfuzz::fakeVariables().erase("QUORVEL_TRACE");

  qvtest::startDirectoriesAfresh();
  std::vector<std::string> argvTexts;
  if (inputs.hasArgv0) {
    argvTexts.push_back(inputs.argv0);
    argvTexts.insert(argvTexts.end(), inputs.args.begin(), inputs.args.end());
  }
  std::vector<char *> argv;
  for (auto &text : argvTexts)
    argv.push_back(text.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(argvTexts.size());

  // The tool's own flow.
  qvfuzz::CapturedStreams streams;
  qvfuzz::planHeap(inputs.plan);
  SYExitPhase = 1;
  BasefindRun run;
  int status = basefindRun(argc, argv.data(), &run);
  bool tools = run.tools;
  const char *name = run.name, *path = run.path;
  const char *share2 = INShareFile2(name);
  const char *relShare = INRelShareFile(name);
  const char *rootFile = INRootFile(name);
  SYExitPhase = 0;
  bool allocationFailed = qvfuzz::allocationsFailed() > 0;
  qvfuzz::planHeap({});
  streams.stop();
  std::string err = streams.err();
  std::string printed = streams.out();

  qvfuzz::CapturedStreams listing;
  INListDirs();
  listing.stop();

  checkValues(inputs, err, allocationFailed);
  char homeStyle = FNSeparatorOf(DRHome(nullptr));
  checkBuilders(name, path, tools, allocationFailed, homeStyle);
  checkBuilders(name, share2, false, allocationFailed, homeStyle);
  FUZZ_CHECK(INType() == kelType, "INType");
  if (name[0] != '/' && kelRShare != nullptr && relShare != nullptr)
    FUZZ_CHECK(relShare == qvfuzz::modelJoin(kelRShare, name, homeStyle), shown(relShare));
  if (name[0] != '/' && kelRoot != nullptr && rootFile != nullptr)
    FUZZ_CHECK(rootFile == qvfuzz::modelJoin(kelRoot, name, homeStyle), shown(rootFile));
  std::string expectedListing;
  const char *labels[] = {"kelShare  = ", "kelRShare = ", "kelTools  = ", "kelRoot   = ",
                          "kelType   = "};
  const char *values[] = {kelShare, kelRShare, kelTools, kelRoot, kelType};
  for (int i = 0; i < 5; i++)
    expectedListing += std::string(labels[i]) + (values[i] ? values[i] : "") + "\n";
  FUZZ_CHECK(listing.out() == expectedListing, "listing " + shown(listing.out()));
  // The path, and nothing else, on standard output.
  FUZZ_CHECK(printed == (path != nullptr ? std::string(path) + "\n" : ""),
             "printed " + shown(printed));
  FUZZ_CHECK(status == (path != nullptr ? 0 : 1), "status " + std::to_string(status));

  qvtest::startLocatorAfresh();
  return 0;
}
