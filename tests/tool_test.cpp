// tool_test.cpp - basefind run as a child process on real installation
// trees, with a chosen argv[0], environment and working directory.
#include <string>
#include <vector>

#include "support/host.h"
#include "support/tool_harness.h"

namespace {

using qvtest::ChildRequest;
using qvtest::dirAt;
using qvtest::fileAt;
using qvtest::RunResult;

// Rows that pass this list vary something other than the environment. A row that is about PATH or
// a fallback variable gives its own list instead.
const std::vector<std::string> plainEnv = qvtest::plainEnvironment();

// The trees are real, but a program named in argv[0] need not be there: rows start from "prog"
// below cad/bin and bin/sub, which this fixture creates as bare folders. The cad folder also
// serves as a working directory in the dot-dot row.
class BasefindTool : public qvtest::ToolHarness {
protected:
  void SetUp() override {
    // The base class goes first, since the folders below are added to the installation it lays
    // out.
    ToolHarness::SetUp();
    // Beside the installation of type pcb, cad: another program's type.
    makeTree({dirAt("inst/tools/cad/bin"), dirAt("inst/tools/pcb/bin/sub")});
  }
};

// Kept with its {root} placeholder, which is filled in when a row is run, so this constant can be
// built before any test has a tree.
const std::string full = "{root}/inst/tools/pcb/bin/basefind.exe";

// The share answer is the type directory with "tools" replaced by "share": from inst/tools/pcb,
// the name x gives inst/share/pcb/x, and with -t inst/tools/pcb/x. A later -s does not undo -t, an
// option counts even after the name, and of several names the last one wins.
TEST_F(BasefindTool, AnswersFromEveryWayOfStarting) {
  // The MORENV rows need this file. Naming the file gives root m and type T, found by going up
  // from sub; naming its folder sub is passed over, and the working directory answers.
  makeTree({fileAt("m/share/T/sub/env.txt", "X=1\n")});
  // The fields run: description, argv[0], arguments, environment, working directory, status,
  // standard output, standard error. The fallback rows fix the order QUORVEL_INSTALL_DIR, then
  // MORENV, then the working directory.
  expectAll({
      // Options and names.
      {"no arguments", full, {}, plainEnv, "", 0, "{root}/inst/share/pcb\n"},
      {"tools tree", full, {"-t", "bin"}, plainEnv, "", 0, "{root}/inst/tools/pcb/bin\n"},
      {"-t alone", full, {"-t"}, plainEnv, "", 0, "{root}/inst/tools/pcb\n"},
      {"-s then -t", full, {"-s", "-t", "x"}, plainEnv, "", 0, "{root}/inst/tools/pcb/x\n"},
      {"-t then -s", full, {"-t", "-s", "x"}, plainEnv, "", 0, "{root}/inst/tools/pcb/x\n"},
      {"option after name", full, {"x", "-t"}, plainEnv, "", 0, "{root}/inst/tools/pcb/x\n"},
      {"share by -s", full, {"-s", "lib/a.txt"}, plainEnv, "", 0, "{root}/inst/share/pcb/lib/a.txt\n"},
      {"rooted name", full, {"/abs/name"}, plainEnv, "", 0, "/abs/name\n"},
      {"last of several", full, {"a", "b", "c"}, plainEnv, "", 0, "{root}/inst/share/pcb/c\n"},
      {"unknown option is a name", full, {"-x"}, plainEnv, "", 0, "{root}/inst/share/pcb/-x\n"},
      {"prefix is no option", full, {"-tx"}, plainEnv, "", 0, "{root}/inst/share/pcb/-tx\n"},
      {"name with trailing separators", full, {"-t", "bin//"}, plainEnv, "", 0, "{root}/inst/tools/pcb/bin\n"},
      // Where the installation is found from.
      {"both separators in the start path", "{root}/inst\\tools\\pcb\\bin\\basefind.exe",
       {"x"}, plainEnv, "", 0, "{root}/inst/share/pcb/x\n"},
      {"another program below tools", "{root}/inst/tools/cad/bin/prog", {"-t"}, plainEnv, "",
       0, "{root}/inst/tools/pcb\n"},
      {"a program below bin", "{root}/inst/tools/pcb/bin/sub/prog", {}, plainEnv, "",
       0, "{root}/inst/share/pcb\n"},
      {"bare name on PATH", "basefind.exe", {"x"},
       {"PATH=/nonexistent;{root}/inst/tools/pcb/bin/;/usr/bin"}, "", 0, "{root}/inst/share/pcb/x\n"},
      {"bare name gains .exe", "basefind", {"-t"}, {"PATH={root}/inst/tools/pcb/bin"}, "",
       0, "{root}/inst/tools/pcb\n"},
      // On POSIX the empty entry is the working directory; the home
      // platform skips it, as its command shell does, and the walk from the
      // working directory, then the system's record, give the root as the
      // system writes it.
      {"empty PATH entry is the working directory", "basefind", {"-t"},
       {"PATH=/nonexistent;;/usr/bin"}, "inst/tools/pcb/bin", 0,
       qvtest::onWindows() ? "{winroot}\\inst\\tools\\pcb\n" : "{root}/inst/tools/pcb\n"},
      {"relative start path", "bin/basefind.exe", {"-t", "x"}, plainEnv, "inst/tools/pcb",
       0, "{root}/inst/tools/pcb/x\n"},
      {"relative path from the root", "tools/pcb/bin/basefind.exe", {}, plainEnv, "inst",
       0, "{root}/inst/share/pcb\n"},
      {"dot-dot in the start path", "../pcb/bin/basefind.exe", {"-t"}, plainEnv, "inst/tools/cad",
       0, "{root}/inst/tools/pcb\n"},
      // Fallbacks when no locator is found on the way up.
      {"QUORVEL_INSTALL_DIR", "{root}/elsewhere/prog", {"x"},
       {"PATH=/bin", "QUORVEL_INSTALL_DIR={root}/other/tools/T"}, "", 0, "{root}/other/share/T/x\n"},
      {"QUORVEL_INSTALL_DIR with trailing separator", "{root}/elsewhere/prog", {"-t"},
       {"PATH=/bin", "QUORVEL_INSTALL_DIR={root}/other/tools/T/"}, "", 0, "{root}/other/tools/T\n"},
      {"QUORVEL_INSTALL_DIR before MORENV", "{root}/elsewhere/prog", {},
       {"PATH=/bin", "QUORVEL_INSTALL_DIR={root}/q/tools/A", "MORENV={root}/inst/tools/pcb/bin/basefind.exe"},
       "", 0, "{root}/q/share/A\n"},
      {"MORENV file", "{root}/elsewhere/prog", {"x"},
       {"PATH=/bin", "MORENV={root}/m/share/T/sub/env.txt"}, "", 0, "{root}/m/share/T/x\n"},
      {"MORENV naming a directory is ignored", "{root}/elsewhere/prog", {"x"},
       {"PATH=/bin", "MORENV={root}/m/share/T/sub"}, "work/tools/T", 0, "{cwdroot}/work/share/T/x\n"},
      {"working directory", "{root}/elsewhere/prog", {"-t", "x"}, plainEnv, "work/tools/T",
       0, "{cwdroot}/work/tools/T/x\n"},
      {"bare name not on PATH", "basefind", {}, {"PATH=/nonexistent"}, "work/tools/T",
       0, "{cwdroot}/work/share/T\n"},
  });
}

// Status 2 comes with nothing on standard output and one message that names the cause.
TEST_F(BasefindTool, StartupErrorsEndWithStatusTwo) {
  const std::string noName = "cannot register a NULL or empty program name.\n";
  // An unset and an empty PATH count alike, and both end the run. A PATH that is set but lacks the
  // program does not: the search then goes on to the fallbacks.
  const std::string noPath = "Unable to get the PATH environment variable.\n";
  // The first long start path has 1114 characters. The second has 614, of which its folder takes
  // 601, and is still refused with the same message.
  expectAll({
      {"empty program name", "", {}, plainEnv, "", 2, "", noName},
      {"no argument vector at all", std::nullopt, {}, plainEnv, "", 2, "", noName},
      {"bare name without PATH", "basefind", {}, {}, "", 2, "", noPath},
      {"bare name with empty PATH", "basefind", {"-t"}, {"PATH="}, "", 2, "", noPath},
      {"over-long start path", "/" + std::string(1100, 'a') + "/basefind.exe", {}, plainEnv, "",
       2, "", "The program path is too long to search for the installation.\n"},
      {"over-long directory to search", "/" + std::string(600, 'a') + "/basefind.exe", {},
       plainEnv, "", 2, "", "The program path is too long to search for the installation.\n"},
      {"over-long QUORVEL_INSTALL_DIR", "/elsewhere/prog", {},
       {"PATH=/bin", "QUORVEL_INSTALL_DIR=/" + std::string(600, 'q')}, "", 2, "",
       "QUORVEL_INSTALL_DIR is too long to search for the installation.\n"},
  });
}

// The first entry is 2001 characters long. Unlike an over-long QUORVEL_INSTALL_DIR it does not end
// the run, and the entry after it must still be searched.
TEST_F(BasefindTool, OverLongPathEntryIsPassedOver) {
  RunResult result = run({.argv0 = "basefind.exe",
                          .args = {"-t"},
                          .env = {"PATH=/" + std::string(2000, 'p') + ";{root}/inst/tools/pcb/bin"}});
  EXPECT_EQ(result.status, 0);
  // The output is compared as it came, so the expected text uses root_ and not the {root}
  // placeholder.
  EXPECT_EQ(result.out, root_ + "/inst/tools/pcb\n");
}

// Windows allows 32767 characters for a command line, so 30000 leaves under 2800 for the program's
// path; a longer name could stop the child from starting there.
TEST_F(BasefindTool, VeryLongNameIsJoinedWhole) {
  // Far beyond every fixed buffer, within a Windows command line.
  std::string name(30000, 'n');
  RunResult result = run({.argv0 = full, .args = {name}});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, root_ + "/inst/share/pcb/" + name + "\n");
}

// The request is built by hand because the closed standard output is set on ChildRequest. The
// lookup itself can succeed here, so the status is what reports the lost answer.
TEST_F(BasefindTool, UnwritableOutputIsAFailure) {
  ChildRequest child;
  child.argv = {tool(), "-t"};
  child.env = {"PATH=/bin"};
  child.closeStdout = true;
  EXPECT_EQ(runChild(child).status, 1);
}

TEST_F(BasefindTool, DeletedWorkingDirectoryGivesNoPath) {
  if (qvtest::onWindows())
    GTEST_SKIP() << "Windows does not remove a process's working directory";
  // The start path is absolute, has no locator above it, and neither fallback variable is set, so
  // the search comes down to the working directory, which is gone. The status is 1, not the 2 of
  // the startup errors.
  expectAll({{.what = "a start path that needs the working directory",
              .argv0 = "{root}/elsewhere/prog",
              .env = {"PATH=/bin"},
              .cwd = "gone/tools/T",
              .status = 1,
              .err = "getwd error\n",
              .cwdRemoved = true}});
}

}  // namespace
