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
#include "support/text.h"
#include "support/tool_harness.h"

namespace fs = std::filesystem;

namespace {

using qvtest::backslashed;
using qvtest::dirAt;
using qvtest::fileAt;
using qvtest::noHome;
using qvtest::toolAt;
using qvtest::ToolRow;

const char notWindows[] = "drive letters and Windows command lines exist only on Windows";

// The environment of a Windows session with no "HOME".
const std::vector<std::string> sessionEnv = {
    "PATH=C:\\windows\\system32;C:\\windows", "HOMEDRIVE=C:", "HOMEPATH=\\users\\tester"};

class WindowsTool : public qvtest::ToolHarness {
protected:
  void SetUp() override {
    if (!qvtest::onWindows())
      GTEST_SKIP() << notWindows;
    ToolHarness::SetUp();
    ASSERT_TRUE(root_.size() > 3 && root_[1] == ':' && root_[2] == '/')
        << "the temporary tree is not on a drive: " << root_;
    makeTree({fileAt("m/share/T/sub/env.txt", "X=1\n")});
  }
};

TEST_F(WindowsTool, FindsTheInstallationFromEveryWayOfStarting) {
  const std::vector<ToolRow> rows = {
      {"full path with '\\'", "{winroot}\\inst\\tools\\pcb\\bin\\basefind.exe", {"-t", "bin"},
       sessionEnv, "", 0, "{winroot}\\inst\\tools\\pcb\\bin\n"},
      {"full path with '/'", "{root}/inst/tools/pcb/bin/basefind.exe", {"x"}, sessionEnv, "",
       0, "{root}/inst/share/pcb/x\n"},
      // Its last '/' comes before all the '\': the walk starts at the last
      // separator of either kind, so the locator beside it is found.
      {"'/' after the drive, '\\' after that", "{mixed}\\inst\\tools\\pcb\\bin\\basefind.exe",
       {"x"}, sessionEnv, "", 0, "{winroot}\\inst\\share\\pcb\\x\n"},
      {"upper-case spelling of the path", "{ROOT}\\INST\\TOOLS\\PCB\\BIN\\BASEFIND.EXE", {"-t"},
       sessionEnv, "", 0, "{ROOT}\\INST\\tools\\PCB\n"},
      {"bare name on a PATH with drive letters", "basefind", {"-t"},
       {"PATH=C:\\nowhere;{winroot}\\inst\\tools\\pcb\\bin;Z:\\usr\\bin", "HOMEDRIVE=C:",
        "HOMEPATH=\\users\\tester"},
       "", 0, "{winroot}\\inst\\tools\\pcb\n"},
      {"bare name with .exe, PATH entry ending in '\\'", "basefind.exe", {"x"},
       {"PATH={winroot}\\inst\\tools\\pcb\\bin\\", "HOMEDRIVE=C:"}, "",
       0, "{winroot}\\inst\\share\\pcb\\x\n"},
      // Windows names the variable Path; its names are not case-sensitive.
      {"bare name on Path", "basefind", {"-t"},
       {"Path={winroot}\\inst\\tools\\pcb\\bin", noHome}, "", 0, "{winroot}\\inst\\tools\\pcb\n"},
      {"relative path with '\\'", "bin\\basefind.exe", {"-t", "x"}, sessionEnv,
       "inst/tools/pcb", 0, "{winroot}\\inst\\tools\\pcb\\x\n"},
      {"relative path with '/'", "tools/pcb/bin/basefind.exe", {}, sessionEnv, "inst",
       0, "{root}/inst/share/pcb\n"},
      // The drive's current directory is the working directory here.
      {"drive-relative path", "{drive}inst\\tools\\pcb\\bin\\basefind.exe", {"x"}, sessionEnv,
       "", 0, "{winroot}\\inst\\share\\pcb\\x\n"},
  };
  expectAll(rows);
}

TEST_F(WindowsTool, FallsBackOnTheVariablesThenTheWorkingDirectory) {
  const std::string prog = "{winroot}\\elsewhere\\prog.exe";
  const std::vector<ToolRow> rows = {
      {"QUORVEL_INSTALL_DIR on a drive", prog, {"x"},
       {"PATH=C:\\windows", "QUORVEL_INSTALL_DIR=C:\\q\\tools\\A", noHome}, "",
       0, "C:\\q\\share\\A\\x\n"},
      {"QUORVEL_INSTALL_DIR ending in '\\'", prog, {"-t"},
       {"PATH=C:\\windows", "QUORVEL_INSTALL_DIR=C:\\q\\tools\\A\\", noHome}, "",
       0, "C:\\q\\tools\\A\n"},
      // The root keeps its separator: C:\, not the drive's current directory.
      {"QUORVEL_INSTALL_DIR at the top of a drive", prog, {},
       {"PATH=C:\\windows", "QUORVEL_INSTALL_DIR=C:\\tools\\A", noHome}, "", 0, "C:\\share\\A\n"},
      {"MORENV naming a file", prog, {"x"},
       {"PATH=C:\\windows", "MORENV={winroot}\\m\\share\\T\\sub\\env.txt", noHome}, "",
       0, "{winroot}\\m\\share\\T\\x\n"},
      {"MORENV naming a directory is ignored", prog, {"x"},
       {"PATH=C:\\windows", "MORENV={winroot}\\m\\share\\T\\sub", noHome}, "work/tools/T",
       0, "{winroot}\\work\\share\\T\\x\n"},
      {"working directory", prog, {"-t", "x"}, sessionEnv, "work/tools/T",
       0, "{winroot}\\work\\tools\\T\\x\n"},
      {"bare name not on PATH", "basefind", {}, sessionEnv, "work/tools/T",
       0, "{winroot}\\work\\share\\T\n"},
  };
  expectAll(rows);
}

// Where the program really is: a name typed in the tool's own folder, which
// cmd.exe runs before looking in "PATH", and a launcher's display name name
// no file the locator can find from argv[0]; the system's record of the
// running program does.
TEST_F(WindowsTool, AnswersFromTheSystemsRecordOfTheRunningProgram) {
  const std::string tool = "inst/tools/pcb/bin/basefind.exe";
  const std::vector<ToolRow> rows = {
      {"a name typed in the tool's own folder, not on PATH", "basefind", {"-t"}, sessionEnv,
       "inst/tools/pcb/bin", 0, "{winroot}\\inst\\tools\\pcb\n", "", tool},
      {"a launcher's display name", "PCB Locate", {"-t", "bin"}, sessionEnv, "work/tools/T", 0,
       "{winroot}\\inst\\tools\\pcb\\bin\n", "", tool},
      {"outside every installation the working directory decides", "PCB Locate", {"-t"},
       sessionEnv, "work/tools/T", 0, "{winroot}\\work\\tools\\T\n"},
  };
  expectAll(rows);
}

// A start on a share: the walk stops at the share's root, \\server\share\,
// and never probes \\server\x, \\x or the working drive's root, where
// another installation may sit.  The share cannot be reached here; the
// system's record of the running program decides.
TEST_F(WindowsTool, AShareIsARootTheWalkStopsAt) {
  const std::string share = "\\\\nohost\\share";
  const ToolRow row = {"a start on a share that cannot be reached",
                       share + "\\inst\\tools\\pcb\\bin\\basefind.exe", {"-t"}, sessionEnv, "", 0,
                       "{winroot}\\inst\\tools\\pcb\n", "", "inst/tools/pcb/bin/basefind.exe"};
  qvtest::RunResult traced = run(row, {"QUORVEL_TRACE=1"});
  EXPECT_EQ(traced.out, expand(row.out));
  EXPECT_EQ(traced.status, 0);
  for (const std::string &probe : {share + "\\inst\\basefind.exe", share + "\\basefind.exe",
                                   share + "\\pcb\\bin\\basefind.exe"})
    EXPECT_NE(traced.err.find("probe \"" + probe + "\": not found"), std::string::npos)
        << probe << " in\n" << traced.err;
  for (const char *beyond : {"probe \"\\\\nohost\\basefind.exe\"",
                                    "probe \"\\\\nohost\\pcb", "probe \"\\\\basefind.exe\"",
                                    "probe \"\\basefind.exe\"", "probe \"C:\\basefind.exe\""})
    EXPECT_EQ(traced.err.find(beyond), std::string::npos) << beyond << " in\n" << traced.err;
  EXPECT_NE(traced.err.find("from the system's record of the running program"),
            std::string::npos)
      << traced.err;
}

// "PATH" as the command shell reads it: an entry in double quotes is the
// folder without them, and an empty entry, a trailing one included, is
// skipped (never the current drive's root, "/basefind.exe").  The system's
// record would give the same answers, so the trace shows which way each
// was found.
TEST_F(WindowsTool, ReadsPathAsTheCommandShellDoes) {
  const std::string tool = "inst/tools/pcb/bin/basefind.exe";
  struct Row {
    ToolRow row;
    std::vector<std::string> present, absent; // in the trace
  };
  const std::vector<Row> rows = {
      {{"a quoted entry", "basefind", {"-t"},
        {"PATH=\"{winroot}\\inst\\tools\\pcb\\bin\";C:\\other", "HOMEDRIVE=C:"}, "", 0,
        "{winroot}\\inst\\tools\\pcb\n", "", tool},
       {"PATH candidate \"{winroot}\\inst\\tools\\pcb\\bin/basefind.exe\": found",
        "is the running program"},
       {"system's record"}},
      {{"a ';' inside quotes", "basefind", {"-t"},
        {"PATH=C:\\nothing;\"{winroot}\\inst\\tools\\pcb\\bin;\"", "HOMEDRIVE=C:"}, "", 0,
        "{winroot}\\inst\\tools\\pcb\n", "", tool},
       {"PATH candidate \"{winroot}\\inst\\tools\\pcb\\bin;/basefind.exe\": not found"},
       {}},
      {{"empty entries, a trailing one", "basefind", {"-t"},
        {"PATH=;C:\\nothing;;", "HOMEDRIVE=C:"}, "", 0, "{winroot}\\inst\\tools\\pcb\n", "",
        tool},
       {"PATH candidate \"C:\\nothing/basefind.exe\": not found",
        "no PATH entry holds the program"},
       {"PATH candidate \"/basefind.exe\"", "PATH candidate \"basefind.exe\""}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.row.what);
    qvtest::RunResult traced = run(row.row, {"QUORVEL_TRACE=1"});
    EXPECT_EQ(traced.out, expand(row.row.out));
    EXPECT_EQ(traced.status, 0);
    for (const std::string &line : row.present)
      EXPECT_NE(traced.err.find(expand(line)), std::string::npos) << line << " in\n" << traced.err;
    for (const std::string &line : row.absent)
      EXPECT_EQ(traced.err.find(expand(line)), std::string::npos) << line << " in\n" << traced.err;
  }
}

// Untidy start paths and "PATH" entries are made full before the walk, a
// relative "MORENV" is read against the working directory, and a directory
// is never a program.
TEST_F(WindowsTool, TidiesPathsAndPassesOverDirectories) {
  makeTree({dirAt("inst/tools/other"), dirAt("dirprog/basefind.exe"),
            fileAt("inst/share/pcb/doc/env.cfg", "X=1\n")});
  const std::vector<ToolRow> rows = {
      {"a wrapper's dot-dot", "{winroot}\\inst\\tools\\other\\..\\pcb\\bin\\basefind.exe",
       {"-t"}, sessionEnv, "", 0, "{winroot}\\inst\\tools\\pcb\n"},
      {"a dot component", "{winroot}\\inst\\tools\\pcb\\.\\bin\\basefind.exe", {"-t", "bin"},
       sessionEnv, "", 0, "{winroot}\\inst\\tools\\pcb\\bin\n"},
      {"a PATH entry with doubled separators", "basefind.exe", {"-t", "bin"},
       {"PATH={winroot}\\inst\\tools\\pcb\\bin\\\\", "HOMEDRIVE=C:"}, "",
       0, "{winroot}\\inst\\tools\\pcb\\bin\n"},
      {"a relative MORENV", "{winroot}\\elsewhere\\prog.exe", {},
       {"PATH=C:\\windows", "MORENV=doc\\env.cfg"}, "inst/share/pcb",
       0, "{winroot}\\inst\\share\\pcb\n"},
      {"a directory named basefind.exe on an earlier PATH entry", "basefind", {},
       {"PATH={winroot}\\dirprog;{winroot}\\inst\\tools\\pcb\\bin", "HOMEDRIVE=C:"}, "",
       0, "{winroot}\\inst\\share\\pcb\n"},
  };
  expectAll(rows);
}

// A type directory with no separator of its own: it is made full against
// the working directory ({root}/elsewhere/T, so the root is {root}) and
// written in the style of the home directory text, which comes from
// "HOMEDRIVE" and "HOMEPATH" when "HOME" is unset, and is "\" when
// "HOMEDRIVE" is unset too.
TEST_F(WindowsTool, HomeVariablesChooseTheStyleOfAnUnstyledRoot) {
  const std::string prog = "{winroot}\\elsewhere\\prog.exe";
  const std::vector<ToolRow> rows = {
      {"HOMEDRIVE and HOMEPATH with '\\'", prog, {},
       {"PATH=C:\\windows", "QUORVEL_INSTALL_DIR=T", "HOMEDRIVE=C:", "HOMEPATH=\\users\\tester"},
       "elsewhere", 0, "{winroot}\\share\\T\n"},
      {"HOMEDRIVE and HOMEPATH with '/'", prog, {},
       {"PATH=C:\\windows", "QUORVEL_INSTALL_DIR=T", "HOMEDRIVE=C:", "HOMEPATH=/users/tester"},
       "elsewhere", 0, "{root}/share/T\n"},
      {"HOME before them", prog, {},
       {"PATH=C:\\windows", "QUORVEL_INSTALL_DIR=T", "HOME=/home/tester", "HOMEDRIVE=C:",
        "HOMEPATH=\\users\\tester"},
       "elsewhere", 0, "{root}/share/T\n"},
      {"no home variable at all", prog, {}, {"PATH=C:\\windows", "QUORVEL_INSTALL_DIR=T", noHome},
       "elsewhere", 0, "{winroot}\\share\\T\n"},
  };
  expectAll(rows);
}

// Names as Windows users give them: blanks, letters beyond ASCII (the
// executables select the UTF-8 code page, so the runtime's byte-string
// calls take UTF-8).
TEST_F(WindowsTool, FindsAnInstallationWhoseNameIsNotAscii) {
  const std::string suite = "Prögram Fïles/Ωmega suite €";
  makeTree({toolAt(suite + "/tools/pcb/bin/basefind.exe"), dirAt(suite + "/share/pcb"),
            dirAt(suite + "/tools/pcb/bin/日本")});
  const std::string win = "{winroot}\\" + backslashed(suite);
  std::vector<ToolRow> rows = {
      {"full path", win + "\\tools\\pcb\\bin\\basefind.exe", {"fïle"}, sessionEnv, "",
       0, win + "\\share\\pcb\\fïle\n"},
      {"bare name on PATH", "basefind", {"-t", "bin"},
       {"PATH=C:\\windows;" + win + "\\tools\\pcb\\bin", "HOMEDRIVE=C:"}, "",
       0, win + "\\tools\\pcb\\bin\n"},
      {"a program below bin", win + "\\tools\\pcb\\bin\\日本\\prog.exe", {}, sessionEnv, "",
       0, win + "\\share\\pcb\n"},
      {"working directory", "{winroot}\\elsewhere\\prog.exe", {"-t"}, sessionEnv,
       suite + "/tools/pcb", 0, win + "\\tools\\pcb\n"},
  };
  for (ToolRow &row : rows)
    row.program = suite + "/tools/pcb/bin/basefind.exe";
  expectAll(rows);
}

// The tool built without the manifest runs in the system's ANSI code page
// (1252 under Wine, as on a Western European Windows): a name that page
// holds is answered in it, byte for byte as the C runtime hands names over;
// a name it cannot hold is refused with a line that says to link the
// manifest, never answered with a name altered to fit.
class WithoutTheManifest : public qvtest::ToolHarness {
protected:
  WithoutTheManifest() : ToolHarness(qvtest::onWindows() ? BASEFIND_ANSI_EXE : BASEFIND_EXE) {}
  void SetUp() override {
    if (!qvtest::onWindows())
      GTEST_SKIP() << notWindows;
    ToolHarness::SetUp();
  }
};

TEST_F(WithoutTheManifest, AnswersInTheCodePageOrRefuses) {
  const std::string held = "J\xc3\xbcrgen", heldInPage = "J\xfcrgen";  // Jürgen
  const std::string unheld = "Micha\xc5\x82 \xe6\x9d\x8e";            // Michał 李
  makeTree({toolAt(held + "/inst/tools/pcb/bin/basefind.exe", BASEFIND_ANSI_EXE),
            dirAt(held + "/inst/share/pcb"),
            toolAt(unheld + "/inst/tools/pcb/bin/basefind.exe", BASEFIND_ANSI_EXE),
            dirAt(unheld + "/inst/share/pcb")});
  const std::string refused =
      "basefind: the path of the running program cannot be written in the code page this "
      "program takes its texts in, so no installation is answered\n"
      "hint: link the UTF-8 manifest into the program (quorvel_add_utf8_manifest in CMake), "
      "or install where every folder's name is in that code page\n";
  std::vector<ToolRow> rows = {
      {"a name the code page holds", "{winroot}\\" + held + "\\inst\\tools\\pcb\\bin\\basefind.exe",
       {"x"}, sessionEnv, "", 0, "{winroot}\\" + heldInPage + "\\inst\\share\\pcb\\x\n"},
      {"the same, from its tools folder", "bin\\basefind.exe", {"-t"}, sessionEnv,
       held + "/inst/tools/pcb", 0, "{winroot}\\" + heldInPage + "\\inst\\tools\\pcb\n"},
      {"a name it cannot hold", "{winroot}\\" + unheld + "\\inst\\tools\\pcb\\bin\\basefind.exe",
       {"x"}, sessionEnv, "", 2, "", refused},
  };
  rows[0].program = rows[1].program = held + "/inst/tools/pcb/bin/basefind.exe";
  rows[2].program = unheld + "/inst/tools/pcb/bin/basefind.exe";
  expectAll(rows);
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
  std::vector<ToolRow> rows = {
      {"full path with '\\'", "C:\\tools\\pcb\\bin\\basefind.exe", {"x"}, sessionEnv, "C:/",
       0, "C:\\share\\pcb\\x\n"},
      {"tools tree", "C:\\tools\\pcb\\bin\\basefind.exe", {"-t"}, sessionEnv, "C:/",
       0, "C:\\tools\\pcb\n"},
      {"full path with '/'", "C:/tools/pcb/bin/basefind.exe", {}, sessionEnv, "C:/",
       0, "C:/share/pcb\n"},
      {"bare name on PATH", "basefind", {"-t", "bin"},
       {"PATH=C:\\windows;C:\\tools\\pcb\\bin", "HOMEDRIVE=C:", "HOMEPATH=\\users\\tester"}, "C:/",
       0, "C:\\tools\\pcb\\bin\n"},
      {"relative path", "bin\\basefind.exe", {"x"}, sessionEnv, "C:/tools/pcb",
       0, "C:\\share\\pcb\\x\n"},
      // Another program of the suite finds the locator on its way up.
      {"another program below tools", "C:\\tools\\cad\\bin\\prog.exe", {"-t"}, sessionEnv, "C:/",
       0, "C:\\tools\\pcb\n"},
  };
  for (ToolRow &row : rows)
    row.program = "C:/tools/pcb/bin/basefind.exe";
  expectAll(rows);
}

}  // namespace
