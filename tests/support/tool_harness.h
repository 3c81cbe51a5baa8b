// tool_harness.h - the tool tested as a child process on a real tree: the
// tool installed in a temporary tree, rows that say how it is started and
// what it must answer, and the one way the tests start it.
//
// The tree, below path(""), before a test lays out more (makeTree):
//   inst/tools/pcb/bin/basefind.exe   the tool, installed as type pcb
//   inst/share/pcb/                   its share directory
//   elsewhere/                        outside every installation
//   outside/prog                      a copy of the tool outside every installation
//   work/tools/T/                     a working directory in a tools tree
//
// A test is a table of rows:
//   makeTree({linkAt("ubin/bf", "{root}/inst/tools/pcb/bin/basefind.exe")});
//   expectAll({
//       {"a link of another name", "{root}/ubin/bf", {"-t"}, plainEnvironment(), "", 0,
//        "{root}/inst/tools/pcb\n"},
//       {"a bare name without PATH", "basefind", {}, {}, "", 2, "",
//        "Unable to get the PATH environment variable.\n"},
//       {.what = "from a removed working directory", .argv0 = "bin/basefind.exe",
//        .cwd = "gone/tools/T", .status = 1, .err = "getwd error\n", .cwdRemoved = true},
//   });
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/subprocess.h"
#include "support/temp_tree.h"

namespace qvtest {

// The "HOME" a child gets when its environment names no home-directory
// variable ("HOME", "HOMEDRIVE" or "HOMEPATH"): a POSIX user's, written
// with '/'.
inline const std::string defaultHome = "HOME=/home/tester";
// An entry of a child's environment meaning: no home-directory variable at
// all, not even defaultHome.  The entry itself is left out.
inline const std::string noHome = "HOME";

// An environment of a "PATH" of the usual directories, written with the
// host's separator between entries.
std::vector<std::string> plainEnvironment();

// One start of the tool and what it must answer.  Every text may hold
// placeholders (placeholders.h), expanded when the row runs.
struct ToolRow {
  std::string what = "";                      // the row's trace
  std::optional<std::string> argv0 = "";      // argv[0]; nullopt: no argument vector at all
  std::vector<std::string> args = {};         // the arguments after argv[0]
  std::vector<std::string> env = plainEnvironment(); // the whole environment, but for
                                                     // defaultHome (see ToolHarness::runChild)
  std::string cwd = "";                       // working directory: below the tree unless
                                              // absolute; "" the tree's root
  int status = 0;                             // expected exit status
  std::string out = "";                       // expected standard output
  std::string err = "";                       // expected standard error
  std::string program = "";                   // the file run: below the tree unless absolute;
                                              // "" the file a shell runs for argv0 (fileRun)
  bool cwdRemoved = false;                    // the working directory is made, then removed
                                              // before the tool starts (POSIX hosts)
};

class ToolHarness : public TempTree {
protected:
  // built: the program installed as the tool.
  explicit ToolHarness(std::string built = BASEFIND_EXE) : built_(std::move(built)) {}
  void SetUp() override;

  // Full path of the installed tool.
  std::string tool() const;
  // A copy of the tool outside every installation: what runs when a row's
  // argv[0] names no file (a launcher's display name, a removed working
  // directory), so that the system's record of the running program leads
  // nowhere and the fallbacks decide.
  std::string outsideTool() const;
  // The file a shell runs for argv0 in cwd with env's "PATH": argv0 itself
  // when it holds a separator, else the first entry holding the name as
  // written, then with ".exe"; outsideTool() when there is no such file.
  std::string fileRun(const std::string &argv0, const std::string &cwd,
                      const std::vector<std::string> &env) const;

  // The child that runs the row (its placeholders expanded): the file a
  // shell runs for its argv[0] unless the row names one; extraEnv joins its
  // environment.
  ChildRequest requestFor(const ToolRow &row,
                          const std::vector<std::string> &extraEnv = {}) const;
  // Runs the row as a child, as requestFor makes it.
  RunResult run(const ToolRow &row, const std::vector<std::string> &extraEnv = {}) const;
  // Runs each row and checks its exit status, standard output and standard
  // error, and that no signal ended it; every failure names its row.
  void expectAll(const std::vector<ToolRow> &rows) const;

  // Runs request as a child, completed for the tree: an empty program is
  // the installed tool; a working directory that starts with neither a
  // separator nor a drive lies below the tree ("" is its root); the
  // environment gets defaultHome unless it names a home-directory variable.
  RunResult runChild(ChildRequest request) const;

private:
  RunResult runInRemovedDirectory(const ChildRequest &child) const;

  std::string built_;
};

}  // namespace qvtest
