/* system.cpp - runtime services: exit status, memory with an emergency
 * reserve, message routing, exit handlers, message capture, output hooks,
 * environment-error texts and program identity.
 *
 * Sections: state; exit; memory; messages; exit handlers; capture and
 * output hooks; environment errors; identity.
 */
#include "quorvel/system.h"

#include <limits.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "textcopy.h"
#include "platform/platform.h"
#include "quorvel/paths.h"

/* ---- State ------------------------------------------------------------- */

/* The header gives every public name C linkage. */
int SYExitStatus = 1;    /* status handed to exit handlers */
int16_t SYExitPhase = 0; /* 1, 2, 3 while the exit handlers run */

void *ReserveBlock = nullptr; /* emergency block, or null */
int ReserveSize = 0;          /* size of the reserve */
int PreviousReserveSize = 0;  /* size before the last release */

int BoxRequests = 0;                   /* box-bit messages; 0: no box */
int RouteDepth = 0;                    /* sink calls in progress */
SYSinkFn SYSink = SYDefaultSink;       /* where routed messages go */
SYCaptureRecord *CaptureRecord = nullptr; /* the open capture */

UTTable *RegularHandlers = nullptr;  /* ExitHandler pointers, by priority */
UTTable *LateHandlers = nullptr;     /* registered at 80 in phase 1 */
ExitHandler *FinalHandler = nullptr; /* priority 2, run last */
uint16_t ReservedPriorities = 0;     /* bit 0: 0 taken; bit 1: 100 taken */
int16_t ExitCallbackState = 0;       /* SYOnExit re-entry: 0, 1, 2 */

SYPrinterFn SYPrinter = SYDefaultPrinter; /* printer hook */
int SYEnvError = 0;                       /* set by environment readers */

