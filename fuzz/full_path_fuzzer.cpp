// full_path_fuzzer.cpp - DRFullPath and DRSamePath against an oracle.
//
// On POSIX the full path of a text without '\' must agree with
// std::filesystem: absolute() then lexically_normal(), up to the
// differences this system documents:
//  - a path whose last component is "." or ".." gives no trailing
//    separator (lexically_normal keeps one: /a/b/.. => /a/);
//  - a leading "//" is one separator like any other repeated one;
//  - the result is written in the path's separator style, else the home
//    text's;
//  - a result that does not fit 1024 bytes gives the path unchanged, and a
//    path of 1024 characters or more gives the empty text.  Between "the
//    raw text fits" and "the result does not fit" either answer is sound.
// A path with '\' must give the full path of the same text written with
// '/', in '\' style.  What DRFullPath resolves, and so a path it leaves as
// it was, FNIsAbsolute finds rooted.  DRSamePath must be symmetric,
// reflexive, blind to separator style and to a folder's trailing
// separator, alive to case as POSIX names are, and agree with the oracle.
//
// Input: lines.  "HOME=" sets the home directory text; "cwd=N" picks a working
// directory (N from 0: "/", "/tmp", a directory of about 850 bytes made
// for the run); every other line is a path.  Neighbours are compared.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "quorvel/paths.h"
#include "support/text.h"

namespace {

namespace fs = std::filesystem;
using qvfuzz::shown;
using qvfuzz::styleOf;
using qvtest::backslashed;
using qvtest::slashed;
using qvtest::upperCase;

constexpr size_t maxTexts = 16;

std::string &startingDirectory() {
  static std::string directory;
  return directory;
}

std::vector<std::string> &workingDirectories() {
  static std::vector<std::string> directories;
  return directories;
}

void removeDeepDirectory() {
  std::error_code ignored;
  if (workingDirectories().size() > 2)
    fs::remove_all(fs::path(workingDirectories()[2]).parent_path().parent_path()
                       .parent_path().parent_path(),
                   ignored);
}

bool lastComponentIsDots(const std::string &path) {
  size_t slash = path.rfind('/');
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  return last == "." || last == "..";
}

struct Expected {
  std::string full;       // the oracle's full path, with '/'
  bool surelyFits;        // the raw text fits: the full path must be given
  bool cannotFit;         // the full path does not fit: the path comes back
};

// The oracle, for a path without '\'.
Expected oracle(const std::string &path, const std::string &cwd) {
  std::error_code error;
  fs::path absolute = path.empty() ? fs::path(cwd) : fs::absolute(fs::path(path), error);
  std::string full = absolute.lexically_normal().string();
  // lexically_normal may keep a leading "//"; here repeated separators
  // become one everywhere.
  size_t slashes = full.find_first_not_of('/');
  if (slashes != std::string::npos ? slashes > 1 : full.size() > 1)
    full.erase(0, (slashes != std::string::npos ? slashes : full.size()) - 1);
  if (lastComponentIsDots(path) && full.size() > 1 && full.back() == '/')
    full.pop_back();
  size_t raw = path.size() + (path.empty() || path[0] != '/' ? cwd.size() + 1 : 0);
  return {full, raw + 2 <= FN_PATH_SIZE, full.size() + 1 > FN_PATH_SIZE};
}

void checkFullPath(const std::string &path, const std::string &cwd, char homeStyle) {
  std::string result = DRFullPath(nullptr, path.c_str());
  std::string trace = shown(path) + " => " + shown(result);
  // One style, unless the path came back as it was given.
  FUZZ_CHECK(!qvfuzz::mixesStyles(result) || result == path, trace);

  // Into the caller's buffer, also when that buffer is the path itself.
  char out[FN_PATH_SIZE];
  FUZZ_CHECK(DRFullPath(out, path.c_str()) == out && result == out, trace);
  if (path.size() < FN_PATH_SIZE) {
    char inPlace[FN_PATH_SIZE];
    memcpy(inPlace, path.c_str(), path.size() + 1);
    DRFullPath(inPlace, inPlace);
    FUZZ_CHECK(result == inPlace, trace + " in place => " + shown(inPlace));
  }

  if (path.size() >= FN_PATH_SIZE) {
    FUZZ_CHECK(result.empty(), trace);
    return;
  }
  if (path.find('\\') != std::string::npos) {
    // '\' is a separator: the same place as the path written with '/'.
    std::string forward = DRFullPath(nullptr, slashed(path).c_str());
    FUZZ_CHECK(slashed(result) == forward, trace + ", with '/' => " + shown(forward));
    FUZZ_CHECK(result == path || result.find('/') == std::string::npos, trace);
    return;
  }

  Expected expected = oracle(path, cwd);
  bool resolved = slashed(result) == expected.full;
  bool unchanged = result == path;
  std::string detail = trace + ", oracle " + shown(expected.full);
  if (expected.surelyFits) {
    FUZZ_CHECK(resolved, detail);
    // A full path is rooted, the more so one given already full.
    FUZZ_CHECK(FNIsAbsolute(result.c_str()) == 1, detail + ": not rooted");
  }
  else if (expected.cannotFit)
    FUZZ_CHECK(unchanged, detail);
  else
    FUZZ_CHECK(resolved || unchanged, detail);
  if (resolved && !unchanged) {
    char style = styleOf(path) != 0 ? styleOf(path) : homeStyle;
    if (style == '\\')
      FUZZ_CHECK(result.find('/') == std::string::npos, detail);
    else
      FUZZ_CHECK(result.find('\\') == std::string::npos, detail);
  }
}

void checkSamePath(const std::string &a, const std::string &b, const std::string &cwd) {
  std::string trace = shown(a) + " and " + shown(b);
  int same = DRSamePath(a.c_str(), b.c_str());
  FUZZ_CHECK(same == 0 || same == 1, trace);
  FUZZ_CHECK(same == DRSamePath(b.c_str(), a.c_str()), trace + " (not symmetric)");
  bool plain = a.find('\\') == std::string::npos && b.find('\\') == std::string::npos;
  if (!plain)
    return;
  Expected fullA = oracle(a, cwd), fullB = oracle(b, cwd);
  // One folder, with a trailing separator or without: /a/b/ is /a/b.
  auto folder = [](std::string full) {
    while (full.size() > 1 && full.back() == '/')
      full.pop_back();
    return full;
  };
  if (fullA.surelyFits && fullB.surelyFits)
    FUZZ_CHECK(same == (folder(fullA.full) == folder(fullB.full)), // case counts
               trace + ": oracle " + shown(fullA.full) + " and " + shown(fullB.full));
  if (fullA.surelyFits) {
    FUZZ_CHECK(DRSamePath(a.c_str(), a.c_str()) == 1, shown(a));
    Expected upper = oracle(upperCase(a), cwd);
    if (upper.surelyFits)
      FUZZ_CHECK(DRSamePath(a.c_str(), upperCase(a).c_str()) == (upper.full == fullA.full),
                 shown(a));
    FUZZ_CHECK(DRSamePath(a.c_str(), backslashed(a).c_str()) == 1, shown(a));
    if (!a.empty() && oracle(a + "/", cwd).surelyFits) // "" is no folder's name
      for (const char *separator : {"/", "\\", "//"})
        FUZZ_CHECK(DRSamePath(a.c_str(), (a + separator).c_str()) == 1,
                   shown(a) + " and the same with " + separator);
  }
  if (fullA.cannotFit)
    FUZZ_CHECK(DRSamePath(a.c_str(), a.c_str()) == 0, shown(a));
}

} // namespace

