// windows_tool_test.cpp - basefind started as Windows starts programs: a
// chosen argv[0] (bare name, relative, drive-relative or full path with
// either separator), a chosen working directory and an exact environment
// ("PATH" with ';' and drive letters, "HOME" unset, "HOMEDRIVE" and
// "HOMEPATH" set, the fallback variables).  Installations at the top of a
// drive and under names that are not ASCII.  Skipped on other systems:
// drive letters mean nothing there.
#include <filesystem>
#include <string>
#include <vector>

#include "support/host.h"
#include "support/installation.h"
#include "support/text.h"

namespace fs = std::filesystem;

namespace {

using qvtest::backslashed;
using qvtest::ChildRequest;
using qvtest::noHome;
using qvtest::replaceAll;
using qvtest::RunResult;
using qvtest::upperCase;

const char notWindows[] = "drive letters and Windows command lines exist only on Windows";

// The environment of a Windows session with no "HOME".
const std::vector<std::string> sessionEnv = {
    "PATH=C:\\windows\\system32;C:\\windows", "HOMEDRIVE=C:", "HOMEPATH=\\users\\tester"};

struct Case {
  const char *what;
  std::string argv0;
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::string cwd;  // relative to the tree; "" its root
  std::string out;  // expected standard output
};

class WindowsTool : public qvtest::Installation {
protected:
  void SetUp() override {
    if (!qvtest::onWindows())
      GTEST_SKIP() << notWindows;
    Installation::SetUp();
    ASSERT_TRUE(root_.size() > 3 && root_[1] == ':' && root_[2] == '/')
        << "the temporary tree is not on a drive: " << root_;
    makeFile("m/share/T/sub/env.txt", "X=1\n");
  }

  // In a text: {root} is the tree's root with '/', {winroot} the same with
  // '\', {ROOT} that upper-cased, {drive} its drive (C:), and {mixed} the
  // root written with '/' after the drive and '\' everywhere else
  // (C:/users\me\...).
  std::string expand(std::string text) const {
    const std::string winRoot = backslashed(root_);
    replaceAll(text, "{root}", root_);
    replaceAll(text, "{winroot}", winRoot);
    replaceAll(text, "{ROOT}", upperCase(winRoot));
    replaceAll(text, "{drive}", root_.substr(0, 2));
    replaceAll(text, "{mixed}", root_.substr(0, 3) + winRoot.substr(3));
    return text;
  }

  // The environment is the case's exactly: a case with no home variable
  // says noHome.
  RunResult run(const std::string &program, const Case &c,
                const std::string &cwd) const {
    ChildRequest child;
    child.program = program;
    child.argv.push_back(expand(c.argv0));
    for (auto &arg : c.args)
      child.argv.push_back(expand(arg));
    for (auto &entry : c.env)
      child.env.push_back(expand(entry));
    child.cwd = cwd;
    return Installation::run(child);
  }

