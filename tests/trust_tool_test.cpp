// trust_tool_test.cpp - whose files the locator takes, through the real tool
// on real trees whose entries belong to other users: a hit another user
// planted in a folder everyone may write to or in a group's project folder
// is passed over, with one line on standard error and a hint after it,
// and the fallbacks answer; a set-user-ID copy reads nothing its caller
// controls; and the installations that must keep working (the superuser's,
// a service account's, the user's own, a user's link to the superuser's).
//
// The superuser gives the entries away (chown) and starts the tool as
// another user (setpriv); a set-user-ID bit takes effect only on a file
// system mounted without nosuid, here a tmpfs in a private mount namespace.
// Where the tests do not run as the superuser on a POSIX host, these tests
// skip themselves and say why.  Under Wine the same refusal at the top of a
// drive is support/windows_trust_test.sh.
#include <filesystem>
#include <string>
#include <vector>

#include "locator/hints.h"
#include "support/host.h"
#include "support/other_users.h"
#include "support/tool_harness.h"

namespace {

using qvtest::dirAt;
using qvtest::executableAt;
using qvtest::fileAt;
using qvtest::HostUser;
using qvtest::linkAt;
using qvtest::plainEnvironment;
using qvtest::RunResult;
using qvtest::toolAt;
using qvtest::ToolRow;

constexpr unsigned planter = 5101; // plants hits where others' programs look
constexpr unsigned victim = 5102;  // runs a program of the suite
constexpr unsigned service = 5103; // owns a shared installation
constexpr unsigned team = 5110;    // a group of planter and victim

const HostUser superuser{0, 0};
const HostUser victimUser{victim, victim};
const HostUser teamVictim{victim, victim, {team}};

// The victim's own installation, named by the first fallback.
const std::string victimInstall = "QUORVEL_INSTALL_DIR={root}/binst/tools/pcb";

std::string folded(std::string text) {
  for (char &c : text)
    if (c == '\\')
      c = '/';
  return text;
}

// A row run as user, and what it must answer.  A row that passes a hit
// over names the file (or the root everyone may write to) and why; its
// standard error holds that one line and nothing else.
struct TrustRow {
  ToolRow row;
  HostUser user = victimUser;
  std::string passedOver = ""; // the file passed over; "" none
  std::string why = "";        // "owned by uid N, whom ..." or "everyone may write to it"
  std::string route = "the program's walk"; // the route that met it, as the line names it
};

std::string untrusted(unsigned uid) {
  return "owned by uid " + std::to_string(uid) + ", whom this program does not trust";
}
const std::string everyoneWrites = "everyone may write to it";

// The line that follows each passed-over line: what the user can do, by
// the reason given, as the locator's table words it on this system; for
// another user's file run as root, the advice to run it as its owner.
std::string hintAfter(const std::string &why, bool asRoot) {
  std::string reason = why.compare(0, 9, "owned by ") == 0 ? "owned by" : why;
  INHintCase hintCase{false, qvtest::onWindows(), asRoot && reason == "owned by", nullptr};
  char text[INHintSize];
  if (INHintText(reason.c_str(), hintCase, text, sizeof text) < 0)
    return "(no hint)";
  return std::string("hint: ") + text + "\n";
}

class TrustTool : public qvtest::ToolHarness {
protected:
  void SetUp() override {
    if (std::string why = qvtest::otherUsersUnavailable(); !why.empty())
      GTEST_SKIP() << why;
    ToolHarness::SetUp();
    // The victim's own installation, and a working directory of his.
    makeTree({toolAt("binst/tools/pcb/bin/basefind.exe"), dirAt("binst/share/pcb"),
              dirAt("bwork/tools/T")});
    give("binst", victim);
    give("bwork", victim);
  }

  // Gives the entry rel below the tree, and all below it, to uid.
  void give(const std::string &rel, unsigned uid, unsigned gid = 0) const {
    ASSERT_TRUE(qvtest::giveTo(path(rel), uid, gid == 0 ? uid : gid)) << rel;
  }

  void setMode(const std::string &rel, std::filesystem::perms perms) const {
    std::filesystem::permissions(path(rel), perms);
  }