namespace {

const char noName[] = "";                     /* initial application name */

struct Identity {
  const char *programName; /* caption of message boxes */
  bool programNameOwned;   /* programName is our heap copy */
  const char *appName;     /* application name */
  bool appNameOwned;       /* appName is our heap copy */
  const char *programPath; /* given to SYSetIdentity, kept by reference */
};
Identity identity = {"quorvel", false, noName, false, "extract"};

bool exitCallbackRegistered = false; /* atexit(SYOnExit) has succeeded */
bool captureCallbackTried = false;   /* flush handler offered to SYAtExit */
bool flushing = false;               /* SYFlushCapture is in its sink call */

constexpr int reserveMargin = 30000;  /* kept back beyond a request */
constexpr int regularCapacity = 20;   /* first size of the handler tables */
constexpr int latePriority = 80;      /* the one priority taken in phase 1 */
constexpr int finalPriority = 2;      /* the final slot */
constexpr size_t failureTextSize = 512;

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
  exit(status);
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
  SYMessage(2 | SY_BOX_REQUEST, "%s",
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

/* Formats into text (SY_MESSAGE_SIZE bytes); a longer result is cut
 * there, and a null format gives the empty text. */
void formatMessage(char *text, const char *format, va_list arguments) {
  text[0] = '\0';
  if (format != nullptr)
    vsnprintf(text, SY_MESSAGE_SIZE, format, arguments);
}

} // namespace

void SYMessage(int flags, const char *format, ...) {
  char text[SY_MESSAGE_SIZE];
  va_list arguments;
  va_start(arguments, format);
  formatMessage(text, format, arguments);
  va_end(arguments);
  /* Only zero or not matters; stop short of overflowing. */
  if ((flags & SY_BOX_REQUEST) && BoxRequests <= INT_MAX - SY_BOX_REQUEST)
    BoxRequests += SY_BOX_REQUEST;
  SYRoute(flags, text);
}

/* A null text is no message. */
void SYRoute(int flags, const char *text) {
  if (text == nullptr)
    return;
  SYCaptureRecord *capture = CaptureRecord;
  if (capture != nullptr && !(flags & SY_PAST_CAPTURE)) {
    if (capture->overflow)
      return;
    size_t collected = static_cast<size_t>(capture->write - capture->text);
    size_t length = strlen(text);
    /* collected <= 401 here, so "..." and its zero end by text[405]. */
    if (length > SY_CAPTURE_LIMIT || collected + length > SY_CAPTURE_LIMIT) {
      capture->overflow = 1;
      capture->write = FNAppend(capture->write, "...");
      return;
    }
    capture->write = FNAppend(capture->write, text);
    capture->write = FNAppend(capture->write, "\n");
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
  unsigned icon = flags == 1                ? PL_ICON_STOP
                  : flags == 2 || flags == 3 ? PL_ICON_EXCLAMATION
                                             : PL_ICON_INFORMATION;
  PL.messageBox(text, SYProgramName(), PL_TASKMODAL | icon);
}

const char *SYProgramName(void) { return identity.programName; }

/* ---- Exit handlers ----------------------------------------------------- */

namespace {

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
  if (SYExitPhase != 1 || priority != latePriority)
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
  if (priority < 0)
    return 20;
  if (priority > 100)
    return 80;
  if (priority == 0) {
    if (ReservedPriorities & 1)
      return 20;
    ReservedPriorities |= 1;
  } else if (priority == 100) {
    if (ReservedPriorities & 2)
      return 80;
    ReservedPriorities |= 2;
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
    ExitCallbackState = 1;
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
  if (priority == finalPriority) {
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
  SYAtExit(latePriority, function);
  return 0;
}

void SYOnExit(void) {
  if (ExitCallbackState == 1) {
    ExitCallbackState = 2;
    return;
  }
  if (ExitCallbackState == 2) {
    fputs("Unable to close properly due to recursion in SYExit\n", stderr);
    return;
  }
  ExitCallbackState = 1;
  SYExitPhase = 1;
  runTable(RegularHandlers);
  SYExitPhase = 2;
  runTable(LateHandlers);
  SYExitPhase = 3;
  if (FinalHandler != nullptr && FinalHandler->function != nullptr)
    FinalHandler->function(SYExitStatus);
}

/* ---- Capture and output hooks ------------------------------------------ */

namespace {

int flushAtExit(int) {
  SYFlushCapture();
  return 0;
}

} // namespace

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
    if (SYAtExit(20, flushAtExit) != 0 && SYExitPhase == 0) {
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

/* The capture stays open while the sink runs, so the sink's own messages
 * join the text it is delivering.  A flush or last close asked for by the
 * sink itself is left to this call, which frees the record once. */
void SYFlushCapture(void) {
  if (CaptureRecord == nullptr || flushing)
    return;
  if (CaptureRecord->text[0] != '\0') {
    flushing = true;
    (SYSink != nullptr ? SYSink : SYDefaultSink)(3, CaptureRecord->text);
    flushing = false;
  }
  PL.release(CaptureRecord);
  CaptureRecord = nullptr;
  BoxRequests = 0;
}

void SYSetOutput(SYPrinterFn printer, SYSinkFn sink) {
  SYPrinter = printer != nullptr ? printer : SYDefaultPrinter;
  SYSink = sink != nullptr ? sink : SYDefaultSink;
}

void SYDefaultPrinter(int, const char *text) {
  if (text != nullptr)
    fprintf(stdout, "%s\n", text);
}

void SYInfo(const char *text) { SYRoute(3, text); }

void SYInfoF(const char *format, ...) {
  char text[SY_MESSAGE_SIZE];
  va_list arguments;
  va_start(arguments, format);
  formatMessage(text, format, arguments);
  va_end(arguments);
  SYRoute(3, text);
}

/* ---- Environment errors ------------------------------------------------ */

const char *SYEnvErrorText(void) {
  const char *text;
  switch (SYEnvError) {
  case 0:
    text = nullptr;
    break;
  case -1:
    text = "Error in parsing environmental file";
    break;
  case -3:
    text = "Can't find Quorvel env file, incorrectly installed software or "
           "obsolete MORENV set incorrectly.";
    break;
  case -4:
    text = "Out of memory";
    break;
  case -5:
    text = "The MORENV variable is not set";
    break;
  case -6:
    text = "Too many environmental variables on line";
    break;
  case -7:
    text = "%s: Variable not defined";
    break;
  case -8:
    text = "%s: Subscript out of range";
    break;
  case -9:
    text = "%s: is an old script, convert before running";
    break;
  default: /* -2 and every unknown code */
    text = "Unknown environmental processing error";
    break;
  }
  SYEnvError = 0;
  return text;
}

/* ---- Identity ---------------------------------------------------------- */

/* A path of FN_PATH_SIZE characters or more has no stem that can be taken
 * and changes nothing.  When a copy cannot be made the old name stays. */
void SYSetIdentity(const char *path) {
  char stem[FN_PATH_SIZE];
  if (path == nullptr || FNSplit(path, nullptr, nullptr, stem, nullptr,
                                 nullptr) != 0)
    return;
  char *name = heapCopy(stem);
  if (name != nullptr) {
    if (identity.programNameOwned)
      PL.release(const_cast<char *>(identity.programName));
    identity.programName = name;
    identity.programNameOwned = true;
  }
  if (identity.appName[0] == '\0')
    SYSetAppName(stem);
  identity.programPath = path;
}

const char **SYProgramPathSlot(void) { return &identity.programPath; }

const char *SYAppName(void) { return identity.appName; }

/* The copy is made before the old name goes, so name may be the current
 * application name itself; a null name changes nothing. */
void SYSetAppName(const char *name) {
  if (name == nullptr)
    return;
  char *copy = heapCopy(name);
  if (copy == nullptr)
    return;
  if (identity.appNameOwned)
    PL.release(const_cast<char *>(identity.appName));
  identity.appName = copy;
  identity.appNameOwned = true;
}
