// alloc_sweep_test.cpp - every allocation of a run made to fail in turn.
//
// The tool: basefind_failalloc (the tool with a counting allocator, see
// support/fail_alloc.cpp) runs once to count its allocations, then once
// with allocation N failing and once with N and every later one failing,
// for every N up to that count.  Each run must end with the right path
// (status 0), or with status 1 and nothing on standard output, after the
// allocation-failure report or, for the plain-heap copies that may fail
// quietly (the directory values, a builder's buffer), after nothing; never
// a crash, another status or a wrong path.
//
// The runtime services: a sequence of their operations runs in a fresh
// child (this binary, started again) the same way.  Each child ends with status 0, or 1 after the
// report; the messages routed before the end always reach standard error,
// whether a capture held them or not.
#include <gtest/gtest.h>

#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "quorvel/paths.h"
#include "quorvel/system.h"
#include "quorvel/uttables.h"
#include "support/subprocess.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using qvtest::RunResult;
using qvtest::RunSpec;

const std::string failureReport = "Memory Allocation failure in source file: ";

struct Counts {
  long made = -1;
  long failed = -1;
};

Counts readCounts(const std::string &file) {
  Counts counts;
  std::ifstream in(file);
  std::string made, failed;
  in >> made >> counts.made >> failed >> counts.failed;
  return counts;
}

// ---- The tool ---------------------------------------------------------------

struct Scenario {
  const char *what;
  std::string argv0;
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::string cwd;
};

class ToolAllocationSweep : public qvtest::TempTree {
protected:
  void SetUp() override {
    TempTree::SetUp();
    if (PLPathListSeparator == ';')
      GTEST_SKIP() << "hundreds of child processes: swept on POSIX hosts";
    fs::path tool(path("inst/tools/pcb/bin/basefind.exe"));
    fs::create_directories(tool.parent_path());
    fs::copy_file(fs::path(BASEFIND_FAILALLOC_EXE), tool);
    fs::permissions(tool, fs::perms::owner_all, fs::perm_options::add);
    makeDir("inst/share/pcb");
    makeDir("elsewhere");
    makeDir("work/tools/T");
  }

  // Runs the scenario with the extra variables; the count lands in report.
  RunResult run(const Scenario &s, std::vector<std::string> extra) const {
    RunSpec child;
    child.program = path("inst/tools/pcb/bin/basefind.exe");
    child.argv.push_back(s.argv0);
    child.argv.insert(child.argv.end(), s.args.begin(), s.args.end());
    child.env = s.env;
    child.env.push_back("QV_ALLOC_REPORT=" + report());
    child.env.insert(child.env.end(), extra.begin(), extra.end());
    child.cwd = path(s.cwd);
    return qvtest::runProcess(child);
  }

  std::string report() const { return path("allocations.txt"); }
};

TEST_F(ToolAllocationSweep, EveryFailingAllocationEndsCleanly) {
  std::string sep(1, PLPathListSeparator);
  const std::string full = path("inst/tools/pcb/bin/basefind.exe");
  const std::vector<Scenario> scenarios = {
      {"full start path", full, {"-t", "bin"}, {"PATH=/bin", "HOME=/home/tester"}, ""},
      {"bare name on PATH", "basefind", {"x"},
       {"PATH=/nonexistent" + sep + path("inst/tools/pcb/bin"), "HOME=/home/tester"}, ""},
      {"QUORVEL_INSTALL_DIR", path("elsewhere/prog"), {"x"},
       {"PATH=/bin", "HOME=/home/tester", "QUORVEL_INSTALL_DIR=" + path("q/tools/A")}, ""},
      {"working directory", path("elsewhere/prog"), {"-s", "y"},
       {"PATH=/bin", "HOME=/home/tester"}, "work/tools/T"},
      {"home from HOMEDRIVE and HOMEPATH", full, {"z"},
       {"PATH=/bin", "HOMEDRIVE=C:", "HOMEPATH=\\Users\\x"}, ""},
  };
  long runs = 0, injected = 0;
  for (const auto &s : scenarios) {
    SCOPED_TRACE(s.what);
    RunResult clean = run(s, {});
    ASSERT_EQ(clean.status, 0) << clean.err;
    ASSERT_NE(clean.out, "");
    Counts counts = readCounts(report());
    ASSERT_GT(counts.made, 0);
    for (const char *mode : {"QV_FAIL_ALLOC_AT=", "QV_FAIL_ALLOC_FROM="}) {
      for (long n = 1; n <= counts.made; n++) {
        SCOPED_TRACE(mode + std::to_string(n));
        RunResult result = run(s, {mode + std::to_string(n)});
        Counts failing = readCounts(report());
        runs++;
        injected += failing.failed;
        EXPECT_GE(failing.failed, 1);
        EXPECT_EQ(result.signal, 0);
        if (result.status == 0) {
          EXPECT_EQ(result.out, clean.out);
          EXPECT_EQ(result.err, "");
        } else {
          EXPECT_EQ(result.status, 1);
          EXPECT_EQ(result.out, "");
          EXPECT_TRUE(result.err.empty() || result.err == failureReport + "UNKNOWN\n")
              << result.err;
        }
      }
    }
  }
  printf("[  SWEEP   ] the tool: %ld runs, %ld allocation failures injected\n", runs, injected);
}

// ---- The runtime services -----------------------------------------------------

// A child is this test binary started again with QV_SWEEP_PLAN set: before
// main, it runs the services' operations with the planned failures and
// ends.  Its last line on standard error is "made M failed F".
struct ChildHeap {
  long failAt = 0;   // the one allocation that fails, 0 none
  long failFrom = 0; // the first of those that fail, 0 none
  long made = 0;     // allocations asked for so far
  long failed = 0;   // of them, failed on purpose
} childHeap;

