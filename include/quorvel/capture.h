/* capture.h - message capture, the output hooks, informational messages
 * and the texts of environment-processing errors. */
#ifndef QUORVEL_CAPTURE_H
#define QUORVEL_CAPTURE_H

#include "quorvel/status.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Capture ----------------------------------------------------------- */

/* Opens a capture, or nests one level deeper.  When the record cannot be
 * allocated no capture opens and messages keep going to the sink. */
void SYBeginCapture(void);
/* Closes one level; the last close flushes. */
void SYEndCapture(void);
/* Hands the collected text, if any, to SYSink with flags 3 and discards the
 * capture.  A flush or last close asked for by that sink call is left to
 * the running flush. */
void SYFlushCapture(void);

/* ---- Output hooks ------------------------------------------------------ */

typedef void (*SYPrinterFn)(int flags, const char *text);
extern SYPrinterFn SYPrinter; /* SYDefaultPrinter unless replaced */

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

/* ---- Environment errors ------------------------------------------------ */

extern int SYEnvError; /* last environment-processing error code, 0 none */
/* Text for SYEnvError (null for 0), and resets SYEnvError to 0. */
const char *SYEnvErrorText(void);

#ifdef __cplusplus
}
#endif

#endif /* QUORVEL_CAPTURE_H */