  // The child that runs row as user, through setpriv for any user but the
  // superuser.
  qvtest::ChildRequest requestFor(const HostUser &user, const ToolRow &row,
                                  const std::vector<std::string> &extraEnv = {}) const {
    qvtest::ChildRequest child = ToolHarness::requestFor(row, extraEnv);
    return user.uid == 0 ? child : qvtest::asUser(user, child);
  }

  RunResult runAs(const HostUser &user, const ToolRow &row,
                  const std::vector<std::string> &extraEnv = {}) const {
    return runChild(requestFor(user, row, extraEnv));
  }

  // Runs each row, plain and traced: the answer, and on standard error
  // exactly the passed-over line (beginning with the program name, as the
  // trace's lines do) and its hint, or the row's own; the trace holds the
  // same two lines.
  void expectAll(const std::vector<TrustRow> &rows) const {
    for (const TrustRow &row : rows) {
      SCOPED_TRACE(row.row.what + " (uid " + std::to_string(row.user.uid) + ")");
      RunResult plain = runAs(row.user, row.row);
      EXPECT_EQ(plain.signal, 0);
      EXPECT_EQ(plain.status, row.row.status);
      EXPECT_EQ(plain.out, expand(row.row.out));
      if (row.passedOver.empty()) {
        EXPECT_EQ(plain.err, expand(row.row.err));
        continue;
      }
      // The program's name, as the library reads it: '\\' is a separator to it.
      std::string program =
          std::filesystem::path(folded(expand(*row.row.argv0))).stem().string();
      std::string words =
          "passed over \"" + expand(row.passedOver) + "\" (" + row.route + "): " + row.why;
      std::string lines = program + ": " + words + "\n" + hintAfter(row.why, row.user.uid == 0);
      EXPECT_EQ(folded(plain.err), lines);
      RunResult traced = runAs(row.user, row.row, {"QUORVEL_TRACE=1"});
      EXPECT_EQ(traced.out, plain.out);
      EXPECT_NE(folded(traced.err).find(lines), std::string::npos) << traced.err;
    }
  }

  // A folder everyone may write to, as /tmp is: S.
  void makeSharedFolder() const {
    makeDir("S");
    using std::filesystem::perms;
    setMode("S", perms::all | perms::sticky_bit);
    // The victim's program, a copy of the tool outside every installation.
    makeTree({toolAt("S/vb/out/pcbview")});
    give("S/vb", victim);
  }

