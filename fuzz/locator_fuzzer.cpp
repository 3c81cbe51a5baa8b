// locator_fuzzer.cpp - the whole locator, run as the tool's main runs it,
// on a fake file system installed through the platform table: the start
// path, the arguments, "PATH", "QUORVEL_INSTALL_DIR", "MORENV", "HOME",
// "HOMEDRIVE", "HOMEPATH", the working directory and the files all come
// from the input, and allocations fail on request.
//
// SYExitPhase is held at 1 while the locator runs, so that a startup error
// or a failed checked allocation reports and returns instead of ending the
// process, as they do while exit handlers run.  Then:
//  - every text on standard error is one of the locator's reports;
//  - with no answer, something was reported or an allocation failed;
//  - the five values agree with each other: the type is one component,
//    the root is absolute and in normal form, share and tools are the root
//    joined with "share" or "tools" and the type, the relative share is
//    "share" and the type, none mixes separator styles;
//  - a start path whose own directory holds the locator gives that
//    installation; with no locator anywhere, QUORVEL_INSTALL_DIR (made full)
//    or else the working directory names the type;
//  - the builders give the join of their base and the name, the name
//    itself when it begins with '/', or null only when there is no base or
//    no memory; INListDirs prints the five values.
//
// Input: lines.
//   argv0 text | arg text          the argument vector (no argv0: none at all)
//   NAME=value                     one of the six variables (absent: unset)
//   cwd path | nocwd               the working directory, or none readable
//   x path | f path | d path       an executable file, a plain file, a directory
//   fail N | failfrom N            allocation N fails | N and all later ones
#include <string.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/platform.h"
#include "quorvel/locator.h"
#include "quorvel/paths.h"
#include "quorvel/system.h"
#include "support/text.h"