bool childFails() {
  long number = ++childHeap.made;
  bool fails = number == childHeap.failAt ||
               (childHeap.failFrom > 0 && number >= childHeap.failFrom);
  childHeap.failed += fails ? 1 : 0;
  return fails;
}

void *childAllocate(size_t size) { return childFails() ? nullptr : PLDefault.allocate(size); }
void *childAllocateZeroed(size_t count, size_t size) {
  return childFails() ? nullptr : PLDefault.allocateZeroed(count, size);
}
void *childReallocate(void *block, size_t size) {
  return childFails() ? nullptr : PLDefault.reallocate(block, size);
}

void writeChildCount() {
  fprintf(stderr, "made %ld failed %ld\n", childHeap.made, childHeap.failed);
}

int handlerRan(int) {
  fputs("handler ran\n", stderr);
  return 0;
}

// The child's blocks live until it ends, like the runtime's own state.
UTTable *table;
void **vector;
void *block;

void servicesInChild(const char *plan) {
  int reserve = 0;
  if (sscanf(plan, "%ld %ld %d", &childHeap.failAt, &childHeap.failFrom, &reserve) != 3)
    abort();
  setvbuf(stderr, nullptr, _IONBF, 0);
  atexit(writeChildCount); // first registered: runs after SYOnExit
  PL.allocate = childAllocate;
  PL.allocateZeroed = childAllocateZeroed;
  PL.reallocate = childReallocate;

  if (reserve > 0)
    SYSetReserve(reserve);
  SYSetIdentity("C:\\suite\\bin\\sweep.exe");
  SYBeginCapture();
  SYMessage(3, "one");
  SYMessage(3, "two");
  SYAtExit(50, handlerRan);
  table = UTTableNew(sizeof(int), 2);
  for (int i = 0; table != nullptr && i < 5; i++)
    UTTableAppend(table, &i);
  if (table != nullptr)
    UTTableReserve(table, 40);
  vector = UTVectorNew(2); // checked: may end the process
  int capacity = 2;
  UTVectorGrow(&vector, nullptr, &capacity);
  SYMessage(3, "three");
  DRHome(nullptr); // the directory service: a checked allocation
  block = SYMallocChecked(64, "sweep");
  SYSetAppName("renamed");
  SYExit(0); // the capture is still open: the exit handler delivers it
}

struct ChildStart {
  ChildStart() {
    if (const char *plan = getenv("QV_SWEEP_PLAN"))
      servicesInChild(plan);
  }
} childStart;

size_t occurrences(const std::string &text, const std::string &part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    count++;
  return count;
}

// Runs the services in a child and checks how it ended.  Gives the number
// of allocations the child asked for.
long sweepOnce(long failAt, long failFrom, int reserve, long *injected) {
  RunSpec child;
  child.program = fs::read_symlink("/proc/self/exe").string();
  child.argv = {child.program};
  child.env = {"QV_SWEEP_PLAN=" + std::to_string(failAt) + " " + std::to_string(failFrom) + " " +
                  std::to_string(reserve),
              "HOME=/home/tester", "PATH=/bin"};
  RunResult result = qvtest::runProcess(child);
  std::string err = result.err;
  Counts counts;
  size_t last = err.rfind("made ");
  if (last != std::string::npos) {
    std::istringstream line(err.substr(last));
    std::string made, failed;
    line >> made >> counts.made >> failed >> counts.failed;
    err.resize(last);
  }
  *injected += counts.failed > 0 ? counts.failed : 0;
  EXPECT_EQ(result.signal, 0) << err;
  EXPECT_TRUE(result.status == 0 || result.status == 1) << result.status << "\n" << err;
  EXPECT_GE(counts.made, 0) << "the child ended before its exit callbacks\n" << err;
  // Routed before anything could end the process: never lost, never twice.
  EXPECT_EQ(occurrences(err, "one\n"), 1u) << err;
  EXPECT_EQ(occurrences(err, "two\n"), 1u) << err;
  if (result.status == 1) {
    bool reported = err.find(failureReport + "../src/uttables\n") != std::string::npos ||
                    err.find(failureReport + "UNKNOWN\n") != std::string::npos ||
                    err.find(failureReport + "sweep\n") != std::string::npos;
    EXPECT_TRUE(reported) << err;
  } else {
    EXPECT_EQ(err.find(failureReport), std::string::npos) << err;
    EXPECT_EQ(occurrences(err, "three\n"), 1u) << err;
  }
  return counts.made;
}

TEST(RuntimeAllocationSweep, EveryFailingAllocationEndsCleanly) {
  if (PLPathListSeparator == ';')
    GTEST_SKIP() << "hundreds of child processes: swept on POSIX hosts";
  for (int reserve : {0, 100000}) {
    SCOPED_TRACE("reserve " + std::to_string(reserve));
    long injected = 0;
    long made = sweepOnce(0, 0, reserve, &injected);
    ASSERT_GT(made, 0);
    long runs = 0;
    for (long n = 1; n <= made; n++) {
      SCOPED_TRACE("allocation " + std::to_string(n));
      sweepOnce(n, 0, reserve, &injected);
      sweepOnce(0, n, reserve, &injected);
      runs += 2;
    }
    printf("[  SWEEP   ] the services, reserve %d: %ld runs, %ld allocation failures injected\n",
           reserve, runs, injected);
  }
}

}  // namespace
