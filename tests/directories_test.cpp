// directories_test.cpp - the directory service (DR): the home directory
// text, the current directory with its hooks and failures, full paths,
// comparison of paths and change of directory.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/environment.h"
#include "support/failing_heap.h"
#include "support/fake_system.h"
#include "support/fresh_child.h"
#include "support/fresh_locator.h"
#include "support/host.h"
#include "quorvel/paths.h"
#include "support/temp_tree.h"
#include "support/text.h"

namespace fs = std::filesystem;

namespace {

using qvtest::backslashed;
// The system writes its working directory in the host's own style.
using qvtest::slashed;

using Text = std::optional<std::string>; // unset when empty

// A fake environment: only the variables set here exist.
using qvtest::fakeVariables;

void setFake(const char *name, const Text &value) {
  if (value)
    fakeVariables()[name] = *value;
  else
    fakeVariables().erase(name);
}

// ---- The home directory text -----------------------------------------------

// DRComputeHome is called directly, so it never touches the service's own
// home directory text; its heap copies come from the tests' failing heap
// (support/failing_heap.h) and are given back after each test.
class HomeComputation : public ::testing::Test {
protected:
  void SetUp() override {
    qvtest::installFakeEnvironment();
    qvtest::installHeap();
    qvtest::forgetLiveBlocks();
    qvtest::planHeap(qvtest::HeapPlan{});
  }
  void TearDown() override {
    qvtest::startDirectoriesAfresh(); // forgets the copies released below
    qvtest::releaseLiveBlocks();
    PL = PLDefault;
    fakeVariables().clear();
  }
};

TEST_F(HomeComputation, TakesHomeElseDriveAndPathElseBackslash) {
  struct Row { Text home, drive, homePath; bool heapFails; std::string expected; };
  const std::string fitting = "\\" + std::string(FN_PATH_SIZE - 4, 'x');
  for (const Row &row : std::vector<Row>{
           {"C:\\Users\\x", {}, {}, false, "C:\\Users\\x"},
           {"", "D:", "\\y", false, ""}, // set even to the empty text
           {{}, "C:", "\\Users\\x", false, "C:\\Users\\x"},
           {{}, "C:", {}, false, "C:"},
           // The root in the system's style: "\" would turn every unstyled
           // join on POSIX into a name with '\' in it.
           {{}, {}, "\\Users\\x", false, qvtest::onWindows() ? "\\" : "/"},
           {{}, "C:", fitting, false, "C:" + fitting},
           // What cannot be kept leaves its separator style alone.
           {{}, "C:", fitting + "x", false, "\\"},
           {{}, "C:", std::string(FN_PATH_SIZE, 'x'), false, ""},
           {"/" + std::string(FN_PATH_SIZE - 1, 'h'), {}, {}, false, "/"},
           {{}, "C:", "\\Users\\x", true, "\\"},
           {{}, "C:", "/u/x", true, "/"},
           {{}, "C:", {}, true, ""},
           {"/home/x", {}, {}, true, "/home/x"}, // the environment's own text
       }) {
    SCOPED_TRACE(row.home.value_or("(unset)").substr(0, 20) + " | " +
                 row.drive.value_or("(unset)") + " | " +
                 row.homePath.value_or("(unset)").substr(0, 20) +
                 (row.heapFails ? " | no heap" : ""));
    fakeVariables().clear();
    setFake("HOME", row.home);
    setFake("HOMEDRIVE", row.drive);
    setFake("HOMEPATH", row.homePath);
    qvtest::HeapPlan heap;
    heap.refuseAllocate = row.heapFails;
    qvtest::planHeap(heap);
    const char *home = DRComputeHome();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home, row.expected);
    if (!row.heapFails) {
      // The text is kept: it survives the scratch buffer and the variables.
      memset(FullPathBuffer, '#', sizeof FullPathBuffer - 1);
      for (auto &variable : fakeVariables())
        variable.second.assign(variable.second.size(), '#');
      EXPECT_EQ(home, row.expected);
    }
  }
}

// Computing the home directory text leaves DRFullPath's result alone, and a
// text already copied is not copied again.
TEST_F(HomeComputation, LeavesTheFullPathAndCopiesEachTextOnce) {
  struct Row { Text home, drive, homePath; };
  for (const Row &row : std::vector<Row>{{{}, "/x", "/y"}, {"/h", {}, {}}, {{}, "C:", "\\u"}}) {
    SCOPED_TRACE(row.home.value_or("(unset)") + " | " + row.drive.value_or("(unset)"));
    fakeVariables().clear();
    setFake("HOME", row.home);
    setFake("HOMEDRIVE", row.drive);
    setFake("HOMEPATH", row.homePath);
    const char *path = DRFullPath(nullptr, "some/file");
    const std::string before = path;
    const char *first = DRComputeHome();
    EXPECT_EQ(path, before);
    size_t blocks = qvtest::liveBlocks();
    for (int call = 0; call < 3; call++)
      EXPECT_EQ(DRComputeHome(), first);
    EXPECT_EQ(qvtest::liveBlocks(), blocks);
  }
}

