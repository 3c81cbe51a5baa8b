// tool_test.cpp - basefind run as a child process on real installation
// trees, with a chosen argv[0], environment and working directory.
#include <string>
#include <vector>

#include "platform/platform.h"
#include "quorvel/paths.h"
#include "support/installation.h"
#include "support/text.h"

namespace {

using qvtest::ChildRequest;
using qvtest::RunResult;
using qvtest::replaceAll;

// The separator the system writes in a working directory ('\' on Windows).
char workingDirStyle() {
  char buffer[FN_PATH_SIZE];
  char style = FNSeparatorOf(DRCurrent(buffer));
  return style != 0 ? style : '/';
}

// In a text, {root} stands for the temporary tree's root and ; for the
// separator of "PATH" entries.  A text that begins with {cwdroot} is a path
// derived from the working directory, written all in the style the system
// writes working directories in.
std::string expand(std::string text, const std::string &root) {
  bool workingDirPath = text.rfind("{cwdroot}", 0) == 0;
  replaceAll(text, "{cwdroot}", root);
  replaceAll(text, "{root}", root);
  replaceAll(text, ";", std::string(1, PLPathListSeparator));
  if (workingDirPath)
    replaceAll(text, "/", std::string(1, workingDirStyle()));
  return text;
}

const std::vector<std::string> plainEnv = qvtest::plainEnvironment();

class BasefindTool : public qvtest::Installation {
protected:
  void SetUp() override {
    Installation::SetUp();
    // Beside the installation of type pcb, cad: another program's type.
    makeDir("inst/tools/cad/bin");
    makeDir("inst/tools/pcb/bin/sub");
  }

  // Runs the tool with argv0 and args, {root} expanded, in the environment
  // env (with the default home); cwd is relative to the tree.
  RunResult run(const std::string &argv0, std::vector<std::string> args,
                std::vector<std::string> env = plainEnv, const std::string &cwd = "") {
    for (auto &arg : args)
      arg = expand(arg, root_);
    for (auto &entry : env)
      entry = expand(entry, root_);
    return runTool(expand(argv0, root_), args, env, cwd);
  }
  using Installation::run;
};

struct Case {
  const char *what;
  std::string argv0;
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::string cwd;
  std::string out;  // expected standard output, {root} expanded
};

const std::string full = "{root}/inst/tools/pcb/bin/basefind.exe";

TEST_F(BasefindTool, AnswersFromEveryWayOfStarting) {
  const std::vector<Case> cases = {
      // Options and names.
      {"no arguments", full, {}, plainEnv, "", "{root}/inst/share/pcb\n"},
      {"tools tree", full, {"-t", "bin"}, plainEnv, "", "{root}/inst/tools/pcb/bin\n"},
      {"-t alone", full, {"-t"}, plainEnv, "", "{root}/inst/tools/pcb\n"},
      {"-s then -t", full, {"-s", "-t", "x"}, plainEnv, "", "{root}/inst/tools/pcb/x\n"},
      {"-t then -s", full, {"-t", "-s", "x"}, plainEnv, "", "{root}/inst/tools/pcb/x\n"},
      {"option after name", full, {"x", "-t"}, plainEnv, "", "{root}/inst/tools/pcb/x\n"},
      {"share by -s", full, {"-s", "lib/a.txt"}, plainEnv, "", "{root}/inst/share/pcb/lib/a.txt\n"},
      {"rooted name", full, {"/abs/name"}, plainEnv, "", "/abs/name\n"},
      {"last of several", full, {"a", "b", "c"}, plainEnv, "", "{root}/inst/share/pcb/c\n"},
      {"unknown option is a name", full, {"-x"}, plainEnv, "", "{root}/inst/share/pcb/-x\n"},
      {"prefix is no option", full, {"-tx"}, plainEnv, "", "{root}/inst/share/pcb/-tx\n"},
      {"name with trailing separators", full, {"-t", "bin//"}, plainEnv, "", "{root}/inst/tools/pcb/bin\n"},
      // Where the installation is found from.
      {"both separators in the start path", "{root}/inst\\tools\\pcb\\bin\\basefind.exe",
       {"x"}, plainEnv, "", "{root}/inst/share/pcb/x\n"},
      {"another program below tools", "{root}/inst/tools/cad/bin/prog", {"-t"}, plainEnv, "",
       "{root}/inst/tools/pcb\n"},
      {"a program below bin", "{root}/inst/tools/pcb/bin/sub/prog", {}, plainEnv, "",
       "{root}/inst/share/pcb\n"},
      {"bare name on PATH", "basefind.exe", {"x"},
       {"PATH=/nonexistent;{root}/inst/tools/pcb/bin/;/usr/bin"}, "", "{root}/inst/share/pcb/x\n"},
      {"bare name gains .exe", "basefind", {"-t"}, {"PATH={root}/inst/tools/pcb/bin"}, "",
       "{root}/inst/tools/pcb\n"},
      {"empty PATH entry is the working directory", "basefind", {"-t"},
       {"PATH=/nonexistent;;/usr/bin"}, "inst/tools/pcb/bin", "{root}/inst/tools/pcb\n"},
      {"relative start path", "bin/basefind.exe", {"-t", "x"}, plainEnv, "inst/tools/pcb",
       "{root}/inst/tools/pcb/x\n"},
      {"relative path from the root", "tools/pcb/bin/basefind.exe", {}, plainEnv, "inst",
       "{root}/inst/share/pcb\n"},
      {"dot-dot in the start path", "../pcb/bin/basefind.exe", {"-t"}, plainEnv, "inst/tools/cad",
       "{root}/inst/tools/pcb\n"},
      // Fallbacks when no locator is found on the way up.
      {"QUORVEL_INSTALL_DIR", "{root}/elsewhere/prog", {"x"},
       {"PATH=/bin", "QUORVEL_INSTALL_DIR={root}/other/tools/T"}, "", "{root}/other/share/T/x\n"},
      {"QUORVEL_INSTALL_DIR with trailing separator", "{root}/elsewhere/prog", {"-t"},
       {"PATH=/bin", "QUORVEL_INSTALL_DIR={root}/other/tools/T/"}, "", "{root}/other/tools/T\n"},
      {"QUORVEL_INSTALL_DIR before MORENV", "{root}/elsewhere/prog", {},
       {"PATH=/bin", "QUORVEL_INSTALL_DIR={root}/q/tools/A", "MORENV={root}/inst/tools/pcb/bin/basefind.exe"},
       "", "{root}/q/share/A\n"},
      {"MORENV file", "{root}/elsewhere/prog", {"x"},
       {"PATH=/bin", "MORENV={root}/m/share/T/sub/env.txt"}, "", "{root}/m/share/T/x\n"},
      {"MORENV naming a directory is ignored", "{root}/elsewhere/prog", {"x"},
       {"PATH=/bin", "MORENV={root}/m/share/T/sub"}, "work/tools/T", "{cwdroot}/work/share/T/x\n"},
      {"working directory", "{root}/elsewhere/prog", {"-t", "x"}, plainEnv, "work/tools/T",
       "{cwdroot}/work/tools/T/x\n"},
      {"bare name not on PATH", "basefind", {}, {"PATH=/nonexistent"}, "work/tools/T",
       "{cwdroot}/work/share/T\n"},
  };
  makeFile("m/share/T/sub/env.txt", "X=1\n");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    RunResult result = run(c.argv0, c.args, c.env, c.cwd);
    EXPECT_EQ(result.out, expand(c.out, root_));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }
}

