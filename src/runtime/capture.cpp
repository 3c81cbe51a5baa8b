/* capture.cpp - message capture (opening, closing, and the flush that an
 * exit handler also makes), the output hooks, informational messages and
 * the texts of environment-processing errors.
 *
 * Sections: state; capture; output hooks; environment errors.
 */
#include "quorvel/capture.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>

#include "platform/platform.h"
#include "quorvel/exit_handlers.h"
#include "quorvel/status.h"
#include "runtime/status_internal.h"

/* ---- State ------------------------------------------------------------- */

/* The header gives every public name C linkage. */
SYPrinterFn SYPrinter = SYDefaultPrinter; /* printer hook */
int SYEnvError = 0;                       /* set by environment readers */

namespace {

bool captureCallbackTried = false; /* flush handler offered to SYAtExit */

/* The text of environment error -code; codes past the end, and -2, have
 * the text of an unknown error. */
const char unknownEnvError[] = "Unknown environmental processing error";
const char *const envErrorTexts[] = {
    nullptr, /* 0: no error */
    "Error in parsing environmental file",
    unknownEnvError,
    "Can't find Quorvel env file, incorrectly installed software or "
    "obsolete MORENV set incorrectly.",
    "Out of memory",
    "The MORENV variable is not set",
    "Too many environmental variables on line",
    "%s: Variable not defined",
    "%s: Subscript out of range",
    "%s: is an old script, convert before running",
};
constexpr int envErrorCount =
    static_cast<int>(sizeof envErrorTexts / sizeof envErrorTexts[0]);

int flushAtExit(int) {
  SYFlushCapture();
  return 0;
}

} // namespace

/* ---- Capture ----------------------------------------------------------- */

/* When the record cannot be had no capture opens: messages keep going
 * straight to the sink, and the matching SYEndCapture finds nothing. */
void SYBeginCapture(void) {
  if (CaptureRecord != nullptr) {
    if (CaptureRecord->depth < INT16_MAX)
      CaptureRecord->depth++;
    return;
  }
  BoxRequests = 0;
  SYCaptureRecord *capture =
      static_cast<SYCaptureRecord *>(PL.allocate(sizeof(SYCaptureRecord)));
  if (capture == nullptr)
    return;
  capture->depth = 1;
  capture->overflow = 0;
  capture->text[0] = '\0';
  capture->write = capture->text;
  if (!captureCallbackTried) {
    /* Without its exit handler a capture still open at exit would be lost:
     * when the handler cannot be registered for want of memory, no capture
     * opens and the next SYBeginCapture tries again.  A registration that
     * is ignored because the process is exiting counts as the attempt. */
    if (SYAtExit(SY_PRIORITY_EARLY, flushAtExit) != 0 && SYExitPhase == 0) {
      PL.release(capture);
      return;
    }
    captureCallbackTried = true;
  }
  CaptureRecord = capture;
}

void SYEndCapture(void) {
  if (CaptureRecord == nullptr)
    return;
  if (--CaptureRecord->depth <= 0)
    SYFlushCapture();
}

/* The record is taken off before the sink runs, and the sink runs as a
 * route does (RouteDepth raised): what the sink routes from inside itself
 * goes to SYDefaultSink, after what it has written, instead of joining a
 * text already delivered.  A flush asked for from inside a sink (a capture
 * the sink opened and closed) delivers to SYDefaultSink likewise. */
void SYFlushCapture(void) {
  SYCaptureRecord *capture = CaptureRecord;
  if (capture == nullptr)
    return;
  CaptureRecord = nullptr;
  if (capture->text[0] != '\0') {
    if (RouteDepth != 0) {
      SYDefaultSink(SY_MESSAGE_INFO, capture->text);
    } else {
      RouteDepth++;
      (SYSink != nullptr ? SYSink : SYDefaultSink)(SY_MESSAGE_INFO, capture->text);
      RouteDepth--;
    }
  }
  PL.release(capture);
  BoxRequests = 0;
}

/* ---- Output hooks ------------------------------------------------------ */

void SYSetOutput(SYPrinterFn printer, SYSinkFn sink) {
  SYPrinter = printer != nullptr ? printer : SYDefaultPrinter;
  SYSink = sink != nullptr ? sink : SYDefaultSink;
}

void SYDefaultPrinter(int, const char *text) {
  if (text != nullptr)
    fprintf(stdout, "%s\n", text);
}

void SYInfo(const char *text) { SYRoute(SY_MESSAGE_INFO, text); }

void SYInfoF(const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  SYRouteFormatted(SY_MESSAGE_INFO, format, arguments);
  va_end(arguments);
}

/* ---- Environment errors ------------------------------------------------ */

const char *SYEnvErrorText(void) {
  int code = SYEnvError;
  SYEnvError = 0;
  if (code > 0 || code <= -envErrorCount)
    return unknownEnvError;
  return envErrorTexts[-code];
}
