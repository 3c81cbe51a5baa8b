// capture_test.cpp - message capture, the output hooks, environment-error
// texts and the program identity.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/fakes.h"
#include "support/fresh_child.h"
#include "quorvel/system.h"

namespace {

using namespace qvtest;

using ::testing::ExitedWithCode;
using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;


// Checks the message runtime by sending messages through it and comparing what reaches a recording
// sink or a fake message box. The fixture installs recordSink before each capture test, and a test
// then opens a capture, routes messages, closes it and reads the flags and texts in delivered.
// Platform calls are replaced through the PL table, which is global like the hooks and counters,
// so TearDown puts them all back. Tests that set the identity or end the process do so in a child
// under EXPECT_EXIT, which matches the child's exit status and standard error.
std::vector<unsigned> boxStyles;
// Keeps only the style, which is enough to tell how many boxes were shown and with which icon.
int recordBox(const char *, const char *, unsigned style) {
  boxStyles.push_back(style);
  return 1;
}


class CaptureTest : public ::testing::Test {
protected:
  void SetUp() override {
    delivered.clear();
    boxStyles.clear();
    SYSetOutput(nullptr, recordSink);
  }
  void TearDown() override {
    // The order matters: the real platform and the plain recorder come back first, so that
    // flushing a leftover capture runs neither a fake nor a test's special sink. Only then are the
    // default hooks restored.
    PL = PLDefault;
    SYSetOutput(nullptr, recordSink);
    SYFlushCapture(); // whatever a failed test left open
    SYSetOutput(nullptr, nullptr);
    BoxRequests = 0;
    RouteDepth = 0;
  }
  // Depth of the open capture, 0 when none is open.
  static int depth() { return CaptureRecord ? CaptureRecord->depth : 0; }
};

// ---- Capture ---------------------------------------------------------------

TEST_F(CaptureTest, MessagesAreDeliveredAsOneTextAtTheLastClose) {
  SYBeginCapture();
  SYMessage(1, "first %d", 1);
  SYInfo("second");
  // 0x41 is held like the others; compare 0x81 in PastCaptureFlagGoesToTheSinkAtOnce, which is
  // not.
  SYRoute(0x41, "third");
  EXPECT_TRUE(delivered.empty());
  SYEndCapture();
  ASSERT_EQ(delivered.size(), 1u);
  // The joined text goes out with flags 3, although messages with flags 1 and 0x41 are part of it.
  EXPECT_EQ(delivered[0].flags, 3);
  EXPECT_EQ(delivered[0].text, "first 1\nsecond\nthird\n");
  EXPECT_EQ(CaptureRecord, nullptr);
}

TEST_F(CaptureTest, NestedOpensOnlyCountDepth) {
  SYBeginCapture();
  SYBeginCapture();
  SYInfo("held");
  // Lowers the depth from 2 to 1, so nothing may be delivered yet.
  SYEndCapture();
  EXPECT_EQ(depth(), 1);
  EXPECT_TRUE(delivered.empty());
  SYEndCapture();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].text, "held\n");
  SYEndCapture(); // none open: nothing
  SYFlushCapture();
  EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(CaptureTest, EmptyCaptureDeliversNothing) {
  SYBeginCapture();
  SYEndCapture();
  SYBeginCapture();
  SYFlushCapture();
  // With no text held the sink is not called at all, not even with an empty text, yet the record
  // is still given up.
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(CaptureRecord, nullptr);
}

TEST_F(CaptureTest, PastCaptureFlagGoesToTheSinkAtOnce) {
  SYBeginCapture();
  SYInfo("held");
  SYRoute(0x81, "now");
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].flags, 0x81);
  // A text sent straight to the sink has no newline added; the capture adds one to each message it
  // holds.
  EXPECT_EQ(delivered[0].text, "now");
  SYEndCapture();
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[1].text, "held\n");
}