// The service's own home directory text is computed once per process, so
// these run in a freshly started child whose "HOME" is set before the
// service starts.
using qvtest::childHome;
using qvtest::environmentWithChildHome;

// Exits 0 when the home directory text is kept from the first use on,
// DRHome copies it, and DRFullPath writes a path with no style of its own
// in its style.
void exitWhetherHomeIsKept(const char *home) {
  childHome = home;
  PL.environment = environmentWithChildHome;
  std::string mismatches;
  auto expect = [&](const std::string &what, const std::string &got,
                    const std::string &want) {
    if (got != want)
      mismatches += what + ": got \"" + got + "\", want \"" + want + "\"\n";
  };
  char raw[FN_PATH_SIZE] = "";
  PL.fullPath(raw, "x", sizeof raw);
  std::string styled = raw;
  for (char &c : styled)
    if ((c == '/' || c == '\\') && FNSeparatorOf(home) != 0)
      c = FNSeparatorOf(home);
  expect("DRFullPath of x", DRFullPath(nullptr, "x"), styled);

  const char *first = DRHome(nullptr);
  expect("DRHome", first, home);
  childHome = "changed/later";
  char copy[FN_PATH_SIZE] = "#";
  expect("DRHome with a buffer", DRHome(copy), home);
  expect("the buffer", copy, home);
  expect("DRInit again", DRInit() == first ? "same" : "other", "same");
  fputs(mismatches.c_str(), stderr);
  exit(mismatches.empty() ? 0 : 1);
}

TEST(HomeText, IsComputedOnceAndStylesFullPaths) {
  qvtest::FreshChildren fresh; // a fresh process each
  for (const char *home : {"C:\\Users\\x", "/home/x", ""})
    EXPECT_EXIT(exitWhetherHomeIsKept(home), ::testing::ExitedWithCode(0), "")
        << "home directory text \"" << home << "\"";
}

// ---- First use -------------------------------------------------------------

void *noHeap(size_t) { return nullptr; }

// Every entry that starts the service ends the process when the current
// directory's buffer cannot be had.
TEST(FirstUse, EndsTheProcessWhenTheBufferCannotBeHad) {
  qvtest::FreshChildren fresh;
  struct Row { const char *what; void (*use)(); };
  for (const Row &row : std::vector<Row>{
           {"DRInit", [] { DRInit(); }},
           {"DRHome", [] { DRHome(nullptr); }},
           {"DRCurrent", [] { DRCurrent(nullptr); }},
           {"DRFullPath", [] { DRFullPath(nullptr, "a/b"); }},
           {"DRSamePath", [] { DRSamePath("a", "b"); }},
           {"DRSetHooks", [] { DRSetHooks(nullptr, nullptr); }},
           {"DRChange", [] { DRChange("."); }},
       }) {
    SCOPED_TRACE(row.what);
    EXPECT_EXIT(
        {
          PL.allocate = noHeap;
          row.use();
        },
        ::testing::ExitedWithCode(1),
        "Memory Allocation failure in source file: UNKNOWN");
  }
}

// ---- The service at work -----------------------------------------------------

// Runs in a fresh temporary directory that is also the working directory;
// the service is started first with the process's own environment.
class DirectoryService : public qvtest::TempTree {
protected:
  void SetUp() override {
    TempTree::SetUp();
    DRInit();
    saved_ = fs::current_path();
    fs::current_path(root_);
  }
  void TearDown() override {
    PL = PLDefault;
    DRSetHooks(nullptr, nullptr);
    fakeVariables().clear();
    fs::current_path(saved_);
    TempTree::TearDown();
  }

  fs::path saved_;
};

// What the read hooks saw.
char *hookBuffer;
int hookSize;

const char *record(char *buffer, int size, const char *text) {
  hookBuffer = buffer;
  hookSize = size;
  if (text != nullptr)
    strcpy(buffer, text);
  return buffer;
}
const char *fillsBackslashes(char *buffer, int size) {
  return record(buffer, size, "C:\\work\\dir");
}
const char *fillsSlashes(char *buffer, int size) {
  return record(buffer, size, "/work/dir");
}
const char *givesASlashTextOfItsOwn(char *buffer, int size) {
  record(buffer, size, "\\w\\x");
  return "/from/hook";
}
const char *givesNothing(char *buffer, int size) {
  record(buffer, size, "stale");
  return nullptr;
}
const char *leavesUnterminated(char *buffer, int size) {
  memset(buffer, 'u', static_cast<size_t>(size));
  return record(buffer, size, nullptr);
}
char *failingWorkingDir(char *, size_t) { return nullptr; }

