// help_test.cpp - basefind --help and --version, run as a child process:
// they count only as the first argument, need no installation, and go to
// standard output; anywhere else they, like every other argument, are names.
#include <filesystem>
#include <string>
#include <vector>

#include "quorvel/version.h"
#include "support/host.h"
#include "support/tool_harness.h"

namespace {

using qvtest::ChildRequest;
using qvtest::RunResult;

// Adds two shorthands to the harness: runTool varies the program name, arguments and environment,
// and runWith fixes the first and last of these so that a test gives arguments only.
class HelpAndVersion : public qvtest::ToolHarness {
protected:
  RunResult runTool(const std::string &argv0, const std::vector<std::string> &args,
                    const std::vector<std::string> &env) const {
    // Only the inputs are set; the row's expectations keep their defaults, so each test checks the
    // returned result itself.
    return run(qvtest::ToolRow{.argv0 = argv0, .args = args, .env = env});
  }
  // The tool started by its full path with args, in the plain environment.
  RunResult runWith(const std::vector<std::string> &args) const {
    return runTool(tool(), args, qvtest::plainEnvironment());
  }
};

// The macro must be a string literal, as it is joined to its neighbours at compile time. The
// newline counts, because the output is compared whole.
const std::string version = "basefind " QUORVEL_VERSION_STRING "\n";

TEST_F(HelpAndVersion, FirstArgumentAsksForThem) {
  // One plain run supplies the reference text, so the rows below prove only that the other forms
  // print the same; UsageSaysWhatAUserNeeds checks the content.
  const std::string usage = runWith({"--help"}).out;
  struct Case {
    const char *what;
    std::string argv0;
    std::vector<std::string> args;
    std::vector<std::string> env;
    // A reference, so a row must name a string that outlives the table, as usage and version do; a
    // literal here would leave it dangling once the vector is built.
    const std::string &out;
  };
  const auto plainEnv = qvtest::plainEnvironment();
  const std::vector<Case> cases = {
      {"help", tool(), {"--help"}, plainEnv, usage},
      {"help, the rest ignored", tool(), {"--help", "-t", "x"}, plainEnv, usage},
      {"help before version", tool(), {"--help", "--version"}, plainEnv, usage},
      {"version", tool(), {"--version"}, plainEnv, version},
      {"version before help", tool(), {"--version", "--help"}, plainEnv, version},
      // The search would end with status 2 here; they do not search.
      {"help with no PATH to search", "basefind", {"--help"}, {}, usage},
      {"version with no program name", "", {"--version"}, plainEnv, version},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    RunResult result = runTool(c.argv0, c.args, c.env);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }
}

TEST_F(HelpAndVersion, UsageSaysWhatAUserNeeds) {
  RunResult result = runWith({"--help"});
  // rfind from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(result.out.rfind("Usage: basefind [-t | -s] [name]\n", 0), 0u) << result.out;
  for (const char *needed : {"-t ", "-s ", "--version", "PATH", "QUORVEL_INSTALL_DIR", "MORENV",
                             "QUORVEL_TRACE", "HOME", "Exit status: 0", "1 no path",
                             "2 the search", "man basefind"}) {
    SCOPED_TRACE(needed);
    EXPECT_NE(result.out.find(needed), std::string::npos) << result.out;
  }
  // Lines that fit a terminal.
  size_t start = 0;
  // Each pass measures one line without its newline: for "ab\ncd\n" the first has start 0 and end
  // 2, length 2, and the next starts at 3.
  for (size_t end; (end = result.out.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 79u) << result.out.substr(start, end - start);
}

TEST_F(HelpAndVersion, ElsewhereTheyAreNames) {
  struct Case {
    std::vector<std::string> args;
    std::string out;  // below the installation's root
  };
  // The first three rows put the option second, even after an empty argument; the rest show that
  // only the exact spelling counts, so matching by prefix or ignoring case would fail here.
  const std::vector<Case> cases = {
      {{"-t", "--help"}, "/inst/tools/pcb/--help"},
      {{"x", "--version"}, "/inst/share/pcb/--version"},
      {{"", "--help"}, "/inst/share/pcb/--help"},
      {{"-h"}, "/inst/share/pcb/-h"},
      {{"-help"}, "/inst/share/pcb/-help"},
      {{"--HELP"}, "/inst/share/pcb/--HELP"},
      {{"--help=1"}, "/inst/share/pcb/--help=1"},
      {{"--helpx"}, "/inst/share/pcb/--helpx"},
      {{"--versions"}, "/inst/share/pcb/--versions"},
      {{"-V"}, "/inst/share/pcb/-V"},
      {{"-x"}, "/inst/share/pcb/-x"},
      {{"--"}, "/inst/share/pcb/--"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.args.back());
    RunResult result = runWith(c.args);
    EXPECT_EQ(result.out, root_ + c.out + "\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }
}

TEST_F(HelpAndVersion, UnwritableOutputIsAFailure) {
  for (const char *first : {"--help", "--version"}) {
    SCOPED_TRACE(first);
    ChildRequest child;
    child.argv = {tool(), first};
    child.env = qvtest::plainEnvironment();
    child.closeStdout = true;
    EXPECT_EQ(runChild(child).status, 1);
  }
}

TEST_F(HelpAndVersion, AFullStandardOutputSaysWhy) {
  if (qvtest::onWindows() || !std::filesystem::exists("/dev/full"))
    GTEST_SKIP() << "needs /dev/full";
  // A std::string, so that == below compares text and + can build the expected message.
  for (std::string first : {"usage", "version"}) {
    SCOPED_TRACE(first);
    ChildRequest child;
    child.program = "/bin/sh";
    // The shell takes the operands after the script as $0 and $1, so the tool's path needs no
    // quoting of its own. With exec the tool replaces the shell, and the status checked is the
    // tool's.
    child.argv = {"sh", "-c", "exec \"$0\" \"$1\" >/dev/full", tool(),
                  first == "usage" ? "--help" : "--version"};
    child.env = {"PATH=/bin"};
    RunResult result = runChild(child);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "The " + first + " cannot be written to standard output: No space left on device.\n");
  }
}

}  // namespace
