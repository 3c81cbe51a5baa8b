/* status.cpp - the bottom of the runtime services: exit status, memory with
 * an emergency reserve, and message routing (collecting into the open
 * capture, the sink and the message box, the program name as its caption).
 *
 * Sections: state; exit; memory; messages.
 */
#include "quorvel/status.h"

#include <limits.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/platform.h"
#include "runtime/status_internal.h"
#include "runtime/textcopy.h"

/* ---- State ------------------------------------------------------------- */

/* The header gives every public name C linkage. */
int SYExitStatus = 1;    /* status handed to exit handlers */
int16_t SYExitPhase = 0; /* 1, 2, 3 while the exit handlers run */

void *ReserveBlock = nullptr; /* emergency block, or null */
int ReserveSize = 0;          /* size of the reserve */
int PreviousReserveSize = 0;  /* size before the last release */

int BoxRequests = 0;                      /* box-bit messages; 0: no box */
int RouteDepth = 0;                       /* sink calls in progress */
SYSinkFn SYSink = SYDefaultSink;          /* where routed messages go */
SYCaptureRecord *CaptureRecord = nullptr; /* the open capture */

namespace {

const char *programName = "quorvel"; /* caption of message boxes */
bool programNameOwned = false;       /* programName is our heap copy */

constexpr int reserveMargin = 30000;  /* kept back beyond a request */
constexpr size_t failureTextSize = 512;
constexpr int lowMemoryFlags = SY_MESSAGE_WARNING | SY_BOX_REQUEST; /* 66 */

/* Sizes handed to SYReleaseReserve are ints; a larger request is reported
 * as INT_MAX (it could never be met from the reserve anyway). */
int clampToInt(size_t size) {
  return size > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
}

/* count * size for the report, clamped when the product overflows. */
int clampProduct(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size)
    return INT_MAX;
  return clampToInt(count * size);
}

/* A request for 0 bytes is served as 1 byte, so that every success is a
 * distinct block and null always means failure.  This also keeps the
 * retry of SYRealloc safe: reallocating to 0 may free the block. */
size_t atLeastOne(size_t size) { return size == 0 ? 1 : size; }

} // namespace

/* ---- Exit -------------------------------------------------------------- */

int SYExit(int status) {
  if (SYExitPhase != 0)
    return SYExitPhase;
  if (status < 0)
    status = 1;
  SYExitStatus = status;
  exit(status > PLLargestExitStatus ? PLLargestExitStatus : status);
}

int SYFatal(int status, const char *text) {
  if (text != nullptr)
    fprintf(stderr, "%s\n", text);
  return SYExit(status);
}

/* ---- Memory ------------------------------------------------------------ */

/* A reserve already held is given back first, so a second call replaces
 * it rather than leaking it.  A size below 0 holds no reserve. */
int SYSetReserve(int size) {
  if (ReserveBlock != nullptr) {
    PL.release(ReserveBlock);
    ReserveBlock = nullptr;
  }
  if (size < 0)
    return -1;
  ReserveBlock = PL.allocate(atLeastOne(static_cast<size_t>(size)));
  if (ReserveBlock == nullptr)
    return -1;
  ReserveSize = size;
  return 0;
}

void SYReleaseReserve(int bytesNeeded) {
  if (bytesNeeded < 0)
    bytesNeeded = 0;
  PreviousReserveSize = ReserveSize;
  if (ReserveBlock == nullptr)
    return;
  PL.release(ReserveBlock);
  ReserveBlock = nullptr;
  /* Wide arithmetic: N + 30000 may not fit an int. */
  int newSize = 0;
  long long spare = static_cast<long long>(ReserveSize) - bytesNeeded;
  if (spare > reserveMargin) {
    int smaller = static_cast<int>(spare - reserveMargin);
    ReserveBlock = PL.allocate(static_cast<size_t>(smaller));
    if (ReserveBlock != nullptr)
      newSize = smaller;
  }
  ReserveSize = newSize;
  fprintf(stderr, "Bytes needed= %d , oldreserve = %d , newreserve = %d\n",
          bytesNeeded, PreviousReserveSize, ReserveSize);
  SYMessage(lowMemoryFlags, "%s",
            "Low on available memory, please exit the program");
}

void *SYMalloc(size_t size) {
  size = atLeastOne(size);
  void *block = PL.allocate(size);
  if (block == nullptr) {
    SYReleaseReserve(clampToInt(size));
    block = PL.allocate(size);
  }
  return block;
}

