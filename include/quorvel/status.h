/* status.h - the bottom of the runtime services: exit status, memory with an
 * emergency reserve, and message routing (the sink, the message box and the
 * open capture's text).
 *
 * Sections: exit; memory; messages.  Everything here is process-wide and
 * single-threaded.
 */
#ifndef QUORVEL_STATUS_H
#define QUORVEL_STATUS_H

#include <stddef.h>
#include <stdint.h>

#include "quorvel/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Exit ------------------------------------------------------------- */

QUORVEL_EXPORT extern int SYExitStatus;    /* status the process ends with; initially 1 */
QUORVEL_EXPORT extern int16_t SYExitPhase; /* 0 normally; 1, 2, 3 while exit handlers run */

/* Ends the process with status (negative becomes 1) through the standard
 * library's exit, so that registered exit callbacks run.  Where the system
 * keeps only 8 bits of it (POSIX), a status above 255 ends the process
 * with 255, never with 0; SYExitStatus keeps the status as given.  Called while exit
 * handlers run, it returns the phase instead and the process goes on. */
QUORVEL_EXPORT int SYExit(int status);

/* Writes text (when non-null) and a newline to standard error, then
 * SYExit(status).  Returns only while exit handlers run. */
QUORVEL_EXPORT int SYFatal(int status, const char *text);

/* ---- Memory ------------------------------------------------------------ */

QUORVEL_EXPORT extern void *ReserveBlock;      /* heap block held back for emergencies */
QUORVEL_EXPORT extern int ReserveSize;         /* size of the reserve ("newreserve") */
QUORVEL_EXPORT extern int PreviousReserveSize; /* size before the last release ("oldreserve") */

/* 0 when a reserve of size bytes is now held, -1 when it could not be had
 * (or size is negative).  A reserve already held is released first, so a
 * failure leaves none held; ReserveSize then keeps its value. */
QUORVEL_EXPORT int SYSetReserve(int size);
/* Frees the reserve, keeps one of R - N - 30000 bytes when that is positive
 * (R the reserve, N bytesNeeded, a negative N taken as 0), and reports the
 * release on standard error and as a low-memory message (flags 66:
 * SY_MESSAGE_WARNING | SY_BOX_REQUEST).  With no reserve held it only
 * records ReserveSize as PreviousReserveSize. */
QUORVEL_EXPORT void SYReleaseReserve(int bytesNeeded);

/* Allocation with one retry after SYReleaseReserve (sizes past INT_MAX are
 * reported as INT_MAX); null when both fail.  A request for 0 bytes is
 * served as 1 byte, so null always means failure and a block given to
 * SYRealloc is never freed by a failing call. */
QUORVEL_EXPORT void *SYMalloc(size_t size);
QUORVEL_EXPORT void *SYCalloc(size_t count, size_t size);
QUORVEL_EXPORT void *SYRealloc(void *block, size_t size);
QUORVEL_EXPORT void SYFree(void *block);

/* As above, but a second failure ends the process with status 1 and
 * "Memory Allocation failure in source file: <source or UNKNOWN>".  While exit
 * handlers run the process cannot end, and they give null instead. */
QUORVEL_EXPORT void *SYMallocChecked(size_t size, const char *source);
QUORVEL_EXPORT void *SYCallocChecked(size_t count, size_t size,
                                     const char *source);
QUORVEL_EXPORT void *SYReallocChecked(void *block, size_t size,
                                      const char *source);
QUORVEL_EXPORT void SYAllocFailure(const char *source);

/* ---- Messages ---------------------------------------------------------- */

/* Message flags.  The level, the value as a whole, picks a message-box icon:
 * stop; exclamation for a warning or information; information for any other
 * value.  The two bits below are added to a level. */
#define SY_MESSAGE_STOP 1     /* an error that stops the work */
#define SY_MESSAGE_WARNING 2  /* e.g. the low-memory message */
#define SY_MESSAGE_INFO 3     /* SYInfo, SYInfoF and a capture's flush */
#define SY_BOX_REQUEST 0x40   /* may be shown in a box when there is no console */
#define SY_PAST_CAPTURE 0x80  /* goes past an open capture */

#define SY_MESSAGE_SIZE 8192  /* formatted messages, terminating zero included */
#define SY_CAPTURE_LIMIT 400  /* text a capture collects before "..." */

typedef void (*SYSinkFn)(int flags, const char *text);

/* One open capture: routed messages collect here until the last close
 * (SYBeginCapture and its fellows open and close it). */
typedef struct SYCaptureRecord {
  int16_t depth;    /* opens not yet closed */
  int16_t overflow; /* 1 once text has been dropped */
  char *write;      /* terminating zero of the collected text */
  char text[420];   /* messages, each followed by "\n"; then "..." */
} SYCaptureRecord;

QUORVEL_EXPORT extern int BoxRequests;                /* box-bit messages formatted; 0: no box */
QUORVEL_EXPORT extern int RouteDepth;                 /* sink calls in progress */
QUORVEL_EXPORT extern SYSinkFn SYSink;                /* where routed messages go */
QUORVEL_EXPORT extern SYCaptureRecord *CaptureRecord; /* the open capture, or null */

/* Formats into an 8192-byte buffer (longer results are cut there), counts
 * the box bit (BoxRequests stops short of overflowing), and routes the
 * text. */
QUORVEL_EXPORT void SYMessage(int flags, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
/* Collects the text in the open capture (up to SY_CAPTURE_LIMIT bytes, then
 * "..."), or hands it to SYSink; from inside a sink call, to SYDefaultSink.
 * A null text is no message. */
QUORVEL_EXPORT void SYRoute(int flags, const char *text);
/* Writes to standard error (standard output when it has no descriptor), or
 * shows a message box when neither stream has output and a box was asked. */
QUORVEL_EXPORT void SYDefaultSink(int flags, const char *text);
/* Caption of message boxes: "quorvel" until SYSetIdentity. */
QUORVEL_EXPORT const char *SYProgramName(void);

#ifdef __cplusplus
}
#endif

#endif /* QUORVEL_STATUS_H */
