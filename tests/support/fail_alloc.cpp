// fail_alloc.cpp - linked into basefind_failalloc, a test-only build of the
// tool: before main, puts into PL an allocator that counts every
// allocation and fails those the environment names, and reports the count
// at exit.
//   QV_FAIL_ALLOC_AT=N     allocation N (counting from 1) fails
//   QV_FAIL_ALLOC_FROM=N   allocation N and every later one fail
//   QV_ALLOC_REPORT=file   "made M failed F\n" is written there at exit
#include <stdio.h>
#include <stdlib.h>

#include "platform/platform.h"

namespace {

struct Plan {
  long failAt = 0;      // the one allocation that fails, 0 none
  long failFrom = 0;    // the first of those that fail, 0 none
  long made = 0;        // allocations asked for so far
  long failed = 0;      // of them, failed on purpose
  const char *report = nullptr; // file for the count
} plan;

bool nextFails() {
  long number = ++plan.made;
  bool fails = number == plan.failAt || (plan.failFrom > 0 && number >= plan.failFrom);
  if (fails)
    plan.failed++;
  return fails;
}

void *countedAllocate(size_t size) { return nextFails() ? nullptr : PLDefault.allocate(size); }

void *countedAllocateZeroed(size_t count, size_t size) {
  return nextFails() ? nullptr : PLDefault.allocateZeroed(count, size);
}

void *countedReallocate(void *block, size_t size) {
  return nextFails() ? nullptr : PLDefault.reallocate(block, size);
}

long numberFrom(const char *name) {
  const char *text = getenv(name);
  return text != nullptr ? strtol(text, nullptr, 10) : 0;
}

// Registered before main, so it runs after every exit callback of the tool.
void writeReport() {
  if (plan.report == nullptr)
    return;
  if (FILE *file = fopen(plan.report, "w")) {
    fprintf(file, "made %ld failed %ld\n", plan.made, plan.failed);
    fclose(file);
  }
}

struct Installer {
  Installer() {
    plan.failAt = numberFrom("QV_FAIL_ALLOC_AT");
    plan.failFrom = numberFrom("QV_FAIL_ALLOC_FROM");
    plan.report = getenv("QV_ALLOC_REPORT");
    PL.allocate = countedAllocate;
    PL.allocateZeroed = countedAllocateZeroed;
    PL.reallocate = countedReallocate;
    atexit(writeReport);
  }
} installer;

} // namespace