TEST_F(CaptureTest, TextBeyondFourHundredBytesBecomesTheMarker) {
  struct Row {
    const char *name;
    std::vector<size_t> lengths; // messages of 'x', routed in order
    std::string expected;
  };
  auto xs = [](size_t n) { return std::string(n, 'x'); };
  // A message fits when the bytes already held plus its own length are at most 400; its newline is
  // not counted. After 399 bytes and a newline 400 are held, so an empty message fits (400 + 0)
  // and one byte does not (400 + 1). A lone message of 400 fits but leaves 401 held, so even an
  // empty one then gives the marker. After the marker nothing more is added, although in the 300
  // and 200 row the single bytes would have fitted.
  std::vector<Row> rows = {
      {"395 then 10", {394, 10}, xs(394) + "\n..."},
      {"exactly 400", {399, 0}, xs(399) + "\n\n"},
      {"one past", {399, 1}, xs(399) + "\n..."},
      {"alone 400", {400}, xs(400) + "\n"},
      {"alone 401", {401}, "..."},
      {"after 400 even empty", {400, 0}, xs(400) + "\n..."},
      {"dropped after marker", {300, 200, 1, 1}, xs(300) + "\n..."},
      {"huge", {100000}, "..."},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    delivered.clear();
    SYBeginCapture();
    for (size_t length : row.lengths)
      SYInfo(xs(length).c_str());
    SYEndCapture();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].text, row.expected);
  }
}

TEST_F(CaptureTest, MissingRecordLeavesNoCaptureOpen) {
  PL.allocate = failAllocate;
  SYBeginCapture();
  // Only the capture's record is to fail, so the real allocator is back before any message is
  // sent.
  PL = PLDefault;
  EXPECT_EQ(CaptureRecord, nullptr);
  SYInfo("straight");
  SYEndCapture();
  // The one delivery is the message itself, sent at once and without a newline; closing a capture
  // that never opened adds nothing.
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].text, "straight");
}

// The capture is delivered as a route is: what the sink routes from inside
// itself goes to the console after what the sink has written, whether past
// the capture or not.
void sinkThatRoutes(int flags, const char *text) {
  recordSink(flags, text);
  if (flags == 3) {
    SYInfo("note: delivered");
    SYRoute(0x81, "past");
  }
}

TEST_F(CaptureTest, SinkMessagesDuringTheFlushGoToTheConsoleAfterIt) {
  SYBeginCapture();
  SYInfo("captured one");
  SYSetOutput(nullptr, sinkThatRoutes);
  CaptureStderr();
  SYEndCapture();
  EXPECT_EQ(GetCapturedStderr(), "note: delivered\npast\n");
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].flags, 3);
  EXPECT_EQ(delivered[0].text, "captured one\n");
  EXPECT_EQ(CaptureRecord, nullptr);
  EXPECT_EQ(RouteDepth, 0);
}

// ---- What a capture delivers, with and without it --------------------------

// A sink that takes each line of a text as one message: it writes
// "sink: line" to standard error and then, from inside itself, routes
// "note: line" plainly or through a capture of its own.  Every message thus
// reaches standard error, so the order of all of them can be read there.
enum class Inner { none, route, capture };
Inner innerRoute = Inner::none;

void lineSink(int, const char *text) {
  std::string all = text;
  for (size_t start = 0; start < all.size();) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos)
      end = all.size();
    std::string line = all.substr(start, end - start);
    start = end + 1;
    if (line.empty())
      continue;
    fprintf(stderr, "sink: %s\n", line.c_str());
    std::string note = "note: " + line;
    if (innerRoute == Inner::route) {
      SYInfo(note.c_str());
    } else if (innerRoute == Inner::capture) {
      SYBeginCapture();
      SYInfo(note.c_str());
      SYEndCapture();
    }
  }
}

