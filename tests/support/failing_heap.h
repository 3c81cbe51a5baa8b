// failing_heap.h - a heap for fault injection, put into PL over the default
// one.  It counts every allocation (allocate, allocateZeroed and
// reallocate), fails those its plan names (a failed one gives null and
// leaves the default heap alone), knows which of its blocks are live, and
// on request notes each allocation's bytes and each released block.  A
// test that needs its own blocks only forgets the older ones first.
//
// The unit tests, the fuzz targets and the two programs the allocation
// sweep runs all use it; the swept programs (basefind_failalloc, see
// fail_alloc.cpp, and the services child of alloc_sweep_test.cpp) take
// their plan from the environment and report their counts at exit.
#pragma once

#include <stddef.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace qvtest {

// Which allocations fail, counting from 1 since the plan was made: number
// failAt, and every one from failFrom on (to failThrough, when that is not
// 0).  A zero turns its part off.
struct HeapPlan {
  long failAt = 0;
  long failFrom = 0;
  long failThrough = 0;
  bool record = false; // note the bytes of each allocation, each release
  bool refuseAllocate = false;       // every allocate fails
  bool refuseAllocateZeroed = false; // every allocateZeroed fails
};

// Puts the heap into PL.  strangerReleased, when given, is called before a
// block the heap never handed out (or has taken back already) is released.
void installHeap(void (*strangerReleased)(const void *block) = nullptr);
// Starts counting (and noting) afresh under plan.
void planHeap(HeapPlan plan);

long allocationsMade();   // since the last plan
long allocationsFailed(); // of them, failed on purpose
// With plan.record: the bytes each allocation asked for (count * size for
// allocateZeroed), and the blocks released, in order.
const std::vector<size_t> &requestedSizes();
const std::vector<void *> &releasedBlocks();

bool heapOwns(const void *block);
size_t liveBlocks();
// Releases block when the heap holds it; gives whether it did.
bool releaseIfOwned(const void *block);
// The blocks handed out so far are no longer the heap's to know (they stay
// allocated, and are released as a stranger's), so that a test sees only
// its own.
void forgetLiveBlocks();
// Releases every block the heap holds.
void releaseLiveBlocks();

// ---- Swept programs ------------------------------------------------------

// The plan of a swept program: QV_FAIL_ALLOC_AT=N (allocation N fails),
// QV_FAIL_ALLOC_FROM=N (N and every later one fail).
HeapPlan heapPlanFromEnvironment();
// The counts as a swept program reports them: "made M failed F\n".
void writeHeapCounts(FILE *to);
// The counts read back from a report at the start of text; -1 each when
// there is none.
struct HeapCounts {
  long made = -1;
  long failed = -1;
};
HeapCounts readHeapCounts(const std::string &text);

}  // namespace qvtest
