// locator_test.cpp - the path builders and the directory listing.  Running
// the locator on real trees is in tool_test.cpp.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/platform.h"
#include "quorvel/locator.h"
#include "quorvel/paths.h"
#include "support/environment.h"
#include "support/fakes.h"
#include "support/fresh_child.h"

namespace {

TEST(INBuildPath, JoinsInTheBaseStyleAndPassesRootedNames) {
  struct Row {
    const char *base, *name, *expected;
  };
  const Row rows[] = {
      {"/r/share/pcb", "bin", "/r/share/pcb/bin"},
      {"C:\\r\\tools\\pcb", "bin/x", "C:\\r\\tools\\pcb\\bin\\x"},
      {"/r/share/pcb", "", "/r/share/pcb"},
      {"/r/share/pcb", nullptr, "/r/share/pcb"},
      {"/r/share/pcb/", "bin//", "/r/share/pcb/bin"},
      {"/r/share/pcb", "/abs/x", "/abs/x"},
      // Only '/' passes a name through; a drive is dropped from the name.
      {"/r/share/pcb", "\\lead", "\\r\\share\\pcb\\\\lead"},
      {"/r/share/pcb", "D:x", "/r/share/pcb/x"},
  };
  char *buffer = nullptr;
  int capacity = 0;
  for (const auto &row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_STREQ(INBuildPath(&buffer, &capacity, row.base, row.name), row.expected);
  }
  PL.release(buffer);
}

TEST(INBuildPath, GrowsItsBufferOnlyWhenNeeded) {
  char *buffer = nullptr;
  int capacity = 0;
  INBuildPath(&buffer, &capacity, "/base", "long-name");
  EXPECT_EQ(capacity, 5 + 9 + 4);
  char *first = buffer;
  INBuildPath(&buffer, &capacity, "/base", "x");
  EXPECT_EQ(buffer, first);
  EXPECT_EQ(capacity, 18);
  PL.release(buffer);
}

TEST(INBuildPath, FailedAllocationLeavesNoBuffer) {
  char *buffer = nullptr;
  int capacity = 0;
  INBuildPath(&buffer, &capacity, "/b", "x");
  PL.allocate = qvtest::failAllocate;
  EXPECT_EQ(INBuildPath(&buffer, &capacity, "/b", "a-much-longer-name"), nullptr);
  PL = PLDefault;
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(capacity, 0);
  EXPECT_STREQ(INBuildPath(&buffer, &capacity, "/b", "x"), "/b/x");
  PL.release(buffer);
}

TEST(INBuildPath, WithoutABaseGivesNull) {
  char *buffer = nullptr;
  int capacity = 0;
  EXPECT_EQ(INBuildPath(&buffer, &capacity, nullptr, "x"), nullptr);
  EXPECT_STREQ(INBuildPath(&buffer, &capacity, nullptr, "/x"), "/x");
  EXPECT_EQ(buffer, nullptr);
}

// The locator's state is process-wide: these run in a fresh child process
// and write what they saw to standard error.
class LocatorChild : public ::testing::Test {
  qvtest::FreshChildren fresh_;
};

void say(const char *label, const char *text) {
  fprintf(stderr, "%s=%s\n", label, text != nullptr ? text : "(null)");
}

TEST_F(LocatorChild, BuildersBeforeRegistrationGiveNull) {
  EXPECT_EXIT(
      {
        say("share", INShareFile("x"));
        say("tools", INToolsFile("x"));
        say("type", INType());
        exit(0);
      },
      ::testing::ExitedWithCode(0), "^share=\\(null\\)\ntools=\\(null\\)\ntype=\\(null\\)\n$");
}

TEST_F(LocatorChild, ListsTheFiveValuesAndBuildsFromEach) {
  // The root is the full form of /r: on Windows it gains the current drive.
  // Asked of the platform itself: DRFullPath would start the directory
  // service, and with it the home text, before the child sets "HOME".
  char rootBuffer[FN_PATH_SIZE] = "";
  PL.fullPath(rootBuffer, "/r", sizeof rootBuffer);
  const std::string root = FNSetSeparators(rootBuffer, '/');
  EXPECT_EXIT(
      {
        qvtest::setEnv("HOME", "/h");
        qvtest::setEnv("QUORVEL_INSTALL_DIR", "/r/tools/T");
        INFindInstallation(".");
        fflush(stdout);
        dup2(2, 1);  // the listing goes to standard output
        INListDirs();
        fflush(stdout);
        const char *share = INShareFile("a");
        say("share2", INShareFile2("b"));
        say("share", share);  // still valid: the second builder has its own buffer
        say("rshare", INRelShareFile("c"));
        say("root", INRootFile("d"));
        say("type", INType());
        exit(0);
      },
      ::testing::ExitedWithCode(0),
      "^kelShare  = " + root + "/share/T\r?\n"
      "kelRShare = share/T\r?\n"
      "kelTools  = " + root + "/tools/T\r?\n"
      "kelRoot   = " + root + "\r?\n"
      "kelType   = T\r?\n"
      "share2=" + root + "/share/T/b\r?\n"
      "share=" + root + "/share/T/a\r?\n"
      "rshare=share/T/c\r?\n"
      "root=" + root + "/d\r?\n"
      "type=T\r?\n$");
}

}  // namespace
