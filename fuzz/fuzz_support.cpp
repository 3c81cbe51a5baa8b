// fuzz_support.cpp - input lines, checks, the strict heap and streams
// caught in files, for the fuzz targets.
#include "fuzz_support.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/platform.h"
#include "quorvel/paths.h"

namespace qvfuzz {

// ---- Input -----------------------------------------------------------

std::vector<std::string> splitLines(const uint8_t *data, size_t size) {
  std::vector<std::string> lines;
  const char *text = reinterpret_cast<const char *>(data);
  size_t start = 0;
  for (size_t i = 0; i <= size; i++) {
    if (i == size || text[i] == '\n') {
      // The last piece counts only when it holds bytes, so "a\n" gives one line, not two, while an
      // empty line in the middle is kept: "a\n\nb" gives "a", "" and "b".
      if (i > start || i < size)
        lines.emplace_back(text + start, i - start);
      start = i + 1;
    }
  }
  return lines;
}

void splitWord(const std::string &line, std::string *word, std::string *rest) {
  // With no blank, find gives npos and substr then takes the whole line as the word.
  size_t blank = line.find(' ');
  *word = line.substr(0, blank);
  *rest = blank == std::string::npos ? "" : line.substr(blank + 1);
}

std::string cText(const std::string &text) { return std::string(text.c_str()); }

// ---- Checks ----------------------------------------------------------

std::string shown(const char *text) {
  return text == nullptr ? std::string("(null)") : shown(std::string(text));
}

std::string shown(const std::string &text) {
  std::string out = "\"";
  // The bytes are read as unsigned so that those from 0x80 up meet the 0x7F test and print as two
  // hex digits, not as a sign-extended number.
  for (unsigned char c : text.substr(0, 300)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char escape[8];
      snprintf(escape, sizeof escape, "\\x%02x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > 300)
    out += "...(" + std::to_string(text.size()) + " bytes)";
  return out + "\"";
}

void fail(const char *file, int line, const char *condition,
          const std::string &detail) {
  fprintf(stderr, "\n%s:%d: property broken: %s\n  %s\n", file, line,
          condition, detail.c_str());
  fflush(stderr);
  abort();
}

// ---- The heap --------------------------------------------------------

namespace {

void strangerReleased(const void *) {
  fail(__FILE__, __LINE__, "heapOwns(block)",
       "a block the heap never handed out (or already freed) was released");
}

} // namespace

// A bad release goes through fail, so it ends the run like any other broken property.
void installHeap() { qvtest::installHeap(strangerReleased); }

// ---- Standard streams ------------------------------------------------

namespace {

// The file behind one captured stream, empty again.  Each stream keeps one
// for the whole run: inputs come by the thousand.
FILE *emptyCaptureFile(FILE **file) {
  if (*file == nullptr)
    *file = tmpfile();
  // Truncating does not move the file offset; without the rewind below, the next capture would
  // start past the end and leave a gap of zero bytes before its text.
  if (*file == nullptr || ftruncate(fileno(*file), 0) != 0)
    abort();
  rewind(*file);
  return *file;
}

std::string captured(FILE *file) {
  std::string text;
  char block[4096];
  // The redirected descriptor shares this file's offset, which stands after the last byte written.
  rewind(file);
  for (size_t got; (got = fread(block, 1, sizeof block, file)) > 0;)
    text.append(block, got);
  return text;
}

// One pair serves every capture, so a capture must be stopped before the next is constructed,
// which empties both files.
FILE *outFile, *errFile;

} // namespace

// The descriptors themselves are moved, not the FILE pointers: a C library
// may declare stdout and stderr constant (musl does).
CapturedStreams::CapturedStreams() {
  // Text still buffered from before would otherwise land in the capture files.
  fflush(stdout);
  fflush(stderr);
  savedOut_ = dup(1);
  savedErr_ = dup(2);
  if (savedOut_ < 0 || savedErr_ < 0 || dup2(fileno(emptyCaptureFile(&outFile)), 1) < 0 ||
      dup2(fileno(emptyCaptureFile(&errFile)), 2) < 0)
    abort();
}

void CapturedStreams::stop() {
  // The destructor calls this again after an explicit stop; a second pass would restore from
  // descriptors already closed and abort.
  if (stopped_)
    return;
  stopped_ = true;
  // Buffered output must reach the capture files before descriptors 1 and 2 are moved back.
  fflush(stdout);
  fflush(stderr);
  if (dup2(savedOut_, 1) < 0 || dup2(savedErr_, 2) < 0)
    abort();
  close(savedOut_);
  close(savedErr_);
  outText_ = captured(outFile);
  errText_ = captured(errFile);
}

CapturedStreams::~CapturedStreams() { stop(); }

// ---- Path models -----------------------------------------------------

bool mixesStyles(const std::string &text) {
  return text.find('/') != std::string::npos &&
         text.find('\\') != std::string::npos;
}

char styleOf(const std::string &text) {
  // A text with both separators counts as '\' style, so this test comes first.
  if (text.find('\\') != std::string::npos)
    return '\\';
  return text.find('/') != std::string::npos ? '/' : 0;
}

std::string withStyle(std::string text, char style) {
  if (style != 0)
    for (char &c : text)
      if (FNIsSeparator(c))
        c = style;
  return text;
}

std::string trimmed(std::string text) {
  while (text.size() >= 2 && FNIsSeparator(text.back()) &&
         text[text.size() - 2] != ':')
    text.pop_back();
  return text;
}

std::string modelJoin(const std::string &directory, const std::string &name,
                      char homeStyle) {
  char style = styleOf(directory) == '\\' || styleOf(name) == '\\' ? '\\'
               : styleOf(directory) != 0 || styleOf(name) != 0     ? '/'
                                                                   : homeStyle;
  // A drive ends at a ':' with no separator before it; after one, a ':' is
  // a byte of a name.
  size_t colon = name.rfind(':');
  // With no separator in the name, find_first_of gives npos, which is above any colon. So "C:x"
  // joined to "/a" gives "/a/x", while in "b/c:d" the separator at 1 comes before the colon at 3
  // and the name is kept whole.
  bool drive = colon != std::string::npos && name.find_first_of("/\\") > colon;
  std::string kept = drive ? name.substr(colon + 1) : name;
  // An empty directory still gets the '/', so "" and "x" give "/x" before the style is applied.
  std::string joined = !directory.empty() && FNIsSeparator(directory.back())
                           ? directory + kept
                           : directory + "/" + kept;
  return trimmed(withStyle(joined, style));
}

} // namespace qvfuzz
