// failing_heap.cpp - the heap for fault injection.
#include "failing_heap.h"

#include <stdlib.h>

#include <sstream>
#include <unordered_set>

#include "platform/platform.h"

namespace qvtest {

namespace {

// The one state behind the replaced PL calls and the query functions. A new plan resets the counts
// and notes, while live and strangerReleased carry over, so blocks from before it are still
// recognised when released.
struct HeapState {
  HeapPlan plan;                          // which allocations fail
  long made = 0;                          // allocations since the plan
  long failed = 0;                        // of them, failed on purpose
  std::vector<size_t> sizes;              // with plan.record
  std::vector<void *> released;           // with plan.record
  std::unordered_set<const void *> live;  // handed out, not yet released
  void (*strangerReleased)(const void *) = nullptr;
};

// Never destroyed: blocks may be released through PL after every static
// destructor has run.
HeapState &heap() {
  static HeapState &state = *new HeapState;
  return state;
}

// Counts an allocation of bytes; refused: its kind fails by the plan.
bool nextFails(size_t bytes, bool refused) {
  HeapState &state = heap();
  if (state.plan.record)
    state.sizes.push_back(bytes);
  long number = ++state.made;
  const HeapPlan &plan = state.plan;
  // Numbers start at 1, so a failAt of 0 never matches. With failFrom 3 and failThrough 5,
  // allocations 3, 4 and 5 fail and 6 succeeds.
  bool fails = refused || number == plan.failAt ||
               (plan.failFrom > 0 && number >= plan.failFrom &&
                (plan.failThrough == 0 || number <= plan.failThrough));
  if (fails)
    state.failed++;
  return fails;
}

void *remembered(void *block) {
  if (block != nullptr)
    heap().live.insert(block);
  return block;
}

void *heapAllocate(size_t size) {
  return nextFails(size, heap().plan.refuseAllocate) ? nullptr
                                                     : remembered(PLDefault.allocate(size));
}

void *heapAllocateZeroed(size_t count, size_t size) {
  // The product is only noted; the default heap gets count and size apart.
  return nextFails(count * size, heap().plan.refuseAllocateZeroed)
             ? nullptr
             : remembered(PLDefault.allocateZeroed(count, size));
}

void *heapReallocate(void *block, size_t size) {
  // A planned failure returns before the default heap is asked, so the old block stays valid and
  // live, as after a failed realloc.
  if (nextFails(size, false))
    return nullptr;
  void *moved = PLDefault.reallocate(block, size);
  if (moved != nullptr) {
    // Erase comes first because the block may be resized in place: with moved equal to block, the
    // other order would drop a live block. A null block erases nothing, and the result is still
    // taken in.
    heap().live.erase(block);
    heap().live.insert(moved);
  }
  return moved;
}

void heapRelease(void *block) {
  HeapState &state = heap();
  if (state.plan.record)
    state.released.push_back(block);
  // Erasing nothing means the block was never handed out, was forgotten or was already released.
  // Null is no stranger.
  if (block != nullptr && state.live.erase(block) == 0 && state.strangerReleased != nullptr)
    state.strangerReleased(block);
  PLDefault.release(block);
}

// An unset variable or text without a leading number gives 0, which turns that part of the plan
// off.
long numberFrom(const char *name) {
  const char *text = getenv(name);
  return text != nullptr ? strtol(text, nullptr, 10) : 0;
}

}  // namespace

void installHeap(void (*strangerReleased)(const void *block)) {
  heap().strangerReleased = strangerReleased;
  PL.allocate = heapAllocate;
  PL.allocateZeroed = heapAllocateZeroed;
  PL.reallocate = heapReallocate;
  PL.release = heapRelease;
}

void planHeap(HeapPlan plan) {
  HeapState &state = heap();
  state.plan = plan;
  state.made = 0;
  state.failed = 0;
  state.sizes.clear();
  state.released.clear();
}

long allocationsMade() { return heap().made; }
long allocationsFailed() { return heap().failed; }
const std::vector<size_t> &requestedSizes() { return heap().sizes; }
const std::vector<void *> &releasedBlocks() { return heap().released; }
bool heapOwns(const void *block) { return heap().live.count(block) != 0; }
size_t liveBlocks() { return heap().live.size(); }

bool releaseIfOwned(const void *block) {
  if (block == nullptr || !heapOwns(block))
    return false;
  // Going through PL lets the installed heapRelease drop the block from live and note it.
  PL.release(const_cast<void *>(block));
  return true;
}

void forgetLiveBlocks() { heap().live.clear(); }

void releaseLiveBlocks() {
  std::unordered_set<const void *> held;
  // The swap empties live before any release; going straight to PLDefault keeps these releases out
  // of the notes and away from strangerReleased.
  held.swap(heap().live);
  for (const void *block : held)
    PLDefault.release(const_cast<void *>(block));
}

HeapPlan heapPlanFromEnvironment() {
  HeapPlan plan;
  plan.failAt = numberFrom("QV_FAIL_ALLOC_AT");
  plan.failFrom = numberFrom("QV_FAIL_ALLOC_FROM");
  return plan;
}

void writeHeapCounts(FILE *to) {
  fprintf(to, "made %ld failed %ld\n", allocationsMade(), allocationsFailed());
}

// The two labels are read but not checked: "made 12 failed 1" gives 12 and 1. Empty text fails the
// first read, and the later ones then leave both counts at -1.
HeapCounts readHeapCounts(const std::string &text) {
  HeapCounts counts;
  std::istringstream in(text);
  std::string made, failed;
  in >> made >> counts.made >> failed >> counts.failed;
  return counts;
}

}  // namespace qvtest