// The non-empty lines of text, one message each: a capture's text ends in a
// newline, to which a console adds its own.
std::vector<std::string> messagesOf(const std::string &text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    if (end > start)
      lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Runs steps ('(' opens a capture, ')' closes one, a word is SYInfo of it)
// with or without the captures and gives the messages, in order.
std::vector<std::string> deliveredBy(const std::vector<std::string> &steps, bool captures) {
  SYSetOutput(nullptr, lineSink);
  CaptureStderr();
  for (const std::string &step : steps) {
    if (step == "(" || step == ")") {
      if (captures)
        (step == "(" ? SYBeginCapture : SYEndCapture)();
    } else {
      SYInfo(step.c_str());
    }
  }
  SYFlushCapture();
  fflush(stderr);
  return messagesOf(GetCapturedStderr());
}

TEST_F(CaptureTest, CaptureDeliversWhatTheSameRoutesDeliverWithoutIt) {
  const std::vector<std::vector<std::string>> runs = {
      {"(", "captured one", ")"},
      {"(", "a", "b", ")", "c"},
      {"a", "(", "b", "(", "c", ")", "d", ")", "e"},
      {"(", "a", "b"}, // still open: delivered by the last flush
  };
  for (Inner inner : {Inner::none, Inner::route, Inner::capture}) {
    innerRoute = inner;
    for (const std::vector<std::string> &steps : runs) {
      std::string shown;
      for (const std::string &step : steps)
        shown += step + " ";
      SCOPED_TRACE(::testing::Message() << "inner " << static_cast<int>(inner) << ": " << shown);
      std::vector<std::string> plain = deliveredBy(steps, false);
      EXPECT_EQ(deliveredBy(steps, true), plain);
      EXPECT_EQ(plain.size(), (inner == Inner::none ? 1 : 2) *
                                  static_cast<size_t>(std::count_if(
                                      steps.begin(), steps.end(),
                                      [](const std::string &s) { return s != "(" && s != ")"; })));
      EXPECT_EQ(CaptureRecord, nullptr);
      EXPECT_EQ(RouteDepth, 0);
    }
  }
  innerRoute = Inner::none;
}

// A sink that closes or flushes the capture it is delivering must not end
// it twice.
void sinkThatFlushes(int flags, const char *text) {
  recordSink(flags, text);
  SYEndCapture();
  SYFlushCapture();
}

// The capture is open twice, and one SYFlushCapture still ends it whatever the depth. The sink's
// own close and flush must do nothing, or the text would be delivered again.
TEST_F(CaptureTest, FlushAskedForByTheSinkIsLeftToTheRunningFlush) {
  SYBeginCapture();
  SYBeginCapture();
  SYInfo("held");
  SYSetOutput(nullptr, sinkThatFlushes);
  SYFlushCapture();
  EXPECT_EQ(delivered.size(), 1u);
  EXPECT_EQ(CaptureRecord, nullptr);
}

TEST_F(CaptureTest, FlushedCaptureReachesABoxOnlyAfterABoxRequestInside) {
  PL.streamDescriptor = noConsole;
  PL.messageBox = recordBox;
  SYSetOutput(nullptr, nullptr);

  // A box request made before the capture opened does not count.
  SYMessage(0x41, "before");
  // Removes the box that "before" itself may have shown, so that what is recorded from here on
  // comes from the captures.
  boxStyles.clear();
  SYBeginCapture();
  SYMessage(1, "inside");
  CaptureStdout();
  SYEndCapture();
  fflush(stdout);
  EXPECT_EQ(GetCapturedStdout(), "inside\n\n"); // the text, then "\n"
  EXPECT_TRUE(boxStyles.empty());

  // Inside, any box request shows the whole text with flags 3's icon.
  SYBeginCapture();
  // 66 is 0x42, which shares the bit 0x40 with the box request 0x41 above.
  SYMessage(66, "Low on available memory, please exit the program");
  SYMessage(1, "stop");
  SYEndCapture();
  // A single entry: both messages are shown together in one box, though only the first asked for
  // it.
  EXPECT_EQ(boxStyles, (std::vector<unsigned>{0x2030}));
  // The count is back at zero after delivery, so this request does not carry over to a later
  // capture.
  EXPECT_EQ(BoxRequests, 0);
}

TEST_F(CaptureTest, OpenCaptureIsDeliveredAtExit) {
  qvtest::FreshChildren fresh;
  // The expected text fixes the order at exit: the handler registered with 10, then the held
  // messages, then the handler registered with 50.
  EXPECT_EXIT(
      {
        SYSetOutput(nullptr, nullptr);
        SYAtExit(10, [](int) { return fputs("10 ", stderr); });
        SYAtExit(50, [](int) { return fputs("50 ", stderr); });
        SYBeginCapture();
        SYInfo("one");
        SYInfo("two");
        SYExit(0);
      },
      ExitedWithCode(0), "^10 one\ntwo\n\n50 $");
}

// The flush at exit delivers as any other: the sink's own note follows it.
TEST_F(CaptureTest, OpenCaptureIsDeliveredAtExitWithWhatItsSinkRoutes) {
  qvtest::FreshChildren fresh;
  for (Inner inner : {Inner::route, Inner::capture}) {
    SCOPED_TRACE(static_cast<int>(inner));
    EXPECT_EXIT(
        {
          innerRoute = inner;
          SYSetOutput(nullptr, lineSink);
          SYBeginCapture();
          SYInfo("captured one");
          SYExit(0);
        },
        ExitedWithCode(0), "^sink: captured one\nnote: captured one\n\n?$");
  }
}

int openCaptureDuringExit(int) {
  SYBeginCapture();
  SYInfo("lost");
  return 0;
}

// The handler runs at 50, which in the test above comes after the held text is delivered. "lost"
// therefore stays in the capture, and standard error must be empty.
TEST_F(CaptureTest, FirstCaptureOpenedDuringExitIsNotDelivered) {
  qvtest::FreshChildren fresh;
  EXPECT_EXIT(
      {
        SYSetOutput(nullptr, nullptr);
        SYAtExit(50, openCaptureDuringExit);
        SYExit(0);
      },
      ExitedWithCode(0), "^$");
}

// ---- Output hooks ----------------------------------------------------------

void otherPrinter(int, const char *) {}

TEST_F(CaptureTest, SetOutputInstallsAndRestoresTheHooks) {
  SYSetOutput(otherPrinter, recordSink);
  EXPECT_EQ(SYPrinter, otherPrinter);
  EXPECT_EQ(SYSink, recordSink);
  // A null stands for the default of that hook, not for no output.
  SYSetOutput(nullptr, nullptr);
  EXPECT_EQ(SYPrinter, SYDefaultPrinter);
  EXPECT_EQ(SYSink, SYDefaultSink);
}

TEST_F(CaptureTest, DefaultPrinterWritesALineToStandardOutput) {
  CaptureStdout();
  SYDefaultPrinter(1, "printed");
  SYDefaultPrinter(1, nullptr);
  // Standard output may be buffered, so the text is pushed out before the captured output is read.
  fflush(stdout);
  EXPECT_EQ(GetCapturedStdout(), "printed\n");
}

TEST_F(CaptureTest, InfoFormatsTwoArgumentsWithFlagsThree) {
  BoxRequests = 0;
  SYInfoF("%s has %d", "tool", 3);
  // The format is also accepted without arguments.
  SYInfoF("plain");
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[0].flags, 3);
  EXPECT_EQ(delivered[0].text, "tool has 3");
  EXPECT_EQ(delivered[1].text, "plain");
  EXPECT_EQ(BoxRequests, 0);
}

