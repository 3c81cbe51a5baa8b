// options_fuzzer.cpp - the option scanner and the argument checks with a
// fuzzed name table and argument vector, against a model of the scan:
// which entry each call finds, the value it takes, the slots it empties,
// the position it leaves, and the vector compacted at the end.  OPHas and
// OPReportUnrecognized (whose report is cut at 1023 bytes) are checked on
// the same vector.
//
// Input: lines.  The first holds the table's names separated by blanks
// (two blanks give an empty name); "@start N" sets the scan's first
// position; every other line is one argument, the program name first, and
// "(null)" is an empty slot.
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "quorvel/locator.h"

namespace {

using qvfuzz::shown;

constexpr size_t maxNames = 8;
constexpr size_t maxArguments = 40;

struct Found {
  int entry;
  const char *value;
};

// The scan as it must go, on a copy of the slots.
struct ModelScan {
  std::vector<const char *> slots;
  int count;
  int position;

  int next(const std::vector<std::string> &names, const char **value) {
    for (int i = position; i < count; i++) {
      const char *argument = slots[i];
      if (argument == nullptr || argument[0] != '-')
        continue;
      std::string option = argument + 1;
      for (size_t entry = 0; entry < names.size(); entry++) {
        const std::string &name = names[entry];
        bool matches = name.compare(0, option.size(), option) == 0 &&
                       name.size() >= option.size() &&
                       (name.size() == option.size() || name[option.size()] == ':');
        if (!matches)
          continue;
        slots[i++] = nullptr;
        *value = nullptr;
        if (name.size() > option.size() && i < count && slots[i] != nullptr &&
            slots[i][0] != '-') {
          *value = slots[i];
          slots[i++] = nullptr;
        }
        position = i;
        return static_cast<int>(entry);
      }
    }
    int kept = 0;
    for (int i = 0; i < count; i++)
      if (slots[i] != nullptr)
        slots[kept++] = slots[i];
    count = kept;
    position = count;
    return -1;
  }
};

std::string describe(const std::vector<const char *> &arguments) {
  std::string text;
  for (const char *argument : arguments)
    text += shown(argument) + " ";
  return text;
}

// One whole scan with OPScan; its position is the caller's own or, when
// ownPosition is false, OPIndex.  Checks every step against the model and
// gives the vector and count left.
void scanAll(const std::vector<std::string> &names, const std::vector<const char *> &table,
             const std::vector<const char *> &arguments, int start, bool ownPosition,
             bool wantValue, std::vector<const char *> *left, int *leftCount) {
  std::vector<const char *> slots = arguments;
  char **argv = const_cast<char **>(slots.data());
  int argc = static_cast<int>(arguments.size());
  int position = start;
  OPIndex = start;
  ModelScan model{arguments, argc, start};
  std::string trace = describe(arguments) + " from " + std::to_string(start);
  for (size_t calls = 0;; calls++) {
    FUZZ_CHECK(calls <= arguments.size(), trace + ": the scan does not end");
    char *value = reinterpret_cast<char *>(1);
    const char *expectedValue = nullptr;
    int found = OPScan(&argc, argv, table.data(), wantValue ? &value : nullptr,
                       ownPosition ? &position : nullptr);
    int expected = model.next(names, &expectedValue);
    FUZZ_CHECK(found == expected, trace + ": found " + std::to_string(found) +
                                      ", not " + std::to_string(expected));
    FUZZ_CHECK((ownPosition ? position : OPIndex) == model.position, trace);
    FUZZ_CHECK(argc == model.count, trace);
    for (int i = 0; i < argc; i++)
      FUZZ_CHECK(argv[i] == model.slots[i], trace + ": slot " + std::to_string(i));
    if (found == -1)
      break;
    if (wantValue)
      FUZZ_CHECK(value == expectedValue, trace + ": value " + shown(value));
  }
  *left = std::vector<const char *>(slots.begin(), slots.begin() + argc);
  *leftCount = argc;
}

void checkHas(const std::vector<const char *> &arguments, const std::string &name) {
  int model = 0;
  for (size_t i = arguments.size(); i-- > 1;)
    if (arguments[i] != nullptr && arguments[i][0] == '-' && name == arguments[i] + 1)
      model = 1;
  std::vector<const char *> slots = arguments;
  int result = OPHas(static_cast<int>(slots.size()), const_cast<char **>(slots.data()),
                     name.c_str());
  FUZZ_CHECK(result == model, describe(arguments) + " has " + shown(name));
}

void checkReport(const std::vector<const char *> &arguments) {
  std::string model;
  if (arguments.size() > 1) {
    for (size_t i = 1; i < arguments.size(); i++)
      model += (i > 1 ? "," : "") + std::string(arguments[i]);
    model += arguments.size() == 2 ? " is an unrecognized argument.\n"
                                   : " are unrecognized arguments.\n";
    model = model.substr(0, 1023);
  }
  std::vector<const char *> slots = arguments;
  qvfuzz::CapturedStreams streams;
  OPReportUnrecognized(static_cast<int>(slots.size()), const_cast<char **>(slots.data()));
  streams.stop();
  FUZZ_CHECK(streams.err() == model, describe(arguments) + " => " + shown(streams.err()));
  FUZZ_CHECK(streams.out().empty(), describe(arguments));
}

void checkCompact(const std::vector<const char *> &arguments) {
  std::vector<const char *> slots = arguments;
  int argc = static_cast<int>(slots.size());
  int kept = OPCompact(&argc, const_cast<char **>(slots.data()));
  std::vector<const char *> model;
  for (const char *argument : arguments)
    if (argument != nullptr)
      model.push_back(argument);
  FUZZ_CHECK(kept == argc && argc == static_cast<int>(model.size()), describe(arguments));
  for (size_t i = 0; i < slots.size(); i++)
    FUZZ_CHECK(slots[i] == (i < model.size() ? model[i] : arguments[i]),
               describe(arguments) + ": slot " + std::to_string(i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<std::string> lines = qvfuzz::splitLines(data, size);
  if (lines.empty())
    return 0;
  std::vector<std::string> names;
  std::string table = qvfuzz::cText(lines[0]);
  for (size_t at = 0; names.size() < maxNames;) {
    size_t blank = table.find(' ', at);
    names.push_back(table.substr(at, blank - at));
    if (blank == std::string::npos)
      break;
    at = blank + 1;
  }
  std::vector<const char *> tablePointers;
  for (const auto &name : names)
    tablePointers.push_back(name.c_str());
  tablePointers.push_back(nullptr);

  int start = 1;
  std::vector<std::string> texts;
  std::vector<bool> empty;
  for (size_t i = 1; i < lines.size() && texts.size() < maxArguments; i++) {
    std::string text = qvfuzz::cText(lines[i]);
    if (text.compare(0, 7, "@start ") == 0) {
      start = static_cast<int>(qvfuzz::readNumber(text.substr(7), 0, 50, 1));
      continue;
    }
    empty.push_back(text == "(null)");
    texts.push_back(text);
  }
  std::vector<const char *> arguments;
  for (size_t i = 0; i < texts.size(); i++)
    arguments.push_back(empty[i] ? nullptr : texts[i].c_str());

  std::vector<const char *> left, again;
  int leftCount = 0, againCount = 0;
  scanAll(names, tablePointers, arguments, start, true, true, &left, &leftCount);
  scanAll(names, tablePointers, arguments, start, false, false, &again, &againCount);
  FUZZ_CHECK(left == again && leftCount == againCount, describe(arguments));
  OPIndex = 1;

  for (const auto &name : names) {
    checkHas(arguments, name);
    if (!name.empty() && name.back() == ':')
      checkHas(arguments, name.substr(0, name.size() - 1));
  }
  for (const char *argument : arguments)
    if (argument != nullptr && argument[0] == '-')
      checkHas(arguments, argument + 1);
  checkCompact(arguments);
  // The report reads a compacted vector, as OPScan leaves it.
  checkReport(left);
  return 0;
}
