/* capture.h - message capture, the output hooks, informational messages
 * and the texts of environment-processing errors. */
#ifndef QUORVEL_CAPTURE_H
#define QUORVEL_CAPTURE_H

#include "quorvel/export.h"

#include "quorvel/status.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Capture ----------------------------------------------------------- */

/* Opens a capture, or nests one level deeper.  When the record cannot be
 * allocated no capture opens and messages keep going to the sink. */
QUORVEL_EXPORT void SYBeginCapture(void);
/* Closes one level; the last close flushes. */
QUORVEL_EXPORT void SYEndCapture(void);
/* Takes the capture off, hands the collected text, if any, to SYSink with
 * flags 3 as a route does (RouteDepth raised), and discards the record.
 * What that sink routes from inside itself goes to SYDefaultSink, after
 * what it has written, so every message reaches the output in order; a
 * capture the sink opens and closes is delivered to SYDefaultSink too, and
 * a flush or close it asks for of the capture being delivered finds none.
 * The flush at exit is this call. */
QUORVEL_EXPORT void SYFlushCapture(void);

/* ---- Output hooks ------------------------------------------------------ */

typedef void (*SYPrinterFn)(int flags, const char *text);
QUORVEL_EXPORT extern SYPrinterFn SYPrinter; /* SYDefaultPrinter unless replaced */

/* Installs the hooks; null restores the default of each. */
QUORVEL_EXPORT void SYSetOutput(SYPrinterFn printer, SYSinkFn sink);
QUORVEL_EXPORT void SYDefaultPrinter(int flags, const char *text);
QUORVEL_EXPORT void SYInfo(const char *text);
/* Formats with the format and (up to) two arguments, routes with flags 3. */
QUORVEL_EXPORT void SYInfoF(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

/* ---- Environment errors ------------------------------------------------ */

QUORVEL_EXPORT extern int SYEnvError; /* last environment-processing error code, 0 none */
/* Text for SYEnvError (null for 0), and resets SYEnvError to 0. */
QUORVEL_EXPORT const char *SYEnvErrorText(void);

#ifdef __cplusplus
}
#endif

#endif /* QUORVEL_CAPTURE_H */
