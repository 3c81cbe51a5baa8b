// fresh_locator.h - the locator and the directory service started afresh,
// as in a new process.  Both compute their texts once per process, as they
// should: a program searches once.  A test table or a fuzz target runs many
// searches in one process, each with its own tree and "HOME", so between
// them the blocks they hold go back to the heap and they forget them.
#pragma once

namespace qvtest {

// Forgets the home directory text, CurrentDirBuffer and the hooks, releasing
// the blocks the failing heap (support/failing_heap.h) handed out.  No
// allocation may fail meanwhile: the heap's plan is emptied first.
void startDirectoriesAfresh();
// The same, and the five values kelRoot .. kelType forgotten (released
// likewise), so that the next INRegisterProgram searches anew.
void startLocatorAfresh();

}  // namespace qvtest