  // Runs each case with its working directory below base.
  void expectAnswers(const std::string &program, const std::vector<Case> &cases,
                     const std::string &base) const {
    for (const auto &c : cases) {
      SCOPED_TRACE(c.what);
      std::string cwd = expand(base);
      if (!c.cwd.empty())
        cwd += (cwd.back() == '/' ? "" : "/") + c.cwd;
      RunResult result = run(program, c, cwd);
      EXPECT_EQ(result.out, expand(c.out));
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(result.status, 0);
    }
  }
};

TEST_F(WindowsTool, FindsTheInstallationFromEveryWayOfStarting) {
  const std::vector<Case> cases = {
      {"full path with '\\'", "{winroot}\\inst\\tools\\pcb\\bin\\basefind.exe", {"-t", "bin"},
       sessionEnv, "", "{winroot}\\inst\\tools\\pcb\\bin\n"},
      {"full path with '/'", "{root}/inst/tools/pcb/bin/basefind.exe", {"x"}, sessionEnv, "",
       "{root}/inst/share/pcb/x\n"},
      // Its last '/' comes before all the '\': the walk starts at the last
      // separator of either kind, so the locator beside it is found.
      {"'/' after the drive, '\\' after that", "{mixed}\\inst\\tools\\pcb\\bin\\basefind.exe",
       {"x"}, sessionEnv, "", "{winroot}\\inst\\share\\pcb\\x\n"},
      {"upper-case spelling of the path", "{ROOT}\\INST\\TOOLS\\PCB\\BIN\\BASEFIND.EXE", {"-t"},
       sessionEnv, "", "{ROOT}\\INST\\tools\\PCB\n"},
      {"bare name on a PATH with drive letters", "basefind", {"-t"},
       {"PATH=C:\\nowhere;{winroot}\\inst\\tools\\pcb\\bin;Z:\\usr\\bin", "HOMEDRIVE=C:",
        "HOMEPATH=\\users\\tester"},
       "", "{winroot}\\inst\\tools\\pcb\n"},
      {"bare name with .exe, PATH entry ending in '\\'", "basefind.exe", {"x"},
       {"PATH={winroot}\\inst\\tools\\pcb\\bin\\", "HOMEDRIVE=C:"}, "",
       "{winroot}\\inst\\share\\pcb\\x\n"},
      // Windows names the variable Path; its names are not case-sensitive.
      {"bare name on Path", "basefind", {"-t"},
       {"Path={winroot}\\inst\\tools\\pcb\\bin", noHome}, "", "{winroot}\\inst\\tools\\pcb\n"},
      {"relative path with '\\'", "bin\\basefind.exe", {"-t", "x"}, sessionEnv,
       "inst/tools/pcb", "{winroot}\\inst\\tools\\pcb\\x\n"},
      {"relative path with '/'", "tools/pcb/bin/basefind.exe", {}, sessionEnv, "inst",
       "{root}/inst/share/pcb\n"},
      // The drive's current directory is the working directory here.
      {"drive-relative path", "{drive}inst\\tools\\pcb\\bin\\basefind.exe", {"x"}, sessionEnv,
       "", "{winroot}\\inst\\share\\pcb\\x\n"},
  };
  expectAnswers(path("inst/tools/pcb/bin/basefind.exe"), cases, "{root}");
}

TEST_F(WindowsTool, FallsBackOnTheVariablesThenTheWorkingDirectory) {
  const std::string prog = "{winroot}\\elsewhere\\prog.exe";
  const std::vector<Case> cases = {
      {"QUORVEL_INSTALL_DIR on a drive", prog, {"x"},
       {"PATH=C:\\windows", "QUORVEL_INSTALL_DIR=C:\\q\\tools\\A", noHome}, "",
       "C:\\q\\share\\A\\x\n"},
      {"QUORVEL_INSTALL_DIR ending in '\\'", prog, {"-t"},
       {"PATH=C:\\windows", "QUORVEL_INSTALL_DIR=C:\\q\\tools\\A\\", noHome}, "",
       "C:\\q\\tools\\A\n"},
      // The root keeps its separator: C:\, not the drive's current directory.
      {"QUORVEL_INSTALL_DIR at the top of a drive", prog, {},
       {"PATH=C:\\windows", "QUORVEL_INSTALL_DIR=C:\\tools\\A", noHome}, "", "C:\\share\\A\n"},
      {"MORENV naming a file", prog, {"x"},
       {"PATH=C:\\windows", "MORENV={winroot}\\m\\share\\T\\sub\\env.txt", noHome}, "",
       "{winroot}\\m\\share\\T\\x\n"},
      {"MORENV naming a directory is ignored", prog, {"x"},
       {"PATH=C:\\windows", "MORENV={winroot}\\m\\share\\T\\sub", noHome}, "work/tools/T",
       "{winroot}\\work\\share\\T\\x\n"},
      {"working directory", prog, {"-t", "x"}, sessionEnv, "work/tools/T",
       "{winroot}\\work\\tools\\T\\x\n"},
      {"bare name not on PATH", "basefind", {}, sessionEnv, "work/tools/T",
       "{winroot}\\work\\share\\T\n"},
  };
  expectAnswers(path("inst/tools/pcb/bin/basefind.exe"), cases, "{root}");
}

// Untidy start paths and "PATH" entries are made full before the walk, a
// relative "MORENV" is read against the working directory, and a directory
// is never a program.
TEST_F(WindowsTool, TidiesPathsAndPassesOverDirectories) {
  makeDir("inst/tools/other");
  makeDir("dirprog/basefind.exe");
  makeFile("inst/share/pcb/doc/env.cfg", "X=1\n");
  const std::vector<Case> cases = {
      {"a wrapper's dot-dot", "{winroot}\\inst\\tools\\other\\..\\pcb\\bin\\basefind.exe",
       {"-t"}, sessionEnv, "", "{winroot}\\inst\\tools\\pcb\n"},
      {"a dot component", "{winroot}\\inst\\tools\\pcb\\.\\bin\\basefind.exe", {"-t", "bin"},
       sessionEnv, "", "{winroot}\\inst\\tools\\pcb\\bin\n"},
      {"a PATH entry with doubled separators", "basefind.exe", {"-t", "bin"},
       {"PATH={winroot}\\inst\\tools\\pcb\\bin\\\\", "HOMEDRIVE=C:"}, "",
       "{winroot}\\inst\\tools\\pcb\\bin\n"},
      {"a relative MORENV", "{winroot}\\elsewhere\\prog.exe", {},
       {"PATH=C:\\windows", "MORENV=doc\\env.cfg"}, "inst/share/pcb",
       "{winroot}\\inst\\share\\pcb\n"},
      {"a directory named basefind.exe on an earlier PATH entry", "basefind", {},
       {"PATH={winroot}\\dirprog;{winroot}\\inst\\tools\\pcb\\bin", "HOMEDRIVE=C:"}, "",
       "{winroot}\\inst\\share\\pcb\n"},
  };
  expectAnswers(path("inst/tools/pcb/bin/basefind.exe"), cases, "{root}");
}

// A type directory with no separator of its own: it is made full against
// the working directory ({root}/elsewhere/T, so the root is {root}) and
// written in the home text's style, which comes from "HOMEDRIVE" and
// "HOMEPATH" when "HOME" is unset, and is "\" when "HOMEDRIVE" is unset too.
TEST_F(WindowsTool, HomeVariablesChooseTheStyleOfAnUnstyledRoot) {
  const std::string prog = "{winroot}\\elsewhere\\prog.exe";
  const std::vector<Case> cases = {
      {"HOMEDRIVE and HOMEPATH with '\\'", prog, {},
       {"PATH=C:\\windows", "QUORVEL_INSTALL_DIR=T", "HOMEDRIVE=C:", "HOMEPATH=\\users\\tester"},
       "elsewhere", "{winroot}\\share\\T\n"},
      {"HOMEDRIVE and HOMEPATH with '/'", prog, {},
       {"PATH=C:\\windows", "QUORVEL_INSTALL_DIR=T", "HOMEDRIVE=C:", "HOMEPATH=/users/tester"},
       "elsewhere", "{root}/share/T\n"},
      {"HOME before them", prog, {},
       {"PATH=C:\\windows", "QUORVEL_INSTALL_DIR=T", "HOME=/home/tester", "HOMEDRIVE=C:",
        "HOMEPATH=\\users\\tester"},
       "elsewhere", "{root}/share/T\n"},
      {"no home variable at all", prog, {}, {"PATH=C:\\windows", "QUORVEL_INSTALL_DIR=T", noHome},
       "elsewhere", "{winroot}\\share\\T\n"},
  };
  expectAnswers(path("inst/tools/pcb/bin/basefind.exe"), cases, "{root}");
}

// Names as Windows users give them: blanks, letters beyond ASCII (the
// executables select the UTF-8 code page, so the runtime's byte-string
// calls take UTF-8).
TEST_F(WindowsTool, FindsAnInstallationWhoseNameIsNotAscii) {
  const std::string suite = "Prögram Fïles/Ωmega suite €";
  installTool(suite + "/tools/pcb/bin/basefind.exe");
  makeDir(suite + "/share/pcb");
  makeDir(suite + "/tools/pcb/bin/日本");
  const std::string win = "{winroot}\\" + backslashed(suite);
  const std::vector<Case> cases = {
      {"full path", win + "\\tools\\pcb\\bin\\basefind.exe", {"fïle"}, sessionEnv, "",
       win + "\\share\\pcb\\fïle\n"},
      {"bare name on PATH", "basefind", {"-t", "bin"},
       {"PATH=C:\\windows;" + win + "\\tools\\pcb\\bin", "HOMEDRIVE=C:"}, "",
       win + "\\tools\\pcb\\bin\n"},
      {"a program below bin", win + "\\tools\\pcb\\bin\\日本\\prog.exe", {}, sessionEnv, "",
       win + "\\share\\pcb\n"},
      {"working directory", "{winroot}\\elsewhere\\prog.exe", {"-t"}, sessionEnv,
       suite + "/tools/pcb", win + "\\tools\\pcb\n"},
  };
  expectAnswers(path(suite + "/tools/pcb/bin/basefind.exe"), cases, "{root}");
}

// An installation whose root is the top of drive C:, made for the test and
// removed afterwards; what was there before is left alone.
class TopOfDrive : public WindowsTool {
protected:
  void SetUp() override {
    WindowsTool::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    for (const char *taken : {"C:/tools/pcb", "C:/share/pcb"})
      if (fs::exists(taken))
        GTEST_SKIP() << taken << " exists already; it is not the test's to change";
    for (const char *dir : {"C:/tools", "C:/tools/pcb", "C:/tools/pcb/bin", "C:/share",
                            "C:/share/pcb"}) {
      std::error_code error;
      if (fs::create_directory(dir, error))
        made_.push_back(dir);
      ASSERT_FALSE(error) << "cannot make " << dir << ": " << error.message();
    }
    fs::copy_file(BASEFIND_EXE, "C:/tools/pcb/bin/basefind.exe");
  }
  void TearDown() override {
    std::error_code ignored;
    if (!made_.empty())
      fs::remove("C:/tools/pcb/bin/basefind.exe", ignored);
    for (auto dir = made_.rbegin(); dir != made_.rend(); ++dir)
      fs::remove(*dir, ignored);
    WindowsTool::TearDown();
  }

