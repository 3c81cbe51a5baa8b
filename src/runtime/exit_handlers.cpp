/* exit_handlers.cpp - exit handlers: registration by priority, and the
 * process-exit callback that runs them in three phases (the regular table,
 * the handlers registered late, the final slot). */
#include "quorvel/exit_handlers.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "quorvel/status.h"
#include "quorvel/uttables.h"

/* ---- State ------------------------------------------------------------- */

/* The header gives every public name C linkage. */
UTTable *RegularHandlers = nullptr;  /* ExitHandler pointers, by priority */
UTTable *LateHandlers = nullptr;     /* registered at 80 in phase 1 */
ExitHandler *FinalHandler = nullptr; /* priority 2, run last */
uint16_t ReservedPriorities = 0;     /* bit 0: 0 taken; bit 1: 100 taken */
int16_t ExitCallbackState = SY_EXIT_CALLBACK_IDLE; /* SYOnExit re-entry */

namespace {

bool exitCallbackRegistered = false; /* atexit(SYOnExit) has succeeded */

constexpr int regularCapacity = 20;  /* first size of the handler tables */
constexpr uint16_t firstTaken = 1;   /* ReservedPriorities: 0 is taken */
constexpr uint16_t lastTaken = 2;    /* ReservedPriorities: 100 is taken */

/* Ascending priority, newest first among equals: never zero, so every
 * registration is inserted. */
int comparePriority(const void *element, const void *existing) {
  const ExitHandler *added = *static_cast<ExitHandler *const *>(element);
  const ExitHandler *held = *static_cast<ExitHandler *const *>(existing);
  int difference = added->priority - held->priority;
  return difference == 0 ? -1 : difference;
}

ExitHandler *newHandler(int priority, SYExitFn function) {
  ExitHandler *handler =
      static_cast<ExitHandler *>(SYMalloc(sizeof(ExitHandler)));
  if (handler != nullptr) {
    handler->priority = priority;
    handler->function = function;
  }
  return handler;
}

/* Phase 1 only, priority 80 only: appended to LateHandlers. */
int registerLate(int priority, SYExitFn function) {
  if (SYExitPhase != 1 || priority != SY_PRIORITY_LATE)
    return -1;
  if (LateHandlers == nullptr)
    LateHandlers = UTTableNew(sizeof(ExitHandler *), regularCapacity);
  if (LateHandlers == nullptr)
    return -1;
  ExitHandler *handler = newHandler(priority, function);
  if (handler == nullptr)
    return -1;
  if (UTTableAppend(LateHandlers, &handler) == nullptr) {
    SYFree(handler);
    return -1;
  }
  return 0;
}

int normalisePriority(int priority) {
  if (priority < SY_PRIORITY_FIRST)
    return SY_PRIORITY_EARLY;
  if (priority > SY_PRIORITY_LAST)
    return SY_PRIORITY_LATE;
  if (priority == SY_PRIORITY_FIRST) {
    if (ReservedPriorities & firstTaken)
      return SY_PRIORITY_EARLY;
    ReservedPriorities |= firstTaken;
  } else if (priority == SY_PRIORITY_LAST) {
    if (ReservedPriorities & lastTaken)
      return SY_PRIORITY_LATE;
    ReservedPriorities |= lastTaken;
  }
  return priority;
}

/* Calls each handler still set, once, and clears it.  Indexes, not
 * pointers: nothing may be assumed about the block across a call. */
void runTable(UTTable *table) {
  if (table == nullptr)
    return;
  for (int i = 0; i < table->count; i++) {
    ExitHandler *handler = reinterpret_cast<ExitHandler **>(table->begin)[i];
    if (handler->function != nullptr)
      handler->function(SYExitStatus);
    ExitCallbackState = SY_EXIT_CALLBACK_RUNNING;
    handler->function = nullptr;
  }
}

} // namespace

int SYAtExit(int priority, SYExitFn function) {
  if (SYExitPhase != 0)
    return registerLate(priority, function);
  priority = normalisePriority(priority);
  if (RegularHandlers == nullptr) {
    /* Once the callback is on the exit list it stays there: adding it
     * again would only make a later call print a false recursion report. */
    if (!exitCallbackRegistered)
      exitCallbackRegistered = atexit(SYOnExit) == 0;
    RegularHandlers = UTTableNew(sizeof(ExitHandler *), regularCapacity);
    if (RegularHandlers == nullptr)
      return -1;
  }
  ExitHandler *handler = newHandler(priority, function);
  if (handler == nullptr)
    return -1;
  if (priority == SY_PRIORITY_FINAL) {
    /* Nothing else refers to the handler it replaces. */
    SYFree(FinalHandler);
    FinalHandler = handler;
    return 0;
  }
  if (UTTableInsertSorted(RegularHandlers, &handler, comparePriority) ==
      nullptr) {
    SYFree(handler);
    return -1;
  }
  return 0;
}

int SYAtExitLate(SYExitFn function) {
  SYAtExit(SY_PRIORITY_LATE, function);
  return 0;
}

void SYOnExit(void) {
  if (ExitCallbackState == SY_EXIT_CALLBACK_RUNNING) {
    ExitCallbackState = SY_EXIT_CALLBACK_REENTERED;
    return;
  }
  if (ExitCallbackState == SY_EXIT_CALLBACK_REENTERED) {
    fputs("Unable to close properly due to recursion in SYExit\n", stderr);
    return;
  }
  ExitCallbackState = SY_EXIT_CALLBACK_RUNNING;
  SYExitPhase = 1;
  runTable(RegularHandlers);
  SYExitPhase = 2;
  runTable(LateHandlers);
  SYExitPhase = 3;
  if (FinalHandler != nullptr && FinalHandler->function != nullptr)
    FinalHandler->function(SYExitStatus);
}
