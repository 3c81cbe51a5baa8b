// platform_test.cpp - the platform calls the locator asks of the file system
// beyond the file status: the running program's file, a file's identity,
// links (on Windows hosts, the links Wine's host makes), owners and the
// system's own, and paths of MAX_PATH (260) bytes or more.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "support/host.h"
#include "support/other_users.h"
#include "support/subprocess.h"
#include "support/temp_tree.h"
#include "support/text.h"

namespace fs = std::filesystem;

namespace {

using qvtest::backslashed;
using qvtest::onWindows;

// The host's own spelling of a path the tests write with '/'.
std::string native(const std::string &path) { return onWindows() ? backslashed(path) : path; }

// Path texts of the tests are UTF-8.
fs::path fromText(const std::string &text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

bool identityOf(const std::string &path, PLFileIdentity *id) {
  return PLDefault.fileIdentity(path.c_str(), id) == 0;
}

bool sameFile(const std::string &a, const std::string &b) {
  PLFileIdentity first{}, second{};
  return identityOf(a, &first) && identityOf(b, &second) && PLSameFile(first, second);
}

// The answer of readLink: the target, or "-1" when path is no link.
std::string linkTarget(const std::string &path) {
  char out[1024];
  int length = PLDefault.readLink(path.c_str(), out, sizeof out);
  if (length < 0)
    return "-1";
  if (length >= static_cast<int>(sizeof out))
    return "does not fit";
  EXPECT_EQ(strlen(out), static_cast<size_t>(length));
  return out;
}

// The answer of fullPath, or "null".
std::string fullPathOf(const std::string &path) {
  char out[1024];
  return PLDefault.fullPath(out, path.c_str(), sizeof out) != nullptr ? out : "null";
}

// The answer of workingDir, or "null".
std::string workingDirectory() {
  char out[1024];
  return PLDefault.workingDir(out, sizeof out) != nullptr ? out : "null";
}

// The file status as one text: "-1", or the mode in hexadecimal.
std::string modeOf(const std::string &path) {
  unsigned mode = 0;
  if (PLDefault.fileMode(path.c_str(), &mode) != 0)
    return "-1";
  char text[16];
  snprintf(text, sizeof text, "%04x", mode);
  return text;
}

// The test program's own file, as the build placed it: beside the swept
// tool, which the build makes in the same folder.  The build gives a Windows
// build's paths as the host's; Wine shows the host's root as drive Z:.
std::string builtTestProgram() {
  std::string folder = fs::path(BASEFIND_FAILALLOC_EXE).parent_path().generic_string();
  if (onWindows() && folder[0] == '/')
    folder = "Z:" + folder;
  return folder + (onWindows() ? "/quorvel_tests.exe" : "/quorvel_tests");
}

// The working directory is restored when the test ends.
class KeptWorkingDirectory {
public:
  ~KeptWorkingDirectory() {
    std::error_code ignored;
    fs::current_path(saved_, ignored);
  }

private:
  fs::path saved_ = fs::current_path();
};

// A temporary tree with entries below paths of 300 bytes and more.  The
// tree's own removal walks it, which the Windows runtime cannot do there:
// each entry made below a long path is recorded and removed by itself, the
// last made first, before.
class TreeWithLongPaths : public qvtest::TempTree {
protected:
  void TearDown() override {
    std::error_code ignored;
    for (auto entry = made_.rbegin(); entry != made_.rend(); ++entry)
      fs::remove(fromText(path(*entry)), ignored);
    TempTree::TearDown();
  }

  // Makes the folder rel and below it folders of forty bytes until its path
  // has 300 bytes or more; gives the deepest.
  std::string makeDeepFolder(const std::string &rel) {
    std::string deep = rel;
    makeDir(deep);
    while (path(deep).size() < 300) {
      deep += "/folder-of-forty-bytes-to-make-it-long--";
      makeDir(deep);
      made_.push_back(deep);
    }
    return deep;
  }

  // Records rel, just made, for removal.
  void made(const std::string &rel) { made_.push_back(rel); }

private:
  std::vector<std::string> made_; // relative paths, in the order made
};

// ---- The running program's file --------------------------------------------

// A copy of this program started with QV_PROGRAM_PATH_CHILD set prints what
// the system records of it as "[path]" and ends; with the value "remove"
// it first removes its own file, named in QV_PROGRAM_PATH_FILE.
struct ProgramPathChild {
  ProgramPathChild() {
    const char *what = getenv("QV_PROGRAM_PATH_CHILD");
    if (what == nullptr)
      return;
    if (strcmp(what, "remove") == 0 && getenv("QV_PROGRAM_PATH_FILE") != nullptr)
      remove(getenv("QV_PROGRAM_PATH_FILE"));
    char out[1024];
    int length = PLDefault.programPath(out, sizeof out);
    printf("[%s]\n", length >= 0 && length < static_cast<int>(sizeof out) ? out : "none");
    fflush(stdout);
    exit(0);
  }
} programPathChild;

TEST(ProgramPath, NamesTheRunningTestProgram) {
  char out[1024];
  int length = PLDefault.programPath(out, sizeof out);
  ASSERT_GT(length, 0) << "the system's record of the running program";
  ASSERT_LT(length, static_cast<int>(sizeof out));
  EXPECT_EQ(strlen(out), static_cast<size_t>(length));
  EXPECT_TRUE(sameFile(out, builtTestProgram())) << out << " vs " << builtTestProgram();
  // Full and tidy, in the system's plain form.
  EXPECT_EQ(fullPathOf(out), out);
  EXPECT_NE(std::string(out).rfind("\\\\?\\", 0), 0u) << out;
}

TEST(ProgramPath, FitsOnlyWithRoomForItsEnd) {
  char whole[1024];
  int length = PLDefault.programPath(whole, sizeof whole);
  ASSERT_GT(length, 0);
  struct Row { size_t size; bool fits; };
  size_t n = static_cast<size_t>(length);
  for (const Row &row : std::vector<Row>{{n + 1, true}, {n + 2, true}, {n, false},
                                         {n - 1, false}, {1, false}, {0, false}}) {
    SCOPED_TRACE("size " + std::to_string(row.size));
    std::string out(n + 8, '#');
    int answer = PLDefault.programPath(out.data(), row.size);
    if (row.fits) {
      EXPECT_EQ(answer, length);
      EXPECT_STREQ(out.c_str(), whole);
    } else {
      EXPECT_GE(answer, static_cast<int>(row.size));
    }
    // Nothing written beyond size.
    EXPECT_EQ(out.substr(row.size), std::string(n + 8 - row.size, '#'));
  }
}

class ProgramPathOfCopy : public TreeWithLongPaths {
protected:
  // Copies this program to rel and runs it as a child printing its record
  // (see ProgramPathChild); removeFirst: the child removes its file first.
  qvtest::RunResult runCopy(const std::string &rel, bool removeFirst) {
    fs::path copy = fromText(path(rel));
    fs::create_directories(copy.parent_path());
    fs::copy_file(fromText(builtTestProgram()), copy);
    made(rel);
    qvtest::ChildRequest child;
    child.program = path(rel);
    child.argv = {"copy"};
    child.env = {std::string("QV_PROGRAM_PATH_CHILD=") + (removeFirst ? "remove" : "print"),
                 "QV_PROGRAM_PATH_FILE=" + native(path(rel))};
    return qvtest::runProcess(child);
  }
};

TEST_F(ProgramPathOfCopy, NamesTheCopyWhereverItIs) {
  // Below a folder of 300 bytes and more the record is longer than MAX_PATH
  // (the Windows backend's buffer grows for it).
  std::string deep = makeDeepFolder("deep");
  struct Row { std::string rel; bool removeFirst; std::string printed; };
  std::vector<Row> rows = {{"copy/prog", false, path("copy/prog")},
                           {deep + "/prog", false, path(deep + "/prog")}};
  // Only Linux marks a removed program, and only POSIX removes one that runs
  // (under Wine, Z:\proc is the host's /proc: not asked).
  if (!onWindows() && fs::exists("/proc/self/exe")) {
    // An emulator that runs this program (qemu-user) answers for the link
    // itself, and knows no file removed since; a stat of the link then
    // reaches the emulator's own file.
    std::error_code error;
    if (fs::equivalent("/proc/self/exe", fromText(builtTestProgram()), error))
      rows.push_back({"gone/prog", true, path("gone/prog")});
    else
      std::cout << "  (an emulator runs this program: no removed program is asked)\n";
    rows.push_back({"named/prog (deleted)", false, path("named/prog (deleted)")});
  }
  for (const Row &row : rows) {
    SCOPED_TRACE(row.rel + (row.removeFirst ? ", removed" : ""));
    std::string rel = row.rel + (onWindows() ? ".exe" : "");
    qvtest::RunResult result = runCopy(rel, row.removeFirst);
    if (result.status == 127 && onWindows() && path(rel).size() >= 260) {
      // Wine starts no program there, by a full or a relative name.
      std::cout << "  (no program starts below a path of 260 bytes or more here)\n";
      continue;
    }
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "[" + native(row.printed + (onWindows() ? ".exe" : "")) + "]\n");
  }
}

// ---- File identity ----------------------------------------------------------

class FileIdentity : public qvtest::TempTree {
protected:
  void SetUp() override {
    TempTree::SetUp();
    makeFile("a.txt", "a");
    makeFile("b.txt", "b");
    makeFile("dir/f.txt", "f");
  }
};

TEST_F(FileIdentity, SameForEverySpellingOfOneFileOnly) {
  struct Row { std::string first, second; bool same; };
  std::vector<Row> rows = {
      {"a.txt", "a.txt", true},
      {"a.txt", "dir/../a.txt", true},
      {"a.txt", "./dir/./../a.txt", true},
      {"dir/f.txt", "dir\\f.txt", true},
      {"dir", "dir/", true},
      {"a.txt", "b.txt", false},
      {"dir", "dir/f.txt", false},
  };
  if (onWindows())
    rows.push_back({"a.txt", "A.TXT", true});
  else {
    fs::create_symlink("a.txt", path("link"));
    fs::create_directory_symlink(path("dir"), path("dirlink"));
    rows.push_back({"a.txt", "link", true});
    rows.push_back({"dir/f.txt", "dirlink/f.txt", true});
  }
  for (const Row &row : rows) {
    SCOPED_TRACE(row.first + " / " + row.second);
    EXPECT_EQ(sameFile(path(row.first), path(row.second)), row.same);
  }
}

TEST_F(FileIdentity, NoneForAMissingFile) {
  PLFileIdentity id{};
  for (std::string rel : {"missing", "missing/", "a.txt/x", "dir/missing.txt"}) {
    SCOPED_TRACE(rel);
    EXPECT_EQ(PLDefault.fileIdentity(path(rel).c_str(), &id), -1);
  }
  EXPECT_EQ(PLDefault.fileIdentity("", &id), -1);
}

// Only no such file, a component that is no folder and no permission (which
// the superuser, who runs CI, never meets) read as no file; a query the
// system cannot answer says so, with its reason.  A loop of links at the
// last component is no file to a call that follows it; one on the way
// fails every call.
TEST_F(FileIdentity, FailedQueriesTellNoFileFromNoAnswer) {
  if (onWindows())
    GTEST_SKIP() << "POSIX links and reasons";
  fs::create_symlink("spin", path("spin"));
  const std::string tooLong(300, 'n'); // beyond any file system's name limit
  struct Row { std::string rel; int result; int reason; };
  for (const Row &row : std::vector<Row>{
           {"missing", -1, 0},
           {"a.txt/x", -1, 0},
           {"dir/missing/x", -1, 0},
           {"spin", -1, 0},
           {"spin/x", PL_UNANSWERED, ELOOP},
           {"dir/" + tooLong, PL_UNANSWERED, ENAMETOOLONG},
       }) {
    SCOPED_TRACE(row.rel.substr(0, 40));
    const std::string file = path(row.rel);
    unsigned mode = 0;
    PLFileIdentity id{};
    PLOwner owner{};
    char target[64];
    // Each call's result, and its reason where the system could not answer.
    auto expectFailure = [&row](int result) {
      EXPECT_EQ(result, row.result);
      if (row.reason != 0) {
        EXPECT_EQ(errno, row.reason);
      }
    };
    errno = 0;
    expectFailure(PLDefault.fileMode(file.c_str(), &mode));
    errno = 0;
    expectFailure(PLDefault.fileStatus(file.c_str(), &mode, &id, nullptr));
    errno = 0;
    expectFailure(PLDefault.fileStatus(file.c_str(), &mode, &id, &owner));
    // The loop at the last component is a link, whose target is read.
    if (row.rel != "spin") {
      errno = 0;
      expectFailure(PLDefault.readLink(file.c_str(), target, sizeof target));
    }
  }
  // A file that is no link (EINVAL) reads as no link.
  char target[64];
  EXPECT_EQ(PLDefault.readLink(path("a.txt").c_str(), target, sizeof target), -1);
}

// ---- Links ------------------------------------------------------------------

// Under Wine: runs the commands, whose programs are the host's (Z: paths),
// in order, in folder, through one command interpreter, which runs a file
// without an extension only when "." is among PATHEXT's (and, in Wine's,
// changes folders badly).  Wine starts a host program without a process
// handle: nobody can wait for it, its status says nothing (so each command
// runs whatever the last one said), and the test runner, which would end a
// child it cannot wait for, must not start one.
void startOnHost(const std::string &folder, const std::vector<std::string> &commands) {
  KeptWorkingDirectory kept;
  fs::current_path(fromText(folder));
  std::string line = "set PATHEXT=.&& ";
  for (const std::string &command : commands)
    line += command + " >NUL 2>&1 & ";
  std::system(line.c_str());
}

// Whether name is listed in folder (a link is, wherever it leads), asked
// until the answer is wanted, for five seconds at most.
bool listed(const fs::path &folder, const fs::path &name, bool wanted) {
  for (int wait = 0; wait < 500; wait++) {
    bool found = false;
    std::error_code ignored;
    for (const auto &entry : fs::directory_iterator(folder, ignored))
      found = found || entry.path().filename() == name;
    if (found == wanted)
      return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return !wanted;
}

class Links : public TreeWithLongPaths {
protected:
  void SetUp() override {
    TempTree::SetUp();
    makeFile("a.txt", "a");
    makeFile("dir/f.txt", "f");
  }

  // The tree's own removal would go through a folder link Wine shows as a
  // folder, and remove what it leads to: the host removes the tree.
  void TearDown() override {
    if (hostMadeLinks_) {
      fs::path tree = fromText(path(""));
      startOnHost(tree.parent_path().generic_string(),
                  {"Z:\\bin\\rm -rf " + tree.filename().string()});
      listed(tree.parent_path(), tree.filename(), false);
    }
    TreeWithLongPaths::TearDown();
  }

  struct HostLink {
    std::string target, rel; // the target as written, with '/'
  };

  // Symbolic links made by the host: on POSIX by the system's own call;
  // under Wine by the host's ln (a Windows program cannot make one there:
  // CreateSymbolicLinkW does nothing).  Wine lists a link only while its
  // target exists: a dangling one is made by removing its target after.
  // False where no host makes them (Windows itself, which has no Z:\bin\ln).
  bool makeHostLinks(const std::vector<HostLink> &links) {
    const std::string ln = "Z:/bin/ln";
    if (onWindows() && !fs::exists(ln))
      return false;
    std::vector<std::string> commands;
    for (const HostLink &link : links) {
      if (!onWindows())
        fs::create_symlink(fromText(link.target), fromText(path(link.rel)));
      commands.push_back(backslashed(ln) + " -s " + link.target + " " + link.rel);
    }
    if (!onWindows())
      return true;
    startOnHost(path(""), commands);
    hostMadeLinks_ = true;
    for (const HostLink &link : links)
      EXPECT_TRUE(madeByHost(link.rel)) << link.rel;
    return true;
  }

  // Whether the host's link rel is there yet, asked for five seconds at
  // most: listed in its folder, or, where the runtime cannot list (a path
  // of MAX_PATH or more), reaching a file.
  bool madeByHost(const std::string &rel) const {
    fs::path file = fromText(path(rel));
    if (path(rel).size() < 260)
      return listed(file.parent_path(), file.filename(), true);
    for (int wait = 0; wait < 500; wait++) {
      if (PLDefault.access(path(rel).c_str(), PL_EXISTS) == 0)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  bool hostMadeLinks_ = false; // by Wine's host, which must remove the tree
};

TEST_F(Links, PosixLinksGiveTheirTargetsAsWritten) {
  if (onWindows())
    GTEST_SKIP() << "POSIX links; Windows: HostLinksGiveTheFileTheyReach";
  struct Row { std::string rel, target; };
  makeHostLinks({{"a.txt", "filelink"},
                 {"dir", "dirlink"},
                 {path("a.txt"), "abslink"},
                 {"../a.txt", "dir/uplink"},
                 {"missing", "dangling"}});
  for (const Row &row : std::vector<Row>{
           {"filelink", "a.txt"},
           {"dirlink", "dir"},
           {"abslink", path("a.txt")},
           {"dir/uplink", "../a.txt"},
           {"dirlink\\f.txt", "-1"}, // a file in a linked folder is no link
           {"dangling", "missing"},
           {"a.txt", "-1"},
           {"dir", "-1"},
           {"dir/", "-1"},
           {"missing", "-1"},
       }) {
    SCOPED_TRACE(row.rel);
    EXPECT_EQ(linkTarget(path(row.rel)), row.target);
  }
}

TEST_F(Links, HostLinksGiveTheFileTheyReach) {
  if (!onWindows())
    GTEST_SKIP() << "Windows hosts; POSIX: PosixLinksGiveTheirTargetsAsWritten";
  makeDir("real/sub");
  makeFile("gone.txt");
  if (!makeHostLinks({{"a.txt", "filelink"},
                      {"dir", "dirlink"},
                      {"filelink", "chain"},
                      {"../a.txt", "dir/uplink"},
                      {"gone.txt", "dangling"},
                      {"../../dir", "real/sub/out"}}))
    GTEST_SKIP() << "no host to make a link (Windows itself: Wine's Z: drive and ln)";
  fs::remove(fromText(path("gone.txt")));
  // Wine shows a host's link only through the final path of the file it
  // reaches: the one hop is the whole way, and always absolute.
  struct Row { std::string rel, target; };
  for (const Row &row : std::vector<Row>{
           {"filelink", path("a.txt")},
           {"dirlink", path("dir")},
           {"dirlink/", path("dir")},
           {"dirlink/f.txt", path("dir/f.txt")}, // a link among the folders
           {"chain", path("a.txt")},             // a chain: its end at once
           {"dir/uplink", path("a.txt")},
           {"real/sub/out/f.txt", path("dir/f.txt")}, // two levels up
           {"dangling", "-1"},
           // No link: the path is the file's own, however it is spelled.
           {"a.txt", "-1"},
           {"A.TXT", "-1"},
           {"dir/../a.txt", "-1"},
           {"dir", "-1"},
           {"dir/", "-1"},
           {"dir\\f.txt", "-1"},
           {"missing", "-1"},
       }) {
    SCOPED_TRACE(row.rel);
    EXPECT_EQ(linkTarget(path(row.rel)), row.target == "-1" ? "-1" : native(row.target));
  }
  // A share that cannot be reached has no link.
  EXPECT_EQ(linkTarget("\\\\nohost\\share\\inst\\basefind.exe"), "-1");
  // Both names of the link reach one file.
  EXPECT_TRUE(sameFile(path("chain"), path("a.txt")));
  EXPECT_TRUE(sameFile(path("dirlink/f.txt"), path("dir/f.txt")));
}

TEST_F(Links, TargetFitsOnlyWithRoomForItsEnd) {
  if (!makeHostLinks({{onWindows() ? "a.txt" : path("a.txt"), "link"}}))
    GTEST_SKIP() << "no host to make a link (Windows itself: Wine's Z: drive and ln)";
  std::string target = native(path("a.txt"));
  size_t n = target.size();
  struct Row { size_t size; bool fits; };
  for (const Row &row : std::vector<Row>{{n + 1, true}, {n, false}, {n - 1, false}, {1, false}}) {
    SCOPED_TRACE("size " + std::to_string(row.size));
    std::string out(n + 8, '#');
    int answer = PLDefault.readLink(path("link").c_str(), out.data(), row.size);
    if (row.fits) {
      EXPECT_EQ(answer, static_cast<int>(n));
      EXPECT_STREQ(out.c_str(), target.c_str());
    } else {
      EXPECT_GE(answer, static_cast<int>(row.size));
    }
    EXPECT_EQ(out.substr(row.size), std::string(n + 8 - row.size, '#'));
  }
}

TEST_F(Links, LinkBelowALongPath) {
  std::string deep = makeDeepFolder("deep");
  makeFile(deep + "/plain.txt", "text");
  made(deep + "/plain.txt");
  if (!makeHostLinks({{"plain.txt", deep + "/link"}}))
    GTEST_SKIP() << "no host to make a link (Windows itself: Wine's Z: drive and ln)";
  made(deep + "/link");
  std::string target = onWindows() ? native(path(deep + "/plain.txt")) : "plain.txt";
  std::string answer = linkTarget(path(deep + "/link"));
  // Wine gives no final path of MAX_PATH or more (GetFinalPathNameByHandleW
  // says ERROR_MORE_DATA whatever the buffer): there the link reads as no
  // link.  Never another answer, nor one in the \\?\ form.
  if (!(onWindows() && answer == "-1")) {
    EXPECT_EQ(answer, target);
  }
  EXPECT_EQ(linkTarget(path(deep + "/plain.txt")), "-1");
  EXPECT_TRUE(sameFile(path(deep + "/link"), path(deep + "/plain.txt")));
}

// ---- Owners -----------------------------------------------------------------

// The owner of a file: "fileOwner" follows links; "fileStatus" names a
// link's own owner.  "-1" when the call fails.
std::string ownerOf(const std::string &path, unsigned *writers = nullptr) {
  PLOwner owner{};
  unsigned found = ~0u;
  if (PLDefault.fileOwner(path.c_str(), &owner, &found) != 0)
    return "-1";
  if (writers != nullptr)
    *writers = found;
  return owner.name;
}

std::string ownOwnerOf(const std::string &path) {
  PLOwner owner{};
  unsigned mode = 0;
  PLFileIdentity id{};
  return PLDefault.fileStatus(path.c_str(), &mode, &id, &owner) == 0 ? owner.name : "-1";
}

std::string effectiveOwner() {
  PLOwner owner{};
  return PLDefault.effectiveOwner(&owner) == 0 ? owner.name : "-1";
}

class Owners : public qvtest::TempTree {
protected:
  void SetUp() override {
    TempTree::SetUp();
    makeFile("mine.txt", "m");
    makeDir("dir");
  }
};

// What the process makes is its own, by every call, in the system's form
// of an owner.
TEST_F(Owners, TheProcessOwnsWhatItMakes) {
  std::string me = effectiveOwner();
  ASSERT_NE(me, "-1");
  EXPECT_EQ(me.rfind(onWindows() ? "S-1-" : "uid ", 0), 0u) << me;
  for (std::string rel : {"mine.txt", "dir", "dir/", "dir/../mine.txt"}) {
    SCOPED_TRACE(rel);
    EXPECT_EQ(ownerOf(path(rel)), me);
    // The owner comes with the status, which the home platform's runtime
    // refuses for a folder named with a trailing separator.
    EXPECT_EQ(ownOwnerOf(path(rel)), modeOf(path(rel)) == "-1" ? "-1" : me);
  }
  for (std::string rel : {"missing", "dir/missing", "mine.txt/x"}) {
    SCOPED_TRACE(rel);
    EXPECT_EQ(ownerOf(path(rel)), "-1");
    EXPECT_EQ(ownOwnerOf(path(rel)), "-1");
  }
  // A status query with no owner asked still answers.
  unsigned mode = 0;
  PLFileIdentity id{};
  EXPECT_EQ(PLDefault.fileStatus(path("mine.txt").c_str(), &mode, &id, nullptr), 0);
}

// Everyone may write to a folder with the others' write bit, sticky or
// not; the sticky bit says only owners remove its entries (POSIX).  Under
// Wine the host's chmod sets the mode, which Wine shows as an Everyone
// entry that may add files and folders exactly when others may write; the
// sticky bit changes nothing there, so only everyone-writes is compared.
TEST_F(Owners, EveryoneWritesByTheOthersWriteBit) {
  struct Row { fs::perms perms; unsigned writers; };
  const std::vector<Row> rows = {
      {fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all,
       PL_EVERYONE_WRITES | PL_OTHERS_WRITE},
      {fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all |
           fs::perms::sticky_bit, PL_EVERYONE_WRITES | PL_OWNERS_REMOVE | PL_OTHERS_WRITE},
      {fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read, PL_OTHERS_WRITE},
      {fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read, 0},
      {fs::perms::owner_all | fs::perms::others_write, PL_EVERYONE_WRITES},
      {fs::perms::owner_all | fs::perms::sticky_bit, PL_OWNERS_REMOVE},
  };
  if (onWindows() && !fs::exists("Z:/bin/chmod"))
    GTEST_SKIP() << "no host to set a mode (Windows itself: Wine's Z: drive and chmod)";
  for (const Row &row : rows) {
    SCOPED_TRACE(static_cast<unsigned>(row.perms));
    unsigned writers = ~0u;
    if (!onWindows()) {
      fs::permissions(fromText(path("dir")), row.perms);
      EXPECT_EQ(ownerOf(path("dir"), &writers), effectiveOwner());
      EXPECT_EQ(writers, row.writers);
      continue;
    }
    char mode[8];
    snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(row.perms));
    startOnHost(path(""), {std::string("Z:\\bin\\chmod ") + mode + " dir"});
    const unsigned wanted = row.writers & PL_EVERYONE_WRITES;
    for (int wait = 0; wait < 500; wait++) {
      EXPECT_EQ(ownerOf(path("dir"), &writers), effectiveOwner());
      if ((writers & PL_EVERYONE_WRITES) == wanted)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(writers & PL_EVERYONE_WRITES, wanted) << "writers " << writers;
  }
}

// Who may write, read from a folder's permission list as the home
// platform's access check reads it, on lists built in memory: Wine keeps
// no lists of its own, so a real folder there shows only an Everyone entry
// made from the host's mode.  Everyone, Authenticated Users, Users and
// INTERACTIVE are the groups an ordinary user may be in; adding files or
// folders, or writing outright, is writing.  Deleting others' entries
// (FILE_DELETE_CHILD) is what a sticky bit takes away.
TEST(PermissionLists, WhoMayWriteAFolder) {
  if (!onWindows()) {
    EXPECT_EQ(PLWritersOfDescriptorText("D:(A;;GA;;;WD)"), -1);
    GTEST_SKIP() << "permission lists are the home platform's";
  }
  const unsigned writes = PL_EVERYONE_WRITES, keeps = PL_OWNERS_REMOVE;
  // Only its owner (a user's SID, no group), SYSTEM and the administrators
  // write; users read and run.
  const std::string own = "D:(A;;FA;;;SY)(A;;FA;;;BA)(A;;FA;;;S-1-5-21-1-2-3-1001)"
                          "(A;;0x1200a9;;;BU)(A;;0x1200a9;;;WD)";
  struct Row { std::string what, descriptor; int writers; };
  const std::vector<Row> rows = {
      {"only its owner, SYSTEM and the administrators", own, keeps},
      {"Everyone may add files", own + "(A;;0x2;;;WD)", writes | keeps},
      {"Authenticated Users may add folders", own + "(A;;0x4;;;AU)", writes | keeps},
      {"Users may add both", own + "(A;;0x6;;;BU)", writes | keeps},
      {"INTERACTIVE may add files", own + "(A;;0x2;;;IU)", writes | keeps},
      {"another group may not count", own + "(A;;FA;;;S-1-5-32-547)", keeps},
      {"a named user is no group", own + "(A;;FA;;;S-1-5-21-1-2-3-1002)", keeps},
      {"generic write", own + "(A;;GW;;;AU)", writes | keeps},
      {"generic all", own + "(A;;GA;;;BU)", writes},
      {"full control", own + "(A;;FA;;;IU)", writes},
      {"WRITE_DAC alone", own + "(A;;WD;;;WD)", writes},
      {"WRITE_OWNER alone", own + "(A;;WO;;;AU)", writes},
      {"add and delete others' entries", own + "(A;;0x46;;;BU)", writes},
      {"delete others' entries alone", own + "(A;;0x40;;;BU)", 0},
      {"modify, as a folder made in C:\\ inherits it", own + "(A;OICI;0x1301bf;;;AU)",
       writes | keeps},
      {"an inherit-only entry is for what is made inside", own + "(A;OICIIO;GA;;;AU)", keeps},
      {"an entry inherited onto the folder itself", own + "(A;OICIID;0x6;;;BU)", writes | keeps},
      {"a deny before an allow", "D:(D;;0x6;;;WD)(A;;0x6;;;WD)", keeps},
      {"a deny of one right before an allow of two", "D:(D;;0x2;;;BU)(A;;0x6;;;BU)",
       writes | keeps},
      {"an allow before a deny", "D:(A;;0x6;;;AU)(D;;0x6;;;AU)", writes | keeps},
      {"a deny for Everyone holds back every group", "D:(D;;0x6;;;WD)(A;;0x6;;;AU)", keeps},
      {"a deny for INTERACTIVE holds back no network user", "D:(D;;0x6;;;IU)(A;;0x6;;;AU)",
       writes | keeps},
      {"a deny of generic write leaves WRITE_DAC", "D:(D;;GW;;;WD)(A;;FA;;;WD)", writes},
      {"a deny of generic all", "D:(D;;GA;;;WD)(A;;FA;;;WD)", keeps},
      // A descriptor with no list is one with a null list: everyone may do
      // everything.  (Wine reads "D:NO_ACCESS_CONTROL" as an empty list,
      // not a null one, so that spelling is not tried here.)
      {"a null list: none present", "O:SY", writes},
      {"an empty list", "D:", keeps},
      {"an audit entry grants nothing", own + "S:(AU;SA;FA;;;WD)", keeps},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what + ": " + row.descriptor);
    EXPECT_EQ(PLWritersOfDescriptorText(row.descriptor.c_str()), row.writers);
  }
  for (const char *text : {"D:(A;;GA;;;", "not a descriptor"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(PLWritersOfDescriptorText(text), -1);
  }
}

// A link has an owner of its own, apart from its target's: the status
// query names the link's, fileOwner the target's.  On POSIX the superuser
// gives the target away; under Wine the host does, and a host's link shows
// only the file it reaches.
TEST_F(Owners, ALinksOwnOwnerApartFromItsTargets) {
  const unsigned other = 5101;
  std::string me = effectiveOwner();
  if (onWindows()) {
    if (!fs::exists("Z:/bin/chown"))
      GTEST_SKIP() << "no host to give a file away (Windows itself: Wine's Z: drive and chown)";
    startOnHost(path(""), {"Z:\\bin\\chown " + std::to_string(other) + " mine.txt"});
    std::string owner = me;
    for (int wait = 0; wait < 500 && owner == me; wait++) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      owner = ownerOf(path("mine.txt"));
    }
    if (owner == me)
      GTEST_SKIP() << "the host did not give the file away: Wine's host is not the superuser";
    // Wine names every other host user so: the anonymous logon.
    EXPECT_EQ(owner, "S-1-5-7");
    EXPECT_EQ(ownOwnerOf(path("mine.txt")), "S-1-5-7");
    return;
  }
  if (std::string why = qvtest::otherUsersUnavailable(); !why.empty())
    GTEST_SKIP() << why;
  fs::create_symlink("mine.txt", fromText(path("link")));
  ASSERT_TRUE(qvtest::giveTo(path("mine.txt"), other, other));
  const std::string theirs = "uid " + std::to_string(other);
  EXPECT_EQ(ownerOf(path("mine.txt")), theirs);
  EXPECT_EQ(ownerOf(path("link")), theirs);
  EXPECT_EQ(ownOwnerOf(path("link")), me);
  EXPECT_EQ(ownOwnerOf(path("mine.txt")), theirs);
  // And the other way round.
  ASSERT_TRUE(qvtest::giveTo(path("mine.txt"), 0, 0));
  ASSERT_TRUE(qvtest::giveTo(path("link"), other, other));
  EXPECT_EQ(ownerOf(path("link")), me);
  EXPECT_EQ(ownOwnerOf(path("link")), theirs);
}

// The system's own owners: the superuser on POSIX; SYSTEM, Administrators
// and TrustedInstaller on Windows.  Names that merely resemble them are
// not.
TEST(SystemOwners, AreTheSuperuserOrTheSystemsOwnAccounts) {
  struct Row { const char *name; int posix, windows; };
  const Row rows[] = {
      {"uid 0", 1, 0},
      {"uid 00", 0, 0},
      {"uid 1000", 0, 0},
      {"uid 0 ", 0, 0},
      {"S-1-5-18", 0, 1},
      {"S-1-5-32-544", 0, 1},
      {"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", 0, 1},
      {"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478465", 0, 0},
      {"S-1-5-32-545", 0, 0}, // Users
      {"S-1-5-7", 0, 0},      // the anonymous logon: another user under Wine
      {"S-1-1-0", 0, 0},      // Everyone
      {"S-1-5-180", 0, 0},
      {"S-1-5-21-0-0-0-1000", 0, 0},
      {"", 0, 0},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    PLOwner owner{};
    snprintf(owner.name, sizeof owner.name, "%s", row.name);
    EXPECT_EQ(PLDefault.isSystemOwner(&owner), onWindows() ? row.windows : row.posix);
  }
}

// The tests run with their caller's rights.
TEST(Privileged, NotTheTestProcess) { EXPECT_EQ(PLDefault.isPrivileged(), 0); }

// ---- Long paths ---------------------------------------------------------------

// Paths of MAX_PATH (260) bytes and more: the Windows runtime's own calls
// stop there; the answers must stay the same beyond it.
class LongPaths : public TreeWithLongPaths {
protected:
  void SetUp() override {
    TempTree::SetUp();
    deep_ = makeDeepFolder("deep");
    makeFile(deep_ + "/plain.txt", "text");
    made(deep_ + "/plain.txt");
    makeFile(deep_ + "/tool.exe", "tool", true);
    made(deep_ + "/tool.exe");
    makeDir(deep_ + "/sub");
    made(deep_ + "/sub");
    makeFile("plain.txt", "text");
    makeFile("tool.exe", "tool", true);
    makeFile("readonly.txt", "text");
    fs::permissions(fromText(path("readonly.txt")),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    makeDir("dir");
  }

  // rel spelled with "./" steps until the whole path has at least length
  // bytes: the same file, by a long path.
  std::string padded(const std::string &rel, size_t length = 300) const {
    std::string steps;
    while (path("").size() + steps.size() + 1 + rel.size() < length)
      steps += "/.";
    return path("") + steps + "/" + rel;
  }

  std::string deep_; // a folder whose path has 300 bytes or more
};

TEST_F(LongPaths, AnswersAsForTheSameFileByAShortPath) {
  for (std::string rel :
       {"plain.txt", "tool.exe", "readonly.txt", "dir", "dir/", "missing", "dir/missing"}) {
    std::string shortPath = path(rel), longPath = padded(rel);
    SCOPED_TRACE(longPath);
    ASSERT_GE(longPath.size(), 300u);
    EXPECT_EQ(modeOf(longPath), modeOf(shortPath));
    for (int mode : {PL_EXISTS, PL_WRITE, PL_READ}) {
      SCOPED_TRACE("access mode " + std::to_string(mode));
      EXPECT_EQ(PLDefault.access(longPath.c_str(), mode),
                PLDefault.access(shortPath.c_str(), mode));
    }
    PLFileIdentity id{};
    bool exists = PLDefault.access(shortPath.c_str(), PL_EXISTS) == 0;
    EXPECT_EQ(identityOf(longPath, &id), exists);
    if (exists) {
      EXPECT_TRUE(sameFile(longPath, shortPath));
    }
    EXPECT_EQ(fullPathOf(longPath), fullPathOf(shortPath));
    EXPECT_EQ(linkTarget(longPath), "-1");
  }
}

TEST_F(LongPaths, FileBelowAFolderOf300Bytes) {
  std::string file = path(deep_ + "/plain.txt");
  SCOPED_TRACE(file);
  unsigned mode = 0;
  ASSERT_EQ(PLDefault.fileMode(file.c_str(), &mode), 0);
  EXPECT_EQ(mode & PL_TYPE_MASK, unsigned{PL_REGULAR});
  ASSERT_EQ(PLDefault.fileMode(path(deep_).c_str(), &mode), 0);
  EXPECT_EQ(mode & PL_TYPE_MASK, unsigned{PL_DIRECTORY});
  ASSERT_EQ(PLDefault.fileMode(path(deep_ + "/tool.exe").c_str(), &mode), 0);
  EXPECT_NE(mode & PL_EXECUTE, 0u);
  EXPECT_EQ(modeOf(path(deep_ + "/missing")), "-1");
  EXPECT_EQ(PLDefault.access(file.c_str(), PL_READ | PL_WRITE), 0);
  EXPECT_EQ(PLDefault.access(path(deep_ + "/missing").c_str(), PL_EXISTS), -1);
  EXPECT_TRUE(sameFile(file, path(deep_ + "/sub/../plain.txt")));
  EXPECT_FALSE(sameFile(file, path(deep_ + "/tool.exe")));
  EXPECT_EQ(fullPathOf(path(deep_ + "/sub/../plain.txt")), native(file));
  EXPECT_EQ(fullPathOf(path(deep_ + "/sub/")), native(path(deep_ + "/sub/")));
  EXPECT_EQ(linkTarget(file), "-1");
}

TEST_F(LongPaths, InTheSystemsOwnLongFormOnWindows) {
  if (!onWindows())
    GTEST_SKIP() << "the \\\\?\\ form is Windows'";
  std::string file = native(path(deep_ + "/plain.txt"));
  std::string system = "\\\\?\\" + file;
  EXPECT_EQ(modeOf(system), modeOf(file));
  EXPECT_TRUE(sameFile(system, file));
  // A full path never carries the system form.
  EXPECT_EQ(fullPathOf(system), file);
  EXPECT_EQ(linkTarget(system), "-1");
}

TEST_F(LongPaths, WorkingDirectoryOf300Bytes) {
  KeptWorkingDirectory kept;
  std::string folder = path(deep_);
  ASSERT_EQ(PLDefault.changeDir(folder.c_str()), 0);
  EXPECT_EQ(workingDirectory(), native(folder));
  // A short relative path is long once made full.
  EXPECT_EQ(fullPathOf("plain.txt"), native(folder + "/plain.txt"));
  EXPECT_EQ(fullPathOf("sub/../tool.exe"), native(folder + "/tool.exe"));
  EXPECT_EQ(modeOf("sub").substr(0, 1), "4");
  EXPECT_EQ(PLDefault.access("plain.txt", PL_WRITE), 0);
  EXPECT_TRUE(sameFile("plain.txt", folder + "/plain.txt"));
  EXPECT_EQ(linkTarget("plain.txt"), "-1");
  ASSERT_EQ(PLDefault.changeDir("sub"), 0);
  EXPECT_EQ(workingDirectory(), native(folder + "/sub"));
  // Too long for the caller's buffer: nothing.
  char small[64];
  EXPECT_EQ(PLDefault.workingDir(small, sizeof small), nullptr);
}

// Just under, at and just over MAX_PATH: the runtime's calls below it, the
// wide calls from it on, the same answers on both sides.
TEST_F(LongPaths, AroundMaxPath) {
  KeptWorkingDirectory kept;
  for (size_t length : {258u, 259u, 260u, 261u, 262u}) {
    size_t room = length - path("").size() - 1;
    ASSERT_LT(room, 250u) << "the temporary folder's path is too short for names this long";
    std::string fileRel = std::string(room - 4, 'f') + ".txt";
    std::string dirRel = std::string(room, 'd');
    makeFile(fileRel, "text");
    made(fileRel);
    makeDir(dirRel);
    made(dirRel);
    std::string file = path(fileRel), dir = path(dirRel);
    SCOPED_TRACE("length " + std::to_string(length));
    ASSERT_EQ(file.size(), length);
    ASSERT_EQ(dir.size(), length);
    EXPECT_EQ(modeOf(file), modeOf(path("plain.txt")));
    EXPECT_EQ(modeOf(dir), modeOf(path("dir")));
    EXPECT_EQ(PLDefault.access(file.c_str(), PL_WRITE), 0);
    EXPECT_EQ(PLDefault.access((file + "x").c_str(), PL_EXISTS), -1);
    EXPECT_TRUE(sameFile(file, padded(fileRel, 400)));
    EXPECT_FALSE(sameFile(file, dir));
    EXPECT_EQ(fullPathOf(file), native(file));
    EXPECT_EQ(fullPathOf(dir + "/./x/.."), native(dir));
    EXPECT_EQ(linkTarget(file), "-1");
    EXPECT_EQ(ownerOf(file), effectiveOwner());
    EXPECT_EQ(ownOwnerOf(dir), effectiveOwner());
    ASSERT_EQ(PLDefault.changeDir(dir.c_str()), 0);
    EXPECT_EQ(workingDirectory(), native(dir));
    EXPECT_EQ(fullPathOf("x"), native(dir + "/x"));
    ASSERT_EQ(PLDefault.changeDir(path("").c_str()), 0);
  }
}

}  // namespace
