// hostile_test.cpp - basefind run as a child process on inputs meant to
// break it: bytes that are not ASCII or not UTF-8, control characters,
// texts of 100,000 characters, a "PATH" of thousands of entries,
// separators alone, ':' and drive forms, a working directory longer than
// 1024 bytes and one that has been deleted.  Each ends with the right path
// or a clear refusal (a message, a status other than 0, nothing on
// standard output); none crashes or prints a path that is not the answer.
// The rows' texts are written out in full: none holds a placeholder or a
// ';', which the harness would read as the "PATH" separator.
#include <string>
#include <vector>

#include "support/host.h"
#include "support/text.h"
#include "support/tool_harness.h"

namespace {

using qvtest::backslashed;
using qvtest::dirAt;
using qvtest::RunResult;
using qvtest::toolAt;
using qvtest::ToolRow;

class HostileInput : public qvtest::ToolHarness {
protected:
  void SetUp() override {
    // Byte-exact names (not UTF-8 everywhere), a deleted working directory
    // and POSIX "PATH" lists: these cases are for POSIX hosts.
    if (qvtest::onWindows())
      GTEST_SKIP() << "hostile byte sequences are tested on POSIX hosts";
    ToolHarness::SetUp();
  }

  // A directory below the tree whose path is longer than 1024 bytes.
  std::string longDirectory() const {
    std::string rel;
    for (char c : {'a', 'b', 'c', 'd', 'e'})
      rel += std::string(220, c) + "/";
    return rel + "tools/T";
  }
};

const std::vector<std::string> plainEnv = qvtest::plainEnvironment();

TEST_F(HostileInput, BytesOfAnyKindInNamesAndPaths) {
  const std::string share = path("inst/share/pcb/");
  const std::string utf8 = "r\xc3\xa9sum\xc3\xa9/\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.txt";
  const std::string invalid = "\xff\xfe\x80\xc3(bad\xed\xa0\x80";
  const std::string controls = "a\tb\x01\x7f\x1b[31mred\r";
  makeTree({toolAt("\xc3\xa9\xff\x01 dir/tools/pcb/bin/basefind.exe"),
            toolAt("tab\there/tools/pcb/bin/basefind.exe")});
  const std::vector<ToolRow> rows = {
      {"UTF-8 name", tool(), {utf8}, plainEnv, "", 0, share + utf8 + "\n", ""},
      {"invalid UTF-8 name", tool(), {invalid}, plainEnv, "", 0, share + invalid + "\n", ""},
      {"control characters in the name", tool(), {controls}, plainEnv, "", 0,
       share + controls + "\n", ""},
      {"a newline in the name", tool(), {"one\ntwo"}, plainEnv, "", 0, share + "one\ntwo\n", ""},
      {"installed below a directory that is not UTF-8",
       path("\xc3\xa9\xff\x01 dir/tools/pcb/bin/basefind.exe"), {"-t", "x"}, plainEnv, "", 0,
       path("\xc3\xa9\xff\x01 dir/tools/pcb/x\n"), ""},
      {"installed below a directory with a tab", path("tab\there/tools/pcb/bin/basefind.exe"),
       {}, plainEnv, "", 0, path("tab\there/share/pcb\n"), ""},
      {"found through PATH below such a directory", "basefind", {"x"},
       {"PATH=/nonexistent:" + path("\xc3\xa9\xff\x01 dir/tools/pcb/bin")}, "", 0,
       path("\xc3\xa9\xff\x01 dir/share/pcb/x\n"), ""},
  };
  expectAll(rows);
}

TEST_F(HostileInput, TextsOfAHundredThousandCharacters) {
  const std::string huge(100000, 'n');
  const std::string tooLong = " is too long to search for the installation.\n";
  const std::vector<ToolRow> rows = {
      {"start path", "/" + huge + "/basefind.exe", {}, plainEnv, "", 2, "",
       "The program path" + tooLong},
      {"bare program name", huge, {}, plainEnv, "", 2, "", "The program name" + tooLong},
      {"option-like name", tool(), {"-" + huge}, plainEnv, "", 0,
       path("inst/share/pcb/-" + huge + "\n"), ""},
      {"name ending in a drive marker", tool(), {huge + ":"}, plainEnv, "", 0,
       path("inst/share/pcb\n"), ""},
      {"one PATH entry", "basefind", {"-t"}, {"PATH=/" + huge + ":" + path("inst/tools/pcb/bin")},
       "", 0, path("inst/tools/pcb\n"), ""},
      {"QUORVEL_INSTALL_DIR", path("elsewhere/prog"), {}, {"PATH=/bin", "QUORVEL_INSTALL_DIR=/" + huge},
       "", 2, "", "QUORVEL_INSTALL_DIR" + tooLong},
      {"MORENV names no file", path("elsewhere/prog"), {}, {"PATH=/bin", "MORENV=/" + huge},
       "work/tools/T", 0, path("work/share/T\n"), ""},
      {"HOME", tool(), {"x"}, {"PATH=/bin", "HOME=/" + huge}, "", 0,
       path("inst/share/pcb/x\n"), ""},
      {"HOMEDRIVE and HOMEPATH", tool(), {"x"},
       {"PATH=/bin", "HOMEDRIVE=C:", "HOMEPATH=\\" + huge}, "", 0,
       path("inst/share/pcb/x\n"), ""},
  };
  expectAll(rows);
}

TEST_F(HostileInput, PathOfThousandsOfEntries) {
  std::string missing, empty(5000, ':');
  for (int i = 0; i < 5000; i++)
    missing += "/nonexistent/entry" + std::to_string(i) + ":";
  const std::vector<ToolRow> rows = {
      {"the installation last", "basefind", {"x"},
       {"PATH=" + missing + path("inst/tools/pcb/bin")}, "", 0, path("inst/share/pcb/x\n"), ""},
      {"empty entries: the working directory", "basefind", {"-t"}, {"PATH=" + empty},
       "inst/tools/pcb/bin", 0, path("inst/tools/pcb\n"), ""},
      {"no entry holds it", "basefind", {}, {"PATH=" + missing + "/last"}, "work/tools/T", 0,
       path("work/share/T\n"), ""},
  };
  expectAll(rows);
}

TEST_F(HostileInput, SeparatorsAlone) {
  const std::string share = path("inst/share/pcb");
  const std::vector<ToolRow> rows = {
      {"start path /", "/", {}, plainEnv, "work/tools/T", 0, path("work/share/T\n"), ""},
      {"start path ////", "////", {"x"}, plainEnv, "work/tools/T", 0, path("work/share/T/x\n"), ""},
      {"start path of backslashes", "\\\\\\", {}, plainEnv, "work/tools/T", 0,
       path("work/share/T\n"), ""},
      {"start path of both", "/\\/\\", {}, plainEnv, "work/tools/T", 0, path("work/share/T\n"), ""},
      {"name /", tool(), {"/"}, plainEnv, "", 0, "/\n", ""},
      {"name ///", tool(), {"///"}, plainEnv, "", 0, "///\n", ""},
      // A '\' gives the joined path its style.
      {"name \\", tool(), {"\\"}, plainEnv, "", 0, backslashed(share) + "\n", ""},
      {"name of separators", tool(), {"\\/\\/"}, plainEnv, "", 0, backslashed(share) + "\n", ""},
      {"QUORVEL_INSTALL_DIR /", path("elsewhere/prog"), {}, {"PATH=/bin", "QUORVEL_INSTALL_DIR=/"},
       "", 0, "/share\n", ""},
      {"QUORVEL_INSTALL_DIR ////", path("elsewhere/prog"), {"-t"},
       {"PATH=/bin", "QUORVEL_INSTALL_DIR=////"}, "", 0, "/tools\n", ""},
      {"QUORVEL_INSTALL_DIR \\\\", path("elsewhere/prog"), {},
       {"PATH=/bin", "QUORVEL_INSTALL_DIR=\\\\"}, "", 0, "\\share\n", ""},
      {"the root as working directory", path("elsewhere/prog"), {"x"}, plainEnv, "/", 0,
       "/share/x\n", ""},
  };
  expectAll(rows);
}

TEST_F(HostileInput, ColonsAndDriveForms) {
  const std::string share = path("inst/share/pcb");
  // On POSIX a drive means nothing: C: is a name in the working directory.
  makeTree({toolAt("w/C:/tools/pcb/bin/basefind.exe")});
  const std::vector<ToolRow> rows = {
      {"start path :", ":", {}, plainEnv, "work/tools/T", 0, path("work/share/T\n"), ""},
      {"name :", tool(), {":"}, plainEnv, "", 0, share + "\n", ""},
      {"name C:", tool(), {"C:"}, plainEnv, "", 0, share + "\n", ""},
      {"name C:x", tool(), {"C:x"}, plainEnv, "", 0, share + "/x\n", ""},
      {"name C:\\x keeps its separator", tool(), {"C:\\x"}, plainEnv, "", 0,
       backslashed(share) + "\\\\x\n", ""},
      {"name ::::", tool(), {"::::"}, plainEnv, "", 0, share + "\n", ""},
      // A relative type directory is made full first (cwd/C:), so the root
      // is two levels up; the type is empty, as ':' ends a drive.
      {"QUORVEL_INSTALL_DIR :", path("elsewhere/prog"), {}, {"PATH=/bin", "QUORVEL_INSTALL_DIR=:"},
       "work/tools/T", 0, path("work/tools/share\n"), ""},
      {"QUORVEL_INSTALL_DIR C:", path("elsewhere/prog"), {}, {"PATH=/bin", "QUORVEL_INSTALL_DIR=C:"},
       "work/tools/T", 0, path("work/tools/share\n"), ""},
      {"a drive-form start path", "C:\\tools\\pcb\\bin\\basefind.exe", {}, plainEnv, "w", 0,
       backslashed(path("w/C:/share/pcb")) + "\n", ""},
      {"a drive-form bare name", "C:basefind.exe", {"-t"}, {"PATH=" + path("w")}, "work/tools/T",
       0, path("work/tools/T\n"), ""},
  };
  expectAll(rows);
}

TEST_F(HostileInput, WorkingDirectoryLongerThan1024Bytes) {
  const std::string deep = longDirectory();
  const std::string base = deep.substr(0, deep.size() - std::string("/tools/T").size());
  ASSERT_GT(path(deep).size(), 1024u);
  makeTree({dirAt(deep), toolAt(deep + "/bin/basefind.exe")});
  // Without a working directory to go on the tool gives no path, and a
  // start path that long is beyond the locator's buffers.
  const std::vector<ToolRow> rows = {
      {"the working directory as fallback", path("elsewhere/prog"), {}, plainEnv, deep, 1, "",
       "getwd error\n"},
      {"a full start path", path(deep + "/bin/basefind.exe"), {"x"}, plainEnv, deep, 2, "",
       "The program path is too long to search for the installation.\n"},
  };
  expectAll(rows);
  // From a relative start, the installation is the right one or none: a
  // relative path is no answer.
  for (const ToolRow &row : std::vector<ToolRow>{
           {"a relative start path", "bin/basefind.exe", {"x"}, plainEnv, deep, 0, "", ""},
           {"a relative QUORVEL_INSTALL_DIR", path("elsewhere/prog"), {"x"},
            {"PATH=/bin", "QUORVEL_INSTALL_DIR=../../tools/T"}, deep, 0, "", ""}}) {
    SCOPED_TRACE(row.what);
    RunResult result = run(row);
    EXPECT_EQ(result.signal, 0);
    if (result.status == 0) {
      EXPECT_EQ(result.out, path(base + "/share/T/x\n"));
    } else {
      EXPECT_EQ(result.out, "");
      EXPECT_NE(result.err, "");
    }
  }
}

TEST_F(HostileInput, DeletedWorkingDirectory) {
  // Each row's working directory is removed before the tool starts.
  expectAll({
      {.what = "a full start path",
       .argv0 = tool(),
       .args = {"x"},
       .env = {"PATH=/bin"},
       .cwd = "gone/tools/T",
       .out = path("inst/share/pcb/x\n"),
       .cwdRemoved = true},
      {.what = "a relative start path",
       .argv0 = "bin/basefind.exe",
       .args = {"x"},
       .env = {"PATH=/bin"},
       .cwd = "gone/tools/T",
       .status = 1,
       .err = "getwd error\n",
       .cwdRemoved = true},
  });

  // A relative installation directory names no place without a working
  // directory: a relative path is no answer.
  RunResult install = run({.argv0 = path("elsewhere/prog"),
                           .args = {"x"},
                           .env = {"PATH=/bin", "QUORVEL_INSTALL_DIR=inst/tools/T"},
                           .cwd = "gone/tools/T",
                           .cwdRemoved = true});
  EXPECT_EQ(install.signal, 0);
  EXPECT_NE(install.status, 0) << install.out;
  EXPECT_EQ(install.out, "");
  EXPECT_NE(install.err, "");
}

}  // namespace