TEST_F(DirectoryService, CurrentReadsTheSystemAfresh) {
  EXPECT_EQ(DRCurrent(nullptr), CurrentDirBuffer);
  EXPECT_EQ(slashed(CurrentDirBuffer), root_);
  makeDir("sub");
  fs::current_path(path("sub"));
  char out[FN_PATH_SIZE];
  EXPECT_EQ(DRCurrent(out), out);
  EXPECT_EQ(slashed(out), path("sub"));
}

TEST_F(DirectoryService, CurrentComesFromTheHookOrIsEmptyWhenUnknown) {
  struct Row {
    const char *what;
    DRReadDirHook hook; // null: the system call, made to fail
    Text pathVariable;
    std::string expected;
    bool reported;
  };
  for (const Row &row : std::vector<Row>{
           {"hook with '\\'", fillsBackslashes, "/bin", "C:\\work\\dir", false},
           {"hook with '/'", fillsSlashes, "/bin", "/work/dir", false},
           // The style of the hook's own text decides.
           {"hook giving its own text", givesASlashTextOfItsOwn, "/bin", "/w/x", false},
           // "PATH" never stands in for the working directory.
           {"hook with nothing", givesNothing, "/usr/bin:/bin", "", true},
           {"hook leaving no end", leavesUnterminated, "/bin", "", true},
           {"system failing", nullptr, "/usr/bin:/bin", "", true},
           {"system failing, no PATH", nullptr, {}, "", true},
       }) {
    SCOPED_TRACE(row.what);
    PL = PLDefault;
    qvtest::installFakeEnvironment();
    setFake("PATH", row.pathVariable);
    if (row.hook == nullptr)
      PL.workingDir = failingWorkingDir;
    DRSetHooks(nullptr, row.hook);
    hookBuffer = nullptr;
    ::testing::internal::CaptureStderr();
    const char *current = DRCurrent(nullptr);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(current, CurrentDirBuffer);
    EXPECT_EQ(current, row.expected);
    EXPECT_EQ(err, row.reported ? "getwd error\n" : "");
    if (row.hook != nullptr) {
      EXPECT_EQ(hookBuffer, CurrentDirBuffer);
      EXPECT_EQ(hookSize, FN_PATH_SIZE);
    }
  }
  // With the hooks removed and the system back, the real directory returns.
  PL = PLDefault;
  DRSetHooks(nullptr, nullptr);
  EXPECT_EQ(slashed(DRCurrent(nullptr)), root_);
}

TEST_F(DirectoryService, FullPathIsAbsoluteInThePathsStyle) {
  const std::string parent = fs::path(root_).parent_path().generic_string();
  // A rooted path gets the drive that the platform gives its root, where
  // there are drives.
  auto driveOf = [](const char *root) {
    char top[FN_PATH_SIZE] = "";
    PL.fullPath(top, root, sizeof top);
    return std::string(top, strlen(top) > 0 ? strlen(top) - 1 : 0);
  };
  struct Row { std::string path, expected; };
  for (const Row &row : std::vector<Row>{
           {"a/b", root_ + "/a/b"},
           {"a\\b", backslashed(root_) + "\\a\\b"},
           {"a/b/", root_ + "/a/b/"},
           {"a/./b/../c", root_ + "/a/c"},
           {"../q/.", parent + "/q"},
           {"/x/./y/../z", driveOf("/") + "/x/z"},
           {"\\x\\..\\y", driveOf("\\") + "\\y"},
           // Beyond the buffer: unresolved, the path is kept as given...
           {std::string(FN_PATH_SIZE - 1, 'x'), std::string(FN_PATH_SIZE - 1, 'x')},
           // ...unless the path itself does not fit, which gives nothing.
           {std::string(FN_PATH_SIZE, 'x'), ""},
       }) {
    SCOPED_TRACE(row.path.substr(0, 40));
    EXPECT_EQ(DRFullPath(nullptr, row.path.c_str()), FullPathBuffer);
    EXPECT_EQ(FullPathBuffer, row.expected);
  }
}

