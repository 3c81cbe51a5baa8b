// locator_tool_test.cpp - basefind run as a child process where real
// installations start it: through symbolic links, from untidy start paths
// and "PATH" entries, from start directories near the search buffer's
// limit; its trace; a standard output that cannot be written; a file
// system whose inode numbers need 64 bits; a probe the system cannot
// answer.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/host.h"
#include "support/other_users.h"
#include "support/tool_harness.h"

namespace {

namespace fs = std::filesystem;
using qvtest::ChildRequest;
using qvtest::dirAt;
using qvtest::fileAt;
using qvtest::linkAt;
using qvtest::plainEnvironment;
using qvtest::RunResult;
using qvtest::toolAt;
using qvtest::ToolRow;

class LocatorTool : public qvtest::ToolHarness {
protected:
  // The search buffer holds 512 bytes: every level of a start path that
  // fits is probed, the longer probe (pcb\bin\basefind.exe) included, and a
  // longer start path is refused.  For each length L, a start D/s/prog
  // beside the locator's directory D = I/tools/cad/bin, with I deep enough
  // that D/s is L bytes long.
  std::vector<ToolRow> startDirectoriesOfLength(const std::vector<size_t> &lengths) const {
    std::vector<ToolRow> rows;
    for (size_t length : lengths) {
      const std::string below = "/I/tools/cad/bin/s";
      std::string base = "deep" + std::to_string(length);
      // Components of at most 200 bytes above I, to the length wanted.
      for (size_t remaining = length - path(base).size() - below.size(); remaining > 0;) {
        size_t part = std::min<size_t>(remaining, 201);  // its separator included
        if (remaining - part == 1)
          part--;  // leave room for one more separator and name
        base += "/" + std::string(part - 1, 'd');
        remaining -= part;
      }
      installTool(base + "/I/tools/cad/bin/basefind.exe");
      makeDir(base + below);
      const std::string start = path(base + below) + "/prog";
      std::string what = "a start directory of " + std::to_string(path(base + below).size()) +
                         " bytes";
      if (start.size() < 512)
        rows.push_back({what, start, {}, plainEnvironment(), "", 0,
                        path(base) + "/I/share/cad\n", ""});
      else
        rows.push_back({what, start, {}, plainEnvironment(), "", 2, "",
                        "The program path is too long to search for the installation.\n"});
    }
    return rows;
  }
};

const std::string locator = "{root}/inst/tools/pcb/bin/basefind.exe";
// The line after a probe the system could not answer.
const std::string unansweredHint =
    "hint: the system could not say whether this file is there (a loop of symbolic links on the "
    "way, a failing disk or network share): mend that, or start the program by a path that "
    "avoids it\n";
const std::vector<std::string> plainEnv = plainEnvironment();

TEST_F(LocatorTool, FindsTheInstallationThroughLinksAndUntidyPaths) {
  if (qvtest::onWindows())
    GTEST_SKIP() << "symbolic links and POSIX \"PATH\" rules: POSIX hosts";
  // Links as POSIX systems install commands, and as stores share files.
  makeTree({
      linkAt("ubin/basefind.exe", locator),
      linkAt("ubin/bf", locator),
      linkAt("prefix/bin/basefind", "../tools/pcb/bin/basefind.exe"),  // relative, no .exe
      toolAt("prefix/tools/pcb/bin/basefind.exe"),
      toolAt("store/basefind-1.0"),
      linkAt("inst2/tools/pcb/bin/basefind.exe", "{root}/store/basefind-1.0"),
      linkAt("linkedroot", "{root}/inst"),
      linkAt("chain/bf", "{root}/mid/basefind.exe"),
      linkAt("mid/basefind.exe", "../inst/tools/pcb/bin/basefind.exe"),
      linkAt("loop/a", "b"),
      linkAt("loop/b", "a"),
      linkAt("dangling/bf", "{root}/nowhere/basefind.exe"),
      toolAt("out/plain/bin/basefind.exe"),
      dirAt("inst/tools/cad/bin"),
      dirAt("dirprog/basefind.exe"),
      fileAt("inst/share/pcb/doc/env.cfg", "X=1\n"),
  });

  std::vector<ToolRow> rows = {
      // The four link layouts.
      {"a link named basefind.exe on PATH", "basefind.exe", {"-t", "bin"},
       {"PATH=/nonexistent;{root}/ubin"}, "", 0, "{root}/inst/tools/pcb/bin\n", ""},
      {"a link of another name", "{root}/ubin/bf", {"-t", "bin"}, plainEnv, "", 0,
       "{root}/inst/tools/pcb/bin\n", ""},
      {"a link of another name on PATH", "bf", {"-t", "bin"}, {"PATH={root}/ubin"}, "", 0,
       "{root}/inst/tools/pcb/bin\n", ""},
      {"a locator that links outside any installation", "{root}/inst2/tools/pcb/bin/basefind.exe",
       {"-t"}, plainEnv, "", 0, "{root}/inst2/tools/pcb\n", ""},
      {"a root reached through a link keeps its spelling",
       "{root}/linkedroot/tools/pcb/bin/basefind.exe", {"x"}, plainEnv, "", 0,
       "{root}/linkedroot/share/pcb/x\n", ""},
      // An installed command: <prefix>/bin/basefind -> ../tools/pcb/bin/basefind.exe.
      {"an installed command link, relative and without .exe", "basefind", {"-t", "bin"},
       {"PATH={root}/prefix/bin"}, "", 0, "{root}/prefix/tools/pcb/bin\n", ""},
      {"a chain of two links", "{root}/chain/bf", {"-t"}, plainEnv, "", 0,
       "{root}/inst/tools/pcb\n", ""},
      // Links that lead nowhere end the walk; the working directory decides.
      {"a link loop", "{root}/loop/a", {"x"}, plainEnv, "work/tools/T", 0,
       "{root}/work/share/T/x\n", ""},
      {"a dangling link", "{root}/dangling/bf", {"x"}, plainEnv, "work/tools/T", 0,
       "{root}/work/share/T/x\n", ""},
      // A locator that is no link is taken wherever it sits (below a root
      // of the user's own: a root everyone may write to is passed over).
      {"a locator outside any layout", "{root}/out/plain/bin/basefind.exe", {"-t"}, plainEnv, "",
       0, "{root}/tools/plain\n", ""},
      // Untidy start paths and "PATH" entries.
      {"a wrapper's dot-dot", "{root}/inst/tools/cad/../pcb/bin/basefind.exe", {"-t"}, plainEnv, "",
       0, "{root}/inst/tools/pcb\n", ""},
      {"a dot component", "{root}/inst/tools/pcb/./bin/basefind.exe", {"-t", "bin"}, plainEnv, "",
       0, "{root}/inst/tools/pcb/bin\n", ""},
      {"a PATH entry with doubled separators", "basefind.exe", {"-t", "bin"},
       {"PATH={root}/inst/tools/pcb/bin//"}, "", 0, "{root}/inst/tools/pcb/bin\n", ""},
      {"a relative MORENV", "{root}/elsewhere/prog", {}, {"PATH=/bin", "MORENV=doc/env.cfg"},
       "inst/share/pcb", 0, "{root}/inst/share/pcb\n", ""},
      {"a directory named basefind.exe on an earlier PATH entry", "basefind.exe", {},
       {"PATH={root}/dirprog;{root}/inst/tools/pcb/bin"}, "", 0, "{root}/inst/share/pcb\n", ""},
      {"a trailing ':' in PATH is the working directory", "basefind", {"-t"},
       {"PATH=/nonexistent;"}, "inst/tools/pcb/bin", 0, "{root}/inst/tools/pcb\n", ""},
  };
  std::vector<size_t> lengths;
  for (size_t length = 480; length <= 500; length++)
    lengths.push_back(length);
  lengths.insert(lengths.end(), {506, 507});  // start paths of 511 and 512 bytes
  for (const ToolRow &row : startDirectoriesOfLength(lengths))
    rows.push_back(row);
  expectAll(rows);
}

// Where the program really is, however it was started: the file the shell
// ran, links on any component of its path, and the system's record of the
// running program when argv[0] leads nowhere or to another file.  Each row
// runs the file a shell would run (or, for a launcher's display name, the
// program named).
TEST_F(LocatorTool, AnswersFromWhereTheProgramReallyIs) {
  if (qvtest::onWindows())
    GTEST_SKIP() << "symbolic links and POSIX \"PATH\" rules: POSIX hosts";
  makeTree({
      // Two installations; the first reached through its installed command.
      toolAt("a/tools/pcb/bin/basefind.exe"),
      linkAt("a/bin/basefind", "../tools/pcb/bin/basefind.exe"),
      toolAt("b/tools/pcb/bin/basefind.exe"),
      // Folders linked into the installation from a home directory.
      linkAt("h/u/pcbbin", "{root}/inst/tools/pcb/bin"),
      linkAt("h/u/pcb", "{root}/inst/tools/pcb"),
      linkAt("h/u/apps/bin", "../../../inst/tools/pcb/bin"),
      linkAt("h/u/up2", "{root}/inst/tools"),
      // Another program of the suite, its folder linked.
      toolAt("inst/tools/cad/bin/prog"),
      linkAt("cadbin", "{root}/inst/tools/cad/bin"),
      // A relative file link below a relative folder link: the target is
      // read where the link really is (s/phys/deep/bin), which leads to
      // s/inst; read against the spelling s/alias/bin it would be the
      // tree's own inst.
      dirAt("s/phys/deep/bin"),
      linkAt("s/alias", "phys/deep"),
      linkAt("s/phys/deep/bin/basefind", "../../../inst/tools/pcb/bin/basefind.exe"),
      toolAt("s/inst/tools/pcb/bin/basefind.exe"),
      // A chain through a folder link, then a file link whose relative
      // target, read against the spelling c1/c2/c3/fl, would be c1/c2's
      // installation.
      linkAt("c1/c2/c3/fl", "{root}/x/flreal"),
      linkAt("x/flreal/bf", "../../inst/tools/pcb/bin/basefind.exe"),
      toolAt("c1/c2/inst/tools/pcb/bin/basefind.exe"),
      // Folders that point at each other.
      linkAt("lp/a", "b"),
      linkAt("lp/b", "a"),
  });
  const std::vector<ToolRow> rows = {
      {"two installations on PATH: the one whose command the shell ran", "basefind", {"-t", "bin"},
       {"PATH={root}/a/bin;{root}/b/tools/pcb/bin"}, "", 0, "{root}/a/tools/pcb/bin\n"},
      {"a trailing ':' in PATH and another installation's bin as working directory", "basefind",
       {"-t"}, {"PATH={root}/a/bin;"}, "b/tools/pcb/bin", 0, "{root}/a/tools/pcb\n"},
      {"a linked folder on PATH", "basefind.exe", {"-t", "bin"}, {"PATH={root}/h/u/pcbbin"}, "", 0,
       "{root}/inst/tools/pcb/bin\n"},
      {"a linked type folder in the start path", "{root}/h/u/pcb/bin/basefind.exe", {"-t"},
       plainEnv, "", 0, "{root}/inst/tools/pcb\n"},
      {"a relative folder link on PATH", "basefind.exe", {}, {"PATH={root}/h/u/apps/bin"}, "", 0,
       "{root}/inst/share/pcb\n"},
      {"a folder link two levels up", "{root}/h/u/up2/pcb/bin/basefind.exe", {"-t"}, plainEnv, "",
       0, "{root}/inst/tools/pcb\n"},
      {"another program of the suite through a linked folder on PATH", "prog", {"-t"},
       {"PATH={root}/cadbin"}, "", 0, "{root}/inst/tools/pcb\n"},
      {"a relative link below a relative folder link", "basefind", {"-t"},
       {"PATH={root}/s/alias/bin"}, "", 0, "{root}/s/inst/tools/pcb\n"},
      {"a chain through a folder link and a file link", "{root}/c1/c2/c3/fl/bf", {"-t"}, plainEnv, "", 0,
       "{root}/inst/tools/pcb\n"},
      {"a launcher's display name, not on PATH", "PCB Locate", {"-t"}, plainEnv, "", 0,
       "{root}/inst/tools/pcb\n", "", "inst/tools/pcb/bin/basefind.exe"},
      {"a bare name that PATH finds as another file", "basefind", {"-t"},
       {"PATH={root}/b/tools/pcb/bin"}, "", 0, "{root}/inst/tools/pcb\n", "",
       "inst/tools/pcb/bin/basefind.exe"},
      // Start paths as POSIX reads them: a leading pair of separators is one
      // (a script's "$dir/$name" with dir=/), and a ':' is part of a name.
      {"a leading pair of separators", "/{root}/inst/tools/pcb/bin/basefind.exe", {"-t"},
       plainEnv, "", 0, "{root}/inst/tools/pcb\n"},
      {"a relative start with ':' in a folder's name", "pcb/bin/v1:/prog", {"-t"}, plainEnv,
       "inst/tools", 0, "{root}/inst/tools/pcb\n"},
      // The fallbacks still decide for a program outside any installation.
      // The system cannot say whether a locator is beside it: no fallback.
      {"a loop through folders", "{root}/lp/a/bin/prog", {"x"}, plainEnv, "work/tools/T", 2, "",
       "prog: cannot probe \"{root}/lp/a/bin/basefind.exe\": " + std::string(strerror(ELOOP)) +
           "\n" + unansweredHint},
      {"a program outside any installation takes QUORVEL_INSTALL_DIR", "{root}/outside/prog",
       {"-t"}, {"PATH=/usr/bin", "QUORVEL_INSTALL_DIR={root}/b/tools/pcb"}, "", 0,
       "{root}/b/tools/pcb\n"},
      {"outside any installation, the display name falls back", "PCB Locate", {"x"}, plainEnv,
       "work/tools/T", 0, "{root}/work/share/T/x\n"},
  };
  expectAll(rows);
}

// A hit below a start directory near the search buffer's limit is longer
// than the start path; outside an installation's layout it is asked about
// links, and taken where it sits when it has none.
TEST_F(LocatorTool, ALongHitOutsideTheLayoutIsTakenWhereItSits) {
  if (qvtest::onWindows())
    GTEST_SKIP() << "symbolic links: POSIX hosts";
  std::string dir = "long";
  while (path(dir).size() + 201 < 505)
    dir += "/" + std::string(200, 'd');
  dir += "/" + std::string(505 - path(dir).size() - 1, 'e');  // the start directory: 505 bytes
  ASSERT_EQ(path(dir).size(), 505u);
  makeTree({toolAt(dir + "/pcb/bin/basefind.exe")});
  const std::string parent = path(dir.substr(0, dir.rfind('/')));
  expectAll({{"a hit of 526 bytes outside the layout", path(dir) + "/prog", {"-t"}, plainEnv, "",
              0, parent + "/tools/pcb\n"}});
}

// The trace names the source of the start path, each link and the
// component it was found on, and the identity check's verdict.
TEST_F(LocatorTool, TraceNamesTheSourcesAndTheLinks) {
  if (qvtest::onWindows())
    GTEST_SKIP() << "symbolic links and POSIX \"PATH\" rules: POSIX hosts";
  // A name with control characters: C0, C1 in UTF-8 (C2 9B, a terminal's
  // CSI) and as a stray byte, beside valid UTF-8 (U+00E9, U+209B) and a
  // sequence cut short.
  const std::string controls = "c\x01\xc2\x9b[2J\x9b\xc3\xa9\xe2\x82\x9b\xe2\x82_\x7f";
  const std::string escaped =
      "c\\x01\\xC2\\x9B[2J\\x9B\xc3\xa9\xe2\x82\x9b\xe2\\x82_\\x7F";
  makeTree({linkAt("h/pcb", "{root}/inst/tools/pcb"), toolAt("b/tools/pcb/bin/basefind.exe"),
            toolAt("a/tools/pcb/bin/basefind.exe"),
            linkAt("a/bin/basefind", "../tools/pcb/bin/basefind.exe"),
            toolAt(controls + "/tools/pcb/bin/basefind.exe")});
  struct Row {
    ToolRow row;
    std::vector<std::string> lines;  // in this order in the trace
  };
  const std::string inst = "{root}/inst/tools/pcb/bin/basefind.exe";
  const std::vector<Row> rows = {
      {{"a linked folder", "{root}/h/pcb/bin/basefind.exe", {"-t"}, plainEnv, "", 0,
        "{root}/inst/tools/pcb\n"},
       {"basefind: folder \"{root}/h/pcb\" is a symbolic link to \"{root}/inst/tools/pcb\": "
        "following it to \"" + inst + "\"\n",
        "basefind: \"" + inst + "\" sits in an installation's layout\n"}},
      // The name as written first: the command the shell ran, before the
      // other installation's basefind.exe.
      {{"the command the shell ran", "basefind", {"-t"},
        {"PATH={root}/b/tools/pcb/bin;{root}/a/bin"}, "", 0, "{root}/a/tools/pcb\n"},
       {"basefind: PATH candidate \"{root}/b/tools/pcb/bin/basefind\": not found\n",
        "basefind: PATH candidate \"{root}/a/bin/basefind\": found\n",
        "basefind: \"{root}/a/bin/basefind\" is the running program\n"}},
      {{"another file on PATH", "basefind", {"-t"}, {"PATH={root}/b/tools/pcb/bin"}, "", 0,
        "{root}/inst/tools/pcb\n", "", "inst/tools/pcb/bin/basefind.exe"},
       {"basefind: PATH candidate \"{root}/b/tools/pcb/bin/basefind\": not found\n",
        "basefind: \"{root}/b/tools/pcb/bin/basefind.exe\" is not the running program\n",
        "basefind: start path \"" + inst +
            "\" from the system's record of the running program: the PATH entry is another "
            "file\n",
        "basefind: type directory \"{root}/inst/tools/pcb\" from the walk\n"}},
      {{"control characters in a name", "{root}/" + controls + "/tools/pcb/bin/basefind.exe",
        {"-t"}, plainEnv, "", 0, "{root}/" + controls + "/tools/pcb\n"},
       {"basefind: start path \"{root}/" + escaped + "/tools/pcb/bin/basefind.exe\"\n",
        "basefind: type directory \"{root}/" + escaped + "/tools/pcb\" from the walk\n"}},
      {{"a display name", "PCB Locate", {"-t"}, plainEnv, "", 0, "{root}/inst/tools/pcb\n", "",
        "inst/tools/pcb/bin/basefind.exe"},
       {"PCB Locate: no PATH entry holds the program\n",
        "PCB Locate: start path \"" + inst +
            "\" from the system's record of the running program: no program file was found\n"}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.row.what);
    RunResult plain = run(row.row), traced = run(row.row, {"QUORVEL_TRACE=1"});
    EXPECT_EQ(plain.out, expand(row.row.out));
    EXPECT_EQ(traced.out, plain.out);
    EXPECT_EQ(traced.status, plain.status);
    size_t at = 0;
    for (const std::string &line : row.lines) {
      size_t found = traced.err.find(expand(line), at);
      EXPECT_NE(found, std::string::npos) << expand(line) << "in\n" << traced.err;
      at = found == std::string::npos ? at : found + line.size();
    }
  }
}

// A root everyone may write to is passed over, with its line, unless
// everyone may change the running program's own file too: then the root
// is taken and the trace says why.  A copy at c/job/a/bin names the root c,
// as one at C:\job\a\bin names C:\.  (Under Wine: windows_trust_test.sh.)
TEST_F(LocatorTool, ARootEveryoneMayWriteToUnlessEveryoneMayChangeTheProgram) {
  if (qvtest::onWindows())
    GTEST_SKIP() << "POSIX modes; Windows: support/windows_trust_test.sh";
  using fs::perms;
  makeTree({toolAt("c/job/a/bin/basefind.exe"), dirAt("q/tools/T")});
  fs::permissions(path("c"), perms::all);
  const std::string copy = path("c/job/a/bin/basefind.exe");
  const ToolRow row = {"a copy below a root everyone may write to", copy, {"-t"},
                       {"PATH=/bin", "QUORVEL_INSTALL_DIR={root}/q/tools/T"}, "", 0, ""};
  fs::permissions(copy, perms::owner_all | perms::group_read | perms::group_exec |
                            perms::others_read | perms::others_exec);
  RunResult refused = run(row);
  EXPECT_EQ(refused.status, 0);
  EXPECT_EQ(refused.out, expand("{root}/q/tools/T\n"));
  // The hint is not expanded: expand reads its ';' as a list separator.
  EXPECT_EQ(refused.err, expand("basefind: passed over \"{root}/c\" (the program's walk): "
                                "everyone may write to it\n") +
                             std::string("hint: ask its owner to take write access from everyone (chmod "
                                "o-w), or install elsewhere; or choose the installation you mean "
                                "with QUORVEL_INSTALL_DIR=<type directory>\n"));

  fs::permissions(copy, perms::others_write, fs::perm_options::add);
  RunResult taken = run(row), traced = run(row, {"QUORVEL_TRACE=1"});
  EXPECT_EQ(taken.status, 0);
  EXPECT_EQ(taken.out, expand("{root}/c/tools/a\n"));
  EXPECT_EQ(taken.err, "");
  EXPECT_EQ(traced.out, taken.out);
  const std::string why = expand("basefind: root \"{root}/c\": everyone may write to it, but also "
                                 "change or replace the running program's own file \"");
  EXPECT_NE(traced.err.find(why), std::string::npos) << traced.err;
}

// A traced run prints the same path and ends with the same status; its
// lines, each beginning with the program name, name every probe.
TEST_F(LocatorTool, TraceLeavesTheAnswerAlone) {
  makeTree({dirAt("inst/tools/pcb/bin/sub"), fileAt("m/share/T/sub/env", "X=1\n")});
  const std::vector<ToolRow> rows = {
      {"a program below bin", "{root}/inst/tools/pcb/bin/sub/prog", {"-t", "x"}, plainEnv, "", 0,
       "{root}/inst/tools/pcb/x\n", ""},
      {"a bare name on PATH", "basefind", {"y"}, {"PATH={root}/elsewhere;{root}/inst/tools/pcb/bin"},
       "", 0, "{root}/inst/share/pcb/y\n", ""},
      {"a fallback", "{root}/elsewhere/prog", {}, {"PATH=/bin", "MORENV={root}/m/share/T/sub/env"},
       "", 0, "{root}/m/share/T\n", ""},
      {"a refusal", "{root}/" + std::string(600, 'a') + "/prog", {}, plainEnv, "", 2, "",
       "The program path is too long to search for the installation.\n"},
  };
  for (const ToolRow &row : rows) {
    SCOPED_TRACE(row.what);
    RunResult plain = run(row), traced = run(row, {"QUORVEL_TRACE=1"});
    EXPECT_EQ(traced.out, plain.out);
    EXPECT_EQ(traced.status, plain.status);
    EXPECT_EQ(plain.out, expand(row.out));
    EXPECT_EQ(plain.err, expand(row.err));
    EXPECT_NE(traced.err.find(expand(row.err)), std::string::npos);
    // Each line begins with the program name: the start path's stem.
    std::string stem = fs::path(expand(*row.argv0)).stem().string();
    for (size_t at = 0; at < traced.err.size();) {
      size_t end = traced.err.find('\n', at);
      std::string line = traced.err.substr(at, end - at);
      if (line + "\n" != expand(row.err)) {
        EXPECT_EQ(line.rfind(stem + ": ", 0), 0u) << line;
      }
      at = end == std::string::npos ? end : end + 1;
    }
  }
  // The probes of the walk from bin/sub, in order, and where the answer
  // came from.
  RunResult traced = run(rows[0], {"QUORVEL_TRACE=1"});
  const std::string sub = expand("{root}/inst/tools/pcb/bin/sub/");
  const std::vector<std::string> lines = {
      "prog: start path \"" + sub + "prog\"\n",
      "prog: probe \"" + sub + "basefind.exe\": not found\n",
      "prog: probe \"" + sub + (qvtest::onWindows() ? "pcb\\bin\\basefind.exe" : "pcb/bin/basefind.exe") +
          "\": not found\n",
      "prog: probe \"" + expand(locator) + "\": found\n",
      "prog: type directory \"" + expand("{root}/inst/tools/pcb") + "\" from the walk\n",
      "prog: kelTools  = " + expand("{root}/inst/tools/pcb") + "\n",
  };
  size_t at = 0;
  for (const auto &line : lines) {
    size_t found = traced.err.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << "in\n" << traced.err;
    at = found == std::string::npos ? at : found + line.size();
  }
  // Disabled by an empty value.
  EXPECT_EQ(run(rows[0], {"QUORVEL_TRACE="}).err, "");
}

// An installation on an overlay whose lower layer is another file system
// (a tmpfs), mounted with xino=on: the kernel then gives the lower layer's
// files inode numbers with the top bit set, beyond what a 32-bit inode
// field holds.  Laid out in a private mount namespace, which ends with
// the child; the host's own inode numbers are checked first, so that a
// kernel that gives small ones skips rather than passes.
TEST_F(LocatorTool, FindsAnInstallationWhoseInodeNumbersNeed64Bits) {
  if (std::string why = qvtest::privateMountsUnavailable(); !why.empty())
    GTEST_SKIP() << why;
  makeTree({dirAt("lower"), dirAt("upper"), dirAt("work"), dirAt("merged")});
  const std::string script =
      "t=$1; tool=$2; shift 2\n"
      "mount -t tmpfs -o mode=0755 tmpfs \"$t/lower\" || exit 1\n"
      "mkdir -p \"$t/lower/I/tools/pcb/bin\" \"$t/lower/I/share/pcb\" || exit 1\n"
      "cp \"$tool\" \"$t/lower/I/tools/pcb/bin/basefind.exe\" || exit 1\n"
      "if ! mount -t overlay overlay -o \"lowerdir=$t/lower,upperdir=$t/upper,"
      "workdir=$t/work,xino=on\" \"$t/merged\" 2>/dev/null; then\n"
      "  echo 'the system refuses an overlay mount with xino=on'; exit 77\n"
      "fi\n"
      "inode=$(stat -c %i \"$t/merged/I/tools/pcb/bin/basefind.exe\") || exit 1\n"
      "if [ ${#inode} -lt 10 ] || { [ ${#inode} -eq 10 ] && [ \"$inode\" -le 4294967295 ]; }; then\n"
      "  echo \"the overlay gives inode number $inode, which fits 32 bits\"; exit 77\n"
      "fi\n"
      "exec \"$t/merged/I/tools/pcb/bin/basefind.exe\" \"$@\"\n";
  ChildRequest child;
  child.program = "/usr/bin/unshare";
  child.argv = {"unshare", "--mount", "--propagation", "private", "/bin/sh", "-c", script,
                "sh", path(), tool()};
  child.env = {"PATH=/usr/bin:/bin"};
  for (const auto &[args, out] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"-t", "bin"}, "/merged/I/tools/pcb/bin\n"},
           {{"symbols.lib"}, "/merged/I/share/pcb/symbols.lib\n"},
       }) {
    SCOPED_TRACE(args[0]);
    ChildRequest request = child;
    request.argv.insert(request.argv.end(), args.begin(), args.end());
    RunResult result = runChild(request);
    if (result.status == 77)
      GTEST_SKIP() << result.out;
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, path() + out);
    EXPECT_EQ(result.err, "");
  }
}

