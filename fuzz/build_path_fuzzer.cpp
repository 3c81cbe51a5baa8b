// build_path_fuzzer.cpp - INBuildPath called again and again on one
// builder's buffer, with allocations failing on request.  Each result must
// be the name itself (a name beginning with '/'), null (no base, or no
// buffer could be had: the builder is then left empty), or the join of
// base and name in the builder's buffer, in one separator style and within
// the recorded capacity; the capacity grows only when it must.
//
// Input: lines, taken two at a time as base and name ("(null)" is a null
// pointer); a line "fail" makes the next allocation fail, and "HOME=" sets
// the home text.
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "quorvel/locator.h"
#include "quorvel/paths.h"

namespace {

using qvfuzz::shown;

constexpr size_t maxCalls = 24;

struct Builder {
  char *buffer = nullptr;
  int capacity = 0;
};

void checkCall(Builder &builder, const std::string *base, const std::string *name,
               bool failing, char homeStyle) {
  Builder before = builder;
  const char *basePointer = base != nullptr ? base->c_str() : nullptr;
  const char *namePointer = name != nullptr ? name->c_str() : nullptr;
  std::string trace = shown(basePointer) + " + " + shown(namePointer) +
                      (failing ? " (allocation failing)" : "");
  const char *result =
      INBuildPath(&builder.buffer, &builder.capacity, basePointer, namePointer);

  std::string given = name != nullptr ? *name : "";
  if (!given.empty() && given[0] == '/') {
    FUZZ_CHECK(result == namePointer, trace);
    FUZZ_CHECK(builder.buffer == before.buffer && builder.capacity == before.capacity, trace);
    return;
  }
  if (base == nullptr) {
    FUZZ_CHECK(result == nullptr, trace);
    return;
  }
  size_t needed = base->size() + given.size() + 4;
  bool grows = needed > static_cast<size_t>(before.capacity);
  if (grows && failing) {
    FUZZ_CHECK(result == nullptr && builder.buffer == nullptr && builder.capacity == 0,
               trace);
    return;
  }
  FUZZ_CHECK(result != nullptr && result == builder.buffer, trace);
  if (grows)
    FUZZ_CHECK(builder.capacity == static_cast<int>(needed) && qvfuzz::heapOwns(builder.buffer),
               trace + ": capacity " + std::to_string(builder.capacity));
  else
    FUZZ_CHECK(builder.buffer == before.buffer && builder.capacity == before.capacity, trace);
  std::string joined = result;
  FUZZ_CHECK(joined.size() < static_cast<size_t>(builder.capacity), trace);
  std::string model = qvfuzz::modelJoin(*base, given, homeStyle);
  FUZZ_CHECK(joined == model, trace + " => " + shown(joined) + ", not " + shown(model));
  FUZZ_CHECK(!qvfuzz::mixesStyles(joined), trace + " => " + shown(joined));
}

} // namespace

// Once, before the first input (libFuzzer's, or the replay's, start-up).
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  qvfuzz::installHeap();
  qvfuzz::installFakeEnvironment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  auto &environment = qvfuzz::fakeVariables();
  environment.clear();
  std::vector<std::string> lines;
  std::vector<bool> failing;
  bool failNext = false;
  for (const std::string &line : qvfuzz::splitLines(data, size)) {
    std::string text = qvfuzz::cText(line);
    if (text.compare(0, 5, "HOME=") == 0) {
      environment["HOME"] = text.substr(5);
    } else if (text == "fail") {
      failNext = true;
    } else if (lines.size() < 2 * maxCalls) {
      lines.push_back(text);
      failing.push_back(failNext);
      failNext = false;
    }
  }
  qvtest::startDirectoriesAfresh();
  char homeStyle = FNSeparatorOf(DRHome(nullptr));
  size_t blocksBefore = qvfuzz::liveBlocks();

  Builder builder;
  for (size_t i = 0; i + 1 < lines.size(); i += 2) {
    bool fails = failing[i] || failing[i + 1];
    qvfuzz::planHeap({fails ? 1 : 0, 0});
    const std::string *base = lines[i] == "(null)" ? nullptr : &lines[i];
    const std::string *name = lines[i + 1] == "(null)" ? nullptr : &lines[i + 1];
    checkCall(builder, base, name, fails, homeStyle);
  }
  qvfuzz::planHeap({});
  qvfuzz::releaseIfOwned(builder.buffer);
  FUZZ_CHECK(qvfuzz::liveBlocks() == blocksBefore, "the builder left a block behind");
  return 0;
}
