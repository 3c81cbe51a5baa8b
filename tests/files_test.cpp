// files_test.cpp - the file tests (FT) on a real temporary tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "quorvel/paths.h"
#include "support/temp_tree.h"

namespace fs = std::filesystem;

namespace {

std::string withBackslashes(std::string text) {
  for (char &c : text)
    if (c == '/')
      c = '\\';
  return text;
}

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
  expectAnswers(withBackslashes(path("dir")), directory);
  expectAnswers(withBackslashes(path("tool.exe")), executable);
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

} // namespace