// Once, before the first input (libFuzzer's, or the replay's, start-up).
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  qvfuzz::installHeap();
  qvfuzz::installFakeEnvironment();
  // Each input runs in a directory of its own choice, and the process goes
  // back to where it started afterwards (libFuzzer reads and writes its
  // corpus there).
  startingDirectory() = fs::current_path().string();
  auto &directories = workingDirectories();
  directories = {"/", "/tmp"};
  // Four components of 200 bytes below a directory of this process.
  std::error_code error;
  fs::path deep = fs::temp_directory_path(error) /
                  ("qvfuzz-full-path-" + std::to_string(getpid()));
  for (char c : {'a', 'b', 'c', 'd'})
    deep /= std::string(200, c);
  if (fs::create_directories(deep, error) || fs::is_directory(deep, error)) {
    directories.push_back(deep.string());
    atexit(removeDeepDirectory);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  auto &environment = qvfuzz::fakeVariables();
  environment.clear();
  environment["HOME"] = "/home/fuzz";
  size_t directory = 0;
  std::vector<std::string> texts;
  for (const std::string &line : qvfuzz::splitLines(data, size)) {
    std::string text = qvfuzz::cText(line);
    if (text.compare(0, 5, "HOME=") == 0)
      environment["HOME"] = text.substr(5);
    else if (text.compare(0, 4, "cwd=") == 0)
      directory = static_cast<size_t>(qvfuzz::readNumber(text.substr(4), 0, 9, 0)) %
                  workingDirectories().size();
    else if (texts.size() < maxTexts)
      texts.push_back(text);
  }
  const std::string &cwd = workingDirectories()[directory];
  if (chdir(cwd.c_str()) != 0)
    abort();
  qvtest::startDirectoriesAfresh();
  char homeStyle = FNSeparatorOf(DRHome(nullptr));

  for (size_t i = 0; i < texts.size(); i++) {
    checkFullPath(texts[i], cwd, homeStyle);
    if (i + 1 < texts.size())
      checkSamePath(texts[i], texts[i + 1], cwd);
  }
  if (chdir(startingDirectory().c_str()) != 0)
    abort();
  return 0;
}
