// locator_rules_test.cpp - every rule of the locator (installation.cpp's
// opening comment, rules 1 to 9, and the privileged program), one row a
// behaviour, run in process on the
// fake system (support/fake_system.h): the same tree on every host, links
// included.  Where the home platform's rules differ ("PATH" split by ';',
// no name-as-written search, shares as roots), a row says what each host
// gives.  The tool's rows on real trees are in locator_tool_test.cpp.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "locator/hints.h"
#include "platform/platform.h"
#include "quorvel/locator.h"
#include "quorvel/status.h"
#include "support/failing_heap.h"
#include "support/fake_system.h"
#include "support/fresh_locator.h"
#include "support/host.h"
#include "support/text.h"
#include "support/tree_language.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// What the search gives: the root and the type (no root: no values at all),
// and what it writes to standard error.
struct Answer {
  const char *root;
  const char *type;
  std::string err = "";
};

// A tree, in the tree language (support/tree_language.h), one fact a
// line; the row's argv0 is the start.
struct Row {
  const char *what;
  std::vector<std::string> system;
  const char *argv0;
  Answer expected;
  std::optional<Answer> onWindows = {}; // where the home platform differs
  bool givenPath = false; // INFindInstallation(argv0): the record never asked
};

// Lays row lines out on an empty fake system, "HOME" a full path in '/'
// style on every host unless a line sets it.  A row's start is its argv0,
// so its lines give no argument vector and no failing allocation.
void layOut(const std::vector<std::string> &lines) {
  qvtest::fakeSystem().environment["HOME"] = "/home/u";
  qvtest::TreeStart start = qvtest::layOutTree(lines);
  for (const std::string &line : start.unread)
    ADD_FAILURE() << "a line the tree language does not read: " << line;
  EXPECT_TRUE(!start.hasArgv0 && start.args.empty() && start.plan.failAt == 0 &&
              start.plan.failFrom == 0)
      << "a row's start is its argv0, not a line";
}

// root joined with tree and type in the root's style: root/tree/type.
std::string treeOf(const std::string &root, const std::string &tree, const std::string &type) {
  const std::string separator = root.find('\\') != std::string::npos ? "\\" : "/";
  std::string joined = (qvtest::slashed(root) == "/" ? root : root + separator) + tree;
  return type.empty() ? joined : joined + separator + type;
}

std::string shown(const char *value) { return value != nullptr ? value : "(null)"; }

// Links l1 .. lN in /c, each to the next, the last to the installation's
// locator: a start at /c/l1 takes N hops to reach it.
std::vector<std::string> chainOf(int links) {
  std::vector<std::string> lines = {"x /i/tools/pcb/bin/basefind.exe", "cwd /w/tools/dflt"};
  for (int i = 1; i < links; i++)
    lines.push_back("l /c/l" + std::to_string(i) + " l" + std::to_string(i + 1));
  lines.push_back("l /c/l" + std::to_string(links) + " /i/tools/pcb/bin/basefind.exe");
  return lines;
}

class LocatorRules : public ::testing::Test {
protected:
  void SetUp() override {
    qvtest::installHeap();
    qvtest::installFakeSystem();
    qvtest::resetFakeSystem();
    qvtest::startLocatorAfresh();
  }
  void TearDown() override {
    qvtest::startLocatorAfresh();
    qvtest::resetFakeSystem();
    PL = PLDefault;
    SYExitPhase = 0;
  }

  // Runs the search on row's system and checks the five values and the
  // reports.  SYExitPhase is 1 meanwhile, so that a start-up error reports
  // and returns instead of ending the process (the tool's tests run it
  // for its status).
  void check(const Row &row) {
    SCOPED_TRACE(std::string(row.what) + " (argv[0] " + shown(row.argv0) + ")");
    qvtest::resetFakeSystem();
    qvtest::startLocatorAfresh();
    layOut(row.system);
    const Answer &expected = qvtest::onWindows() && row.onWindows ? *row.onWindows
                                                                  : row.expected;
    SYExitPhase = 1;
    CaptureStderr();
    if (row.givenPath)
      INFindInstallation(row.argv0);
    else
      INRegisterProgram(row.argv0);
    std::string err = GetCapturedStderr();
    SYExitPhase = 0;
    EXPECT_EQ(err, expected.err);
    if (expected.root == nullptr) {
      for (const char *value : {kelRoot, kelType, kelShare, kelTools, kelRShare})
        EXPECT_EQ(value, nullptr) << value;
      return;
    }
    EXPECT_EQ(shown(kelRoot), expected.root);
    EXPECT_EQ(shown(kelType), expected.type);
    EXPECT_EQ(shown(kelShare), treeOf(expected.root, "share", expected.type));
    EXPECT_EQ(shown(kelTools), treeOf(expected.root, "tools", expected.type));
    EXPECT_EQ(shown(kelRShare), treeOf("", "share", expected.type).substr(1));
    if (!row.givenPath)
      checkLocate(row, expected);
  }

  // INLocate on the same tree gives the same answer into its record and
  // says the same, with no exit phase to return in: it never ends the
  // process, and leaves the process-wide values as they are.
  void checkLocate(const Row &row, const Answer &expected) {
    SCOPED_TRACE("INLocate");
    const char *root = kelRoot;
    qvtest::startDirectoriesAfresh();
    INInstallation found;
    memset(&found, 'u', sizeof found);
    CaptureStderr();
    int status = INLocate(row.argv0, &found);
    EXPECT_EQ(GetCapturedStderr(), expected.err);
    EXPECT_EQ(kelRoot, root);
    if (expected.root == nullptr) {
      EXPECT_EQ(status, -1);
      EXPECT_EQ(found.root[0], 'u') << "the record is left untouched";
      return;
    }
    ASSERT_EQ(status, 0);
    EXPECT_EQ(std::string(found.root), expected.root);
    EXPECT_EQ(std::string(found.type), expected.type);
    EXPECT_EQ(std::string(found.share), treeOf(expected.root, "share", expected.type));
    EXPECT_EQ(std::string(found.tools), treeOf(expected.root, "tools", expected.type));
    EXPECT_EQ(std::string(found.rshare), treeOf("", "share", expected.type).substr(1));
  }
};

// The type probe as the system writes it, with its own separator.
const std::string typeProbe =
    qvtest::onWindows() ? "pcb\\bin\\basefind.exe" : "pcb/bin/basefind.exe";

// The installation most rows find, and a working directory that names a
// type of its own, so that a row that falls back shows it.
const char *const inst = "x /i/tools/pcb/bin/basefind.exe";
const char *const workHere = "cwd /w/tools/dflt";
const Answer installed = {"/i", "pcb"};
// A second installation, where a '..' after a linked folder really leads.
const char *const otherInst = "x /p/i/tools/pcb/bin/basefind.exe";
const Answer fellBack = {"/w", "dflt"};

// The line after each file passed over, by the reason given: what the user
// can do, and for a privileged program, which reads no variable, none named.
// The texts are the locator's own table's; a row checks which follows which
// line.
std::string hintLine(const char *text) { return std::string("hint: ") + text + "\n"; }
const INPassOverHint &rowFor(const char *reason) {
  const INPassOverHint &row = INHintFor(reason);
  if (row.reason == nullptr)
    abort(); // a reason the table has no row of its own for: a misspelt one
  return row;
}
// The hint the table gives reason on the host's system: for a program that
// reads its caller's settings, meant the type directory it names as the
// value to choose (null: none known), or for a privileged one.
std::string hintText(const char *reason, bool privileged, const char *meant) {
  rowFor(reason);
  INHintCase hintCase{privileged, qvtest::onWindows(), false, meant};
  char text[INHintSize];
  if (INHintText(reason, hintCase, text, sizeof text) < 0)
    abort();
  return hintLine(text);
}
std::string hintFor(const char *reason, const char *meant = nullptr) {
  return hintText(reason, false, meant);
}
std::string privilegedHintFor(const char *reason) { return hintText(reason, true, nullptr); }
const std::string ownerHint = hintFor("owned by");
const std::string untoldHint = hintFor("its owner cannot be told");
const std::string volumeHint =
    hintFor("it sits on a volume that keeps no owners, not the running program's");
const std::string remoteHint =
    hintFor("it sits on another machine's volume, which keeps no owners");
const std::string unansweredHint = hintLine(INUnansweredHint);
const std::string openFolderHint =
    hintFor("everyone may write to it and remove or replace what it holds");
const std::string writeHint = hintFor("everyone may write to it");
const std::string privilegedOwnerHint = privilegedHintFor("owned by");
const std::string privilegedUntoldHint = privilegedHintFor("its owner cannot be told");
const std::string privilegedWriteHint = privilegedHintFor("everyone may write to it");
// The hint after a reason the table has no row of its own for.
const std::string generalHint = [] {
  INHintCase hintCase{false, qvtest::onWindows(), false, nullptr};
  char text[INHintSize];
  INHintText("", hintCase, text, sizeof text);
  return hintLine(text);
}();
// A privileged program's last line after it passed over what it found.
const std::string privilegedRefusedWhatItFound =
    "basefind: the program runs privileged, so it takes only the installation its own file sits "
    "in, and it passed over that one, as said above\n";

