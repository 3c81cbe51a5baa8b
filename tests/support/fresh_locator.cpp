// fresh_locator.cpp - the locator and the directory service started afresh.
#include "support/fresh_locator.h"

#include <vector>

#include "paths/directories_internal.h"
#include "quorvel/locator.h"
#include "quorvel/paths.h"
#include "support/failing_heap.h"

namespace qvtest {

namespace {

// A block the service held that the failing heap did not hand out (made
// before a test installed it, by the system's heap, or the environment's
// own text): whose it is cannot be told, so it is kept here, reachable,
// rather than lost.
void releaseOrKeep(const void *block) {
  static std::vector<const void *> *kept = new std::vector<const void *>;
  if (block != nullptr && !releaseIfOwned(block))
    kept->push_back(block);
}

}  // namespace

void startDirectoriesAfresh() {
  planHeap(HeapPlan{}); // DRHome below may start the service: nothing may fail
  releaseOrKeep(DRHome(nullptr));
  releaseOrKeep(CurrentDirBuffer);
  DRStartAfresh();
}

void startLocatorAfresh() {
  for (char **value : {&kelRoot, &kelShare, &kelTools, &kelRShare, &kelType}) {
    releaseIfOwned(*value);
    *value = nullptr;
  }
  startDirectoriesAfresh();
}

}  // namespace qvtest
