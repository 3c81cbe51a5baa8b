// locator_fuzzer.cpp - the whole locator, run as the tool's main runs it,
// on a fake system installed through the platform table: the start path,
// the arguments, "PATH", "QUORVEL_INSTALL_DIR", "MORENV", "HOME",
// "HOMEDRIVE", "HOMEPATH", the working directory, the files, the symbolic
// links and the system's record of the running program all come from the
// input, and allocations fail on request.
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
// And against a small model of the route and of the system's lookups,
// which is all the model knows of links:
//  - the route: the start path as written when it holds a separator; else
//    the first PATH entry that holds the name as written, then the name
//    with ".exe" (none when it has an extension); the system's record
//    instead when that entry is another file than the record, or when no
//    entry holds the name;
//  - every answer has a source: its tools directory holds a folder with a
//    locator in it (a hit in an installation's layout), or a locator with
//    no link on its path sits two levels below the type directory the
//    answer names (a hit taken where it sits; never from the record), or
//    the fallbacks name its type;
//  - a start path whose own directory holds the locator gives that
//    installation when the hit sits in a layout or has no link on its
//    path; from the record only in a layout, else the fallbacks decide;
//  - the locators a walk can reach are those probes reach from the
//    directories the system's lookup of the start path passes through (and
//    the ones above), and from those of each hit in turn.  None: the walk
//    finds nothing, and the record, or else the fallbacks, decide.  One,
//    with a hit certain (a probe above the start path, or above the file
//    it resolves to, hits): the answer's tools directory holds a folder
//    that resolves to the locator's folder, or the answer is the locator's
//    own root and type (a hit outside a layout, which the record's walk
//    never gives: the fallbacks decide then); with no link resolving to
//    the locator's folder, its type directory or the one above, the
//    locator's own place says which;
//  - with no locator anywhere, QUORVEL_INSTALL_DIR (made full) or else the
//    working directory names the type.
// Left out where the locator reads a path otherwise than the system does:
// a ".." after a name in a link's target (dotsOnlyLead); a ':', a drive to
// the locator and a name to POSIX, and a leading "//", a share to the
// locator's root and "/" to POSIX (readOtherwise, isModelled).
//
// Input: lines.
//   argv0 text | arg text          the argument vector (no argv0: none at all)
//   NAME=value                     one of the six variables (absent: unset)
//   cwd path | nocwd               the working directory, or none readable
//   x path | f path | d path       an executable file, a plain file, a directory
//   l path target                  a symbolic link (path holds no blank; the
//                                  target as written, relative or absolute)
//   self text                      the system's record of the running
//                                  program (absent: the system keeps none)
//   fail N | failfrom N            allocation N fails | N and all later ones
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

