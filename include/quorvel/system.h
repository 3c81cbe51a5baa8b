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

/* 0 when a reserve of size bytes is now held, -1 when it could not be had
 * (or size is negative).  A reserve already held is released first, so a
 * failure leaves none held; ReserveSize then keeps its value. */
int SYSetReserve(int size);
/* Frees the reserve, keeps one of R - N - 30000 bytes when that is positive
 * (R the reserve, N bytesNeeded, a negative N taken as 0), and reports the
 * release on standard error and as a low-memory message (flags 66).  With
 * no reserve held it only records ReserveSize as PreviousReserveSize. */
void SYReleaseReserve(int bytesNeeded);

/* Allocation with one retry after SYReleaseReserve (sizes past INT_MAX are
 * reported as INT_MAX); null when both fail.  A request for 0 bytes is
 * served as 1 byte, so null always means failure and a block given to
 * SYRealloc is never freed by a failing call. */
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
 * the box bit (BoxRequests stops short of overflowing), and routes the
 * text. */
void SYMessage(int flags, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
/* Collects the text in the open capture (up to SY_CAPTURE_LIMIT bytes, then
 * "..."), or hands it to SYSink; from inside a sink call, to SYDefaultSink.
 * A null text is no message. */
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
 * slot).  Gives 0 when registered, -1 when ignored (while exiting, anything
 * but 80 in phase 1) or dropped because its table, record or table room
 * could not be allocated; a dropped 0 or 100 still holds that priority. */
int SYAtExit(int priority, SYExitFn function);
/* SYAtExit(80, function); gives 0. */
int SYAtExitLate(SYExitFn function);
/* The process-exit callback that runs the handlers.  It is put on the
 * standard library's exit list once, by the first registration. */
void SYOnExit(void);

/* ---- Capture, output hooks and identity -------------------------------- */

typedef void (*SYPrinterFn)(int flags, const char *text);
extern SYPrinterFn SYPrinter; /* SYDefaultPrinter unless replaced */

/* Opens a capture, or nests one level deeper.  When the record cannot be
 * allocated no capture opens and messages keep going to the sink. */
void SYBeginCapture(void);
/* Closes one level; the last close flushes. */
void SYEndCapture(void);
/* Hands the collected text, if any, to SYSink with flags 3 and discards the
 * capture.  A flush or last close asked for by that sink call is left to
 * the running flush. */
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

/* Program name := heap copy of the path's stem (an earlier copy is
 * released), application name := the same when it is empty, program path
 * := path itself (the caller keeps it alive).
 *   C:\suite\bin\tool.exe => tool      bin/ => ""
 * A null path, or one of FN_PATH_SIZE characters or more, changes nothing;
 * a copy that cannot be allocated leaves that name as it was. */
void SYSetIdentity(const char *path);
/* Where the program path is held ("extract" until SYSetIdentity). */
const char **SYProgramPathSlot(void);
/* The application name, "" until set. */
const char *SYAppName(void);
/* Application name := heap copy of name (may be the current name); a null
 * name, or a copy that cannot be allocated, changes nothing. */
void SYSetAppName(const char *name);

#ifdef __cplusplus
}
#endif

#endif /* QUORVEL_SYSTEM_H */
