// files_test.cpp - the file tests (FT) on a real temporary tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "quorvel/paths.h"
#include "support/host.h"
#include "support/temp_tree.h"
#include "support/text.h"

namespace fs = std::filesystem;

namespace {

using qvtest::backslashed;

class FileTests : public qvtest::TempTree {
protected:
  void SetUp() override {
    TempTree::SetUp();
    makeFile("plain.txt", "text");
    makeFile("tool.exe", "tool", true);
    makeDir("dir");
  }
  void TearDown() override {
    PL = PLDefault;
    TempTree::TearDown();
  }

  // Takes away every write permission from rel; false when this user may
  // write there all the same (a privileged user, or a system that ignores
  // the bits on directories), so that the test can be skipped.
  bool makeReadOnly(const std::string &rel) const {
    fs::permissions(path(rel),
                    fs::perms::owner_write | fs::perms::group_write |
                        fs::perms::others_write,
                    fs::perm_options::remove);
    return PLDefault.access(path(rel).c_str(), PL_WRITE) != 0;
  }
};

struct Answers {
  int exists, readable, writeStatus, dirStatus, isDirectory, isRegular;
  int isExecutable; // -1: not asked
};

void expectAnswers(const std::string &path, const Answers &want) {
  SCOPED_TRACE(path);
  const char *p = path.c_str();
  EXPECT_EQ(FTExists(p), want.exists);
  EXPECT_EQ(FTIsReadable(p), want.readable);
  EXPECT_EQ(FTWriteStatus(p), want.writeStatus);
  EXPECT_EQ(FTDirStatus(p), want.dirStatus);
  EXPECT_EQ(FTIsDirectory(p), want.isDirectory);
  EXPECT_EQ(FTIsRegular(p), want.isRegular);
  if (want.isExecutable >= 0) {
    EXPECT_EQ(FTIsExecutable(p) != 0, want.isExecutable != 0);
  }
}

TEST_F(FileTests, AnswerForEachKindOfPath) {
  const Answers missing{0, 0, 1, -1, 0, 0, 0};
  const Answers regular{1, 1, 2, 0, 0, 1, 0};
  const Answers executable{1, 1, 2, 0, 0, 1, 1};
  const Answers directory{1, 1, 2, 2, 1, 0, 1}; // searchable: owner-execute
  // Only the directory tests take the directory form; a plain status query
  // on a trailing separator fails on the home platform.
  const Answers directoryForm{1, 1, 2, 2, 1, 0, -1};
  struct Row { std::string rel; Answers want; };
  for (const Row &row : std::vector<Row>{
           {"missing", missing},
           {"dir/missing/", missing},
           {"plain.txt", regular},
           {"tool.exe", executable},
           {"dir", directory},
           {"dir/", directoryForm},
           {"dir\\", directoryForm},
           {"dir/../dir", directory},
           // A file named with a trailing separator is no file, and its
           // directory form is the file itself: not a directory.
           {"plain.txt/", {0, 0, 1, 0, 0, 0, 0}},
       })
    expectAnswers(path(row.rel), row.want);
  // '\' is a separator wherever it appears.
  expectAnswers(backslashed(path("dir")), directory);
  expectAnswers(backslashed(path("tool.exe")), executable);
}

TEST_F(FileTests, ReadOnlyDirectoryIsADirectoryThatIsNotWritable) {
  makeDir("locked");
  makeFile("locked.txt", "text");
  if (!makeReadOnly("locked") || !makeReadOnly("locked.txt"))
    GTEST_SKIP() << "this user may write where the permission bits forbid it";
  expectAnswers(path("locked"), {1, 1, 0, 1, 1, 0, 1});
  expectAnswers(path("locked/"), {1, 1, 0, 1, 1, 0, -1});
  expectAnswers(path("locked.txt"), {1, 1, 0, 0, 0, 1, 0});
}

// The same answers with write access refused by the platform, for every user.
TEST_F(FileTests, RefusedWriteAccessIsSeenThroughThePlatform) {
  PL.access = [](const char *path, int mode) {
    return mode & PL_WRITE ? -1 : PLDefault.access(path, mode);
  };
  expectAnswers(path("dir"), {1, 1, 0, 1, 1, 0, 1});
  expectAnswers(path("plain.txt"), {1, 1, 0, 0, 0, 1, 0});
  expectAnswers(path("missing"), {0, 0, 1, -1, 0, 0, 0});
}

// Paths this long cannot be made on every host, so the platform reports
// every path a writable directory.
TEST_F(FileTests, DirectoryFormBeyondItsBufferIsNotFound) {
  PL.fileMode = [](const char *, unsigned *mode) {
    *mode = PL_DIRECTORY | PL_EXECUTE;
    return 0;
  };
  PL.access = [](const char *, int) { return 0; };
  const std::string deep = "d/" + std::string(FN_DIRFORM_SIZE, 'n');
  EXPECT_EQ(FTDirStatus(deep.c_str()), 2);
  EXPECT_EQ(FTIsDirectory(deep.c_str()), 1);
  // With a trailing separator the form would not fit: refused, not cut.
  EXPECT_EQ(FTDirStatus((deep + "/").c_str()), -1);
  EXPECT_EQ(FTIsDirectory((deep + "/").c_str()), 0);
  EXPECT_EQ(FTDirStatus((deep.substr(0, FN_DIRFORM_SIZE - 1) + "/").c_str()), 2);
}

// Drive roots, and directories with trailing separators, as the Windows
// runtime sees them: its status query fails for a bare drive (C:) and for a
// directory named with a trailing separator, except at a drive's root, so
// the directory form matters.
TEST_F(FileTests, DriveRootsAndTrailingSeparatorsOnWindows) {
  if (!qvtest::onWindows())
    GTEST_SKIP() << "drive letters are plain names to the POSIX runtime";
  const std::string drive = root_.substr(0, 2); // the tree's drive
  // A letter with no drive behind it.
  std::string absent;
  for (char letter = 'Y'; letter > 'C' && absent.empty(); letter--)
    if (FTExists((std::string(1, letter) + ":\\").c_str()) == 0)
      absent = std::string(1, letter) + ":";
  ASSERT_FALSE(absent.empty()) << "every drive letter is taken";

  struct Row { std::string path, form; int dirStatus; };
  for (const Row &row : std::vector<Row>{
           {drive, drive + "/", 2},
           {drive + "\\", drive + "\\", 2},
           {drive + "/", drive + "/", 2},
           {drive + "\\\\", drive + "\\", 2},
           {absent, absent + "/", -1},
           {absent + "\\", absent + "\\", -1},
           {path("dir") + "\\", path("dir"), 2},
           {path("dir") + "/", path("dir"), 2},
           // One separator is removed; the runtime refuses the other.
           {path("dir") + "\\\\", path("dir") + "\\", -1},
           {path("dir") + "//", path("dir") + "/", -1},
           {path("plain.txt") + "\\", path("plain.txt"), 0},
       }) {
    SCOPED_TRACE(row.path);
    char buffer[FN_DIRFORM_SIZE];
    EXPECT_EQ(FNDirForm(row.path.c_str(), buffer), row.form);
    EXPECT_EQ(FTDirStatus(row.path.c_str()), row.dirStatus);
    EXPECT_EQ(FTIsDirectory(row.path.c_str()), row.dirStatus > 0 ? 1 : 0);
  }
  // Without the directory form, a status query takes the path as written.
  EXPECT_NE(FTIsExecutable((drive + "\\").c_str()), 0); // a root: searchable
  EXPECT_EQ(FTIsExecutable(drive.c_str()), 0);
  EXPECT_EQ(FTIsExecutable((path("dir") + "\\").c_str()), 0);
  EXPECT_EQ(FTIsRegular((path("plain.txt") + "\\").c_str()), 0);
}

// The Windows runtime has no execute permission: it reports the bit for
// directories and for the names the system runs, whatever the letter case.
TEST_F(FileTests, ExecuteBitFollowsTheNameOnWindows) {
  if (!qvtest::onWindows())
    GTEST_SKIP() << "the POSIX runtime reports the file's own permission bits";
  struct Row { std::string name; int executable; };
  for (const Row &row : std::vector<Row>{
           {"prog.exe", 1}, {"prog.com", 1}, {"prog.bat", 1}, {"prog.cmd", 1},
           {"PROG.EXE", 1}, {"prog.Bat", 1},
           // Asked to be executable, but their names say otherwise.
           {"prog", 0}, {"prog.sh", 0}, {"prog.exe.txt", 0},
       }) {
    SCOPED_TRACE(row.name);
    makeFile("x/" + row.name, "text", true);
    EXPECT_EQ(FTIsExecutable(path("x/" + row.name).c_str()) != 0, row.executable != 0);
    EXPECT_EQ(FTIsRegular(path("x/" + row.name).c_str()), 1);
  }
}

} // namespace
