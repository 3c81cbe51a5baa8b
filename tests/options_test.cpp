// options_test.cpp - the option scanner and the argument checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorvel/locator.h"

namespace {

// An argument vector the scanner may null out and compact.
struct Args {
  // argv holds pointers into the characters of texts, so texts has to stay alive and unresized for
  // as long as argv is in use. The closing null is not counted in argc, which is the shape main
  // receives.
  explicit Args(std::vector<std::string> words) : texts(std::move(words)) {
    for (auto &text : texts)
      argv.push_back(text.data());
    argv.push_back(nullptr);
    argc = static_cast<int>(texts.size());
  }
  // Turns the first argc pointers into strings. A null slot cannot become a string, so this is
  // called after the scan has reported its end and the list is compacted.
  std::vector<std::string> remaining() const {
    return std::vector<std::string>(argv.begin(), argv.begin() + argc);
  }
  std::vector<std::string> texts;
  std::vector<char *> argv;
  int argc;
};

struct Found {
  int index;
  std::string value;  // "(none)" when no value was stored
  bool operator==(const Found &) const = default;
};

// Repeats the scan until it answers -1. position starts at 1 to pass over the program name and
// carries the progress from call to call. At the end it must equal the shortened count: for p -t
// bin, argc falls from 3 to 2 and position ends at 2.
std::vector<Found> scanAll(Args &args, const char *const *names) {
  std::vector<Found> found;
  int position = 1, index;
  // Not reset between rounds, so a value left over from an earlier match would show up in the next
  // Found.
  char *value = nullptr;
  while ((index = OPScan(&args.argc, args.argv.data(), names, &value, &position)) != -1)
    found.push_back({index, value != nullptr ? value : "(none)"});
  EXPECT_EQ(position, args.argc);
  return found;
}

TEST(OPScan, FindsWholeNamesAnywhereAndCompactsTheRest) {
  // A match is reported by its place here: t is 0, s 1, o: 2, long 3. The colon marks an option
  // that takes the next word as its value, unless that word is itself an option, as in -o -t.
  const char *const names[] = {"t", "s", "o:", "long", nullptr};
  struct Row {
    std::vector<std::string> argv;
    std::vector<Found> found;
    std::vector<std::string> left;
  };
  const std::vector<Row> rows = {
      {{"p"}, {}, {"p"}},
      {{"p", "-t", "bin"}, {{0, "(none)"}}, {"p", "bin"}},
      {{"p", "a", "-s", "b", "-t"}, {{1, "(none)"}, {0, "(none)"}}, {"p", "a", "b"}},
      {{"p", "-tx", "-T", "-", "--"}, {}, {"p", "-tx", "-T", "-", "--"}},
      {{"p", "-lon", "-longer", "-long"}, {{3, "(none)"}}, {"p", "-lon", "-longer"}},
      {{"p", "-o", "out", "x"}, {{2, "out"}}, {"p", "x"}},
      {{"p", "-o", "-t"}, {{2, "(none)"}, {0, "(none)"}}, {"p"}},
      {{"p", "-o:", "word"}, {{2, "(none)"}}, {"p", "word"}},
      {{"p", "x", "-o"}, {{2, "(none)"}}, {"p", "x"}},
      {{"-t", "-t"}, {{0, "(none)"}}, {"-t"}},  // index 0 is never scanned
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.argv));
    Args args(row.argv);
    EXPECT_EQ(scanAll(args, names), row.found);
    EXPECT_EQ(args.remaining(), row.left);
  }
}

TEST(OPScan, WithoutPositionUsesAndAdvancesOPIndex) {
  Args args({"p", "-s", "name", "-t"});
  // The cursor is shared by the whole process, so the test sets it at the start and puts it back
  // at the end. -s in slot 1 moves it to 2, and after the final -1 it equals the new count, 2.
  OPIndex = 1;
  EXPECT_EQ(OPScan(&args.argc, args.argv.data(), OptionNames, nullptr, nullptr), 1);
  EXPECT_EQ(OPIndex, 2);
  EXPECT_EQ(OPScan(&args.argc, args.argv.data(), OptionNames, nullptr, nullptr), 0);
  EXPECT_EQ(OPScan(&args.argc, args.argv.data(), OptionNames, nullptr, nullptr), -1);
  EXPECT_EQ(OPIndex, 2);
  EXPECT_EQ(args.remaining(), (std::vector<std::string>{"p", "name"}));
  OPIndex = 1;
}

// Kept pointers move down over the null ones and the freed slots are not cleared, so b ends up in
// both slot 1 and slot 2.
TEST(OPCompact, KeepsOrderAndLeavesTheTailAlone) {
  std::string a = "a", b = "b", c = "c";
  char *argv[] = {a.data(), nullptr, b.data(), nullptr, c.data()};
  int argc = 4;  // c lies beyond the count and is not looked at
  EXPECT_EQ(OPCompact(&argc, argv), 2);
  EXPECT_EQ(argc, 2);
  EXPECT_STREQ(argv[0], "a");
  EXPECT_STREQ(argv[1], "b");
  EXPECT_STREQ(argv[2], "b");  // left as it was
  EXPECT_EQ(argv[3], nullptr);
  EXPECT_STREQ(argv[4], "c");
}

// The name must match in full, case and colon included: -o: answers to "o:" but not to "o".
TEST(OPHas, MatchesOneExactOptionAfterTheProgramName) {
  struct Row {
    std::vector<std::string> argv;
    const char *name;
    int expected;
  };
  const std::vector<Row> rows = {
      {{"p", "-t"}, "t", 1},      {{"p", "x", "-t", "y"}, "t", 1},
      {{"p", "-tx"}, "t", 0},     {{"-t"}, "t", 0},
      {{"p", "t"}, "t", 0},       {{"p", "-o:"}, "o", 0},
      {{"p", "-o:"}, "o:", 1},    {{"p", "-T"}, "t", 0},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.argv));
    Args args(row.argv);
    EXPECT_EQ(OPHas(args.argc, args.argv.data(), row.name), row.expected);
  }
}

// The report is written to the real standard error of a child.
void reportAndExit(std::vector<std::string> words) {
  Args args(std::move(words));
  OPReportUnrecognized(args.argc, args.argv.data());
  fflush(stderr);
  exit(0);
}

TEST(OPReportUnrecognized, ListsLeftoversWithCommas) {
  EXPECT_EXIT(reportAndExit({"p"}), ::testing::ExitedWithCode(0), "^$");
  EXPECT_EXIT(reportAndExit({"p", "foo"}), ::testing::ExitedWithCode(0),
              "^foo is an unrecognized argument\\.\n$");
  EXPECT_EXIT(reportAndExit({"p", "a", "b", "-c"}), ::testing::ExitedWithCode(0),
              "^a,b,-c are unrecognized arguments\\.\n$");
}

TEST(OPReportUnrecognized, CutsAtTheBufferEnd) {
  // 1023 characters are written, the terminating zero kept.
  std::string big(700, 'x');
  EXPECT_EXIT(reportAndExit({"p", big, big}), ::testing::ExitedWithCode(0),
              "^" + big + "," + std::string(1023 - 701, 'x') + "$");
}

}  // namespace