// lines, and more after them: a later line about an entry wins.
std::vector<std::string> addedTo(std::vector<std::string> lines,
                                 const std::vector<std::string> &more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// Rule 1: the start path, from argv[0] or "PATH".
TEST_F(LocatorRules, StartPathFromArgvOrPath) {
  const Row rows[] = {
      {"a path with a separator is the start path",
       {inst, workHere, "PATH=/nowhere"}, "/i/tools/pcb/bin/basefind.exe", installed},
      {"a bare name is looked for with .exe along PATH, first entry that holds it",
       {inst, workHere, "x /j/tools/pcb/bin/basefind.exe",
        "PATH=/nowhere|/i/tools/pcb/bin|/j/tools/pcb/bin"},
       "basefind", installed},
      {"POSIX looks for the name as written first, in every entry, then with .exe",
       {"x /a/tools/pcb/bin/basefind.exe", "x /b/tools/pcb/bin/basefind",
        "x /b/tools/pcb/bin/basefind.exe", workHere, "PATH=/a/tools/pcb/bin|/b/tools/pcb/bin"},
       "basefind", {"/b", "pcb"}, Answer{"/a", "pcb"}},
      {"a name with an extension gets no .exe",
       {"x /j/tools/pcb/bin/tool.sh.exe", "x /i/tools/pcb/bin/tool.sh", inst, workHere,
        "PATH=/j/tools/pcb/bin|/i/tools/pcb/bin"},
       "tool.sh", installed},
      {"an entry whose file is no program is passed over",
       {"f /a/basefind.exe", "d /b/basefind.exe", inst, workHere,
        "PATH=/a|/b|/i/tools/pcb/bin"},
       "basefind", installed},
      // The home platform skips empty entries, as its command shell does:
      // no entry holds the name, and the walk starts from the working
      // directory itself.
      {"an empty entry is the working directory on POSIX, the start made full against it",
       {inst, "cwd /i/tools/pcb/bin", "PATH=|/nowhere"}, "basefind", installed,
       Answer{"/i/tools", "bin"}},
      {"an empty last entry: the working directory on POSIX, skipped on the home platform",
       {inst, "cwd /i/tools/pcb/bin", "PATH=/nowhere|"}, "basefind", installed,
       Answer{"/i/tools", "bin"}},
      {"no entry holds the name: no record either, the fallbacks",
       {inst, workHere, "PATH=/nowhere"}, "basefind", fellBack},
      {"no PATH for a bare name", {inst, workHere}, "basefind",
       {nullptr, nullptr, "Unable to get the PATH environment variable.\n"}},
      {"an empty PATH for a bare name", {inst, workHere, "PATH="}, "basefind",
       {nullptr, nullptr, "Unable to get the PATH environment variable.\n"}},
      {"an empty program name", {inst, workHere, "PATH=/i/tools/pcb/bin"}, "",
       {nullptr, nullptr, "cannot register a NULL or empty program name.\n"}},
      {"no program name", {inst, workHere, "PATH=/i/tools/pcb/bin"}, nullptr,
       {nullptr, nullptr, "cannot register a NULL or empty program name.\n"}},
  };
  for (const Row &row : rows)
    check(row);
}

// Rule 2: made full and tidy, or kept as written.
TEST_F(LocatorRules, StartPathMadeFullOrKept) {
  const Row rows[] = {
      {"a relative start is made full against the working directory",
       {inst, "cwd /i/tools"}, "pcb/bin/basefind.exe", installed},
      {"dots and repeated separators are made tidy",
       {inst, workHere}, "/i/x/../tools/./pcb//bin/basefind.exe", installed},
      {"an absolute tidy start keeps its spelling: a root reached through a link",
       {inst, workHere, "l /l /i"}, "/l/tools/pcb/bin/basefind.exe", {"/l", "pcb"}},
      {"'\\' is a separator, and a start kept as written keeps its style",
       {inst, workHere}, "\\i\\tools\\pcb\\bin\\basefind.exe", {"\\i", "pcb"}},
      {"a '..' after a linked folder steps up from where the link leads (POSIX)",
       {otherInst, inst, "l /alias /p/deep", "d /p/deep", workHere},
       "/alias/../i/tools/pcb/bin/basefind.exe", {"/p/i", "pcb"}, Answer{"/i", "pcb"}},
      {"so does one in a PATH entry",
       {otherInst, inst, "l /alias /p/deep", "d /p/deep", workHere,
        "PATH=/alias/../i/tools/pcb/bin"},
       "basefind.exe", {"/p/i", "pcb"}, Answer{"/i", "pcb"}},
      {"and one after a linked folder in a link's target",
       {otherInst, inst, "l /alias /p/deep", "d /p/deep", workHere,
        "l /bin/bf ../alias/../i/tools/pcb/bin/basefind.exe"},
       "/bin/bf", {"/p/i", "pcb"}, Answer{"/i", "pcb"}},
      {"a '..' after a relative start's linked folder, read from the working directory",
       {otherInst, inst, "l /alias p/deep", "d /p/deep", "cwd /"},
       "alias/../i/tools/pcb/bin/basefind.exe", {"/p/i", "pcb"}, Answer{"/i", "pcb"}},
      {"a '..' after a plain folder drops it, keeping a linked folder's spelling before it",
       {"x /t/p/inst/tools/pcb/bin/basefind.exe", "d /t/p/inst/tools/cad", "l /t/suite p/inst",
        workHere},
       "/t/suite/tools/cad/../pcb/bin/basefind.exe", {"/t/suite", "pcb"}},
      {"so does a '..' after a component that does not exist",
       {"x /t/p/inst/tools/pcb/bin/basefind.exe", "l /t/suite p/inst", workHere},
       "/t/suite/tools/gone/../pcb/bin/basefind.exe", {"/t/suite", "pcb"}},
  };
  for (const Row &row : rows)
    check(row);
}

// Rule 3: the walk probes basefind.exe beside and pcb/bin/basefind.exe
// below every folder, the nearest first, up to the root.
TEST_F(LocatorRules, WalkProbesEveryLevelUpToTheRoot) {
  const Row rows[] = {
      {"the locator beside the program", {inst, workHere, "x /i/tools/pcb/bin/prog"},
       "/i/tools/pcb/bin/prog", installed},
      {"pcb/bin/basefind.exe below a folder", {inst, workHere, "x /i/tools/prog"},
       "/i/tools/prog", installed},
      {"the nearest of two locators",
       {inst, workHere, "x /i/tools/pcb/bin/x/tools/kit/bin/basefind.exe",
        "x /i/tools/pcb/bin/x/tools/kit/bin/prog"},
       "/i/tools/pcb/bin/x/tools/kit/bin/prog", {"/i/tools/pcb/bin/x", "kit"}},
      {"the root is probed too", {"x /pcb/bin/basefind.exe", workHere, "x /deep/er/prog"},
       "/deep/er/prog", {"/", "pcb"}},
      {"a locator that is no program is passed over",
       {"f /i/tools/pcb/bin/basefind.exe", "d /i/basefind.exe", workHere,
        "x /i/tools/pcb/bin/prog"},
       "/i/tools/pcb/bin/prog", fellBack},
      {"a start that names nothing walks its levels all the same",
       {inst, workHere}, "/i/tools/pcb/bin/gone", installed},
  };
  for (const Row &row : rows)
    check(row);
}

// Rules 3, 1, 6 and 8: only no such file, no folder and no permission read
// as no file (the fake's own failures); a query the system cannot answer
// ends the search, whichever rule asked it, with its path and reason and no
// values (the status 2 of a refused input: the tool's test), however
// plainly an installation or a fallback lies beyond it.
TEST_F(LocatorRules, AProbeTheSystemCannotAnswerEndsTheSearch) {
  auto line = [](const char *program, const std::string &path, int reason) {
    return std::string(program) + ": cannot probe \"" + path + "\": " + strerror(reason) + "\n" +
           unansweredHint;
  };
  const std::string walk = line("prog", "/i/tools/pcb/bin/x/basefind.exe", EOVERFLOW);
  const std::string below = line("prog", "/i/tools/pcb/bin/x/" + typeProbe, EIO);
  const std::string asWritten = line("basefind", "/a/basefind", EIO);
  const std::string withExe = line("basefind", "/a/basefind.exe", EIO);
  const std::string link = line("bf", "/c/bf", ELOOP);
  const std::string morenv = line("prog", "/m/share/mk/dir/file", EIO);
  const std::string record = line("prog", "/i/tools/pcb/bin/basefind.exe", EOVERFLOW);
  const Row rows[] = {
      {"the locator's probe beside the program",
       {inst, workHere, "x /i/tools/pcb/bin/x/prog",
        "unanswered /i/tools/pcb/bin/x/basefind.exe EOVERFLOW"},
       "/i/tools/pcb/bin/x/prog", {nullptr, nullptr, walk.c_str()}},
      {"the probe below a folder",
       {inst, workHere, "x /i/tools/pcb/bin/x/prog",
        "unanswered /i/tools/pcb/bin/x/pcb/bin/basefind.exe EIO"},
       "/i/tools/pcb/bin/x/prog", {nullptr, nullptr, below.c_str()}},
      {"a PATH candidate, before the entry that holds the program",
       {inst, workHere, "PATH=/a|/i/tools/pcb/bin", "unanswered /a/basefind EIO",
        "unanswered /a/basefind.exe EIO"},
       "basefind", {nullptr, nullptr, asWritten.c_str()},
       Answer{nullptr, nullptr, withExe.c_str()}},
      {"a link the walk would follow",
       {inst, workHere, "unanswered /c/bf ELOOP"}, "/c/bf", {nullptr, nullptr, link.c_str()}},
      {"the file MORENV names",
       {workHere, "MORENV=/m/share/mk/dir/file", "f /m/share/mk/dir/file",
        "unanswered /m/share/mk/dir/file EIO"},
       "/bin/prog", {nullptr, nullptr, morenv.c_str()}},
      {"a probe of the walk from the system's record",
       {inst, workHere, "x /bin/prog", "self /i/tools/pcb/bin/basefind.exe",
        "unanswered /i/tools/pcb/bin/basefind.exe EOVERFLOW"},
       "/bin/prog", {nullptr, nullptr, record.c_str()}},
      {"a query of another path is answered as ever",
       {inst, workHere, "unanswered /j/basefind.exe EIO"}, "/i/tools/pcb/bin/basefind.exe",
       installed},
  };
  for (const Row &row : rows)
    check(row);
}

// Rule 4: a hit is taken only when its owners are trusted; else the walk
// stops there, the fallbacks decide, and standard error says why.
TEST_F(LocatorRules, HitsAreTakenOnlyFromTrustedOwners) {
  const char *const prog = "x /i/tools/pcb/bin/x/prog";
  const Row rows[] = {
      {"the user's own installation", {inst, workHere, prog}, "/i/tools/pcb/bin/x/prog",
       installed},
      {"the superuser's installation",
       {inst, workHere, prog, "own /i/tools/pcb/bin/basefind.exe uid 0",
        "own /i/tools/pcb/bin uid 0", "own /i/tools/pcb uid 0", "own /i uid 0"},
       "/i/tools/pcb/bin/x/prog", installed},
      {"a service account's installation, owner of the running program's file",
       {inst, workHere, prog, "own /i/tools/pcb/bin/basefind.exe uid 7",
        "own /i/tools/pcb/bin uid 7", "own /i/tools/pcb uid 7", "own /i uid 7",
        "own /i/tools/pcb/bin/x/prog uid 7", "self /i/tools/pcb/bin/x/prog"},
       "/i/tools/pcb/bin/x/prog", installed},
      {"a hit another user owns: passed over, and nothing above it is probed",
       {inst, workHere, prog, "x /i/tools/pcb/bin/x/pcb/bin/basefind.exe",
        "own /i/tools/pcb/bin/x/pcb/bin/basefind.exe uid 1001"},
       "/i/tools/pcb/bin/x/prog", Answer{nullptr, nullptr,
       "prog: passed over \"/i/tools/pcb/bin/x/" + typeProbe + "\" (the program's walk): owned by uid "
        "1001, whom this program does not trust\n" + ownerHint}},
      {"a planter's link to a trusted installation: the link's own owner counts",
       {inst, workHere, "x /s/out/prog", "l /s/pcb/bin/basefind.exe /i/tools/pcb/bin/basefind.exe",
        "own /s/pcb/bin/basefind.exe uid 1001"},
       "/s/out/prog", Answer{nullptr, nullptr,
       "prog: passed over \"/s/" + typeProbe + "\" (the program's walk): owned by uid 1001, whom this "
        "program does not trust\n" + ownerHint}},
      {"the user's own link to the superuser's installation",
       {inst, workHere, "own /i/tools/pcb/bin/basefind.exe uid 0", "own /i/tools/pcb/bin uid 0",
        "own /i/tools/pcb uid 0", "own /i uid 0", "l /u/bin/bf /i/tools/pcb/bin/basefind.exe"},
       "/u/bin/bf", installed},
      {"a folder between the hit and the type directory another user owns",
       {inst, workHere, prog, "own /i/tools/pcb/bin uid 1001"}, "/i/tools/pcb/bin/x/prog",
       Answer{nullptr, nullptr,
       "prog: passed over \"/i/tools/pcb/bin\" (the program's walk): owned by uid 1001, whom this program does "
        "not trust\n" + ownerHint}},
      {"a root another user owns", {inst, workHere, prog, "own /i uid 1001"},
       "/i/tools/pcb/bin/x/prog", Answer{nullptr, nullptr,
       "prog: passed over \"/i\" (the program's walk): owned by uid 1001, whom this program does not trust\n" + ownerHint}},
      {"a root everyone may write to, sticky or not (anyone could make its trees)",
       {inst, workHere, prog, "w /i"}, "/i/tools/pcb/bin/x/prog", Answer{nullptr, nullptr,
       "prog: passed over \"/i\" (the program's walk): everyone may write to it\n" + writeHint}},
      {"a program's own copy below a sticky folder everyone writes to is still trusted",
       {"x /tmp/v/tools/pcb/bin/basefind.exe", "x /tmp/v/tools/pcb/bin/prog", "w /tmp",
        "t /tmp", "own /tmp uid 0", workHere},
       "/tmp/v/tools/pcb/bin/prog", {"/tmp/v", "pcb"}},
      {"below a folder everyone writes to, with no sticky bit: anyone may replace the root",
       {"x /tmp/v/tools/pcb/bin/basefind.exe", "x /tmp/v/tools/pcb/bin/prog", "w /tmp",
        "own /tmp uid 0", workHere},
       "/tmp/v/tools/pcb/bin/prog", Answer{nullptr, nullptr,
       "prog: passed over \"/tmp\" (the program's walk): everyone may write to it and remove or "
       "replace what it holds\n" +
           hintFor("everyone may write to it and remove or replace what it holds",
                   "/tmp/v/tools/pcb")}},
      {"a path given by the caller keeps the rule",
       {inst, workHere, prog, "own /i/tools/pcb/bin/basefind.exe uid 1001"},
       "/i/tools/pcb/bin/x/prog", Answer{nullptr, nullptr,
       "prog: passed over \"/i/tools/pcb/bin/basefind.exe\" (the program's walk): owned by uid 1001, whom this "
        "program does not trust\n" + ownerHint},
       {}, true},
  };
  for (const Row &row : rows)
    check(row);
}

// A root everyone may write to is refused, unless everyone may change or
// replace the running program's own file as well: its file writable by
// everyone, or its folder one everyone may write to with no sticky bit.
// /c plays the top of a drive, where any user may make a folder, and the
// copy at /c/job/a/bin names the root /c.
TEST_F(LocatorRules, ARootEveryoneWritesUnlessEveryoneMayReplaceTheProgram) {
  const char *const copy = "/c/job/a/bin/basefind.exe";
  auto tree = [&](const std::vector<std::string> &lines) {
    std::vector<std::string> all = {std::string("x ") + copy, workHere, "own /c uid 0", "w /c"};
    all.insert(all.end(), lines.begin(), lines.end());
    return all;
  };
  const std::string self = std::string("self ") + copy;
  const Answer taken = {"/c", "a"};
  const Answer refused = {nullptr, nullptr,
                          "basefind: passed over \"/c\" (the program's walk): everyone may write to it\n" + writeHint};
  const Row rows[] = {
      {"the program's own file writable by everyone", tree({self, std::string("w ") + copy}),
       copy, taken},
      {"its folder everyone may write to, with no sticky bit",
       tree({self, "w /c/job/a/bin"}), copy, taken},
      {"a folder above it everyone may write to is not its folder",
       tree({self, "w /c/job/a"}), copy,
       {nullptr, nullptr,
        "basefind: passed over \"/c/job/a\" (the program's walk): everyone may write to it and remove or replace "
        "what it holds\n" + openFolderHint}},
      {"its folder everyone may write to, sticky: only its owner replaces it",
       tree({self, "w /c/job/a/bin", "sticky /c/job/a/bin"}), copy, refused},
      {"a private copy below the root", tree({self}), copy, refused},
      {"no record of the running program: its file cannot be judged",
       tree({std::string("w ") + copy}), copy, refused},
      {"the running program is another file, private",
       tree({std::string("w ") + copy, "x /usr/bin/prog", "self /usr/bin/prog"}), copy, refused},
      {"a program of the suite whose own file everyone may change",
       tree({"x /c/job/a/bin/viewer", "w /c/job/a/bin/viewer", "self /c/job/a/bin/viewer"}),
       "/c/job/a/bin/viewer", taken},
      {"a privileged program: never",
       tree({self, std::string("w ") + copy, "privileged", std::string("own ") + copy + " uid 0",
             "own /c/job/a/bin uid 0", "own /c/job/a uid 0"}),
       copy,
       {nullptr, nullptr,
        "basefind: passed over \"/c\" (the system's record): everyone may write to it\n" +
            privilegedWriteHint + privilegedRefusedWhatItFound}},
  };
  for (const Row &row : rows)
    check(row);
}

// The home platform's own "everyone may write", read from a root's
// permission list: a group every ordinary user may be in that may add
// files or folders, or write the root outright, as on C:\ and
// C:\ProgramData.  Where the platform reads no such lists, the rows skip.
TEST_F(LocatorRules, ARootsPermissionListSaysWhoMayWrite) {
  if (PLWritersOfDescriptorText("D:") < 0)
    GTEST_SKIP() << "permission lists are the home platform's";
  const char *const copy = "/c/job/a/bin/basefind.exe";
  const std::string self = std::string("self ") + copy;
  // Only the owner (S-1-5-21-...-1001 is no group), SYSTEM and the
  // administrators write; users read.
  const std::string privateList =
      "D:(A;;FA;;;SY)(A;;FA;;;BA)(A;;FA;;;S-1-5-21-1-2-3-1001)(A;;0x1200a9;;;BU)";
  auto tree = [&](const std::string &rootList, const std::vector<std::string> &lines = {}) {
    std::vector<std::string> all = {std::string("x ") + copy, workHere, "own /c uid 0", self,
                                    "dacl /c " + rootList, "dacl " + std::string(copy) + " " +
                                    privateList, "dacl /c/job/a/bin " + privateList};
    all.insert(all.end(), lines.begin(), lines.end());
    return all;
  };
  const Answer taken = {"/c", "a"};
  const Answer refused = {nullptr, nullptr,
                          "basefind: passed over \"/c\" (the program's walk): everyone may write to it\n" + writeHint};
  // A folder made in C:\ inherits this: Authenticated Users may modify.
  const std::string modify = "D:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;AU)";
  const Row rows[] = {
      {"C:\\: Authenticated Users may make folders",
       tree("D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)(A;;0x4;;;AU)"
            "(A;OICIIO;SDGXGWGR;;;AU)"),
       copy, refused},
      {"C:\\ProgramData: Users may add files and folders",
       tree("D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)(A;CI;0x116;;;BU)"),
       copy, refused},
      {"INTERACTIVE may add files", tree(privateList + "(A;;0x2;;;IU)"), copy, refused},
      {"Everyone: generic write", tree(privateList + "(A;;GW;;;WD)"), copy, refused},
      {"Authenticated Users: generic all", tree(privateList + "(A;;GA;;;AU)"), copy, refused},
      {"Users: WRITE_DAC", tree(privateList + "(A;;WD;;;BU)"), copy, refused},
      {"Everyone: WRITE_OWNER", tree(privateList + "(A;;WO;;;WD)"), copy, refused},
      {"a null list: none present", tree("O:SY"), copy, refused},
      {"only its owner, SYSTEM and the administrators", tree(privateList), copy, taken},
      {"an inherit-only entry for Authenticated Users",
       tree(privateList + "(A;OICIIO;GA;;;AU)"), copy, taken},
      {"Everyone denied before allowed", tree("D:(D;;0x6;;;WD)(A;;0x6;;;WD)"), copy, taken},
      {"Everyone allowed before denied", tree("D:(A;;0x6;;;WD)(D;;0x6;;;WD)"), copy, refused},
      {"INTERACTIVE denied, Authenticated Users allowed: a user signed in over the network",
       tree("D:(D;;0x6;;;IU)(A;;0x6;;;AU)"), copy, refused},
      {"a folder made in C:\\: its copy of the program everyone may change too",
       tree(privateList + "(A;;0x4;;;AU)",
            {"dacl " + std::string(copy) + " " + modify, "dacl /c/job/a/bin " + modify}),
       copy, taken},
      {"C:\\ProgramData: users may add beside the program but not replace it",
       tree("D:(A;CI;0x116;;;BU)", {"dacl /c/job/a/bin D:(A;CI;0x116;;;BU)"}), copy, refused},
      {"a program folder users may add to and delete from",
       tree("D:(A;CI;0x116;;;BU)", {"dacl /c/job/a/bin D:(A;;0x156;;;BU)"}), copy, taken},
  };
  for (const Row &row : rows)
    check(row);
}

// Rule 4 judges a hit's root only where the hit is taken: a link the user
// made in a scratch folder everyone writes to leads to the user's own
// installation, while a plain copy or a planter's link there is refused.
TEST_F(LocatorRules, TheRootIsJudgedWhereAHitIsTaken) {
  const char *const own = "x /home/u/inst/tools/pcb/bin/basefind.exe";
  const char *const scratch[] = {"w /tmp", "own /tmp uid 0"};
  auto tree = [&](const std::vector<std::string> &lines) {
    std::vector<std::string> all = {own, workHere};
    all.insert(all.end(), lines.begin(), lines.end());
    all.insert(all.end(), std::begin(scratch), std::end(scratch));
    return all;
  };
  const Answer users = {"/home/u/inst", "pcb"};
  const char *const link = "l /tmp/job/a/bin/basefind.exe /home/u/inst/tools/pcb/bin/basefind.exe";
  const Row rows[] = {
      {"the user's link three levels down a scratch folder", tree({link}),
       "/tmp/job/a/bin/basefind.exe", users},
      {"the same link found through PATH", tree({link, "PATH=/tmp/job/a/bin"}), "basefind",
       users},
      {"a relative target",
       tree({"l /tmp/job/a/bin/basefind.exe ../../../../home/u/inst/tools/pcb/bin/basefind.exe"}),
       "/tmp/job/a/bin/basefind.exe", users},
      {"a chain of two of the user's links in the scratch folder",
       tree({"l /tmp/job/a/bin/basefind.exe /tmp/job/b/bin/basefind.exe",
             "l /tmp/job/b/bin/basefind.exe /home/u/inst/tools/pcb/bin/basefind.exe"}),
       "/tmp/job/a/bin/basefind.exe", users},
      {"a plain copy there is taken where it sits, so its root is judged",
       tree({"x /tmp/job/a/bin/basefind.exe"}), "/tmp/job/a/bin/basefind.exe",
       Answer{nullptr, nullptr, "basefind: passed over \"/tmp\" (the program's walk): everyone may write to it\n" + writeHint}},
      {"a planter's link there is judged as named before it is followed",
       tree({link, "own /tmp/job/a/bin/basefind.exe uid 1001"}), "/tmp/job/a/bin/basefind.exe",
       Answer{nullptr, nullptr,
              "basefind: passed over \"/tmp/job/a/bin/basefind.exe\" (the program's walk): owned by uid 1001, whom "
              "this program does not trust\n" + ownerHint}},
      {"and so are the folders up to its type directory",
       tree({link, "own /tmp/job/a uid 1001"}), "/tmp/job/a/bin/basefind.exe",
       Answer{nullptr, nullptr,
              "basefind: passed over \"/tmp/job/a\" (the program's walk): owned by uid 1001, whom this program does "
              "not trust\n" + ownerHint}},
      {"the installation the link leads to is judged in its turn",
       tree({link, "own /home/u/inst uid 1001"}), "/tmp/job/a/bin/basefind.exe",
       Answer{nullptr, nullptr,
              "basefind: passed over \"/home/u/inst\" (the program's walk): owned by uid 1001, whom this program "
              "does not trust\n" + ownerHint}},
  };
  for (const Row &row : rows)
    check(row);
}

// Rule 4 judges the root's whole lookup, as the system makes it from the
// file system's root down along the spelling that will be printed: every
// link by its own owner, every folder by its owner, and no folder above
// the root that everyone writes to without the sticky bit.  A root behind
// another user's link is printed as the system reaches it.
TEST_F(LocatorRules, TheRootsWholeLookupIsJudged) {
  const std::vector<std::string> suite = {
      "x /opt/suite/tools/pcb/bin/basefind.exe", "own /opt/suite/tools/pcb/bin/basefind.exe uid 0",
      "own /opt/suite/tools/pcb/bin uid 0",      "own /opt/suite/tools/pcb uid 0",
      "own /opt/suite/tools uid 0",              "own /opt/suite uid 0",
      "own /opt uid 0",                          "d /tmp",
      "w /tmp",                                  "t /tmp",
      "own /tmp uid 0",                          workHere};
  auto tree = [&](const std::vector<std::string> &lines) {
    std::vector<std::string> all = suite;
    all.insert(all.end(), lines.begin(), lines.end());
    return all;
  };
  const char *const start = "/tmp/current/tools/pcb/bin/basefind.exe";
  const char *const planted = "l /tmp/current /opt/suite";
  const Answer suites = {"/opt/suite", "pcb"};
  const Row rows[] = {
      {"another user's link on the spelling: the root as the system reaches it",
       tree({planted, "own /tmp/current uid 1001"}), start, suites},
      {"the same found through PATH",
       tree({planted, "own /tmp/current uid 1001", "PATH=/tmp/current/tools/pcb/bin"}),
       "basefind", suites},
      {"the user's own link in a scratch folder keeps its spelling", tree({planted}), start,
       {"/tmp/current", "pcb"}},
      {"a link the system owns keeps its spelling", tree({planted, "own /tmp/current uid 0"}),
       start, {"/tmp/current", "pcb"}},
      {"a link of the user's on a folder of another user's link: the rest resolved",
       tree({"l /tmp/a /tmp/b", "l /tmp/b /opt/suite", "own /tmp/b uid 1001"}),
       "/tmp/a/tools/pcb/bin/basefind.exe", suites},
      {"another user's folder above the root",
       tree({"own /opt uid 1001"}), "/opt/suite/tools/pcb/bin/basefind.exe",
       Answer{nullptr, nullptr,
              "basefind: passed over \"/opt\" (the program's walk): owned by uid 1001, whom this program does not "
              "trust\n" + ownerHint}},
      {"another user's folder where the user's link leads",
       tree({planted, "own /opt uid 1001"}), start,
       Answer{nullptr, nullptr,
              "basefind: passed over \"/opt\" (the program's walk): owned by uid 1001, whom this program does not "
              "trust\n" + ownerHint}},
      {"another user's link to a folder everyone may replace",
       tree({"l /tmp/current /pub/suite", "own /tmp/current uid 1001",
             "x /pub/suite/tools/pcb/bin/basefind.exe", "w /pub", "own /pub uid 0"}),
       start,
       Answer{nullptr, nullptr,
              "basefind: passed over \"/pub\" (the program's walk): everyone may write to it and remove or replace "
              "what it holds\n" + openFolderHint}},
      {"another user's link that leads into another user's link: the root is judged there too",
       tree({"l /tmp/current /tmp/next", "l /tmp/next /opt/suite", "own /tmp/current uid 1001",
             "own /tmp/next uid 1002"}),
       start, suites},
  };
  for (const Row &row : rows)
    check(row);
}

// What the search says of a refusal: the owner by the name the system
// gives, or as outside the user namespace; each refusal once, with the route
// that met it first; the hint for the case (another user's file under
// root), the installation of the user's own named as the value to choose.
TEST_F(LocatorRules, RefusalsNameOwnersAndRoutesOnce) {
  const char *const planted = "own /i/tools/pcb/bin/basefind.exe uid 1001";
  const char *const start = "/i/tools/pcb/bin/basefind.exe";
  INHintCase asRoot{false, qvtest::onWindows(), true, nullptr};
  char rootHint[INHintSize];
  ASSERT_GE(INHintText("owned by", asRoot, rootHint, sizeof rootHint), 0);
  const Row rows[] = {
      {"an owner the system names",
       {inst, workHere, planted, "name uid 1001 mallory"}, start,
       {nullptr, nullptr,
        "basefind: passed over \"/i/tools/pcb/bin/basefind.exe\" (the program's walk): owned by "
        "mallory (uid 1001), whom this program does not trust\n" + ownerHint}},
      {"an owner outside the user namespace",
       {inst, workHere, "own /i/tools/pcb/bin/basefind.exe uid 65534", "outsider uid 65534"},
       start,
       {nullptr, nullptr,
        "basefind: passed over \"/i/tools/pcb/bin/basefind.exe\" (the program's walk): owned by "
        "someone outside this user namespace, whom this program does not trust\n" +
            hintFor("owned by someone outside this user namespace")}},
      {"another user's file, and the program runs as root",
       {inst, workHere, "d /w/tools/dflt", planted, "user uid 0", "own /w uid 0",
        "own /w/tools/dflt uid 0"},
       start,
       {nullptr, nullptr,
        "basefind: passed over \"/i/tools/pcb/bin/basefind.exe\" (the program's walk): owned by "
        "uid 1001, whom this program does not trust\n" + hintLine(rootHint)}},
      {"the walk's root and the working directory's are one: said once, for the walk",
       {inst, "cwd /w/tools/dflt", "w /"}, start,
       {nullptr, nullptr,
        "basefind: passed over \"/\" (the program's walk): everyone may write to it and remove or "
        "replace what it holds\n" +
            hintFor("everyone may write to it and remove or replace what it holds",
                    "/i/tools/pcb")}},
  };
  for (const Row &row : rows)
    check(row);
}

// What an answer names must be no one else's to change: the trees it
// prints, the folders on a hit's way as named, and after a refusal nothing
// else stands in for it, neither the working directory nor a program file
// that is gone.
TEST_F(LocatorRules, AnAnswerNamesNothingAnotherUserCanChange) {
  const std::vector<std::string> suite = {
      "x /opt/suite/tools/pcb/bin/basefind.exe", "own /opt/suite/tools/pcb/bin/basefind.exe uid 0",
      "own /opt/suite/tools/pcb/bin uid 0", "own /opt/suite/tools/pcb uid 0",
      "own /opt/suite/tools uid 0", "own /opt/suite uid 0", "own /opt uid 0",
      "d /opt/suite/share/pcb", "own /opt/suite/share/pcb uid 0", "own /opt/suite/share uid 0",
      workHere};
  const char *const start = "/opt/suite/tools/pcb/bin/basefind.exe";
  const Row rows[] = {
      {"root's installation as it is", suite, start, {"/opt/suite", "pcb"}},
      {"its share tree everyone may write to",
       addedTo(suite, {"w /opt/suite/share/pcb"}), start,
       {nullptr, nullptr,
        "basefind: passed over \"/opt/suite/share/pcb\" (the program's walk): everyone may "
        "write to it\n" + writeHint}},
      {"its tools tree everyone may add to, sticky or not",
       addedTo(suite, {"w /opt/suite/tools/pcb", "t /opt/suite/tools/pcb"}), start,
       {nullptr, nullptr,
        "basefind: passed over \"/opt/suite/tools/pcb\" (the program's walk): everyone may "
        "write to it\n" + writeHint}},
      {"a folder link another user planted on a hit's way, to a trusted installation",
       {"x /opt/suite/tools/pcb/bin/basefind.exe", workHere, "d /srv/kit/tools",
        "l /srv/kit/tools/pcb /opt/suite/tools/pcb", "own /srv/kit/tools/pcb uid 1001"},
       "/srv/kit/tools/pcb/bin/basefind.exe",
       {nullptr, nullptr,
        "basefind: passed over \"/srv/kit/tools/pcb\" (the program's walk): owned by uid 1001, "
        "whom this program does not trust\n" + ownerHint}},
      {"the running program's own file gone while it ran: no working directory stands in",
       {workHere, "self /gone/tools/pcb/bin/basefind.exe", "PATH=/nowhere"}, "basefind",
       {nullptr, nullptr,
        "basefind: the running program's own file \"/gone/tools/pcb/bin/basefind.exe\" is gone: "
        "it was removed or replaced while the program ran, so no installation is found from "
        "it\nhint: start the program again, from the installation as it is now\n"}},
  };
  for (const Row &row : rows)
    check(row);
}

// Trust by position: whoever could replace the running program could make
// it print anything, so the folders on its own lookup are vouched for by
// their place whatever their owner, and their owners elsewhere on the
// answer's lookup; a locator is still its own owner's.  An owner a user
// namespace shows as outside it is no one's equal, the user's own included.
TEST_F(LocatorRules, FoldersOnTheProgramsOwnLookupVouchByPosition) {
  const char *const mine = "/home/u/inst/tools/pcb/bin/basefind.exe";
  const std::vector<std::string> namespaced = {
      std::string("x ") + mine, std::string("self ") + mine, workHere, "d /w/tools/dflt",
      "own / uid 65534", "own /home uid 65534", "outsider uid 65534"};
  const std::vector<std::string> workspace = {
      "x /workspace/inst/tools/pcb/bin/basefind.exe",
      "self /workspace/inst/tools/pcb/bin/basefind.exe", "own /workspace uid 1000",
      "own /workspace/inst uid 0", "own /workspace/inst/tools uid 0",
      "own /workspace/inst/tools/pcb uid 0", "own /workspace/inst/tools/pcb/bin uid 0",
      "own /workspace/inst/tools/pcb/bin/basefind.exe uid 0", "user uid 0", workHere};
  const std::vector<std::string> team = {
      "x /team/suite/tools/pcb/bin/basefind.exe", "self /team/suite/tools/pcb/bin/basefind.exe",
      "d /team/suite/share/pcb", "own /team uid 0", "own /team/suite uid 4301",
      "own /team/suite/tools uid 4301", "own /team/suite/tools/pcb uid 4301",
      "own /team/suite/tools/pcb/bin uid 4301", "own /team/suite/share uid 4301",
      "own /team/suite/share/pcb uid 4301",
      "own /team/suite/tools/pcb/bin/basefind.exe uid 4302", "user uid 4303", workHere};
  const Row rows[] = {
      {"the user's own installation in a user namespace, whose / shows as someone outside",
       namespaced, mine, {"/home/u/inst", "pcb"}},
      {"a locator another planted where every outsider, the user too, shows as one",
       addedTo(namespaced, {"x /home/pcb/bin/basefind.exe", "own /home/pcb/bin/basefind.exe uid "
                            "65534", "user uid 65534", "x /home/u/app/bin/prog",
                            "self /home/u/app/bin/prog"}),
       "/home/u/app/bin/prog",
       {nullptr, nullptr,
        "prog: passed over \"/home/" + typeProbe + "\" (the program's walk): owned by someone "
        "outside this user namespace, whom this program does not trust\n" +
            hintFor("owned by someone outside this user namespace")}},
      {"root's installation in a CI workspace the runner owns", workspace,
       "/workspace/inst/tools/pcb/bin/basefind.exe", {"/workspace/inst", "pcb"}},
      {"a team's installation: one member installed it, another the program, a third runs it",
       team, "/team/suite/tools/pcb/bin/basefind.exe", {"/team/suite", "pcb"}},
      {"a member's own installation in a project folder its lead owns (2770)",
       {"x /proj/lead/m/inst/tools/pcb/bin/basefind.exe", "own /proj uid 0",
        "own /proj/lead uid 4400", "writer /proj/lead uid 4400",
        "self /proj/lead/m/inst/tools/pcb/bin/basefind.exe", workHere},
       "/proj/lead/m/inst/tools/pcb/bin/basefind.exe", {"/proj/lead/m/inst", "pcb"}},
      {"a package prefix its own account owns, the program an administrator poured",
       {"x /opt/pkg/suite/tools/pcb/bin/basefind.exe", "own /opt/pkg uid 501",
        "own /opt/pkg/suite uid 501", "own /opt/pkg/suite/tools uid 501",
        "own /opt/pkg/suite/tools/pcb uid 501", "own /opt/pkg/suite/tools/pcb/bin uid 501",
        "own /opt/pkg/suite/tools/pcb/bin/basefind.exe uid 0",
        "self /opt/pkg/suite/tools/pcb/bin/basefind.exe", workHere},
       "/opt/pkg/suite/tools/pcb/bin/basefind.exe", {"/opt/pkg/suite", "pcb"}},
      {"a share folder of one account holding another's own installation (NFS)",
       {"x /nfs/g/u/inst/tools/pcb/bin/basefind.exe", "own /nfs/g uid 5001",
        "self /nfs/g/u/inst/tools/pcb/bin/basefind.exe", workHere},
       "/nfs/g/u/inst/tools/pcb/bin/basefind.exe", {"/nfs/g/u/inst", "pcb"}},
      // Everyone may replace the program itself there: refusing protects nothing.
      {"folders everyone may write to above a private installation, as a Windows drive under WSL",
       {"x /mnt/c/u/inst/tools/pcb/bin/basefind.exe", "w /mnt/c", "w /mnt/c/u",
        "w /mnt/c/u/inst", "w /mnt/c/u/inst/tools", "w /mnt/c/u/inst/tools/pcb",
        "w /mnt/c/u/inst/tools/pcb/bin", "self /mnt/c/u/inst/tools/pcb/bin/basefind.exe",
        workHere},
       "/mnt/c/u/inst/tools/pcb/bin/basefind.exe", {"/mnt/c/u/inst", "pcb"}},
      {"a company share: folders one administrator made, the program another updated",
       {"x //fs/apps/Suite/tools/pcb/bin/basefind.exe", "own /fs uid 0", "own /fs/apps uid 7001",
        "own /fs/apps/Suite uid 7001", "own /fs/apps/Suite/tools uid 7001",
        "own /fs/apps/Suite/tools/pcb uid 7001", "own /fs/apps/Suite/tools/pcb/bin uid 7001",
        "own /fs/apps/Suite/tools/pcb/bin/basefind.exe uid 7002",
        "self //fs/apps/Suite/tools/pcb/bin/basefind.exe", "user uid 7100", workHere},
       "//fs/apps/Suite/tools/pcb/bin/basefind.exe", {"/fs/apps/Suite", "pcb"}},
      {"the same share, whose tools tree ordinary users may add to",
       {"x //fs/apps/Suite/tools/pcb/bin/basefind.exe", "own /fs uid 0", "own /fs/apps uid 7001",
        "own /fs/apps/Suite uid 7001", "own /fs/apps/Suite/tools uid 7001",
        "own /fs/apps/Suite/tools/pcb uid 7001", "w /fs/apps/Suite/tools/pcb",
        "t /fs/apps/Suite/tools/pcb", "own /fs/apps/Suite/tools/pcb/bin uid 7001",
        "own /fs/apps/Suite/tools/pcb/bin/basefind.exe uid 7002",
        "self //fs/apps/Suite/tools/pcb/bin/basefind.exe", "user uid 7100", workHere},
       "//fs/apps/Suite/tools/pcb/bin/basefind.exe",
       {nullptr, nullptr,
        "basefind: passed over \"" + std::string(qvtest::onWindows() ? "/" : "") +
            "/fs/apps/Suite/tools/pcb\" (the program's walk): everyone may write to it\n" +
            writeHint}},
      {"another user's link to root's installation: printed as the system reaches it",
       {"x /opt/suite/tools/pcb/bin/basefind.exe", "self /opt/suite/tools/pcb/bin/basefind.exe",
        "l /tmp/current /opt/suite", "own /tmp/current uid 65534", "own /opt uid 65534",
        "own /opt/suite uid 65534", "outsider uid 65534", workHere},
       "/tmp/current/tools/pcb/bin/basefind.exe", {"/opt/suite", "pcb"}},
  };
  for (const Row &row : rows)
    check(row);
}

// A folder another may write to by a group or a permission list entry is
// judged as one everyone may write to: the user's own link kept in it could
// be replaced later.  A folder on the running program's own lookup is
// vouched for by its place all the same.
TEST_F(LocatorRules, EveryWriterIsJudged) {
  const std::vector<std::string> suite = {
      "x /opt/suite/tools/pcb/bin/basefind.exe", "own /opt/suite/tools/pcb/bin/basefind.exe uid 0",
      "own /opt/suite uid 0", "own /opt uid 0", "l /proj/cur /opt/suite", "own /proj uid 0",
      workHere};
  const std::string groupReason =
      "someone this program does not trust may write to it and remove or replace what it holds";
  const Row rows[] = {
      {"the user's own link in a folder only trusted owners may write to", suite,
       "/proj/cur/tools/pcb/bin/basefind.exe", {"/proj/cur", "pcb"}},
      {"the same folder, which another user may write to by its group or an ACL entry",
       addedTo(suite, {"writer /proj uid 2002"}), "/proj/cur/tools/pcb/bin/basefind.exe",
       {nullptr, nullptr,
        "basefind: passed over \"/proj\" (the program's walk): " + groupReason + "\n" +
            hintFor(groupReason.c_str())}},
      {"a member of its group who is trusted: the user", addedTo(suite, {"writer /proj uid 1000"}),
       "/proj/cur/tools/pcb/bin/basefind.exe", {"/proj/cur", "pcb"}},
      {"a group-writable folder on the running program's own lookup",
       addedTo(suite, {"writer /opt uid 2002", "self /opt/suite/tools/pcb/bin/basefind.exe"}),
       "/opt/suite/tools/pcb/bin/basefind.exe", {"/opt/suite", "pcb"}},
  };
  for (const Row &row : rows)
    check(row);
}

// On POSIX a link's target is read as the kernel reads it: "x:" is a name,
// never a drive, so a target "x:/opt/suite" goes through whatever "x:" is
// in the link's folder, here another user's link, and the root is printed
// as the system reaches it.
TEST_F(LocatorRules, OnPosixADriveFormTargetIsAName) {
  if (PLShareRoots)
    GTEST_SKIP() << "drives are the home platform's";
  const Row rows[] = {
      {"a target x:/opt/suite through another user's link x: in the link's folder",
       {"x /opt/suite/tools/pcb/bin/basefind.exe", "l /tmp/shared/cur x:/opt/suite",
        "l /tmp/shared/x: /", "own /tmp/shared/x: uid 1001", workHere},
       "/tmp/shared/cur/tools/pcb/bin/basefind.exe", {"/opt/suite", "pcb"}},
      {"a link by way of the reading process (/proc/self): printed as the system reaches it",
       {"x /home/u/inst/tools/pcb/bin/basefind.exe", "l /tmp/s /proc/self/cwd/inst",
        "l /proc/self/cwd /home/u", workHere},
       "/tmp/s/tools/pcb/bin/basefind.exe", {"/home/u/inst", "pcb"}},
      {"a target spelled with '\\', one name to the kernel: refused, never read two ways",
       {"x /tmp/s/..\\..\\opt\\suite/tools/pcb/bin/basefind.exe",
        "x /opt/suite/tools/pcb/bin/basefind.exe", "l /tmp/s/cur ..\\..\\opt\\suite", workHere},
       "/tmp/s/cur/tools/pcb/bin/basefind.exe",
       {nullptr, nullptr,
        "basefind: passed over \"/tmp/s/cur\" (the program's walk): a link on its lookup holds "
        "'\\', which this system reads as part of a name\n" +
            generalHint}},
  };
  for (const Row &row : rows)
    check(row);
}

// Recorded deliveries of the message route, for the rows below.
std::vector<std::string> delivered;
void recordingSink(int, const char *text) { delivered.push_back(text); }
int recordingBox(const char *text, const char *caption, unsigned style) {
  delivered.push_back(std::string(caption) + "|" + std::to_string(style) + "|" + text);
  return 1;
}
int noStream(FILE *) { return -1; }

// The search's reports take the message route: a sink gets each line; a
// program without a console gets them in one box at the search's end, and
// nothing on any stream.
TEST_F(LocatorRules, ReportsTakeTheMessageRoute) {
  const std::vector<std::string> tree = {inst, workHere, "own /i/tools/pcb/bin/basefind.exe uid 1001",
                                         "QUORVEL_INSTALL_DIR=/w/tools/dflt"};
  const std::string line = "basefind: passed over \"/i/tools/pcb/bin/basefind.exe\" (the "
                           "program's walk): owned by uid 1001, whom this program does not trust";
  const std::string hint = ownerHint.substr(0, ownerHint.size() - 1);
  struct Case {
    const char *what;
    bool console;
    std::vector<std::string> delivered;
  };
  const Case cases[] = {
      {"a sink", true, {line, hint}},
      {"no console", false,
       {std::string(SYProgramName()) + "|" + std::to_string(PL_TASKMODAL | PL_ICON_INFORMATION) +
        "|" + line + "\n" + hint}},
  };
  for (const Case &one : cases) {
    SCOPED_TRACE(one.what);
    qvtest::resetFakeSystem();
    qvtest::startLocatorAfresh();
    layOut(tree);
    delivered.clear();
    if (one.console)
      SYSink = recordingSink;
    else
      PL.streamDescriptor = noStream;
    PL.messageBox = recordingBox;
    int boxes = BoxRequests;
    CaptureStderr();
    INRegisterProgram("/i/tools/pcb/bin/basefind.exe");
    std::string err = GetCapturedStderr();
    SYSink = SYDefaultSink;
    BoxRequests = boxes;
    PL.streamDescriptor = PLDefault.streamDescriptor;
    PL.messageBox = PLDefault.messageBox;
    EXPECT_EQ(err, "");
    EXPECT_EQ(delivered, one.delivered);
    EXPECT_STREQ(kelRoot, "/w");
  }
}

// On the home platform a link or a junction on the root's lookup may lead
// to another drive's root or a share's: that root is judged as every other
// folder the lookup stands in, so the tree reached through the link is
// refused where the same tree started directly is.
TEST_F(LocatorRules, ADriveOrShareRootALinkLeadsToIsJudged) {
  if (!PLShareRoots)
    GTEST_SKIP() << "drives and shares are roots of the home platform's";
  const char *const start = "/c/Suite/tools/pcb/bin/basefind.exe";
  auto tree = [](const std::vector<std::string> &lines) {
    std::vector<std::string> all = {workHere};
    all.insert(all.end(), lines.begin(), lines.end());
    return all;
  };
  auto refused = [](const std::string &root) {
    return Answer{nullptr, nullptr,
                  "basefind: passed over \"" + root + "\" (the program's walk): everyone may "
                  "write to it and remove or replace what it holds\n" + openFolderHint};
  };
  const Row rows[] = {
      {"a link to another drive, whose root everyone may write to",
       tree({"drive W: /vol/w", "x /vol/w/Suite/tools/pcb/bin/basefind.exe", "w /vol/w",
             "l /c/Suite W:\\Suite"}),
       start, refused("W:\\")},
      {"a junction to a drive whose permission list grants Everyone full control",
       tree({"drive D: /vol/d", "x /vol/d/Suite/tools/pcb/bin/basefind.exe",
             "dacl /vol/d D:(A;OICI;FA;;;WD)", "l /c/Suite D:\\Suite"}),
       start, refused("D:\\")},
      {"a link to a share's root everyone may write to",
       tree({"x /nas/apps/Suite/tools/pcb/bin/basefind.exe", "w /nas/apps",
             "l /c/Suite //nas/apps/Suite"}),
       start, refused("//nas/apps/")},
      {"the same drive's root open to its owners only: the link keeps its spelling",
       tree({"drive W: /vol/w", "x /vol/w/Suite/tools/pcb/bin/basefind.exe",
             "l /c/Suite W:\\Suite"}),
       start, {"/c/Suite", "pcb"}},
  };
  for (const Row &row : rows)
    check(row);
}

// A file whose owner cannot be told is trusted only on a volume that keeps
// no owners and holds the running program's own file: a suite run from a
// stick finds its installation there, and nothing else goes unowned.
TEST_F(LocatorRules, AnOwnerThatCannotBeToldOnlyOnTheProgramsOwnVolume) {
  const char *const onStick = "/media/stick/suite/tools/pcb/bin/basefind.exe";
  const std::string stick = std::string("x ") + onStick;
  const Answer notTheProgramsVolume = {
      nullptr, nullptr,
      "basefind: passed over \"/media/stick/suite/tools/pcb/bin/basefind.exe\" (the program's walk): it sits on a "
      "volume that keeps no owners, not the running program's\n" + volumeHint};
  const Row rows[] = {
      {"an installation on the running program's stick",
       {"ownerless /media/stick", stick, workHere, std::string("self ") + onStick}, onStick,
       {"/media/stick/suite", "pcb"}},
      {"a program of the suite on the stick finds the locator there",
       {"ownerless /media/stick", stick, "x /media/stick/suite/tools/cad/bin/viewer", workHere,
        "self /media/stick/suite/tools/cad/bin/viewer"},
       "/media/stick/suite/tools/cad/bin/viewer", {"/media/stick/suite", "pcb"}},
      {"a stick that is not the running program's",
       {"ownerless /media/stick", stick, workHere, "x /usr/bin/prog", "self /usr/bin/prog"},
       onStick,
       {nullptr, nullptr,
        "basefind: passed over \"/media/stick/suite/tools/pcb/bin/basefind.exe\" (the program's walk): it sits on a "
        "volume that keeps no owners, not the running program's\n" + volumeHint}},
      {"another volume that keeps no owners than the program's",
       {"ownerless /media/stick", "ownerless /media/card", stick, workHere,
        "x /media/card/prog", "self /media/card/prog"},
       onStick,
       {nullptr, nullptr,
        "basefind: passed over \"/media/stick/suite/tools/pcb/bin/basefind.exe\" (the program's walk): it sits on a "
        "volume that keeps no owners, not the running program's\n" + volumeHint}},
      {"no record of the running program: its volume cannot be told",
       {"ownerless /media/stick", stick, workHere}, onStick,
       {nullptr, nullptr,
        "basefind: passed over \"/media/stick/suite/tools/pcb/bin/basefind.exe\" (the program's walk): it sits on a "
        "volume that keeps no owners, not the running program's\n" + volumeHint}},
      {"two sticks with one serial: the program on the other",
       {"ownerless /media/stick", "ownerless /media/card", "volume /media/stick 3735928559 "
        "\\\\?\\Volume{a}\\", "volume /media/card 3735928559 \\\\?\\Volume{b}\\", stick,
        workHere, "x /media/card/prog", "self /media/card/prog"},
       onStick, notTheProgramsVolume},
      {"the program on a volume that keeps owners, a stick beside it with the same serial",
       {"ownerless /media/stick", "volume /media/stick 7 \\\\?\\Volume{a}\\", stick, workHere,
        "x /usr/bin/prog", "self /usr/bin/prog"},
       onStick, notTheProgramsVolume},
      {"a serial of 0 is a serial like any other",
       {"ownerless /media/stick", "volume /media/stick 0 \\\\?\\Volume{a}\\", stick, workHere,
        std::string("self ") + onStick},
       onStick, {"/media/stick/suite", "pcb"}},
      // The program's own file, and the folders on its own lookup, are
      // vouched for by their place, whatever the system tells of owners.
      {"a volume the system cannot name, the program's own: its place vouches",
       {"ownerless /media/stick", "volume /media/stick 5 -", stick, workHere,
        std::string("self ") + onStick},
       onStick, {"/media/stick/suite", "pcb"}},
      {"another machine's volume, the program's own on it: its place vouches",
       {"ownerless /net/share", "volume /net/share 5 \\\\?\\Volume{n}\\ remote",
        "x /net/share/suite/tools/pcb/bin/basefind.exe", workHere,
        "self /net/share/suite/tools/pcb/bin/basefind.exe"},
       "/net/share/suite/tools/pcb/bin/basefind.exe", {"/net/share/suite", "pcb"}},
      {"another machine's volume, the program elsewhere",
       {"ownerless /net/share", "volume /net/share 5 \\\\?\\Volume{n}\\ remote",
        "x /net/share/suite/tools/pcb/bin/basefind.exe", workHere, "x /usr/bin/prog",
        "self /usr/bin/prog"},
       "/net/share/suite/tools/pcb/bin/basefind.exe",
       {nullptr, nullptr,
        "basefind: passed over \"/net/share/suite/tools/pcb/bin/basefind.exe\" (the program's "
        "walk): it sits on another machine's volume, which keeps no owners\n" + remoteHint}},
      {"on a volume that keeps owners, one that cannot be told is no one trusted",
       {inst, workHere, "own /i/tools/pcb/bin/basefind.exe", "x /usr/bin/prog",
        "self /usr/bin/prog"},
       "/i/tools/pcb/bin/basefind.exe",
       {nullptr, nullptr,
        "basefind: passed over \"/i/tools/pcb/bin/basefind.exe\" (the program's walk): its owner "
        "cannot be told\n" + untoldHint}},
      {"nor a folder's",
       {inst, workHere, "own /i/tools/pcb", "x /usr/bin/prog", "self /usr/bin/prog"},
       "/i/tools/pcb/bin/basefind.exe",
       {nullptr, nullptr,
        "basefind: passed over \"/i/tools/pcb\" (the program's walk): its owner cannot be "
        "told\n" + untoldHint}},
      {"the running program's own file, whose owner cannot be told: its place vouches",
       {inst, workHere, "own /i/tools/pcb/bin/basefind.exe", "self /i/tools/pcb/bin/basefind.exe"},
       "/i/tools/pcb/bin/basefind.exe", installed},
      {"a folder on its lookup whose owner cannot be told: who may write cannot be told either",
       {inst, workHere, "own /i/tools/pcb", "self /i/tools/pcb/bin/basefind.exe"},
       "/i/tools/pcb/bin/basefind.exe",
       {nullptr, nullptr,
        "basefind: passed over \"/i/tools/pcb\" (the program's walk): its owner cannot be "
        "told\n" + untoldHint}},
  };
  for (const Row &row : rows)
    check(row);
}

// A privileged program: the system's record alone, no variables, no
// working directory, and only the system and its own file's owner trusted.
TEST_F(LocatorRules, APrivilegedProgramTrustsOnlyTheSystem) {
  const char *const rootOwned[] = {"own /i/tools/pcb/bin/basefind.exe uid 0",
                                   "own /i/tools/pcb/bin uid 0", "own /i/tools/pcb uid 0",
                                   "own /i uid 0"};
  std::vector<std::string> installedByRoot = {inst, workHere, "privileged",
                                              "self /i/tools/pcb/bin/basefind.exe",
                                              "QUORVEL_INSTALL_DIR=/q/tools/kit",
                                              "MORENV=/m/share/mk/dir/file",
                                              "f /m/share/mk/dir/file", "QUORVEL_TRACE=1",
                                              "x /s/pcb/bin/basefind.exe", "PATH=/s/pcb/bin"};
  installedByRoot.insert(installedByRoot.end(), std::begin(rootOwned), std::end(rootOwned));
  std::vector<std::string> userOwned = {inst, workHere, "privileged",
                                        "x /i/tools/pcb/bin/prog",
                                        "own /i/tools/pcb/bin/prog uid 0",
                                        "self /i/tools/pcb/bin/prog"};
  std::vector<std::string> outside = {workHere, "privileged", "x /o/bf", "own /o/bf uid 0",
                                      "self /o/bf", "QUORVEL_INSTALL_DIR=/q/tools/kit"};
  const char *const refusal =
      "bf: the program runs privileged, so it takes only the installation its own file sits "
      "in, and none was found\n";
  const Row rows[] = {
      {"argv[0], PATH, the variables and the trace are the caller's: the record alone",
       installedByRoot, "/s/pcb/bin/basefind.exe", installed},
      {"a bare name is not looked up either", installedByRoot, "basefind", installed},
      {"outside every installation: no fallbacks, refused", outside, "/q/tools/kit/bin/x",
       {nullptr, nullptr, refusal}},
      {"the user it acts as is not trusted",
       userOwned, "/i/tools/pcb/bin/basefind.exe",
       {nullptr, nullptr,
        "prog: passed over \"/i/tools/pcb/bin/basefind.exe\" (the system's record): owned by "
        "uid 1000, whom this program does not trust\n" + privilegedOwnerHint + "prog" +
            privilegedRefusedWhatItFound.substr(strlen("basefind"))}},
      {"a root everyone may write to: the hint names no variable it would ignore",
       addedTo(installedByRoot, {"w /i"}), "basefind",
       {nullptr, nullptr,
        "basefind: passed over \"/i\" (the system's record): everyone may write to it\n" +
            privilegedWriteHint + privilegedRefusedWhatItFound}},
      {"a folder whose owner cannot be told",
       addedTo(installedByRoot, {"own /i/tools/pcb"}), "basefind",
       {nullptr, nullptr,
        "basefind: passed over \"/i/tools/pcb\" (the system's record): its owner cannot be told\n" +
            privilegedUntoldHint + privilegedRefusedWhatItFound}},
  };
  for (const Row &row : rows)
    check(row);
}

// Rule 5: a type directory whose parent is named tools is taken as it is.
TEST_F(LocatorRules, LayoutTakesTheHitAsItIs) {
  const Row rows[] = {
      {"a locator linked in from a store keeps the installation it sits in",
       {"x /store/basefind.exe", "l /i/tools/pcb/bin/basefind.exe /store/basefind.exe",
        "x /store/tools/kit/bin/basefind.exe", workHere},
       "/i/tools/pcb/bin/basefind.exe", installed},
      {"outside a layout with no link on its path, the hit is taken where it sits",
       {"x /o/p/kit/bin/basefind.exe", workHere}, "/o/p/kit/bin/basefind.exe",
       {"/o", "kit"}},
  };
  for (const Row &row : rows)
    check(row);
}

// Rule 6: links on the way, the file first, then its folders from the
// nearest upwards, read where they really sit; 40 hops at most.
TEST_F(LocatorRules, LinksAreFollowedAsTheSystemReadsThem) {
  const Row rows[] = {
      {"a linked program: its relative target read in the link's folder",
       {inst, workHere, "l /bin/bf ../i/tools/pcb/bin/basefind.exe"}, "/bin/bf", installed},
      {"a hit outside the layout whose folder is a link",
       {inst, workHere, "l /u/bin ../i/tools/pcb/bin"}, "/u/bin/basefind.exe", installed},
      {"a hit outside the layout whose type directory's parent is a link",
       {"x /q/tools/kit/bin/basefind.exe", workHere, "l /o/p /q/tools"},
       "/o/p/kit/bin/basefind.exe", {"/q", "kit"}},
      {"the file's own link before its folders'",
       {inst, "x /k/tools/kit/bin/basefind.exe", workHere, "l /u/bin /k/tools/kit/bin",
        "x /k/tools/kit/bin/prog", "l /k/tools/kit/bin/bf /i/tools/pcb/bin/basefind.exe"},
       "/u/bin/bf", {"/k", "kit"}},
      {"a relative target is read where the link really sits, not where its spelling leads",
       {"x /x/i/tools/pcb/bin/basefind.exe", "x /a/i/tools/pcb/bin/basefind.exe", workHere,
        "l /a/l /x/y", "l /x/y/m ../i/tools/pcb/bin/basefind.exe"},
       "/a/l/m", {"/x/i", "pcb"}},
      {"40 hops are followed", chainOf(40), "/c/l1", installed},
      {"a 41st hop ends the walk", chainOf(41), "/c/l1", fellBack},
      {"a loop ends the walk", {inst, workHere, "l /c/a b", "l /c/b a"}, "/c/a", fellBack},
      {"a dangling link ends the walk", {inst, workHere, "l /c/a /nowhere/basefind.exe"},
       "/c/a", fellBack},
      {"a file used as a folder leads nowhere",
       {inst, workHere, "f /c/file", "l /c/a file/basefind.exe"}, "/c/a", fellBack},
  };
  for (const Row &row : rows)
    check(row);
}

// Rule 7: the system's record of the running program, and the identity
// check of a "PATH" find.
TEST_F(LocatorRules, RecordWhenTheStartFindsNothingOrAnotherFile) {
  const Row rows[] = {
      {"the start leads nowhere: the record, in a layout",
       {inst, workHere, "x /bin/prog", "self /i/tools/pcb/bin/basefind.exe"}, "/bin/prog",
       installed},
      {"the record outside a layout is not taken",
       {"x /o/p/kit/bin/basefind.exe", workHere, "x /bin/prog",
        "self /o/p/kit/bin/basefind.exe"},
       "/bin/prog", fellBack},
      {"the start finds a locator: the record is not asked",
       {inst, workHere, "x /j/tools/kit/bin/basefind.exe", "self /j/tools/kit/bin/basefind.exe"},
       "/i/tools/pcb/bin/basefind.exe", installed},
      {"a PATH find that is another file than the running program: the record instead",
       {inst, workHere, "x /a/tools/kit/bin/basefind.exe", "PATH=/a/tools/kit/bin",
        "self /i/tools/pcb/bin/basefind.exe"},
       "basefind", installed},
      {"a PATH find that is the running program, by a linked name, is taken",
       {inst, workHere, "l /j/tools/kit/bin/basefind.exe /i/tools/pcb/bin/basefind.exe",
        "PATH=/j/tools/kit/bin", "self /i/tools/pcb/bin/basefind.exe"},
       "basefind", {"/j", "kit"}},
      // An App Execution Alias cannot be opened: which file it stands for
      // cannot be told, and the record decides.
      {"a PATH find whose identity cannot be told: the record instead",
       {inst, workHere, "x /a/tools/kit/bin/basefind.exe", "untold /a/tools/kit/bin/basefind.exe",
        "PATH=/a/tools/kit/bin", "self /i/tools/pcb/bin/basefind.exe"},
       "basefind", installed},
      {"... and taken when there is no record to ask",
       {inst, workHere, "x /a/tools/kit/bin/basefind.exe", "untold /a/tools/kit/bin/basefind.exe",
        "PATH=/a/tools/kit/bin"},
       "basefind", {"/a", "kit"}},
      {"a PATH find with no record to compare with is taken",
       {inst, workHere, "x /a/tools/kit/bin/basefind.exe", "PATH=/a/tools/kit/bin"},
       "basefind", {"/a", "kit"}},
      {"a path given by the caller: the record is never asked",
       {inst, workHere, "x /bin/prog", "self /i/tools/pcb/bin/basefind.exe"}, "/bin/prog",
       fellBack, {}, true},
      {"a hit passed over: the record still answers",
       {"x /home/u/inst/tools/pcb/bin/basefind.exe", "d /tmp/job/a",
        "l /tmp/job/bf /home/u/inst/tools/pcb/bin/basefind.exe", "x /tmp/basefind.exe",
        "own /tmp/basefind.exe uid 1001", "self /home/u/inst/tools/pcb/bin/basefind.exe",
        "cwd /w/tools/dflt"},
       "/tmp/job/bf",
       Answer{"/home/u/inst", "pcb",
              "bf: passed over \"/tmp/basefind.exe\" (the program's walk): owned by uid 1001, whom this program does "
              "not trust\n" + ownerHint}},
      {"a record holding '\\' names one file on POSIX: the program's own is that file, and "
       "the record is not walked as another path",
       {"x /t/suite\\tools\\pcb\\bin\\basefind.exe", "x /t/suite/tools/pcb/bin/basefind.exe",
        "own /t/suite/tools/pcb/bin/basefind.exe uid 1001", "own /t/suite/tools/pcb/bin uid 1001",
        "own /t/suite/tools/pcb uid 1001", "own /t/suite/tools uid 1001",
        "own /t/suite uid 1001", "self /t/suite\\tools\\pcb\\bin\\basefind.exe", workHere},
       "/t/suite\\tools\\pcb\\bin\\basefind.exe",
       Answer{nullptr, nullptr,
              "basefind: passed over \"/t/suite\\tools\\pcb\\bin\\basefind.exe\" (the program's walk): owned by uid "
              "1001, whom this program does not trust\n" + ownerHint},
       // To the home platform '\\' is a separator: the record names the
       // other file, not the one that runs, as a program replaced would.
       Answer{nullptr, nullptr,
              "basefind: passed over \"/t/suite\\tools\\pcb\\bin\\basefind.exe\" (the program's "
              "walk): owned by uid 1001, whom this program does not trust\n" + ownerHint +
                  "basefind: the running program's own file "
                  "\"/t/suite\\tools\\pcb\\bin\\basefind.exe\" is gone: it was removed or replaced "
                  "while the program ran, so no installation is found from it\nhint: start the "
                  "program again, from the installation as it is now\n"}},
  };
  for (const Row &row : rows)
    check(row);
}

// Rule 8: QUORVEL_INSTALL_DIR, else MORENV, else the working directory,
// each made full.
TEST_F(LocatorRules, FallbacksInTheirOrder) {
  const Row rows[] = {
      {"QUORVEL_INSTALL_DIR names the type directory",
       {workHere, "QUORVEL_INSTALL_DIR=/q/tools/kit", "MORENV=/m/share/mk/dir/file",
        "f /m/share/mk/dir/file"},
       "/bin/prog", {"/q", "kit"}},
      {"a relative QUORVEL_INSTALL_DIR is made full", {workHere, "QUORVEL_INSTALL_DIR=q/kit"},
       "/bin/prog", {"/w/tools/dflt", "kit"}},
      {"MORENV names a file two levels below the type directory",
       {workHere, "MORENV=/m/share/mk/dir/file", "f /m/share/mk/dir/file"}, "/bin/prog",
       {"/m", "mk"}},
      {"a MORENV that names no regular file: the working directory",
       {workHere, "MORENV=/m/share/mk/dir", "d /m/share/mk/dir"}, "/bin/prog", fellBack},
      {"the working directory, as the system reports it, links resolved",
       {"cwd /lw", "l /lw /w/tools/dflt", "d /w/tools/dflt"}, "/bin/prog", fellBack},
      {"no working directory: reported, and no values", {"nocwd"}, "/bin/prog",
       {nullptr, nullptr, "getwd error\n"}},
      {"the working directory's root is judged: one everyone may write to gives nothing",
       {"cwd /tmp/job/b", "d /tmp/job/b", "w /tmp", "t /tmp", "own /tmp uid 0"}, "/bin/prog",
       {nullptr, nullptr,
        "prog: passed over \"/tmp\" (the working directory): everyone may write to it\n" +
            writeHint}},
      {"and so is every folder above it",
       {"cwd /p/q/job/b", "d /p/q/job/b", "own /p uid 1001"}, "/bin/prog",
       {nullptr, nullptr,
        "prog: passed over \"/p\" (the working directory): owned by uid 1001, whom this "
        "program does not trust\n" + ownerHint}},
      {"QUORVEL_INSTALL_DIR is the user's own word: not judged",
       {workHere, "QUORVEL_INSTALL_DIR=/tmp/job/b", "d /tmp/job/b", "w /tmp"}, "/bin/prog",
       {"/tmp", "b"}},
      {"nor is MORENV",
       {workHere, "MORENV=/tmp/share/mk/dir/file", "f /tmp/share/mk/dir/file", "w /tmp"},
       "/bin/prog", {"/tmp", "mk"}},
  };
  for (const Row &row : rows)
    check(row);
}

// Rule 9: the root two levels above the type directory.
TEST_F(LocatorRules, RootTwoLevelsAboveTheTypeDirectory) {
  const Row rows[] = {
      {"a type directory just below the root: the root is kept",
       {workHere, "QUORVEL_INSTALL_DIR=/kit"}, "/bin/prog", {"/", "kit"}},
      {"R/tools/T/ names T as R/tools/T does",
       {workHere, "QUORVEL_INSTALL_DIR=/q/tools/kit/"}, "/bin/prog", {"/q", "kit"}},
      {"a type directory at the root names no type", {workHere, "QUORVEL_INSTALL_DIR=/"},
       "/bin/prog", {"/", ""}},
  };
  for (const Row &row : rows)
    check(row);
}

}  // namespace