void *SYCalloc(size_t count, size_t size) {
  count = atLeastOne(count);
  size = atLeastOne(size);
  void *block = PL.allocateZeroed(count, size);
  if (block == nullptr) {
    SYReleaseReserve(clampProduct(count, size));
    block = PL.allocateZeroed(count, size);
  }
  return block;
}

void *SYRealloc(void *block, size_t size) {
  if (block == nullptr)
    return SYMalloc(size);
  size = atLeastOne(size);
  void *moved = PL.reallocate(block, size);
  if (moved == nullptr) {
    SYReleaseReserve(clampToInt(size));
    moved = PL.reallocate(block, size);
  }
  return moved;
}

void SYFree(void *block) {
  if (block != nullptr)
    PL.release(block);
}

void *SYMallocChecked(size_t size, const char *source) {
  void *block = SYMalloc(size);
  if (block == nullptr)
    SYAllocFailure(source);
  return block;
}

void *SYCallocChecked(size_t count, size_t size, const char *source) {
  void *block = SYCalloc(count, size);
  if (block == nullptr)
    SYAllocFailure(source);
  return block;
}

void *SYReallocChecked(void *block, size_t size, const char *source) {
  void *moved = SYRealloc(block, size);
  if (moved == nullptr)
    SYAllocFailure(source);
  return moved;
}

void SYAllocFailure(const char *source) {
  char text[failureTextSize];
  snprintf(text, sizeof text, "Memory Allocation failure in source file: %s",
           source != nullptr ? source : "UNKNOWN");
  SYFatal(1, text);
}

/* ---- Messages ---------------------------------------------------------- */

namespace {

/* Adds text and a newline to the open capture, or "..." once it would pass
 * SY_CAPTURE_LIMIT; after that the capture takes nothing more. */
void collect(SYCaptureRecord *capture, const char *text) {
  if (capture->overflow)
    return;
  size_t collected = static_cast<size_t>(capture->write - capture->text);
  size_t length = strlen(text);
  /* collected <= 401 here, so "..." and its zero end by text[405]. */
  if (length > SY_CAPTURE_LIMIT || collected + length > SY_CAPTURE_LIMIT) {
    capture->overflow = 1;
    appendIfFits(capture->text, &collected, sizeof capture->text, "...");
  } else {
    appendIfFits(capture->text, &collected, sizeof capture->text, text);
    appendIfFits(capture->text, &collected, sizeof capture->text, "\n");
  }
  capture->write = capture->text + collected;
}

} // namespace

void quorvel::internal::SYRouteFormatted(int flags, const char *format, va_list arguments) {
  char text[SY_MESSAGE_SIZE];
  text[0] = '\0';
  if (format != nullptr)
    vsnprintf(text, sizeof text, format, arguments);
  SYRoute(flags, text);
}

void SYMessage(int flags, const char *format, ...) {
  /* Only zero or not matters; stop short of overflowing. */
  if ((flags & SY_BOX_REQUEST) && BoxRequests <= INT_MAX - SY_BOX_REQUEST)
    BoxRequests += SY_BOX_REQUEST;
  va_list arguments;
  va_start(arguments, format);
  SYRouteFormatted(flags, format, arguments);
  va_end(arguments);
}

/* A null text is no message. */
void SYRoute(int flags, const char *text) {
  if (text == nullptr)
    return;
  if (CaptureRecord != nullptr && !(flags & SY_PAST_CAPTURE)) {
    collect(CaptureRecord, text);
    return;
  }
  if (RouteDepth != 0) {
    /* A sink routing from inside itself: go straight to the console. */
    SYDefaultSink(flags, text);
    return;
  }
  RouteDepth++;
  (SYSink != nullptr ? SYSink : SYDefaultSink)(flags, text);
  RouteDepth--;
}

void SYDefaultSink(int flags, const char *text) {
  if (text == nullptr)
    return;
  FILE *stream = stderr;
  if (PL.streamDescriptor(stream) == -1)
    stream = stdout;
  if (PL.streamDescriptor(stream) != -1 || BoxRequests == 0) {
    fprintf(stream, "%s\n", text);
    return;
  }
  unsigned icon = flags == SY_MESSAGE_STOP ? PL_ICON_STOP
                  : flags == SY_MESSAGE_WARNING || flags == SY_MESSAGE_INFO
                      ? PL_ICON_EXCLAMATION
                      : PL_ICON_INFORMATION;
  PL.messageBox(text, SYProgramName(), PL_TASKMODAL | icon);
}

const char *SYProgramName(void) { return programName; }

void quorvel::internal::SYSetProgramName(const char *name) {
  replaceWithCopy(&programName, &programNameOwned, name);
}
