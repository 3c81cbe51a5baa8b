// fail_alloc.cpp - linked into basefind_failalloc, a test-only build of the
// tool: before main, puts into PL the failing heap (failing_heap.h) with
// the plan the environment gives, and reports its counts at exit.
//   QV_FAIL_ALLOC_AT=N     allocation N (counting from 1) fails
//   QV_FAIL_ALLOC_FROM=N   allocation N and every later one fail
//   QV_ALLOC_REPORT=file   "made M failed F\n" is written there at exit
#include <stdio.h>
#include <stdlib.h>

#include "failing_heap.h"

namespace {

const char *report = nullptr; // file for the counts

// Registered before main, so it runs after every exit callback of the tool.
void writeReport() {
  if (report == nullptr)
    return;
  if (FILE *file = fopen(report, "w")) {
    qvtest::writeHeapCounts(file);
    fclose(file);
  }
}

struct Installer {
  Installer() {
    qvtest::installHeap();
    qvtest::planHeap(qvtest::heapPlanFromEnvironment());
    report = getenv("QV_ALLOC_REPORT");
    atexit(writeReport);
  }
} installer;

} // namespace