TEST_F(BasefindTool, StartupErrorsEndWithStatusTwo) {
  struct Error {
    const char *what;
    std::vector<std::string> argv;
    std::vector<std::string> env;
    std::string err;
  };
  const std::string noName = "cannot register a NULL or empty program name.\n";
  const std::string noPath = "Unable to get the PATH environment variable.\n";
  const std::vector<Error> errors = {
      {"empty program name", {""}, plainEnv, noName},
      {"no argument vector at all", {}, plainEnv, noName},
      {"bare name without PATH", {"basefind"}, {}, noPath},
      {"bare name with empty PATH", {"basefind", "-t"}, {"PATH="}, noPath},
      {"over-long start path", {"/" + std::string(1100, 'a') + "/basefind.exe"}, plainEnv,
       "The program path is too long to search for the installation.\n"},
      {"over-long directory to search", {"/" + std::string(600, 'a') + "/basefind.exe"}, plainEnv,
       "The program path is too long to search for the installation.\n"},
      {"over-long QUORVEL_INSTALL_DIR", {"/elsewhere/prog"},
       {"PATH=/bin", "QUORVEL_INSTALL_DIR=/" + std::string(600, 'q')},
       "QUORVEL_INSTALL_DIR is too long to search for the installation.\n"},
  };
  for (const auto &e : errors) {
    SCOPED_TRACE(e.what);
    ChildRequest child;
    child.argv = e.argv;
    child.env = e.env;
    RunResult result = run(child);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, e.err);
  }
}

TEST_F(BasefindTool, OverLongPathEntryIsPassedOver) {
  std::string env = "PATH=/" + std::string(2000, 'p') + ";{root}/inst/tools/pcb/bin";
  RunResult result = run("basefind.exe", {"-t"}, {env});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, root_ + "/inst/tools/pcb\n");
}

TEST_F(BasefindTool, VeryLongNameIsJoinedWhole) {
  // Far beyond every fixed buffer, within a Windows command line.
  std::string name(30000, 'n');
  RunResult result = run(full, {name});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, root_ + "/inst/share/pcb/" + name + "\n");
}

TEST_F(BasefindTool, UnwritableOutputIsAFailure) {
  ChildRequest child;
  child.argv = {tool(), "-t"};
  child.env = {"PATH=/bin"};
  child.closeStdout = true;
  EXPECT_EQ(run(child).status, 1);
}

TEST_F(BasefindTool, DeletedWorkingDirectoryGivesNoPath) {
  if (PLPathListSeparator == ';')
    GTEST_SKIP() << "Windows does not remove a process's working directory";
  // A shell enters the directory, removes it and then becomes the tool.
  makeDir("gone/tools/T");
  ChildRequest child;
  child.program = "/bin/bash";
  child.argv = {"bash", "-c", "cd \"$1\" && rmdir \"$1\" && exec -a \"$2\" \"$3\"",
               "bash", path("gone/tools/T"), path("elsewhere/prog"), tool()};
  child.env = {"PATH=/bin"};
  RunResult result = run(child);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "getwd error\n");
}

}  // namespace
