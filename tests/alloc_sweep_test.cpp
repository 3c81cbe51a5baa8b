// alloc_sweep_test.cpp - every allocation of a run made to fail in turn.
//
// The tool: basefind_failalloc (the tool over the failing heap, see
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
#include "support/failing_heap.h"
#include "support/host.h"
#include "support/tool_harness.h"

namespace {

namespace fs = std::filesystem;
using qvtest::ChildRequest;
using qvtest::HeapCounts;
using qvtest::RunResult;
using qvtest::ToolRow;

const std::string failureReport = "Memory Allocation failure in source file: ";

// The plan of a swept program, as the environment gives it.
std::vector<std::string> planVariables(long failAt, long failFrom) {
  return {"QV_FAIL_ALLOC_AT=" + std::to_string(failAt),
          "QV_FAIL_ALLOC_FROM=" + std::to_string(failFrom)};
}

// ---- The tool ---------------------------------------------------------------

class ToolAllocationSweep : public qvtest::ToolHarness {
protected:
  ToolAllocationSweep() : ToolHarness(BASEFIND_FAILALLOC_EXE) {}

  void SetUp() override {
    if (qvtest::onWindows())
      GTEST_SKIP() << "hundreds of child processes: swept on POSIX hosts";
    ToolHarness::SetUp();
  }

  // Runs the scenario with the extra variables; the count lands in report.
  RunResult sweep(const ToolRow &scenario, const std::vector<std::string> &extra) const {
    std::vector<std::string> env = {"QV_ALLOC_REPORT=" + report()};
    env.insert(env.end(), extra.begin(), extra.end());
    return run(scenario, env);
  }

  std::string report() const { return path("allocations.txt"); }

  HeapCounts reportedCounts() const {
    std::ostringstream text;
    text << std::ifstream(report()).rdbuf();
    return qvtest::readHeapCounts(text.str());
  }
};

TEST_F(ToolAllocationSweep, EveryFailingAllocationEndsCleanly) {
  const std::string full = tool();
  // Each scenario's own answer is that of its run with no failure.
  const std::vector<ToolRow> scenarios = {
      {"full start path", full, {"-t", "bin"}, {"PATH=/bin"}},
      {"bare name on PATH", "basefind", {"x"}, {"PATH=/nonexistent;{root}/inst/tools/pcb/bin"}},
      {"QUORVEL_INSTALL_DIR", "{root}/elsewhere/prog", {"x"},
       {"PATH=/bin", "QUORVEL_INSTALL_DIR={root}/q/tools/A"}},
      {"working directory", "{root}/elsewhere/prog", {"-s", "y"}, {"PATH=/bin"}, "work/tools/T"},
      {"home directory from HOMEDRIVE and HOMEPATH", full, {"z"},
       {"PATH=/bin", "HOMEDRIVE=C:", "HOMEPATH=\\Users\\x"}},
  };
  long runs = 0, injected = 0;
  for (const auto &s : scenarios) {
    SCOPED_TRACE(s.what);
    RunResult clean = sweep(s, {});
    ASSERT_EQ(clean.status, 0) << clean.err;
    ASSERT_NE(clean.out, "");
    HeapCounts counts = reportedCounts();
    ASSERT_GT(counts.made, 0);
    for (bool from : {false, true}) {
      for (long n = 1; n <= counts.made; n++) {
        SCOPED_TRACE((from ? "QV_FAIL_ALLOC_FROM=" : "QV_FAIL_ALLOC_AT=") + std::to_string(n));
        RunResult result = sweep(s, from ? planVariables(0, n) : planVariables(n, 0));
        HeapCounts failing = reportedCounts();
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

// A child is this test binary started again with QV_SWEEP_RESERVE set:
// before main, it runs the services' operations with the failing heap under
// the plan its environment gives, and ends.  Its last line on standard error
// is "made M failed F".
void writeChildCount() { qvtest::writeHeapCounts(stderr); }

int handlerRan(int) {
  fputs("handler ran\n", stderr);
  return 0;
}

// The child's blocks live until it ends, like the runtime's own state.
UTTable *table;
void **vector;
void *block;

void servicesInChild(const char *reserveText) {
  int reserve = 0;
  if (sscanf(reserveText, "%d", &reserve) != 1)
    abort();
  setvbuf(stderr, nullptr, _IONBF, 0);
  qvtest::installHeap();
  qvtest::planHeap(qvtest::heapPlanFromEnvironment());
  atexit(writeChildCount); // first registered: runs after SYOnExit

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
    if (const char *reserve = getenv("QV_SWEEP_RESERVE"))
      servicesInChild(reserve);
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
  ChildRequest child;
  child.program = fs::read_symlink("/proc/self/exe").string();
  child.argv = {child.program};
  child.env = planVariables(failAt, failFrom);
  child.env.insert(child.env.end(), {"QV_SWEEP_RESERVE=" + std::to_string(reserve),
                                     qvtest::defaultHome, "PATH=/bin"});
  RunResult result = qvtest::runProcess(child);
  std::string err = result.err;
  HeapCounts counts;
  size_t last = err.rfind("made ");
  if (last != std::string::npos) {
    counts = qvtest::readHeapCounts(err.substr(last));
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
