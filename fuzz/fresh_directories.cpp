// fresh_directories.cpp - the path toolkit compiled into each fuzz target
// with a way to start its directory service afresh.
//
// The directory service computes the home text once per process, as it
// should: the tool runs once per process.  A fuzz target runs many inputs
// in one process, each with its own "HOME", so this file compiles the
// toolkit's source itself (the library's copy is then never linked in)
// and forgets its file-local state between inputs.
#include "../src/paths.cpp"

#include "fuzz_support.h"

namespace qvfuzz {

void resetDirectoryService() {
  HeapPlan none;
  planHeap(none); // DRHome below may start the service: nothing may fail
  releaseIfOwned(DRHome(nullptr));
  releaseIfOwned(CurrentDirBuffer);
  CurrentDirBuffer = nullptr;
  directories = decltype(directories){};
}

} // namespace qvfuzz
