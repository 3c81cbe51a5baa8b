// locator_fuzzer.cpp - the whole locator, run as the tool's main runs it,
// on a fake system installed through the platform table: the start path,
// the arguments, the variables, the working directory, the files, the
// symbolic links, their owners and who may write to them, volumes that
// keep no owners, the user the process acts as, privilege and the system's
// record of the running program all come from the input, and allocations
// fail on request.
//
// The fake system is the tests' own (support/fake_system.h): its answers
// are a POSIX kernel's, links, ".." and the 40-link limit included.
//
// The tool's own flow runs (tool/basefind_run.h) with SYExitPhase held at
// 1, so that a startup error or a failed checked allocation reports and
// returns instead of ending the process, as they do while exit handlers
// run.  Then:
//  - every text on standard error is one of the locator's reports, and
//    each line that passes a file over, or says the system could not
//    answer, has one hint after it (a privileged program's naming no
//    variable it ignores), and no other line has one;
//  - with no answer, something was reported or an allocation failed;
//  - the five values agree with each other: the type is one component,
//    the root is a full path in normal form, share and tools are the root
//    joined with "share" or "tools" and the type, the relative share is
//    "share" and the type, none mixes separator styles;
//  - the builders give the join of their base and the name, the name
//    itself when it begins with '/', or null only when there is no base or
//    no memory; INListDirs prints the five values;
//  - the outcome's properties (below, at Outcome) hold: an answer's root
//    is judged in the trust rule's own terms, looked up afresh in the fake
//    system.
// Exact answers for chosen trees are the rule table's
// (tests/locator_rules_test.cpp); this target states what must hold of
// every answer.
//
// Input: lines of the tree language (support/tree_language.h), the first
// 200 read; a line it does not read is passed over.  "QUORVEL_TRACE" is
// left unset: its lines are the trace's, not the locator's reports.
#include <algorithm>
#include <cstring>
#include <string>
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

using qvtest::fakeFileMode;
using qvtest::fakeFullPath;
using qvtest::FakeLookup;
using qvtest::fakeComponents;
using qvtest::fakeLookUp;

qvtest::FakeSystem &files = qvtest::fakeSystem();

constexpr size_t maxLines = 200;

// A full path begins with a separator, or a drive ("X:", any byte X) and
// a separator.
bool isFullPath(const std::string &path) {
  return (!path.empty() && path[0] == '/') ||
         (path.size() >= 3 && path[0] != '/' && path[1] == ':' && path[2] == '/');
}

