/* exit_handlers.h - exit handlers: functions run by priority when the
 * process ends, in three phases (regular, late, final). */
#ifndef QUORVEL_EXIT_HANDLERS_H
#define QUORVEL_EXIT_HANDLERS_H

#include <stdint.h>

#include "quorvel/export.h"

#include "quorvel/uttables.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Priorities: smaller runs earlier. */
#define SY_PRIORITY_FIRST 0   /* reserved: taken once, a second 0 runs early */
#define SY_PRIORITY_FINAL 2   /* the final slot: one handler, run last */
#define SY_PRIORITY_EARLY 20  /* below 0, or a second 0; a capture's flush */
#define SY_PRIORITY_LATE 80   /* above 100, or a second 100; SYAtExitLate */
#define SY_PRIORITY_LAST 100  /* reserved: taken once, a second 100 runs late */

/* States of the process-exit callback (ExitCallbackState). */
#define SY_EXIT_CALLBACK_IDLE 0      /* the handlers have not started */
#define SY_EXIT_CALLBACK_RUNNING 1   /* the handlers run, or have run */
#define SY_EXIT_CALLBACK_REENTERED 2 /* called again once: the next call reports */

/* A handler gets the exit status; its result is ignored. */
typedef int (*SYExitFn)(int status);

typedef struct ExitHandler {
  int priority;      /* smaller runs earlier */
  SYExitFn function; /* null once it has run (or when never set) */
} ExitHandler;

QUORVEL_EXPORT extern UTTable *RegularHandlers;    /* pointers to ExitHandler, by priority */
QUORVEL_EXPORT extern UTTable *LateHandlers;       /* registered at 80 during phase 1 */
QUORVEL_EXPORT extern ExitHandler *FinalHandler;   /* the priority-2 handler, run last */
QUORVEL_EXPORT extern uint16_t ReservedPriorities; /* bit 0: 0 taken; bit 1: 100 taken */
QUORVEL_EXPORT extern int16_t ExitCallbackState;   /* re-entry state of SYOnExit: 0, 1, 2 */

/* Registers function at priority (0..100; 0 and 100 once each, 2 the final
 * slot).  Gives 0 when registered, -1 when ignored (while exiting, anything
 * but 80 in phase 1) or dropped because its table, record or table room
 * could not be allocated; a dropped 0 or 100 still holds that priority. */
QUORVEL_EXPORT int SYAtExit(int priority, SYExitFn function);
/* SYAtExit(80, function); gives 0. */
QUORVEL_EXPORT int SYAtExitLate(SYExitFn function);
/* The process-exit callback that runs the handlers.  It is put on the
 * standard library's exit list once, by the first registration. */
QUORVEL_EXPORT void SYOnExit(void);

#ifdef __cplusplus
}
#endif

#endif /* QUORVEL_EXIT_HANDLERS_H */