  // The planter's own tree in S, which his hit leads to.
  void makePlantersTree() const {
    makeTree({toolAt("S/evil/tools/pcb/bin/basefind.exe"), dirAt("S/evil/share/pcb"),
              executableAt("S/evil/tools/pcb/bin/netlist", "#!/bin/sh\necho planted\n")});
    give("S/evil", planter);
  }
};

// The victim's program in S walks up to S and finds the planter's hit
// there; whoever runs it, the hit is passed over and the victim's own
// setting answers.
TEST_F(TrustTool, APlantedLinkInAFolderEveryoneWritesIsPassedOver) {
  makeSharedFolder();
  makePlantersTree();
  makeTree({linkAt("S/pcb/bin/basefind.exe", "{root}/S/evil/tools/pcb/bin/basefind.exe")});
  give("S/pcb", planter);
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", victimInstall};
  const std::vector<std::string> pathEnv = {"PATH={root}/S/vb/out:/usr/bin:/bin", victimInstall};
  const std::string hit = "{root}/S/pcb/bin/basefind.exe";
  std::vector<TrustRow> rows;
  for (const HostUser &user : {victimUser, superuser}) {
    rows.push_back({{"by its full path", "{root}/S/vb/out/pcbview", {"symbols.lib"}, env, "", 0,
                     "{root}/binst/share/pcb/symbols.lib\n"},
                    user, hit, untrusted(planter)});
    rows.push_back({{"a tool of the suite", "{root}/S/vb/out/pcbview", {"-t", "bin/netlist"},
                     env, "", 0, "{root}/binst/tools/pcb/bin/netlist\n"},
                    user, hit, untrusted(planter)});
    rows.push_back({{"a bare name on PATH", "pcbview", {"symbols.lib"}, pathEnv, "", 0,
                     "{root}/binst/share/pcb/symbols.lib\n"},
                    user, hit, untrusted(planter)});
    rows.push_back({{"a display name", "PCB View", {"symbols.lib"}, env, "", 0,
                     "{root}/binst/share/pcb/symbols.lib\n", "", "S/vb/out/pcbview"},
                    user, hit, untrusted(planter), "the system's record"});
  }
  expectAll(rows);
}

// The victim's own links in S, three levels down, lead to his own
// installation: S is no root of theirs, and the hits they reach are
// judged in their turn.  A plain copy there is taken where it sits, so S
// would be its root, and is refused.
TEST_F(TrustTool, TheUsersOwnLinksInAFolderEveryoneWritesLeadToHisInstallation) {
  makeSharedFolder();
  const std::string locator = "{root}/binst/tools/pcb/bin/basefind.exe";
  makeTree({linkAt("S/job/a/bin/basefind.exe", locator),
            linkAt("S/job/r/bin/basefind.exe", "../../../../binst/tools/pcb/bin/basefind.exe"),
            linkAt("S/job/c/bin/basefind.exe", "{root}/S/job/d/bin/basefind.exe"),
            linkAt("S/job/d/bin/basefind.exe", locator),
            toolAt("S/job/copy/bin/basefind.exe")});
  give("S/job", victim);
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  const std::string tools = "{root}/binst/tools/pcb\n";
  std::vector<TrustRow> rows = {
      {{"a link by its full path", "{root}/S/job/a/bin/basefind.exe", {"-t"}, env,
        "bwork/tools/T", 0, tools}},
      {{"the same link found through PATH", "basefind", {"-t"},
        {"PATH={root}/S/job/a/bin:/usr/bin:/bin"}, "bwork/tools/T", 0, tools}},
      {{"a relative target", "{root}/S/job/r/bin/basefind.exe", {"-t"}, env, "bwork/tools/T", 0,
        tools}},
      {{"a chain of two links", "{root}/S/job/c/bin/basefind.exe", {"-t"}, env, "bwork/tools/T",
        0, tools}},
      // After a refusal the working directory is no answer: status 2.
      {{"a plain copy", "{root}/S/job/copy/bin/basefind.exe", {"-t"}, env, "bwork/tools/T", 2,
        ""},
       victimUser, "{root}/S", everyoneWrites},
  };
  expectAll(rows);
}

TEST_F(TrustTool, APlantedFileInAFolderEveryoneWritesIsPassedOver) {
  makeSharedFolder();
  makeTree({toolAt("S/pcb/bin/basefind.exe"), dirAt("share/pcb")});
  give("S/pcb", planter);
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", victimInstall};
  expectAll({
      {{"the victim's setting", "{root}/S/vb/out/pcbview", {"symbols.lib"}, env, "", 0,
        "{root}/binst/share/pcb/symbols.lib\n"},
       victimUser, "{root}/S/pcb/bin/basefind.exe", untrusted(planter)},
      {{"the working directory: no answer after a refusal", "{root}/S/vb/out/pcbview",
        {"symbols.lib"}, {"PATH=/usr/bin:/bin"}, "bwork/tools/T", 2, ""},
       victimUser, "{root}/S/pcb/bin/basefind.exe", untrusted(planter)},
  });
}

// The victim's own layout with S as its root: anyone could make S/share.
TEST_F(TrustTool, ARootEveryoneWritesIsPassedOver) {
  makeSharedFolder();
  makeTree({toolAt("S/tools/pcb/bin/basefind.exe")});
  give("S/tools", victim);
  expectAll({
      {{"the victim's own locator", "{root}/S/tools/pcb/bin/basefind.exe", {"symbols.lib"},
        {"PATH=/usr/bin:/bin", victimInstall}, "", 0, "{root}/binst/share/pcb/symbols.lib\n"},
       victimUser, "{root}/S", everyoneWrites},
  });
}

// A project folder the group may write to, two levels above the victim's
// build: the planter's locator in P/team and share tree in P/share.
TEST_F(TrustTool, APlantedHitInAGroupsProjectFolderIsPassedOver) {
  using std::filesystem::perms;
  makeTree({toolAt("P/team/pcb/bin/basefind.exe"), fileAt("P/share/pcb/symbols.lib"),
            toolAt("P/team/alice/build/pcbview")});
  give("P", planter, team);
  give("P/team/alice", victim, team);
  const perms project = perms::owner_all | perms::group_all | perms::others_read |
                        perms::others_exec | perms::set_gid;
  setMode("P", project);
  setMode("P/team", project);
  const std::string hit = "{root}/P/team/pcb/bin/basefind.exe";
  expectAll({
      {{"the victim's setting", "{root}/P/team/alice/build/pcbview", {"symbols.lib"},
        {"PATH=/usr/bin:/bin", victimInstall}, "", 0, "{root}/binst/share/pcb/symbols.lib\n"},
       teamVictim, hit, untrusted(planter)},
      {{"the working directory: no answer after a refusal", "{root}/P/team/alice/build/pcbview",
        {"symbols.lib"}, {"PATH=/usr/bin:/bin"}, "bwork/tools/T", 2, ""},
       teamVictim, hit, untrusted(planter)},
  });
}

// The planter's link in S to the superuser's installation: the answer
// never keeps a spelling he could retarget later, and names the
// installation the link leads to.
TEST_F(TrustTool, ARootBehindAnotherUsersLinkIsPrintedAsTheSystemReachesIt) {
  makeSharedFolder();
  makeTree({toolAt("inst/tools/cad/bin/viewer"), linkAt("S/current", "{root}/inst")});
  give("S/current", planter);
  const std::string tools = "{root}/inst/tools/pcb\n";
  expectAll({
      {{"by its full path", "{root}/S/current/tools/pcb/bin/basefind.exe", {"-t"},
        {"PATH=/usr/bin:/bin"}, "bwork/tools/T", 0, tools}},
      {{"through PATH", "basefind", {"-t"},
        {"PATH={root}/S/current/tools/pcb/bin:/usr/bin:/bin"}, "bwork/tools/T", 0, tools}},
      {{"a '..' on the way", "{root}/S/current/tools/cad/../pcb/bin/basefind.exe", {"-t"},
        {"PATH=/usr/bin:/bin"}, "bwork/tools/T", 0, tools}},
  });
}

// The victim's own link in S, not named as the locator, to his own
// installation; the planter's locator above it and his share tree for the
// working directory's type.  The hit is passed over and the system's
// record of the running program answers.
TEST_F(TrustTool, APlantedLocatorAboveTheUsersLinkLeavesTheAnswerToTheRecord) {
  makeSharedFolder();
  makeTree({linkAt("S/job/bf", "{root}/binst/tools/pcb/bin/basefind.exe"), dirAt("S/job/a"),
            toolAt("S/basefind.exe"), dirAt("S/share/a")});
  give("S/job", victim);
  give("S/basefind.exe", planter);
  give("S/share", planter);
  expectAll({
      {{"the user's link", "{root}/S/job/bf", {}, {"PATH=/usr/bin:/bin"}, "S/job/a", 0,
        "{root}/binst/share/pcb\n"},
       victimUser, "{root}/S/basefind.exe", untrusted(planter)},
  });
}

// No locator anywhere: the working directory is the type directory, and
// its root is judged as a hit's root is.  S, which everyone may write to,
// gives nothing; the victim's own folder answers.
TEST_F(TrustTool, TheWorkingDirectorysRootIsJudged) {
  makeSharedFolder();
  makeTree({dirAt("S/job2/b")});
  give("S/job2", victim);
  expectAll({
      {{"a working directory whose root everyone may write to", "{root}/S/vb/out/pcbview", {},
        {"PATH=/usr/bin:/bin"}, "S/job2/b", 2, ""},
       victimUser, "{root}/S", everyoneWrites, "the working directory"},
      {{"the user's own working directory", "{root}/S/vb/out/pcbview", {},
        {"PATH=/usr/bin:/bin"}, "bwork/tools/T", 0, "{root}/bwork/share/T\n"}},
      {{"QUORVEL_INSTALL_DIR is the user's own word, not judged",
        "{root}/S/vb/out/pcbview", {}, {"PATH=/usr/bin:/bin", "QUORVEL_INSTALL_DIR={root}/S/job2/b"},
        "", 0, "{root}/S/share/b\n"}},
  });
}

// The victim's copy of the tool named suite\tools\pcb\bin\basefind.exe, one
// name in S, as some unzip tools leave a Windows archive's entries; the
// planter makes the tree that name spells.  The planter's file is not
// taken for the running program's own, and the system's record, which
// holds that name, is not walked as the planter's path.
TEST_F(TrustTool, ANameWithBackslashesIsOneName) {
  makeSharedFolder();
  const std::string name = "S/suite\\tools\\pcb\\bin\\basefind.exe";
  makeTree({toolAt(name), toolAt("S/suite/tools/pcb/bin/basefind.exe"),
            dirAt("S/suite/share/pcb")});
  give(name, victim);
  give("S/suite", planter);
  expectAll({
      {{"run by its name", "{root}/" + name, {}, {"PATH=/usr/bin:/bin", victimInstall}, "", 0,
        "{root}/binst/share/pcb\n"},
       victimUser, "{root}/S/suite/tools/pcb/bin/basefind.exe", untrusted(planter)},
  });
}

// Installations that must keep working, whoever runs them.
TEST_F(TrustTool, InstallationsTheirUsersTrustStillAnswer) {
  makeTree({toolAt("inst/tools/cad/bin/viewer"), toolAt("svc/tools/pcb/bin/basefind.exe"),
            dirAt("svc/share/pcb"), toolAt("svc/tools/cad/bin/viewer"),
            linkAt("bhome/bin/bf", "{root}/inst/tools/pcb/bin/basefind.exe"),
            toolAt("binst/tools/cad/bin/viewer")});
  give("svc", service);
  give("bhome", victim);
  give("binst", victim);
  const std::vector<std::string> env = plainEnvironment();
  std::vector<TrustRow> rows;
  for (const HostUser &user : {victimUser, superuser}) {
    rows.insert(rows.end(), {
        {{"the superuser's installation", "{root}/inst/tools/pcb/bin/basefind.exe", {"x"}, env,
          "", 0, "{root}/inst/share/pcb/x\n"}, user},
        {{"a program of the superuser's installation", "{root}/inst/tools/cad/bin/viewer",
          {"-t"}, env, "", 0, "{root}/inst/tools/pcb\n"}, user},
        {{"a service account's installation", "{root}/svc/tools/pcb/bin/basefind.exe", {"x"},
          env, "", 0, "{root}/svc/share/pcb/x\n"}, user},
        {{"a program of a service account's installation", "{root}/svc/tools/cad/bin/viewer",
          {"-t"}, env, "", 0, "{root}/svc/tools/pcb\n"}, user},
        {{"the user's link to the superuser's installation", "{root}/bhome/bin/bf", {"-t"},
          env, "", 0, "{root}/inst/tools/pcb\n"}, user},
    });
  }
  rows.push_back({{"the user's own installation", "{root}/binst/tools/cad/bin/viewer", {"x"},
                   env, "", 0, "{root}/binst/share/pcb/x\n"}, victimUser});
  rows.push_back({{"the user's own locator", "{root}/binst/tools/pcb/bin/basefind.exe", {"-t"},
                   env, "", 0, "{root}/binst/tools/pcb\n"}, victimUser});
  expectAll(rows);
}

// A set-user-ID copy owned by the superuser, on a tmpfs mounted in a
// private mount namespace (so without nosuid), started by the victim with
// a planter's locator as argv[0] and every variable of the search set.
class SetuidTool : public TrustTool {
protected:
  void SetUp() override {
    TrustTool::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    if (std::string why = qvtest::privateMountsUnavailable(); !why.empty())
      GTEST_SKIP() << why;
    makeTree({dirAt("mnt"), toolAt("plant/tools/pcb/bin/basefind.exe"), dirAt("plant/share/pcb"),
              fileAt("m/share/T/sub/env", "X=1\n")});
    give("plant", planter);
  }