// The folder a '/' path names its last component in: the text before its
// last '/' once trailing ones are dropped ("/a/b/" => "/a"), "/" for a name
// at the root; false when it names none.
bool folderOf(std::string path, std::string *folder) {
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  size_t slash = path.rfind('/');
  if (slash == std::string::npos || path == "/")
    return false;
  *folder = slash == 0 ? "/" : path.substr(0, slash);
  return true;
}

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
  static const std::string privileged[] = {
      ": the program runs privileged, so it takes only the installation its own file sits in, "
      "and none was found",
      ": the program runs privileged, so it takes only the installation its own file sits in, "
      "and it passed over that one, as said above"};
  auto endsWith = [&](const std::string &end) {
    return line.size() > end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0;
  };
  if (line.find(": passed over \"") != std::string::npos ||
      line.find(": cannot probe \"") != std::string::npos ||
      line.find(": the running program's own file \"") != std::string::npos ||
      endsWith(privileged[0]) ||
      endsWith(privileged[1]))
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
//  (iii) the working directory's root is judged the same way;
//  (iv)  after a "passed over" line, nothing stands in for what was
//        refused: with no record and no variable, no answer at all.
// A folder everyone may write to passes all the same where everyone may
// change or replace the running program's own file too: the file is
// writable by everyone, or the folder its record names it in is one
// everyone may write to and remove from (no sticky bit); never for a
// privileged program.  Trusted: the superuser, the user the process acts
// as unless it runs privileged, and the owner of the file the system runs
// (the record named byte for byte, as the kernel knows it); a file whose
// owner cannot be told only on a volume that keeps no owners and is, by
// its name unique on the machine, the one the running program's file sits
// on, and no other machine's.  A variable is the user's own word: an
// answer "QUORVEL_INSTALL_DIR" or "MORENV" may have given is not judged,
// unless the program runs privileged, when it reads neither.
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

  // The folders the kernel's lookup of the running program's own file
  // stands in: their owners could replace the program itself, so the rule
  // vouches for each by its place, and for its owner elsewhere on the
  // root's lookup.  None for a privileged program, nor for a record holding
  // '\', which the library does not read as the kernel does.
  std::vector<std::string> position() {
    std::vector<std::string> passed;
    if (privileged || !files.hasRecord || files.record.find('\\') != std::string::npos)
      return passed;
    FakeLookup running = fakeLookUp(files.record, true, &passed);
    if (!running.found)
      passed.clear();
    return passed;
  }

  static bool outsider(const std::string &name) {
    return std::find(files.outsiders.begin(), files.outsiders.end(), name) !=
           files.outsiders.end();
  }

  bool trusted(const std::string &physical) {
    std::vector<std::string> place = position();
    if (std::find(place.begin(), place.end(), physical) != place.end())
      return true;
    return trustedOwner(qvtest::fakeOwnerOf(physical));
  }

  // Whether owner is one the program trusts, by name or by its folders on
  // the program's own lookup.
  bool trustedOwner(const PLOwner &owner) {
    std::vector<std::string> place = position();
    std::string running;
    bool known = runningFile(&running);
    PLOwner program = known ? qvtest::fakeOwnerOf(running) : PLOwner{};
    if (owner.ownerless)
      return known && program.ownerless && !owner.remote && !program.remote &&
             owner.volume[0] != '\0' && std::string(owner.volume) == program.volume;
    std::string name = owner.name;
    if (name.empty())
      return false;
    if (name == qvtest::fakeSuperuser)
      return true;
    if (outsider(name)) // no one's equal, the user's own included
      return false;
    if ((!privileged && name == files.effectiveUser) || (known && name == program.name))
      return true;
    for (const std::string &folder : place)
      if (!outsider(qvtest::fakeOwnerOf(folder).name) && qvtest::fakeOwnerOf(folder).name == name)
        return true;
    return false;
  }

  bool programOpenToAll() {
    std::string running, folderText;
    if (privileged || !runningFile(&running))
      return false;
    if ((modeAt(running) & qvtest::fakeOthersWrite) != 0)
      return true;
    if (!folderOf(files.record, &folderText))
      return false;
    FakeLookup folder = fakeLookUp(folderText, true);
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
      // Everyone's right is judged by the mode; another's by a group or a
      // permission list entry only where only owners do not remove.
      if ((mode & qvtest::fakeOthersWrite) == 0 && (mode & qvtest::fakeSticky) == 0 &&
          othersUntrusted(shownFolder))
        return "someone untrusted may write to folder " + shown(shownFolder) +
               " on the root's lookup";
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
        const std::string &target = entry->second.target;
        if (processRelative(target))
          return "link " + shown(child) + " on the printed root leads by way of the reader";
        if (target.find('\\') != std::string::npos)
          return "link " + shown(child) + " on the root's lookup holds '\\', one name to the "
                 "kernel and more to the library";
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
    if ((modeAt(root) & qvtest::fakeOthersWrite) == 0 && othersUntrusted(root.empty() ? "/" : root))
      return "someone untrusted may write to the root " + shown(root.empty() ? "/" : root);
    return "";
  }

  // A spelling that names a file by way of the process reading it.
  static bool processRelative(const std::string &text) {
    for (const char *prefix : {"/proc/self/", "/proc/thread-self/", "/dev/fd/"})
      if (text.compare(0, strlen(prefix), prefix) == 0)
        return true;
    if (text.compare(0, 6, "/proc/") != 0)
      return false;
    size_t digits = text.find_first_not_of("0123456789", 6);
    return digits != 6 && (digits == std::string::npos || text[digits] == '/');
  }

  // Whether a group or a permission list entry lets someone untrusted write
  // to the folder, whose place on the program's own lookup does not vouch.
  bool othersUntrusted(const std::string &physical) {
    auto writers = files.otherWriters.find(physical);
    if (writers == files.otherWriters.end())
      return false;
    std::vector<std::string> place = position();
    if (std::find(place.begin(), place.end(), physical) != place.end())
      return false;
    for (const std::string &name : writers->second) {
      bool ok = name == qvtest::fakeSuperuser ||
                (!outsider(name) && ((!privileged && name == files.effectiveUser)));
      std::string running;
      if (!ok && runningFile(&running))
        ok = !outsider(name) && name == qvtest::fakeOwnerOf(running).name;
      for (const std::string &folder : place)
        ok = ok || (!outsider(name) && qvtest::fakeOwnerOf(folder).name == name);
      if (!ok)
        return true;
    }
    return false;
  }

  // What is wrong with the trees the answer prints, root/share/<type> and
  // root/tools/<type>, where they are: what they hold is read and run, so
  // no one untrusted may own or add to them, sticky bit or not.
  std::string treesFault(const std::string &rootText, const std::string &type) {
    std::string root = slashed(rootText);
    if (root.empty() || root[0] != '/')
      return "";
    for (const char *tree : {"/share/", "/tools/"}) {
      std::string text = (root == "/" ? "" : root) + tree + type;
      FakeLookup found = fakeLookUp(text, true);
      if (!found.found || !qvtest::fakeIsDirectoryAt(found.path))
        continue;
      // A tree that is a link is its own owner's word, wherever it leads.
      FakeLookup named = fakeLookUp(text, false);
      auto link = named.found ? files.entries.find(named.path) : files.entries.end();
      if (link != files.entries.end() && link->second.link &&
          !trustedOwner(qvtest::fakeOwnerOf(named.path)))
        return "tree " + shown(text) + " is a link with an untrusted owner";
      if (!trusted(found.path))
        return "tree " + shown(text) + " has an untrusted owner";
      bool everyone = (modeAt(found.path) & qvtest::fakeOthersWrite) != 0;
      if ((everyone && !programOpenToAll()) || (!everyone && othersUntrusted(found.path)))
        return "someone untrusted may add to tree " + shown(text);
    }
    return "";
  }
};

