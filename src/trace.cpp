/* trace.cpp - the trace of the installation search (trace.h).
 *
 * Sections: state; writing a line.
 */
#include "trace.h"

#include <stdarg.h>
#include <stdio.h>

#include "path_texts_internal.h"
#include "platform/platform.h"
#include "quorvel/path_texts.h"
#include "quorvel/status.h"
#include "textcopy.h"

/* ---- State ------------------------------------------------------------- */

namespace {

constexpr size_t lineSize = 512; /* a line is written in pieces of this */

struct Trace {
  bool on;                    /* lines are written to standard error */
  bool named;                 /* program holds the prefix */
  char program[FN_PATH_SIZE]; /* each line's prefix */
};

Trace trace; /* zero-initialised: off */

} // namespace

/* ---- Writing a line ---------------------------------------------------- */

namespace {

/* One line, collected in a bounded buffer that is written out whenever it
 * fills. */
struct Line {
  char text[lineSize];
  size_t length;
};

void flush(Line *line) {
  fwrite(line->text, 1, line->length, stderr);
  line->length = 0;
}

void put(Line *line, const char *text) {
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++) {
    if (line->length + 5 > sizeof line->text)
      flush(line);
    if (*p < 0x20 || *p == 0x7F)
      line->length += static_cast<size_t>(
          snprintf(line->text + line->length, 5, "\\x%02X", *p));
    else
      line->text[line->length++] = static_cast<char>(*p);
  }
}

} // namespace

namespace {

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

void writeLine(const char *text, va_list texts) {
  if (!trace.named)
    nameProgram(nullptr);
  Line line;
  line.length = 0;
  put(&line, trace.program);
  put(&line, ": ");
  for (; text != nullptr; text = va_arg(texts, const char *))
    put(&line, text);
  if (line.length + 1 > sizeof line.text)
    flush(&line);
  line.text[line.length++] = '\n';
  flush(&line);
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
  writeLine(text, texts);
  va_end(texts);
}

void quorvel::internal::TRWarn(const char *text, ...) {
  va_list texts;
  va_start(texts, text);
  writeLine(text, texts);
  va_end(texts);
}