  // Runs program (below mnt) as the victim, argv[0] and the rest as given,
  // in a private mount namespace where a fresh tmpfs on mnt holds
  //   mnt/I/tools/pcb/bin/basefind.exe, mnt/I/share/pcb   a layout
  //   mnt/out/prog                                        outside any
  //   mnt/id                                              the system's id
  // each owned by the superuser with the set-user-ID bit.
  RunResult runSetuid(const std::string &program, const std::vector<std::string> &argv,
                      const std::vector<std::string> &env) const {
    qvtest::ChildRequest child;
    child.program = path("mnt/" + program);
    for (const auto &arg : argv)
      child.argv.push_back(expand(arg));
    for (const auto &entry : env)
      child.env.push_back(expand(entry));
    qvtest::ChildRequest asVictim = qvtest::asUser(victimUser, child);
    const std::string script =
        "set -e; m=$1; tool=$2; shift 2\n"
        "mount -t tmpfs -o mode=0755 tmpfs \"$m\"\n"
        "mkdir -p \"$m/I/tools/pcb/bin\" \"$m/I/share/pcb\" \"$m/out\"\n"
        "cp \"$tool\" \"$m/I/tools/pcb/bin/basefind.exe\"; cp \"$tool\" \"$m/out/prog\"\n"
        "cp /usr/bin/id \"$m/id\"\n"
        "chmod 4755 \"$m/I/tools/pcb/bin/basefind.exe\" \"$m/out/prog\" \"$m/id\"\n"
        "exec \"$@\"\n";
    qvtest::ChildRequest request;
    request.program = "/usr/bin/unshare";
    request.argv = {"unshare", "--mount", "--propagation", "private", "/bin/sh", "-c", script,
                    "sh", path("mnt"), BASEFIND_EXE, asVictim.program};
    request.argv.insert(request.argv.end(), asVictim.argv.begin() + 1, asVictim.argv.end());
    request.env = asVictim.env;
    return runChild(request);
  }
};

// The bit takes effect: the system's id, so copied, acts as the superuser
// for the victim.
TEST_F(SetuidTool, TheBitTakesEffectOnThePrivateTmpfs) {
  RunResult result = runSetuid("id", {"id"}, {"PATH=/usr/bin:/bin"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("uid=" + std::to_string(victim)), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("euid=0"), std::string::npos) << result.out;
}

TEST_F(SetuidTool, ReadsNothingItsCallerControls) {
  const std::string planted = "{root}/plant/tools/pcb/bin/basefind.exe";
  const std::vector<std::string> env = {"PATH={root}/plant/tools/pcb/bin:/usr/bin:/bin",
                                        victimInstall, "MORENV={root}/m/share/T/sub/env",
                                        "QUORVEL_TRACE=1"};
  struct Row {
    std::string what, program;
    std::vector<std::string> argv;
    int status;
    std::string out;
  };
  const std::vector<Row> rows = {
      {"a planter's locator as argv[0]", "I/tools/pcb/bin/basefind.exe", {planted, "x"}, 0,
       "{root}/mnt/I/share/pcb/x\n"},
      {"the tools tree", "I/tools/pcb/bin/basefind.exe", {planted, "-t"}, 0,
       "{root}/mnt/I/tools/pcb\n"},
      {"a bare name on PATH as argv[0]", "I/tools/pcb/bin/basefind.exe", {"basefind", "-t"}, 0,
       "{root}/mnt/I/tools/pcb\n"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    RunResult result = runSetuid(row.program, row.argv, env);
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(result.out, expand(row.out));
    EXPECT_EQ(result.err, ""); // no trace, no warning
  }
  // Outside every layout it fails, and says why.
  RunResult outside = runSetuid("out/prog", {planted, "x"}, env);
  EXPECT_EQ(outside.status, 2);
  EXPECT_EQ(outside.out, "");
  EXPECT_NE(outside.err.find("privileged"), std::string::npos) << outside.err;
  EXPECT_EQ(outside.err.find('\n'), outside.err.size() - 1) << outside.err;
}

}  // namespace
