/* system.h - runtime services: exit status and exit handlers, memory with an
 * emergency reserve, message routing and capture, program identity.
 *
 * Sections: exit; memory; messages; exit handlers; capture, output hooks and
 * identity.  Everything here is process-wide and single-threaded.
 */
#ifndef QUORVEL_SYSTEM_H
#define QUORVEL_SYSTEM_H

#include <stddef.h>
#include <stdint.h>

#include "quorvel/uttables.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Exit ------------------------------------------------------------- */

extern int SYExitStatus;    /* status the process ends with; initially 1 */
extern int16_t SYExitPhase; /* 0 normally; 1, 2, 3 while exit handlers run */

/* Ends the process with status (negative becomes 1) through the standard
 * library's exit, so that registered exit callbacks run.  Called while exit
 * handlers run, it returns the phase instead and the process goes on. */
int SYExit(int status);

/* Writes text (when non-null) and a newline to standard error, then
 * SYExit(status).  Returns only while exit handlers run. */
int SYFatal(int status, const char *text);

/* ---- Memory ------------------------------------------------------------ */

extern void *ReserveBlock;      /* heap block held back for emergencies */
extern int ReserveSize;         /* size of the reserve ("newreserve") */
extern int PreviousReserveSize; /* size before the last release ("oldreserve") */

/* 0 when a reserve of size bytes is now held, -1 when it could not be had. */
int SYSetReserve(int size);
/* Frees the reserve, keeps a smaller one when it was large enough, and
 * reports the release on standard error and as a low-memory message. */
void SYReleaseReserve(int bytesNeeded);

/* Allocation with one retry after SYReleaseReserve; null when both fail. */
void *SYMalloc(size_t size);
void *SYCalloc(size_t count, size_t size);
void *SYRealloc(void *block, size_t size);
void SYFree(void *block);

/* As above, but a second failure ends the process with status 1 and
 * "Memory Allocation failure in source file: <source or UNKNOWN>".  While exit
 * handlers run the process cannot end, and they give null instead. */
void *SYMallocChecked(size_t size, const char *source);
void *SYCallocChecked(size_t count, size_t size, const char *source);
void *SYReallocChecked(void *block, size_t size, const char *source);
void SYAllocFailure(const char *source);

/* ---- Messages ---------------------------------------------------------- */

/* Message flags: the value as a whole picks a message-box icon
 * (1 stop; 2, 3 exclamation; other information). */
#define SY_BOX_REQUEST 0x40   /* may be shown in a box when there is no console */
#define SY_PAST_CAPTURE 0x80  /* goes past an open capture */

#define SY_MESSAGE_SIZE 8192  /* formatted messages, terminating zero included */
#define SY_CAPTURE_LIMIT 400  /* text a capture collects before "..." */

typedef void (*SYSinkFn)(int flags, const char *text);

/* One open capture: routed messages collect here until the last close. */
typedef struct SYCaptureRecord {
  int16_t depth;    /* opens not yet closed */
  int16_t overflow; /* 1 once text has been dropped */
  char *write;      /* terminating zero of the collected text */
  char text[420];   /* messages, each followed by "\n"; then "..." */
} SYCaptureRecord;

extern int BoxRequests;                /* box-bit messages formatted; 0: no box */
extern int RouteDepth;                 /* sink calls in progress */
extern SYSinkFn SYSink;                /* where routed messages go */
extern SYCaptureRecord *CaptureRecord; /* the open capture, or null */

/* Formats into an 8192-byte buffer (longer results are cut there), counts
 * the box bit, and routes the text. */
void SYMessage(int flags, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
/* Collects the text in the open capture, or hands it to SYSink. */
void SYRoute(int flags, const char *text);
/* Writes to standard error (standard output when it has no descriptor), or
 * shows a message box when neither stream has output and a box was asked. */
void SYDefaultSink(int flags, const char *text);
/* Caption of message boxes: "quorvel" until SYSetIdentity. */
const char *SYProgramName(void);

/* ---- Exit handlers ----------------------------------------------------- */

/* A handler gets the exit status; its result is ignored. */
typedef int (*SYExitFn)(int status);

typedef struct ExitHandler {
  int priority;      /* smaller runs earlier */
  SYExitFn function; /* null once it has run (or when never set) */
} ExitHandler;

extern UTTable *RegularHandlers;    /* pointers to ExitHandler, by priority */
extern UTTable *LateHandlers;       /* registered at 80 during phase 1 */
extern ExitHandler *FinalHandler;   /* the priority-2 handler, run last */
extern uint16_t ReservedPriorities; /* bit 0: 0 taken; bit 1: 100 taken */
extern int16_t ExitCallbackState;   /* re-entry state of SYOnExit: 0, 1, 2 */

/* Registers function at priority (0..100; 0 and 100 once each, 2 the final
 * slot).  Gives 0 when registered, -1 when ignored or dropped. */
int SYAtExit(int priority, SYExitFn function);
/* SYAtExit(80, function); gives 0. */
int SYAtExitLate(SYExitFn function);
/* The process-exit callback that runs the handlers. */
void SYOnExit(void);

/* ---- Capture, output hooks and identity -------------------------------- */

typedef void (*SYPrinterFn)(int flags, const char *text);
extern SYPrinterFn SYPrinter; /* SYDefaultPrinter unless replaced */

void SYBeginCapture(void);
void SYEndCapture(void);
void SYFlushCapture(void);

/* Installs the hooks; null restores the default of each. */
void SYSetOutput(SYPrinterFn printer, SYSinkFn sink);
void SYDefaultPrinter(int flags, const char *text);
void SYInfo(const char *text);
/* Formats with the format and (up to) two arguments, routes with flags 3. */
void SYInfoF(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

extern int SYEnvError; /* last environment-processing error code, 0 none */
/* Text for SYEnvError (null for 0), and resets SYEnvError to 0. */
const char *SYEnvErrorText(void);

void SYSetIdentity(const char *path);
const char **SYProgramPathSlot(void);
const char *SYAppName(void);
void SYSetAppName(const char *name);

#ifdef __cplusplus
}
#endif

#endif /* QUORVEL_SYSTEM_H */
