// fresh_directories.cpp - the directory service started afresh for each
// fuzz input.
//
// The service computes the home text once per process, as it should: the
// tool runs once per process.  A fuzz target runs many inputs in one
// process, each with its own "HOME", so between inputs the blocks the
// service holds go back to the heap and the service forgets them.
#include "directories_internal.h"
#include "fuzz_support.h"
#include "quorvel/paths.h"

namespace qvfuzz {

void resetDirectoryService() {
  HeapPlan none;
  planHeap(none); // DRHome below may start the service: nothing may fail
  releaseIfOwned(DRHome(nullptr));
  releaseIfOwned(CurrentDirBuffer);
  DRStartAfresh();
}

} // namespace qvfuzz
