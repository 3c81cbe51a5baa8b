/* trace.cpp - the trace of the installation search, and its reports
 * (trace.h).
 *
 * Sections: state; writing a line; delivering it.
 */
#include "locator/trace.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "paths/path_texts_internal.h"
#include "platform/platform.h"
#include "quorvel/path_texts.h"
#include "quorvel/status.h"
#include "runtime/textcopy.h"

/* ---- State ------------------------------------------------------------- */

namespace {

/* A line is routed whole when it fits this; a longer one, which only
 * paths beyond every buffer of the search could make, is written to
 * standard error in pieces of it. */
constexpr size_t lineSize = 16384;

struct Trace {
  bool on;                     /* the trace's lines are delivered */
  bool named;                  /* program holds the prefix */
  char program[FN_PATH_SIZE];  /* each line's prefix */
  char box[SY_MESSAGE_SIZE];   /* this search's reports, for a program without a console */
  size_t boxLength;            /* ... the length collected */
};

Trace trace; /* zero-initialised: off */

} // namespace

/* ---- Writing a line ---------------------------------------------------- */

namespace {

/* One line, collected in a bounded buffer. */
struct Line {
  char text[lineSize];
  size_t length;
  bool pieces; /* too long: written to standard error in pieces */
};

void flush(Line *line) {
  fwrite(line->text, 1, line->length, stderr);
  line->length = 0;
  line->pieces = true;
}

/* The length of the valid UTF-8 sequence at p (1 to 4 bytes), or 0 when
 * the bytes there are none: a lone continuation byte, an overlong form, a
 * surrogate, a value beyond U+10FFFF, a sequence cut short. */
size_t utf8Length(const unsigned char *p) {
  unsigned char lead = p[0];
  if (lead < 0x80)
    return 1;
  size_t length;
  unsigned char low = 0x80, high = 0xBF; /* the second byte's range */
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else
    return 0;
  if (p[1] < low || p[1] > high)
    return 0;
  for (size_t i = 2; i < length; i++)
    if (p[i] < 0x80 || p[i] > 0xBF)
      return 0;
  return length;
}

/* A control character: C0, DEL, and C1 both as UTF-8 (U+0080 to U+009F,
 * C2 80 to C2 9F, whose 9B a terminal reads as CSI) and as a byte 0x80 to
 * 0x9F outside any valid sequence. */
size_t controlLength(const unsigned char *p, size_t valid) {
  if (p[0] < 0x20 || p[0] == 0x7F)
    return 1;
  if (valid == 2 && p[0] == 0xC2 && p[1] <= 0x9F)
    return 2;
  return valid == 0 && p[0] >= 0x80 && p[0] <= 0x9F ? 1 : 0;
}

/* Each control byte is written as \xNN; every other byte as it is, a
 * valid sequence whole. */
void put(Line *line, const char *text) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
  while (*p) {
    size_t valid = utf8Length(p);
    size_t control = controlLength(p, valid);
    size_t length = control != 0 ? control : valid != 0 ? valid : 1;
    if (line->length + 4 * length + 1 > sizeof line->text)
      flush(line);
    for (size_t i = 0; i < length; i++, p++) {
      if (control != 0)
        line->length += static_cast<size_t>(
            snprintf(line->text + line->length, 5, "\\x%02X", *p));
      else
        line->text[line->length++] = static_cast<char>(*p);
    }
  }
}

/* The prefix: the stem of startPath, else SYProgramName. */
void nameProgram(const char *startPath) {
  trace.named = true;
  /* No directory is asked for, so no separator style is needed. */
  if (startPath == nullptr ||
      FNSplitWithStyle(startPath, nullptr, nullptr, trace.program, nullptr, nullptr,
                       nullptr) != 0 ||
      trace.program[0] == '\0')
    copyIfFits(trace.program, SYProgramName(), sizeof trace.program);
}

/* The line of the texts after prefix, or after the program name and a
 * colon when prefix is null, into *line. */
void compose(Line *line, const char *prefix, const char *text, va_list texts) {
  line->length = 0;
  line->pieces = false;
  if (prefix != nullptr) {
    put(line, prefix);
  } else {
    if (!trace.named)
      nameProgram(nullptr);
    put(line, trace.program);
    put(line, ": ");
  }
  for (; text != nullptr; text = va_arg(texts, const char *))
    put(line, text);
}

} // namespace

/* ---- Delivering a line ------------------------------------------------- */

namespace {

/* Someone takes the messages other than the console: a capture or a sink. */
bool listening(void) {
  return CaptureRecord != nullptr || (SYSink != nullptr && SYSink != SYDefaultSink);
}

/* A report goes to the message route, which writes it to standard error
 * where there is a console and hands it to a capture or a sink where one
 * listens.  A program with neither keeps its reports for one box at the
 * search's end (TREndReports); its trace goes nowhere. */
void deliver(Line *line, bool report) {
  if (line->pieces) {
    /* Already partly written: the rest follows it. */
    line->text[line->length++] = '\n';
    flush(line);
    return;
  }
  line->text[line->length] = '\0';
  if (PL.streamDescriptor(stderr) != -1 || listening()) {
    SYRoute(report ? SY_MESSAGE_WARNING : SY_MESSAGE_INFO, line->text);
    return;
  }
  if (!report)
    return;
  size_t room = sizeof trace.box - trace.boxLength;
  size_t needed = line->length + (trace.boxLength > 0 ? 1 : 0);
  if (needed >= room)
    return; /* the box holds the first reports whole, never one cut */
  if (trace.boxLength > 0)
    trace.box[trace.boxLength++] = '\n';
  memcpy(trace.box + trace.boxLength, line->text, line->length + 1);
  trace.boxLength += line->length;
}

void writeLine(const char *prefix, bool report, const char *text, va_list texts) {
  static Line line; /* 16 KB kept off the stack: one search at a time */
  compose(&line, prefix, text, texts);
  deliver(&line, report);
}

} // namespace

void quorvel::internal::TRBegin(const char *startPath, bool settingRead) {
  const char *setting = settingRead ? PL.environment("QUORVEL_TRACE") : nullptr;
  trace.on = setting != nullptr && setting[0] != '\0';
  nameProgram(startPath);
}

void quorvel::internal::TRSay(const char *text, ...) {
  if (!trace.on)
    return;
  va_list texts;
  va_start(texts, text);
  writeLine(nullptr, false, text, texts);
  va_end(texts);
}

void quorvel::internal::TRWarn(const char *text, ...) {
  va_list texts;
  va_start(texts, text);
  writeLine(nullptr, true, text, texts);
  va_end(texts);
}

void quorvel::internal::TRHint(const char *text, ...) {
  va_list texts;
  va_start(texts, text);
  writeLine("hint: ", true, text, texts);
  va_end(texts);
}

void quorvel::internal::TRReport(const char *text) {
  static Line line;
  line.length = 0;
  line.pieces = false;
  put(&line, text);
  deliver(&line, true);
}

void quorvel::internal::TRBeginReports(void) { trace.boxLength = 0; }

void quorvel::internal::TREndReports(void) {
  size_t length = trace.boxLength;
  trace.boxLength = 0;
  /* Standard error closed on purpose, standard output open: no box, and
   * nothing on the output, which holds the program's answer. */
  if (length == 0 || PL.streamDescriptor(stdout) != -1)
    return;
  SYMessage(SY_MESSAGE_WARNING | SY_BOX_REQUEST, "%s", trace.box);
}