  std::vector<std::string> made_;  // directories made here, outermost first
};

TEST_F(TopOfDrive, RootIsTheDriveItself) {
  const std::vector<Case> cases = {
      {"full path with '\\'", "C:\\tools\\pcb\\bin\\basefind.exe", {"x"}, sessionEnv, "",
       "C:\\share\\pcb\\x\n"},
      {"tools tree", "C:\\tools\\pcb\\bin\\basefind.exe", {"-t"}, sessionEnv, "",
       "C:\\tools\\pcb\n"},
      {"full path with '/'", "C:/tools/pcb/bin/basefind.exe", {}, sessionEnv, "",
       "C:/share/pcb\n"},
      {"bare name on PATH", "basefind", {"-t", "bin"},
       {"PATH=C:\\windows;C:\\tools\\pcb\\bin", "HOMEDRIVE=C:", "HOMEPATH=\\users\\tester"}, "",
       "C:\\tools\\pcb\\bin\n"},
      {"relative path", "bin\\basefind.exe", {"x"}, sessionEnv, "tools/pcb",
       "C:\\share\\pcb\\x\n"},
      // Another program of the suite finds the locator on its way up.
      {"another program below tools", "C:\\tools\\cad\\bin\\prog.exe", {"-t"}, sessionEnv, "",
       "C:\\tools\\pcb\n"},
  };
  expectAnswers("C:/tools/pcb/bin/basefind.exe", cases, "C:/");
}

}  // namespace
