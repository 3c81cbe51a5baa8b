// installation.h - the tool installed in a temporary tree, and the one way
// the tests start it: as a child with an exact argv, an environment that
// gets one default home, and a working directory.
//
// The tree, below path(""):
//   inst/tools/pcb/bin/basefind.exe   the tool, installed as type pcb
//   inst/share/pcb/                   its share directory
//   elsewhere/                        outside every installation
//   work/tools/T/                     a working directory in a tools tree
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/subprocess.h"
#include "support/temp_tree.h"

namespace qvtest {

// The home a child gets when its environment names none (no "HOME",
// "HOMEDRIVE" or "HOMEPATH"): a POSIX user's, written with '/'.
inline const std::string defaultHome = "HOME=/home/tester";
// An entry of a child's environment meaning: no home variable at all, not
// even the default.  The entry itself is left out.
inline const std::string noHome = "HOME";

// An environment of a "PATH" of the usual directories, written with the
// host's separator between entries.
std::vector<std::string> plainEnvironment();

class Installation : public TempTree {
protected:
  // built: the program installed as the tool.
  explicit Installation(std::string built = BASEFIND_EXE) : built_(std::move(built)) {}
  void SetUp() override;

  // Full path of the installed tool.
  std::string tool() const;

  // Runs request as a child, completed for the tree: an empty program is
  // the installed tool; a working directory that starts with neither a
  // separator nor a drive lies below the tree ("" is its root); the
  // environment gets defaultHome unless it names a home variable.
  RunResult run(ChildRequest request) const;
  // Runs the installed tool as argv0 with args.
  RunResult runTool(const std::string &argv0, const std::vector<std::string> &args,
                    const std::vector<std::string> &env, const std::string &cwd = "") const;

private:
  std::string built_;
};

}  // namespace qvtest