// Whether a variable may have given the answer: "QUORVEL_INSTALL_DIR" is
// set, or "MORENV" names a plain file, as written or made full against the
// working directory; a privileged program reads neither.
bool variableMayDecide() {
  if (files.privileged)
    return false;
  auto &environment = qvfuzz::fakeVariables();
  if (environment.count("QUORVEL_INSTALL_DIR") != 0)
    return true;
  auto morenv = environment.find("MORENV");
  if (morenv == environment.end())
    return false;
  char full[4096];
  unsigned mode;
  const char *readings[] = {morenv->second.c_str(),
                            fakeFullPath(full, morenv->second.c_str(), sizeof full)};
  for (const char *file : readings)
    if (file != nullptr && fakeFileMode(file, &mode) == 0 && (mode & PL_TYPE_MASK) == PL_REGULAR)
      return true;
  return false;
}

// The working directory's root: two folders above it, as the system
// reports it, "/" at the most.
std::string workingDirectoryRoot() {
  std::string root = files.cwd;
  for (int level = 0; level < 2; level++)
    root = root.rfind('/') == 0 ? "/" : root.substr(0, root.rfind('/'));
  return root;
}

// Properties (i) to (iii) of an answer given with status 0.
void checkOutcome(const std::string &trace, const std::vector<std::string> &lines) {
  bool silent = lines.empty(), passedOver = false;
  for (const std::string &line : lines)
    passedOver = passedOver || line.find(": passed over \"") != std::string::npos;
  if (!(silent || passedOver) || variableMayDecide())
    return;
  Outcome outcome;
  // (iv) After a refusal nothing stands in for what was refused: with no
  // record of the running program to walk from and no variable, only the
  // working directory could answer, and it must not.
  FUZZ_CHECK(!(passedOver && kelRoot != nullptr && !files.hasRecord),
             trace + ": (iv) an answer after a refusal, with no record: the working directory "
                     "stood in");
  std::string problem = outcome.fault(kelRoot);
  if (problem.empty() && kelType != nullptr)
    problem = outcome.treesFault(kelRoot, kelType);
  if (problem.empty())
    return;
  bool fromWorkingDirectory = files.cwdReadable && workingDirectoryRoot() == slashed(kelRoot);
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
  // hints are then set aside.  A program whose name holds the words that
  // mark a passed-over line or a hint (a start path or record such as
  // "/x/hint: a" or "/x/a: passed over \"b") writes lines whose kind cannot
  // be told from their text: their shape is not judged, nor what follows a
  // passed-over line.
  auto passesOver = [](const std::string &line) {
    return line.find(": passed over \"") != std::string::npos ||
           line.find(": cannot probe \"") != std::string::npos ||
           line.find(": the running program's own file \"") != std::string::npos;
  };
  auto beginsAsHint = [](const std::string &line) { return line.compare(0, 6, "hint: ") == 0; };
  // A program whose name's stem is "hint" begins its lines "hint: " too.
  auto stemIsHint = [](const std::string &name) {
    size_t slash = name.find_last_of("/\\");
    std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    return last == "hint" || last.compare(0, 5, "hint.") == 0;
  };
  auto holdsReportWords = [&](const std::string &name) {
    return passesOver(name) || name.find("hint: ") != std::string::npos || stemIsHint(name);
  };
  bool linesTold = !holdsReportWords(inputs.argv0) && !holdsReportWords(files.record);
  std::vector<std::string> reports;
  for (size_t i = 0; i < lines.size() && linesTold; i++) {
    bool passedOver = passesOver(lines[i]);
    bool hinted = i + 1 < lines.size() && beginsAsHint(lines[i + 1]);
    FUZZ_CHECK(!beginsAsHint(lines[i]), trace + ": a hint after no passed-over line");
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
    FUZZ_CHECK(isFullPath(slashed(root)), trace + ": the root is not a full path");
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
  if (all && (linesTold || err.empty()))
    checkOutcome(trace, judged);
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