namespace {

using qvfuzz::shown;
using qvtest::slashed;

constexpr size_t maxLines = 200;
constexpr unsigned executableMode = PL_REGULAR | 0755;
constexpr unsigned plainMode = PL_REGULAR | 0644;
constexpr unsigned directoryMode = PL_DIRECTORY | 0755;
const char *const variables[] = {"PATH", "QUORVEL_INSTALL_DIR", "MORENV",
                                 "HOME", "HOMEDRIVE", "HOMEPATH"};

// ---- The fake file system ----------------------------------------------

struct FileSystem {
  std::map<std::string, unsigned> modes; // normal absolute path => mode
  std::string cwd = "/";                 // as the system would report it
  bool cwdReadable = true;
} files;

std::vector<std::string> components(const std::string &path) {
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

// The working directory as a system reports it: absolute, no empty, "."
// or ".." component ('\' stays part of a name).
std::string reportedDirectory(const std::string &text) {
  std::string cwd;
  for (const std::string &part : components(text))
    if (!part.empty() && part != "." && part != "..")
      cwd += "/" + part;
  return cwd.empty() ? "/" : cwd;
}

void addEntry(const std::string &path, unsigned mode) {
  files.modes[path] = mode;
  for (size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0;
       slash = path.rfind('/', slash - 1))
    files.modes.emplace(path.substr(0, slash), directoryMode);
}

// Lexical absolute form of path against the fake working directory, '\'
// read as '/'.
std::string absoluteOf(const std::string &path) {
  std::string native = slashed(path);
  if (native.empty() || native[0] != '/')
    native = slashed(files.cwd) + "/" + native;
  std::string full;
  for (const std::string &part : components(native)) {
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

// A status query as POSIX answers it (no links): every directory on the
// way must exist, and a trailing separator needs a directory.
int fakeFileMode(const char *path, unsigned *mode) {
  std::string native = slashed(path);
  if (native.empty() || native.size() >= 4096)
    return -1;
  if (native[0] != '/') {
    if (!files.cwdReadable)
      return -1; // the working directory is gone
    native = slashed(files.cwd) + "/" + native;
  }
  std::string at;
  unsigned current = directoryMode;
  std::vector<std::string> parts = components(native);
  for (size_t i = 0; i < parts.size(); i++) {
    const std::string &part = parts[i];
    if ((current & PL_TYPE_MASK) != PL_DIRECTORY)
      return -1; // a file used as a directory
    if (part.empty() || part == ".")
      continue;
    if (part == "..") {
      size_t slash = at.rfind('/');
      at = slash == std::string::npos ? "" : at.substr(0, slash);
      continue;
    }
    at += "/" + part;
    auto found = files.modes.find(at);
    if (found == files.modes.end())
      return -1;
    current = found->second;
  }
  bool trailing = native.size() > 1 && native.back() == '/';
  if (trailing && (current & PL_TYPE_MASK) != PL_DIRECTORY)
    return -1;
  *mode = current;
  return 0;
}

int fakeAccess(const char *path, int) {
  unsigned mode;
  return fakeFileMode(path, &mode);
}

char *fakeWorkingDir(char *buffer, size_t size) {
  if (!files.cwdReadable || files.cwd.size() + 1 > size)
    return nullptr;
  memcpy(buffer, files.cwd.c_str(), files.cwd.size() + 1);
  return buffer;
}

// The system's own lexical resolution, made against the fake working
// directory.
char *fakeFullPath(char *out, const char *path, size_t size) {
  if (path[0] == '/' || path[0] == '\\')
    return PLDefault.fullPath(out, path, size);
  if (!files.cwdReadable)
    return nullptr;
  std::string absolute = files.cwd + "/" + path;
  return PLDefault.fullPath(out, absolute.c_str(), size);
}

int fakeChangeDir(const char *) { return -1; }

// A fallback value as the locator asks about it: made full by the system's
// lexical resolution first ("file/." is then the file), as given when it
// cannot be.
std::string madeFull(const std::string &value) {
  char out[FN_PATH_SIZE];
  if (value.size() >= FN_PATH_SIZE || fakeFullPath(out, value.c_str(), sizeof out) == nullptr)
    return value;
  return out;
}

// The fake file system has no symbolic links.
int fakeReadLink(const char *, char *, size_t) { return -1; }

// A program, as the locator asks for one: a regular file with the execute
// bit (a directory is never one).
bool isProgramMode(unsigned mode) {
  return (mode & PL_TYPE_MASK) == PL_REGULAR && (mode & PL_EXECUTE) != 0;
}

// ---- Models of the checks ----------------------------------------------

bool hasLocator() {
  for (const auto &[path, mode] : files.modes) {
    size_t slash = path.rfind('/');
    if (path.compare(slash + 1, std::string::npos, "basefind.exe") == 0 &&
        isProgramMode(mode))
      return true;
  }
  return false;
}

std::string directoryOf(const std::string &path) {
  size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string &path) { return path.substr(path.rfind('/') + 1); }

// The last component as FNSplit finds it: after the last '/', '\' or ':'.
std::string lastComponent(const std::string &path) {
  size_t separator = path.find_last_of("/\\:");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// An absolute path with '/' only and no empty, "." or ".." component.
bool isNormalAbsolute(const std::string &path) {
  if (path.empty() || path[0] != '/' || path.find('\\') != std::string::npos)
    return false;
  if (path == "/")
    return true;
  std::vector<std::string> parts = components(path.substr(1));
  for (const std::string &part : parts)
    if (part.empty() || part == "." || part == "..")
      return false;
  return true;
}

// A fallback type directory as the locator takes it: made full against the
// working directory (a relative value, or one with ".", ".." or repeated
// separators); as given when it cannot be (no working directory, or a full
// path too long).
std::string fallbackDirectory(const std::string &value) {
  bool rooted = !value.empty() && FNIsSeparator(value[0]);
  if (!rooted && !files.cwdReadable)
    return qvfuzz::trimmed(value);
  std::string full = absoluteOf(value);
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

void checkValues(const Inputs &inputs, const std::string &err, bool allocationFailed) {
  std::string trace = "argv0 " + shown(inputs.argv0) + ", cwd " + shown(files.cwd) +
                      "; root " + shown(kelRoot) + " type " + shown(kelType) + " share " +
                      shown(kelShare) + " tools " + shown(kelTools) + " rshare " +
                      shown(kelRShare) + "; error " + shown(err);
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
    return;
  }
  std::string type = kelType, root = kelRoot;
  FUZZ_CHECK(type.find_first_of("/\\:") == std::string::npos, trace + ": type is no component");
  for (const char *value : {kelRoot, kelShare, kelTools, kelRShare})
    FUZZ_CHECK(!qvfuzz::mixesStyles(value), trace + ": mixed separators in " + shown(value));
  // A full path begins with a separator, or a drive and a separator.
  FUZZ_CHECK(FNIsRooted(root.c_str()), trace + ": the root is not a full path");
  std::string rootSlashed = slashed(root);
  for (const std::string &part : components(rootSlashed.substr(1)))
    FUZZ_CHECK(part != "." && part != "..", trace + ": the root is not in normal form");
  std::string tail = type.empty() ? "" : "/" + type;
  FUZZ_CHECK(slashed(kelShare) == withChild(rootSlashed, "share") + tail,
             trace + ": share disagrees with root and type");
  FUZZ_CHECK(slashed(kelTools) == withChild(rootSlashed, "tools") + tail,
             trace + ": tools disagrees with root and type");
  FUZZ_CHECK(slashed(kelRShare) == "share" + tail, trace + ": rshare disagrees with type");
  if (allocationFailed)
    return;

  // The locator beside the start path.
  const std::string &start = inputs.argv0;
  // (A ':' would make a component a drive, which FNParent stops at.)
  if (inputs.hasArgv0 && isNormalAbsolute(start) && start != "/" &&
      start.find(':') == std::string::npos && directoryOf(start).size() + 22 < 512) {
    unsigned mode;
    std::string probe = withChild(directoryOf(start), "basefind.exe");
    if (fakeFileMode(probe.c_str(), &mode) == 0 && isProgramMode(mode)) {
      std::string typeDirectory = directoryOf(directoryOf(start));
      std::string expectedRoot = directoryOf(directoryOf(typeDirectory));
      FUZZ_CHECK(type == (typeDirectory == "/" ? "" : nameOf(typeDirectory)),
                 trace + ": the locator beside the start path gives another type");
      FUZZ_CHECK(rootSlashed == expectedRoot,
                 trace + ": the locator beside the start path gives root " +
                     shown(expectedRoot));
    }
  }
  // No locator anywhere: the fallbacks decide.
  if (!hasLocator()) {
    auto &environment = qvfuzz::environment();
    auto install = environment.find("QUORVEL_INSTALL_DIR");
    auto morenv = environment.find("MORENV");
    unsigned mode = 0;
    bool morenvFile = morenv != environment.end() &&
                      fakeFileMode(madeFull(morenv->second).c_str(), &mode) == 0 &&
                      (mode & PL_TYPE_MASK) == PL_REGULAR;
    if (install != environment.end())
      FUZZ_CHECK(type == lastComponent(fallbackDirectory(install->second)),
                 trace + ": not the type QUORVEL_INSTALL_DIR names");
    else if (!morenvFile && files.cwdReadable && files.cwd.size() < FN_PATH_SIZE)
      FUZZ_CHECK(type == lastComponent(fallbackDirectory(files.cwd)),
                 trace + ": not the type the working directory names");
  }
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

void forgetInstallation() {
  for (char **value : {&kelRoot, &kelShare, &kelTools, &kelRShare, &kelType}) {
    qvfuzz::releaseIfOwned(*value);
    *value = nullptr;
  }
}

} // namespace

// Once, before the first input (libFuzzer's, or the replay's, start-up).
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  qvfuzz::installHeap();
  qvfuzz::installEnvironment();
  PL.fileMode = fakeFileMode;
  PL.access = fakeAccess;
  PL.workingDir = fakeWorkingDir;
  PL.fullPath = fakeFullPath;
  PL.changeDir = fakeChangeDir;
  PL.readLink = fakeReadLink;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  auto &environment = qvfuzz::environment();
  environment.clear();
  files = FileSystem{};
  Inputs inputs;
  std::vector<std::pair<std::string, unsigned>> entries;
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
      files.cwd = reportedDirectory(rest);
    } else if (word == "nocwd") {
      files.cwdReadable = false;
    } else if (word == "x" || word == "f" || word == "d") {
      entries.push_back({rest, word == "x" ? executableMode
                               : word == "f" ? plainMode
                                             : directoryMode});
    } else if (word == "fail") {
      inputs.plan.failAt = qvfuzz::readNumber(rest, 0, 1000, 0);
    } else if (word == "failfrom") {
      inputs.plan.failFrom = qvfuzz::readNumber(rest, 0, 1000, 0);
    }
  }
  addEntry(slashed(files.cwd), directoryMode);
  for (const auto &[path, mode] : entries)
    addEntry(absoluteOf(path), mode);

  qvfuzz::resetDirectoryService();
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

  // As the tool's main does it.
  qvfuzz::CapturedStreams streams;
  qvfuzz::planHeap(inputs.plan);
  SYExitPhase = 1;
  INRegisterProgram(argc > 0 ? argv[0] : nullptr);
  bool tools = false;
  int position = 1, option;
  while ((option = OPScan(&argc, argv.data(), OptionNames, nullptr, &position)) != -1)
    if (option == 0)
      tools = true;
  const char *name = argc > 1 ? argv[argc - 1] : "";
  const char *path = tools ? INToolsFile(name) : INShareFile(name);
  const char *share2 = INShareFile2(name);
  const char *relShare = INRelShareFile(name);
  const char *rootFile = INRootFile(name);
  SYExitPhase = 0;
  bool allocationFailed = qvfuzz::allocationsFailed() > 0;
  qvfuzz::planHeap({});
  streams.stop();
  std::string err = streams.err();
  std::string beforeListing = streams.out();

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
  FUZZ_CHECK(beforeListing.empty(), "the locator wrote to standard output");

  forgetInstallation();
  return 0;
}