namespace {

using qvfuzz::shown;
using qvtest::slashed;

using qvtest::addFakeEntry;
using qvtest::FakeEntry;
using qvtest::fakeFileMode;
using qvtest::fakeFullPath;
using qvtest::FakeLookup;
using qvtest::fakeAbsolute;
using qvtest::fakeComponents;
using qvtest::fakeIsDirectoryAt;
using qvtest::fakeLookUp;

qvtest::FakeSystem &files = qvtest::fakeSystem();

constexpr size_t maxLines = 200;
const char *const variables[] = {"PATH", "QUORVEL_INSTALL_DIR", "MORENV",
                                 "HOME", "HOMEDRIVE", "HOMEPATH"};

// A fallback value as the locator asks about it: made full by the system's
// lexical resolution first ("file/." is then the file), as given when it
// cannot be.
std::string madeFull(const std::string &value) {
  char out[FN_PATH_SIZE];
  if (value.size() >= FN_PATH_SIZE || fakeFullPath(out, value.c_str(), sizeof out) == nullptr)
    return value;
  return out;
}

// A program, as the locator asks for one: a regular file with the execute
// bit (a directory is never one).
bool isProgramMode(unsigned mode) {
  return (mode & PL_TYPE_MASK) == PL_REGULAR && (mode & PL_EXECUTE) != 0;
}

bool isProgramAt(const std::string &path) {
  unsigned mode;
  return fakeFileMode(path.c_str(), &mode) == 0 && isProgramMode(mode);
}

// ---- Models of the checks ----------------------------------------------

std::string directoryOf(const std::string &path) {
  size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string &path) { return path.substr(path.rfind('/') + 1); }

// An entry no file or link hides: every folder above it is a directory.
bool isReachable(const std::string &path) {
  for (std::string up = directoryOf(path); up != "/"; up = directoryOf(up))
    if (!fakeIsDirectoryAt(up))
      return false;
  return true;
}

// Every place a probe can hit: an entry named basefind.exe that is a
// program, a link to one included.
std::vector<std::string> locatorEntries() {
  std::vector<std::string> found;
  for (const auto &[path, entry] : files.entries)
    if (nameOf(path) == "basefind.exe" && isReachable(path) && isProgramAt(path))
      found.push_back(path);
  return found;
}

// The last component as FNSplit finds it: after the last '/', '\' or ':'.
std::string lastComponent(const std::string &path) {
  size_t separator = path.find_last_of("/\\:");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// A fallback type directory as the locator takes it: made full against the
// working directory (a relative value, or one with ".", ".." or repeated
// separators); as given when it cannot be (no working directory, or a full
// path too long).
std::string fallbackDirectory(const std::string &value) {
  bool rooted = !value.empty() && FNIsSeparator(value[0]);
  if (!rooted && !files.cwdReadable)
    return qvfuzz::trimmed(value);
  std::string full = fakeAbsolute(value);
  return full.size() < FN_PATH_SIZE ? full : qvfuzz::trimmed(value);
}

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
  return allocationFailed && line == "Memory Allocation failure in source file: UNKNOWN";
}

struct Inputs {
  bool hasArgv0 = false;
  std::string argv0;
  std::vector<std::string> args;
  qvfuzz::HeapPlan plan;
};

// The answer, '/' only.
struct Answer {
  std::string root, type, tools;
};

// Which start path the locator walks, as the route's rules say.
enum class Route {
  unknown, // not modelled (a name with ':', a record in the \\?\ form)
  none,    // nothing to start from: reported
  start,   // start is walked; the record only when that finds nothing
  record,  // the record is walked, its answer taken only in a layout
};

struct Plan {
  Route route = Route::unknown;
  std::string start;
};

// The entries of a "PATH" value, empty ones included.
std::vector<std::string> pathEntries(const std::string &path) {
  std::vector<std::string> entries;
  size_t at = 0;
  for (size_t colon; (colon = path.find(':', at)) != std::string::npos; at = colon + 1)
    entries.push_back(path.substr(at, colon - at));
  entries.push_back(path.substr(at));
  return entries;
}

// The first "PATH" entry where name is a program, as a POSIX shell looks:
// an empty entry is the working directory.
bool firstOnPath(const std::string &path, const std::string &name, std::string *found) {
  for (const std::string &entry : pathEntries(path)) {
    std::string candidate = entry.empty() ? name : entry + "/" + name;
    if (candidate.size() < 1024 && isProgramAt(candidate)) {
      *found = candidate;
      return true;
    }
  }
  return false;
}

// The identity check: the system says the file found is not the running
// program.
bool isAnotherFile(const std::string &candidate) {
  if (!files.hasRecord || files.record.size() >= FN_PATH_SIZE)
    return false;
  FakeLookup found = fakeLookUp(candidate, true), running = fakeLookUp(files.record, true);
  return found.found && running.found && found.path != running.path;
}

Plan planRoute(const Inputs &inputs) {
  Plan plan;
  if (!inputs.hasArgv0 || inputs.argv0.empty()) {
    plan.route = Route::none;
    return plan;
  }
  const std::string &name = inputs.argv0;
  if (name.find_first_of("/\\") != std::string::npos) {
    plan.route = Route::start;
    plan.start = name;
    return plan;
  }
  bool plainRecord = !files.hasRecord || files.record.find('?') == std::string::npos;
  if (name.find(':') != std::string::npos || name.size() > 200 || !plainRecord)
    return plan;
  // An extension: what follows the last '.'.
  size_t dot = name.rfind('.');
  bool extension = dot != std::string::npos && dot + 1 < name.size();
  auto &environment = qvfuzz::fakeVariables();
  auto path = environment.find("PATH");
  if (path == environment.end() || path->second.empty()) {
    plan.route = Route::none;
    return plan;
  }
  // The name as written first: the file a shell runs; ".exe" added only
  // to a name without an extension, and only when no entry holds the name.
  std::string candidate;
  if (!firstOnPath(path->second, name, &candidate) &&
      (extension || !firstOnPath(path->second, name + ".exe", &candidate))) {
    plan.route = Route::record;
    return plan;
  }
  if (isAnotherFile(candidate)) {
    plan.route = Route::record;
    return plan;
  }
  plan.route = Route::start;
  plan.start = candidate;
  return plan;
}

// A start path the model reads as the locator does: no drive or \\?\ form,
// no share name, no trailing separator; relative only with a working
// directory, and no ':' in its full form either.
bool isModelled(const std::string &path) {
  std::string native = slashed(path);
  return !native.empty() && native.find_first_of(":?") == std::string::npos &&
         native.compare(0, 2, "//") != 0 && native.back() != '/' &&
         (native[0] == '/' || files.cwdReadable) &&
         fakeAbsolute(native).find(':') == std::string::npos && fakeAbsolute(native).size() < 300;
}

// The start path the plan walks, when the model reads it.
bool walkedStart(const Plan &plan, std::string *start) {
  if (plan.route == Route::start)
    *start = plan.start;
  else if (plan.route == Route::record && files.hasRecord && files.record.size() < 512)
    *start = files.record;
  else
    return false;
  return isModelled(*start);
}

// The fallbacks name this type (true when MORENV decides: not modelled).
bool fallbackGives(const std::string &type) {
  auto &environment = qvfuzz::fakeVariables();
  auto install = environment.find("QUORVEL_INSTALL_DIR");
  auto morenv = environment.find("MORENV");
  unsigned mode = 0;
  if (install != environment.end())
    return type == lastComponent(fallbackDirectory(install->second));
  if (morenv != environment.end() &&
      fakeFileMode(madeFull(morenv->second).c_str(), &mode) == 0 &&
      (mode & PL_TYPE_MASK) == PL_REGULAR)
    return true;
  return files.cwdReadable && files.cwd.size() < FN_PATH_SIZE &&
         type == lastComponent(fallbackDirectory(files.cwd));
}

// The answer's tools directory holds a folder where the locator is: the
// type directory of a hit in a layout.
bool toolsHoldLocator(const Answer &answer) {
  FakeLookup tools = fakeLookUp(answer.tools, true);
  if (!tools.found)
    return false;
  for (const auto &[path, entry] : files.entries)
    if (directoryOf(path) == tools.path && path != "/" &&
        isProgramAt(path + "/basefind.exe"))
      return true;
  return false;
}

// A locator with no link on its path sits two levels below the type
// directory the answer names: a hit taken where it sits.
bool locatorWhereAnswerSits(const Answer &answer) {
  for (const std::string &locator : locatorEntries()) {
    if (files.entries[locator].link)
      continue;
    std::string typeDirectory = directoryOf(directoryOf(locator));
    if (fakeAbsolute(answer.root) == directoryOf(directoryOf(typeDirectory)) &&
        answer.type == (typeDirectory == "/" ? "" : nameOf(typeDirectory)))
      return true;
  }
  return false;
}

// A text the locator reads otherwise than POSIX does: with a ':' (a drive
// to the locator: "C:/x", and "a/b:/c" taken for a full path), or opening
// with two separators (a share root "//srv/sh/" when the root is found
// above the type directory; one root "/" to POSIX).
bool readOtherwise(const std::string &text) {
  return text.find(':') != std::string::npos ||
         (text.size() >= 2 && FNIsSeparator(text[0]) && FNIsSeparator(text[1]));
}

// Such a text where the locator may take a path from: the start path, the
// record, a link's target, a "PATH" entry, a fallback variable.
bool readOtherwiseOnTheWay(const Inputs &inputs) {
  auto &environment = qvfuzz::fakeVariables();
  std::vector<std::string> texts = {inputs.argv0, files.record};
  for (const char *name : {"QUORVEL_INSTALL_DIR", "MORENV"})
    if (environment.count(name) != 0)
      texts.push_back(environment[name]);
  if (environment.count("PATH") != 0)
    for (const std::string &entry : pathEntries(environment["PATH"]))
      texts.push_back(entry);
  for (const auto &[path, entry] : files.entries)
    texts.push_back(entry.target);
  for (const std::string &text : texts)
    if (readOtherwise(text))
      return true;
  return false;
}

// Every answer has a source (see the opening comment).
void checkSource(const Plan &plan, const Answer &answer, const std::string &trace) {
  if (answer.root.find(':') != std::string::npos)
    return;
  bool fromRecord = plan.route == Route::record;
  FUZZ_CHECK(toolsHoldLocator(answer) || (!fromRecord && locatorWhereAnswerSits(answer)) ||
                 fallbackGives(answer.type),
             trace + (fromRecord ? ": the record's answer is in no layout and no fallback's"
                                 : ": the answer has no locator and is no fallback's"));
}

// The locator beside the start path: the walk's first probe hits.
void checkFirstProbe(const Plan &plan, const Answer *answer, const std::string &trace) {
  std::string start;
  if (!walkedStart(plan, &start))
    return;
  std::string full = fakeAbsolute(start);
  if (full == "/" || !isProgramAt(withChild(directoryOf(full), "basefind.exe")))
    return;
  std::string hit = withChild(directoryOf(full), "basefind.exe");
  std::string typeDirectory = directoryOf(directoryOf(full));
  bool inLayout = nameOf(directoryOf(typeDirectory)) == "tools";
  bool linkFree = !fakeLookUp(hit, true).linkMet;
  bool fromRecord = plan.route == Route::record;
  if (inLayout || (linkFree && !fromRecord)) {
    std::string expectedRoot = directoryOf(directoryOf(typeDirectory));
    FUZZ_CHECK(answer != nullptr, trace + ": no answer, with the locator beside the start path");
    FUZZ_CHECK(answer->type == (typeDirectory == "/" ? "" : nameOf(typeDirectory)),
               trace + ": the locator beside the start path gives another type");
    FUZZ_CHECK(answer->root == expectedRoot,
               trace + ": the locator beside the start path gives root " + shown(expectedRoot));
  } else if (linkFree && answer != nullptr) {
    FUZZ_CHECK(fallbackGives(answer->type),
               trace + ": the record beside a locator outside a layout was taken");
  }
}

// Short paths and targets, so that the locator's buffers hold every path
// of a walk.
bool withinBudget(const std::string &start) {
  size_t targets = 0, longest = 0;
  for (const auto &[path, entry] : files.entries) {
    longest = std::max(longest, path.size());
    targets += entry.target.size();
  }
  return fakeAbsolute(start).size() + targets + longest < 400;
}

// The files a walk from full can reach: every probe (basefind.exe, and
// pcb/bin/basefind.exe below) from every directory the system's lookup of
// full stands in, and of each probe that hits, and every folder above
// those.  The walk reads its paths from these lookups, one link at a time,
// so it probes nowhere else; the kernel's lookup is all this knows of links.
// *links: the links those lookups follow, which the walk's 40 hops cover.
std::set<std::string> reachableLocators(const std::string &full, int *links = nullptr) {
  std::set<std::string> places, hits;
  std::vector<std::string> unprobed;
  int followed = 0;
  auto pass = [&](const std::string &path) {
    std::vector<std::string> passed;
    followed += fakeLookUp(path, true, &passed).links;
    for (std::string place : passed)
      for (;; place = directoryOf(place)) {
        if (places.insert(place).second)
          unprobed.push_back(place);
        if (place == "/")
          break;
      }
  };
  pass(full);
  while (!unprobed.empty()) {
    std::string place = unprobed.back();
    unprobed.pop_back();
    for (const char *probe : {"basefind.exe", "pcb/bin/basefind.exe"}) {
      std::string path = withChild(place, probe);
      FakeLookup hit = fakeLookUp(path, true);
      if (hit.found && isProgramAt(hit.path) && hits.insert(hit.path).second)
        pass(path);
    }
  }
  if (links != nullptr)
    *links = followed;
  return hits;
}

// A probe from a folder of path, or one above, hits.
bool probesHitAbove(const std::string &path) {
  for (std::string place = directoryOf(path);; place = directoryOf(place)) {
    if (isProgramAt(withChild(place, "basefind.exe")) ||
        isProgramAt(withChild(place, "pcb/bin/basefind.exe")))
      return true;
    if (place == "/")
      return false;
  }
}

// What a walk from start must give when it reaches one locator only, and a
// hit is certain: a probe above start as written hits, or one above the
// file the system resolves it to, which the walk reaches by following the
// links on the way, one at a time.
void checkReachedLocator(const std::string &start, const std::string &locator, int links,
                         bool fromRecord, const Answer *answer, const std::string &trace) {
  std::string folder = directoryOf(locator), typeDirectory = directoryOf(folder);
  std::string full = fakeAbsolute(start);
  FakeLookup file = fakeLookUp(full, true);
  if (typeDirectory == "/" || links > 40 || !withinBudget(start) ||
      (!probesHitAbove(full) && !(file.found && file.path != "/" && probesHitAbove(file.path))))
    return;
  bool inLayout = nameOf(directoryOf(typeDirectory)) == "tools";
  // With no link to the folder, the type directory or the one above, a hit
  // is in a layout exactly when the locator's own place is.
  bool clean = true;
  for (const auto &[path, entry] : files.entries) {
    if (!entry.link || !isReachable(path))
      continue;
    FakeLookup reached = fakeLookUp(path, true);
    if (reached.found && (reached.path == folder || reached.path == typeDirectory ||
                          reached.path == directoryOf(typeDirectory)))
      clean = false;
  }
  std::string what = trace + ": " + (fromRecord ? "the record" : "the start path") +
                     " leads to the one locator it reaches, " + shown(locator);
  if (answer == nullptr) {
    FUZZ_CHECK(fromRecord && !inLayout, what + ", and no answer");
    return;
  }
  // A hit in a layout: the tools directory holds a folder the system
  // resolves to the locator's.
  bool holdsFolder = false;
  FakeLookup tools = fakeLookUp(answer->tools, true);
  for (const auto &[path, entry] : files.entries)
    if (tools.found && directoryOf(path) == tools.path && fakeLookUp(path, true).path == folder)
      holdsFolder = true;
  // A hit taken where it sits: the locator's own root and type.
  bool itsOwn = fakeAbsolute(answer->root) == directoryOf(directoryOf(typeDirectory)) &&
                answer->type == nameOf(typeDirectory);
  if (fromRecord) {
    if (inLayout)
      FUZZ_CHECK(holdsFolder, what + " in a layout, but the answer is not there");
    else if (clean)
      FUZZ_CHECK(fallbackGives(answer->type), what + " outside a layout, but it was taken");
    else
      FUZZ_CHECK(holdsFolder || fallbackGives(answer->type), what + ": not its answer");
  } else if (clean) {
    FUZZ_CHECK(inLayout ? holdsFolder : itsOwn, what + ", but the answer is not its own");
  } else {
    FUZZ_CHECK(holdsFolder || itsOwn, what + ", but the answer is not its own");
  }
}

// The walk from the record (rule of the route: taken only in a layout).
void checkRecordWalk(const Answer *answer, const std::string &trace) {
  if (!files.hasRecord || files.record.size() >= 512) {
    if (answer != nullptr)
      FUZZ_CHECK(fallbackGives(answer->type),
                 trace + ": no record to walk, and not the fallbacks' answer");
    return;
  }
  if (!isModelled(files.record))
    return;
  int links;
  std::set<std::string> hits = reachableLocators(fakeAbsolute(files.record), &links);
  if (hits.empty() && answer != nullptr)
    FUZZ_CHECK(fallbackGives(answer->type),
               trace + ": the record reaches no locator, and not the fallbacks' answer");
  if (hits.size() == 1)
    checkReachedLocator(files.record, *hits.begin(), links, true, answer, trace);
}

// Every ".." of every link's target comes before its names.  The locator
// reads a ".." after a name as the name's lexical parent, which is another
// folder when the name is itself a link; there the system's lookups do not
// tell where the walk goes.
bool dotsOnlyLead() {
  for (const auto &[path, entry] : files.entries) {
    bool named = false;
    for (const std::string &part : fakeComponents(slashed(entry.target))) {
      if (part == ".." && named)
        return false;
      named = named || (!part.empty() && part != "." && part != "..");
    }
  }
  return true;
}

// Where the route's start path leads, by the system's lookups.
void checkRoute(const Plan &plan, const Answer *answer, const std::string &trace) {
  if (!dotsOnlyLead())
    return;
  if (plan.route == Route::record) {
    checkRecordWalk(answer, trace);
    return;
  }
  if (plan.route != Route::start || !isModelled(plan.start))
    return;
  int links;
  std::set<std::string> hits = reachableLocators(fakeAbsolute(plan.start), &links);
  if (hits.empty())
    checkRecordWalk(answer, trace); // the walk finds nothing
  else if (hits.size() == 1)
    checkReachedLocator(plan.start, *hits.begin(), links, false, answer, trace);
}

// With no locator anywhere, the fallbacks decide.
void checkFallbacks(const Answer &answer, const std::string &trace) {
  if (locatorEntries().empty()) {
    auto &environment = qvfuzz::fakeVariables();
    auto install = environment.find("QUORVEL_INSTALL_DIR");
    if (install != environment.end() ||
        (files.cwdReadable && files.cwd.size() < FN_PATH_SIZE))
      FUZZ_CHECK(fallbackGives(answer.type),
                 trace + (install != environment.end()
                              ? ": not the type QUORVEL_INSTALL_DIR names"
                              : ": not the type the working directory names"));
  }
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

void checkValues(const Inputs &inputs, const std::string &err, bool allocationFailed) {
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
    FUZZ_CHECK(FNIsRooted(root.c_str()), trace + ": the root is not a full path");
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
  // A refusal of a long text is an answer the rules allow.
  if (!all && err.find("too long") != std::string::npos)
    return;

  Plan plan = planRoute(inputs);
  Answer answer;
  if (all)
    answer = {slashed(kelRoot), kelType, slashed(kelTools)};
  const Answer *given = all ? &answer : nullptr;
  bool modelled = !readOtherwiseOnTheWay(inputs);
  if (all && modelled)
    checkSource(plan, answer, trace);
  checkFirstProbe(plan, given, trace);
  if (modelled)
    checkRoute(plan, given, trace);
  if (all)
    checkFallbacks(answer, trace);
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
  auto &environment = qvfuzz::fakeVariables();
  Inputs inputs;
  std::vector<std::pair<std::string, FakeEntry>> entries;
  size_t count = 0;
  for (const std::string &line : qvfuzz::splitLines(data, size)) {
    if (count++ >= maxLines)
      break;
    std::string text = qvfuzz::cText(line), word, rest;
    qvfuzz::splitWord(text, &word, &rest);
    bool variable = false;
    for (const char *name : variables) {
      std::string prefix = std::string(name) + "=";
      if (text.compare(0, prefix.size(), prefix) == 0) {
        environment[name] = text.substr(prefix.size());
        variable = true;
      }
    }
    if (variable)
      continue;
    if (word == "argv0") {
      inputs.hasArgv0 = true;
      inputs.argv0 = rest;
    } else if (word == "arg" && inputs.args.size() < 16) {
      inputs.args.push_back(rest);
    } else if (word == "cwd") {
      files.cwd = qvtest::fakeReportedDirectory(rest);
    } else if (word == "nocwd") {
      files.cwdReadable = false;
    } else if (word == "x" || word == "f" || word == "d") {
      FakeEntry entry;
      entry.mode = word == "x" ? qvtest::fakeExecutableMode : word == "f" ? qvtest::fakePlainMode : qvtest::fakeDirectoryMode;
      entries.push_back({rest, entry});
    } else if (word == "l") {
      // A link's target is never empty: the system refuses to make one.
      std::string path, target;
      qvfuzz::splitWord(rest, &path, &target);
      FakeEntry link;
      link.link = true;
      link.target = target;
      if (!target.empty())
        entries.push_back({path, link});
    } else if (word == "self") {
      files.hasRecord = true;
      files.record = rest;
    } else if (word == "fail") {
      inputs.plan.failAt = qvfuzz::readNumber(rest, 0, 1000, 0);
    } else if (word == "failfrom") {
      inputs.plan.failFrom = qvfuzz::readNumber(rest, 0, 1000, 0);
    }
  }
  for (const auto &[path, entry] : entries)
    addFakeEntry(fakeAbsolute(path), entry);
  qvtest::settleFakeSystem();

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