TEST_F(DirectoryService, FullPathUsesTheGivenBufferAndOnlyTheRealDirectory) {
  char out[FN_PATH_SIZE] = "a/b";
  EXPECT_EQ(DRFullPath(out, out), out);
  EXPECT_EQ(out, root_ + "/a/b");

  DRSetHooks(nullptr, fillsBackslashes); // the hook takes no part
  EXPECT_EQ(DRFullPath(out, "c/d"), root_ + "/c/d");

  PL.fullPath = [](char *, const char *, size_t) -> char * { return nullptr; };
  EXPECT_EQ(DRFullPath(out, "a/b\\c"), std::string("a/b\\c"));
}

TEST_F(DirectoryService, SamePathComparesFullFormsWithoutStyleAndCaseAsTheSystemDoes) {
  // Names that differ in case are one file on Windows, two on POSIX.
  const int caseFolds = qvtest::onWindows() ? 1 : 0;
  struct Row { std::string a, b; int same; };
  for (const Row &row : std::vector<Row>{
           {"C:/Temp/x", "c:\\temp\\X", caseFolds},
           {"README", "Readme", caseFolds},
           {"C:/Temp/x", "C:\\Temp\\x", 1},
           {"a/b/../c", "a\\c", 1},
           {"a/./b", "a//b", 1},
           {"a", root_ + "/A", caseFolds},
           {"a", root_ + "/a", 1},
           {root_, root_ + "/", 1}, // one folder spelled two ways
           {"a/", "a", 1},
           {"a//", root_ + "/a", 1},
           {"a", "b", 0},
           {"a/b", "a/b/c", 0},
           {std::string(FN_PATH_SIZE + 10, 'x'), std::string(FN_PATH_SIZE + 10, 'x'), 0},
       }) {
    SCOPED_TRACE(row.a.substr(0, 40) + " vs " + row.b.substr(0, 40));
    EXPECT_EQ(DRSamePath(row.a.c_str(), row.b.c_str()), row.same);
  }
  PL.fullPath = [](char *, const char *, size_t) -> char * { return nullptr; };
  EXPECT_EQ(DRSamePath("a", "a"), 0);
}

// The Windows runtime resolves drives and shares itself; the working drive
// is the tree's.
TEST_F(DirectoryService, SamePathResolvesDrivesAndSharesOnWindows) {
  if (!qvtest::onWindows())
    GTEST_SKIP() << "drive letters and shares are plain names to the POSIX runtime";
  const std::string drive = root_.substr(0, 2), rest = root_.substr(2);
  std::string lowerDrive = drive;
  lowerDrive[0] = static_cast<char>(tolower(lowerDrive[0]));
  struct Row { std::string a, b; int same; };
  for (const Row &row : std::vector<Row>{
           {"C:/Temp/x", "c:\\temp\\X", 1},
           {lowerDrive + backslashed(rest) + "\\a", "a", 1},
           // Rooted: on the working drive.  (Wine alone takes a leading '/'
           // for its host's root, drive Z:.)
           {backslashed(rest) + "\\a", "a", 1},
           {drive + "a", root_ + "/a", 1},         // the drive's current directory
           {drive + "..\\a", root_ + "/../a", 1},
           {"C:/Temp/x", "D:/Temp/x", 0},
           {"C:\\a\\..\\..\\b", "C:/b", 1},       // nothing above a drive's root
           {"\\\\server\\share\\..\\x", "//SERVER/share/x", 1}, // a share is a root
           {"a.", "a", 1},                          // trailing dots and blanks go
           {"a ", "A", 1},
           // Names compared as the file system compares them: every letter
           // folded, not ASCII alone.
           {"C:\\\xc3\x84rger\\x", "C:\\\xc3\xa4rger\\x", 1},
           {"C:\\\xc3\x84rger\\x", "C:\\argerx", 0},
           {root_ + "\\", root_, 1},
       }) {
    SCOPED_TRACE(row.a + " vs " + row.b);
    EXPECT_EQ(DRSamePath(row.a.c_str(), row.b.c_str()), row.same);
  }
}

const char *changedTo;
int recordChange(const char *path) {
  changedTo = path;
  return 7;
}

TEST_F(DirectoryService, ChangeGoesThroughTheHookOrTheSystem) {
  makeDir("sub/inner");
  DRSetHooks(recordChange, nullptr);
  EXPECT_EQ(DRChange("sub"), 7);
  EXPECT_STREQ(changedTo, "sub");
  EXPECT_EQ(fs::current_path().generic_string(), root_);

  DRSetHooks(nullptr, nullptr);
  EXPECT_EQ(DRChange("sub\\inner"), 0); // '\' is a separator everywhere
  EXPECT_EQ(fs::current_path().generic_string(), path("sub/inner"));
  EXPECT_NE(DRChange("missing"), 0);
  EXPECT_EQ(fs::current_path().generic_string(), path("sub/inner"));
}

} // namespace
