// fuzz_support.h - what every fuzz target shares: the input read as lines,
// property checks that stop the run, the tests' failing heap made strict,
// standard streams caught in files; the fake environment and the
// directory service started afresh come from the tests' support.
//
// The targets read their input as lines ('\n' ends a line); most lines are
// "word rest", where the rest is a text taken byte for byte.  Unknown lines
// are passed over, so every input is valid and the fuzzer may mutate
// freely.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <map>
#include <string>
#include <vector>

#include "paths/path_core.h"
#include "support/failing_heap.h"
#include "support/fake_system.h"
#include "support/fresh_locator.h"
#include "support/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace qvfuzz {

// ---- Input -----------------------------------------------------------

std::vector<std::string> splitLines(const uint8_t *data, size_t size);
// "word rest" => word and rest (rest empty when there is no blank).
void splitWord(const std::string &line, std::string *word, std::string *rest);
// A decimal number at the start of text, clamped (support/text.h).
using qvtest::readNumber;
// The text up to its first zero byte: what a C string of it holds.
std::string cText(const std::string &text);

// ---- Checks ----------------------------------------------------------

// Reports a broken property with the values involved and aborts, so that
// libFuzzer (or the replay main) keeps the input.
[[noreturn]] void fail(const char *file, int line, const char *condition,
                       const std::string &detail);
std::string shown(const char *text);
std::string shown(const std::string &text);

#define FUZZ_CHECK(condition, detail)                                      \
  do {                                                                     \
    if (!(condition))                                                      \
      ::qvfuzz::fail(__FILE__, __LINE__, #condition, (detail));            \
  } while (0)

// ---- The heap --------------------------------------------------------

// The failing heap of the tests (support/failing_heap.h): every allocation
// is counted and its block remembered, and allocation number failAt
// (counting from 1), or every one from failFrom on, fails.
using qvtest::allocationsFailed;
using qvtest::allocationsMade;
using qvtest::HeapPlan;
using qvtest::heapOwns;
using qvtest::liveBlocks;
using qvtest::planHeap;
using qvtest::releaseIfOwned;
// Puts it into PL; releasing a block it never handed out (or has taken
// back already) breaks a property.
void installHeap();

// ---- Environment -----------------------------------------------------

// PL.environment answers from the fake system's variables
// (support/fake_system.h; a missing name is unset).
using qvtest::fakeVariables;
using qvtest::installFakeEnvironment;

// ---- Standard streams ------------------------------------------------

// While alive, standard output and error (descriptors 1 and 2) write into
// files of the run's own; the texts are read after stop() or at
// destruction.
class CapturedStreams {
public:
  CapturedStreams();
  ~CapturedStreams();
  void stop();
  const std::string &out() const { return outText_; }
  const std::string &err() const { return errText_; }

private:
  int savedOut_ = -1, savedErr_ = -1;
  std::string outText_, errText_;
  bool stopped_ = false;
};

// ---- Path models of the checks ---------------------------------------

// Holds both '/' and '\'.
bool mixesStyles(const std::string &text);
// '\' when text holds one, else '/' when it holds one, else 0.
char styleOf(const std::string &text);
// Every separator as style (style 0 changes nothing).
std::string withStyle(std::string text, char style);
// Trailing separators removed, except one after ':'.
std::string trimmed(std::string text);
// What FNJoin must give for directory and name.
std::string modelJoin(const std::string &directory, const std::string &name,
                      char homeStyle);

} // namespace qvfuzz