// ---- Environment errors ----------------------------------------------------

TEST(EnvErrorTest, EachCodeHasItsTextAndIsResetOnceRead) {
  struct Row {
    int code;
    const char *text;
  };
  // 0 gives no text, and codes outside -1 to -9, such as -10 and 1, share the text of -2. The
  // texts of -7 to -9 come back with their %s still in place, for the caller to fill in.
  std::vector<Row> rows = {
      {0, nullptr},
      {-1, "Error in parsing environmental file"},
      {-2, "Unknown environmental processing error"},
      {-3, "Can't find Quorvel env file, incorrectly installed software or "
           "obsolete MORENV set incorrectly."},
      {-4, "Out of memory"},
      {-5, "The MORENV variable is not set"},
      {-6, "Too many environmental variables on line"},
      {-7, "%s: Variable not defined"},
      {-8, "%s: Subscript out of range"},
      {-9, "%s: is an old script, convert before running"},
      {-10, "Unknown environmental processing error"},
      {1, "Unknown environmental processing error"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.code);
    SYEnvError = row.code;
    const char *text = SYEnvErrorText();
    if (row.text == nullptr)
      EXPECT_EQ(text, nullptr);
    else
      EXPECT_STREQ(text, row.text);
    // Reading the text uses up the code, so a second read finds no error.
    EXPECT_EQ(SYEnvError, 0);
    EXPECT_EQ(SYEnvErrorText(), nullptr);
  }
}

// ---- Identity --------------------------------------------------------------

// The identity is set once per process, so each scenario runs in a fresh
// child that writes "[program name|application name|program path]" after
// each step.
void showIdentity() {
  // Standard error is used because that is the stream EXPECT_EXIT compares.
  fprintf(stderr, "[%s|%s|%s]", SYProgramName(), SYAppName(),
          *SYProgramPathSlot());
}

class IdentityTest : public ::testing::Test {
  qvtest::FreshChildren fresh_;
};

// Before any identity is set the names are "quorvel" and empty and the path is "extract"; a null
// path leaves them so. The second real path changes the program name and the path, but the
// application name stays "tool" from the first.
TEST_F(IdentityTest, StemOfThePathNamesTheProgramAndFirstTheApplication) {
  EXPECT_EXIT(
      {
        showIdentity();
        SYSetIdentity(nullptr);
        showIdentity();
        SYSetIdentity("C:\\suite\\bin\\tool.exe");
        showIdentity();
        SYSetIdentity("/opt/suite/other");
        showIdentity();
        exit(0);
      },
      ExitedWithCode(0),
      "^\\[quorvel\\|\\|extract\\]\\[quorvel\\|\\|extract\\]"
      "\\[tool\\|tool\\|C:\\\\suite\\\\bin\\\\tool\\.exe\\]"
      "\\[other\\|tool\\|/opt/suite/other\\]$");
}