// A folder on the way that is a loop of links: the system cannot say
// whether the locator is there (ELOOP, no link being followed at the
// probe's own name), so the tool names the probe and the reason and ends
// with the status of a refused input, though an installation and the
// working directory's fallback lie beyond it.
TEST_F(LocatorTool, AProbeTheSystemCannotAnswerEndsTheSearch) {
  if (qvtest::onWindows())
    GTEST_SKIP() << "symbolic links: POSIX hosts";
  makeTree({linkAt("spin", "spin"), linkAt("inst/tools/pcb/bin/x/basefind.exe", "basefind.exe")});
  const std::string loop = std::string(strerror(ELOOP)) + "\n" + unansweredHint;
  const std::string path = "PATH={root}/spin/bin:{root}/inst/tools/pcb/bin";
  expectAll({
      {.what = "a start path through the loop", .argv0 = "{root}/spin/bin/basefind.exe",
       .cwd = "work/tools/T", .status = 2,
       .err = "basefind: cannot probe \"{root}/spin/bin/basefind.exe\": " + loop,
       .program = locator},
      {.what = "a PATH entry through the loop", .argv0 = "basefind", .env = {path},
       .cwd = "work/tools/T", .status = 2,
       .err = "basefind: cannot probe \"{root}/spin/bin/basefind\": " + loop,
       .program = locator},
      {.what = "a loop at the probe's own name is no file",
       .argv0 = "{root}/inst/tools/pcb/bin/x/prog", .status = 0,
       .out = "{root}/inst/share/pcb\n", .program = locator},
  });
}

TEST_F(LocatorTool, AFullStandardOutputSaysWhy) {
  if (qvtest::onWindows() || !fs::exists("/dev/full"))
    GTEST_SKIP() << "needs /dev/full";
  ChildRequest child;
  child.program = "/bin/sh";
  child.argv = {"sh", "-c", "exec \"$0\" -t >/dev/full", tool()};
  child.env = {"PATH=/bin"};
  RunResult result = runChild(child);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "The path cannot be written to standard output: No space left on device.\n");
}

}  // namespace
