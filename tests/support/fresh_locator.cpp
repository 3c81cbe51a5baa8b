// fresh_locator.cpp - the locator and the directory service started afresh.
#include "support/fresh_locator.h"

#include "directories_internal.h"
#include "quorvel/locator.h"
#include "quorvel/paths.h"
#include "support/failing_heap.h"

namespace qvtest {

void startDirectoriesAfresh() {
  planHeap(HeapPlan{}); // DRHome below may start the service: nothing may fail
  releaseIfOwned(DRHome(nullptr));
  releaseIfOwned(CurrentDirBuffer);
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