// The explicit name replaces "first", which the first path had filled in, and the second path does
// not change it. Setting the name from its own current text must also keep it intact.
TEST_F(IdentityTest, ExplicitApplicationNameIsKept) {
  EXPECT_EXIT(
      {
        SYSetIdentity("bin/first.exe");
        SYSetAppName("suite");
        showIdentity();
        SYSetIdentity("bin/second.exe");
        showIdentity();
        SYSetAppName(SYAppName()); // its own text
        showIdentity();
        exit(0);
      },
      ExitedWithCode(0),
      "^\\[first\\|suite\\|bin/first\\.exe\\]"
      "\\[second\\|suite\\|bin/second\\.exe\\]"
      "\\[second\\|suite\\|bin/second\\.exe\\]$");
}

const char *currentPath() { return *SYProgramPathSlot(); }
const char *(*const currentValues[])() = {SYProgramName, SYAppName, currentPath};

// Each setter given each current value, its own included: the name a call
// frees must not be the text it keeps (run under AddressSanitizer too).
TEST_F(IdentityTest, EverySetterTakesEachCurrentValue) {
  EXPECT_EXIT(
      {
        SYSetIdentity("bin/first.exe");
        SYSetAppName("my.suite");
        showIdentity();
        for (auto value : currentValues) {
          SYSetIdentity(value());
          showIdentity();
        }
        for (auto value : currentValues) {
          SYSetAppName(value());
          showIdentity();
        }
        SYSetIdentity(SYAppName());
        SYSetAppName("other");
        SYSetIdentity("bin/last.exe");
        showIdentity();
        exit(0);
      },
      ExitedWithCode(0),
      "^\\[first\\|my\\.suite\\|bin/first\\.exe\\]"
      "\\[first\\|my\\.suite\\|first\\]"
      "\\[my\\|my\\.suite\\|my\\.suite\\]"
      "\\[my\\|my\\.suite\\|my\\.suite\\]"
      "\\[my\\|my\\|my\\.suite\\]"
      "\\[my\\|my\\|my\\.suite\\]"
      "\\[my\\|my\\.suite\\|my\\.suite\\]"
      "\\[last\\|other\\|bin/last\\.exe\\]$");
}

// The part after the last separator is empty, so both names are empty while the path is still
// recorded.
TEST_F(IdentityTest, PathEndingInASeparatorGivesAnEmptyName) {
  EXPECT_EXIT(
      {
        SYSetIdentity("C:\\suite\\bin\\");
        showIdentity();
        // An empty application name is still empty: the next stem fills it.
        SYSetIdentity("suite/bin/");
        SYSetIdentity("tool");
        showIdentity();
        exit(0);
      },
      ExitedWithCode(0),
      "^\\[\\|\\|C:\\\\suite\\\\bin\\\\\\]\\[tool\\|tool\\|tool\\]$");
}

// The path has 2004 characters. It is refused as a whole: the program name, the application name
// and the path all keep their values from "tool".
TEST_F(IdentityTest, OverlongPathChangesNothing) {
  EXPECT_EXIT(
      {
        static std::string path = "dir/" + std::string(2000, 'x');
        SYSetIdentity("tool");
        SYSetIdentity(path.c_str());
        showIdentity();
        exit(0);
      },
      ExitedWithCode(0), "^\\[tool\\|tool\\|tool\\]$");
}

// Writing to the slot changes the path alone; neither name is derived from it again.
TEST_F(IdentityTest, ProgramPathSlotCanBeReplaced) {
  EXPECT_EXIT(
      {
        *SYProgramPathSlot() = "replaced";
        showIdentity();
        exit(0);
      },
      ExitedWithCode(0), "^\\[quorvel\\|\\|replaced\\]$");
}

// The caption follows the identity at the time of each message: "quorvel" before it is set, "tool"
// after. The second message has flags 1 only, yet is expected in a box as well, following the 0x41
// request before it.
TEST_F(IdentityTest, MessageBoxCaptionIsTheProgramName) {
  EXPECT_EXIT(
      {
        PL.streamDescriptor = noConsole;
        PL.messageBox = [](const char *text, const char *caption,
                           unsigned) {
          return fprintf(stderr, "<%s:%s>", caption, text);
        };
        SYMessage(0x41, "first");
        SYSetIdentity("C:\\suite\\tool.exe");
        SYMessage(1, "second");
        exit(0);
      },
      ExitedWithCode(0), "^<quorvel:first><tool:second>$");
}

} // namespace
