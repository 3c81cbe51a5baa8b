// status_test.cpp - the status module (status.cpp): exit status, checked
// memory and the emergency reserve, message formatting and routing, and the
// default sink with and without a console, in process and in a real
// program without one.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/failing_heap.h"
#include "support/fakes.h"
#include "support/host.h"
#include "support/subprocess.h"
#include "support/temp_tree.h"
#include "quorvel/system.h"

namespace {

using namespace qvtest;

using ::testing::ExitedWithCode;
using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

// ---- Fault injection -------------------------------------------------------

// The first `failures` heap calls fail, the rest succeed; the bytes each
// asked for and the blocks released are noted.
void failFirst(long failures) {
  installHeap();
  HeapPlan plan;
  // Two failures plan the range 1 to 2; zero plans 0 to 0, which the recording tests use when
  // nothing should fail.
  plan.failFrom = failures > 0 ? 1 : 0;
  plan.failThrough = failures;
  plan.record = true;
  planHeap(plan);
}

// ---- Recording hooks -------------------------------------------------------


// Console state: the descriptor each standard stream reports.
int stderrDescriptor = 2;
int stdoutDescriptor = 1;
// Any stream other than stderr gets the standard output value. A value of -1 plays a stream with
// no console behind it.
int fakeDescriptor(FILE *stream) {
  return stream == stderr ? stderrDescriptor : stdoutDescriptor;
}

// The strings are copies, so a box can be checked after the caller's message buffer has been
// reused.
struct Box {
  std::string text;
  std::string caption;
  unsigned style;
};
// Kept at namespace scope because recordBox is installed as a plain function pointer and has no
// object to write to.
std::vector<Box> boxes;
int recordBox(const char *text, const char *caption, unsigned style) {
  boxes.push_back({text, caption, style});
  return 1;
}

// Restores every piece of process-wide state the tests touch.
class RuntimeTest : public ::testing::Test {
protected:
  void SetUp() override {
    delivered.clear();
    boxes.clear();
    stderrDescriptor = 2;
    stdoutDescriptor = 1;
  }
  void TearDown() override {
    // The default table comes back before the reserve is released, so the release doesn't go
    // through a failing or recording hook a test left in place. Blocks from the planned heap must
    // therefore be releasable by PLDefault.
    PL = PLDefault;
    if (ReserveBlock != nullptr)
      PL.release(ReserveBlock);
    ReserveBlock = nullptr;
    ReserveSize = 0;
    PreviousReserveSize = 0;
    BoxRequests = 0;
    RouteDepth = 0;
    // A phase left nonzero would make SYExit return in later tests instead of ending the process.
    SYExitPhase = 0;
    SYSetOutput(nullptr, nullptr);
  }
};

// ---- Exit ------------------------------------------------------------------

TEST(SYExitTest, EndsWithTheStatusNegativeBecomingOne) {
  struct Row {
    int status, expected;
  };
  // INT_MIN is a row of its own because it has no positive counterpart in an int: a version that
  // negated the status would overflow on it.
  for (Row row : std::vector<Row>{{0, 0}, {3, 3}, {-5, 1}, {INT_MIN, 1}}) {
    SCOPED_TRACE(row.status);
    EXPECT_EXIT(SYExit(row.status), ExitedWithCode(row.expected), "^$");
  }
}

TEST(SYExitTest, FatalWritesTheTextAndANewline) {
  EXPECT_EXIT(SYFatal(4, "cannot start"), ExitedWithCode(4),
              "^cannot start\n$");
  // A null text still ends the process with the given status, and not even the newline is written.
  EXPECT_EXIT(SYFatal(2, nullptr), ExitedWithCode(2), "^$");
}

// A nonzero phase means the exit handlers are already running. Both calls then return to their
// caller, so code after SYExit or SYFatal can run in that state.
TEST_F(RuntimeTest, SYExitWhileHandlersRunReturnsThePhase) {
  for (int16_t phase : {1, 2, 3}) {
    SCOPED_TRACE(phase);
    SYExitPhase = phase;
    // Read before the calls to show that the 7 passed to them doesn't replace the status already
    // being exited with.
    int status = SYExitStatus;
    EXPECT_EQ(SYExit(7), phase);
    CaptureStderr();
    EXPECT_EQ(SYFatal(7, "late"), phase);
    EXPECT_EQ(GetCapturedStderr(), "late\n");
    EXPECT_EQ(SYExitStatus, status);
  }
}

// ---- Memory ----------------------------------------------------------------

TEST_F(RuntimeTest, FailureWithoutAReserveRetriesSilently) {
  ReserveSize = 0;
  // A leftover value that must be overwritten: the failure path copies ReserveSize, here 0, into
  // PreviousReserveSize even when there is no reserve to give up.
  PreviousReserveSize = 77;
  failFirst(1);
  SYSetOutput(nullptr, recordSink);
  CaptureStderr();
  void *block = SYMalloc(100);
  EXPECT_EQ(GetCapturedStderr(), "");
  ASSERT_NE(block, nullptr);
  // The first 100 is the request that fails, the second its retry. No size appears between them
  // because no new reserve is tried.
  EXPECT_EQ(requestedSizes(), (std::vector<size_t>{100, 100}));
  EXPECT_EQ(ReserveSize, 0);
  EXPECT_EQ(PreviousReserveSize, 0);
  EXPECT_TRUE(delivered.empty());
  SYFree(block);
}

TEST_F(RuntimeTest, UncheckedAllocationsGiveNullAfterTwoFailures) {
  // Taken straight from the default table before the plan starts, so it doesn't use up one of the
  // planned failures.
  void *kept = PLDefault.allocate(8);
  // Two failures cover the request and its retry. The plan is set again before each allocator so
  // that its count starts afresh.
  failFirst(2);
  EXPECT_EQ(SYMalloc(16), nullptr);
  failFirst(2);
  EXPECT_EQ(SYCalloc(4, 4), nullptr);
  failFirst(2);
  EXPECT_EQ(SYRealloc(kept, 64), nullptr);
  EXPECT_TRUE(releasedBlocks().empty()); // the block is still the caller's
  PL = PLDefault;
  SYFree(kept);
}

TEST_F(RuntimeTest, ReallocOfNullAllocatesAfresh) {
  failFirst(0);
  void *block = SYRealloc(nullptr, 32);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(requestedSizes(), (std::vector<size_t>{32}));
  SYFree(block);
  EXPECT_EQ(releasedBlocks(), (std::vector<void *>{block}));
  SYFree(nullptr); // nothing to release
  EXPECT_EQ(releasedBlocks().size(), 1u);
}

// The C library may answer a zero-size request with null, which callers here would take for
// running out of memory.
TEST_F(RuntimeTest, EmptyRequestsStillGiveABlock) {
  void *block = SYMalloc(0);
  ASSERT_NE(block, nullptr);
  block = SYRealloc(block, 0); // must not free the block and fail
  ASSERT_NE(block, nullptr);
  SYFree(block);
  block = SYCalloc(0, 8);
  ASSERT_NE(block, nullptr);
  SYFree(block);
}

// The new reserve is the old one less the request less 30000, and zero if that isn't positive. For
// 100000 and a request of 1000 it is 69000; for 31001 it is 1; for 31000 it is 0, and then no
// allocation is tried for it.
TEST_F(RuntimeTest, ReleasingTheReserveKeepsWhatIsLeftAfterTheMargin) {
  struct Row {
    int reserve;
    size_t request;
    int failures;  // of the request, the new reserve (when tried), the retry
    int newReserve;
    std::vector<size_t> sizes;
  };
  // With two failures the request and the 69000 reserve both fail, yet the third call, the retry,
  // succeeds. The caller gets its block and the reserve ends at zero.
  std::vector<Row> rows = {
      {100000, 1000, 1, 69000, {1000, 69000, 1000}},
      {100000, 1000, 2, 0, {1000, 69000, 1000}}, // new reserve not had
      {31000, 1000, 1, 0, {1000, 1000}},          // exactly N + 30000
      {31001, 1000, 1, 1, {1000, 1, 1000}},
      {20000, 1000, 1, 0, {1000, 1000}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(::testing::Message() << row.reserve << " for " << row.request << ", "
                                      << row.failures << " failing");
    // The reserve is set up on the default table and the plan starts afterwards, so that the first
    // planned call is the request itself.
    PL = PLDefault;
    ASSERT_EQ(SYSetReserve(row.reserve), 0);
    BoxRequests = 0;
    delivered.clear();
    SYSetOutput(nullptr, recordSink);
    failFirst(row.failures);
    CaptureStderr();
    void *block = SYMalloc(row.request);
    std::string line = "Bytes needed= " + std::to_string(row.request) +
                       " , oldreserve = " + std::to_string(row.reserve) +
                       " , newreserve = " + std::to_string(row.newReserve) +
                       "\n";
    // Standard error holds this line alone because the warning goes to the recording sink. The
    // newreserve figure is what was really obtained, so it is 0 when the new reserve failed.
    EXPECT_EQ(GetCapturedStderr(), line);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(requestedSizes(), row.sizes);
    EXPECT_EQ(ReserveSize, row.newReserve);
    EXPECT_EQ(PreviousReserveSize, row.reserve);
    EXPECT_EQ(ReserveBlock != nullptr, row.newReserve > 0);
    ASSERT_EQ(delivered.size(), 1u);
    // 66 is 0x42: the box request bit 0x40 together with the value 2.
    EXPECT_EQ(delivered[0].flags, 66);
    EXPECT_EQ(delivered[0].text,
              "Low on available memory, please exit the program");
    EXPECT_EQ(BoxRequests, SY_BOX_REQUEST);
    SYFree(block);
  }
}

// One failure lets the retry succeed. The huge rows use two, so the request and its retry both
// fail by plan and no real allocation of that size is attempted; the request exceeds the reserve,
// so no new reserve comes between them.
TEST_F(RuntimeTest, EachAllocatorReportsTheBytesItAskedFor) {
  struct Row {
    const char *name;
    // Lambdas without captures convert to this pointer type, so the old block has to come in as an
    // argument. The realloc row is the one that uses it.
    void *(*allocate)(void *);
    int failures;
    const char *needed;
    bool takesOld; // a block given back replaces the old one
  };
  std::vector<Row> rows = {
      {"malloc", [](void *) { return SYMalloc(5000); }, 1, "5000", false},
      {"calloc", [](void *) { return SYCalloc(10, 300); }, 1, "3000", false},
      {"realloc", [](void *old) { return SYRealloc(old, 7000); }, 1, "7000",
       true},
      // Sizes beyond an int are reported as the largest int, without
      // overflowing the comparison with the reserve.
      {"huge", [](void *) { return SYMalloc(SIZE_MAX); }, 2, "2147483647",
       false},
      {"huge calloc", [](void *) { return SYCalloc(SIZE_MAX / 2, 4); }, 2,
       "2147483647", false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    PL = PLDefault;
    void *old = PL.allocate(16);
    ASSERT_EQ(SYSetReserve(100000), 0);
    SYSetOutput(nullptr, recordSink);
    failFirst(row.failures);
    CaptureStderr();
    void *block = row.allocate(old);
    std::string err = GetCapturedStderr();
    // Searching backwards from position 0 tests for a prefix. The closing " ," makes the number
    // match whole, so 5000 can't pass for the start of 50000.
    EXPECT_EQ(err.rfind(std::string("Bytes needed= ") + row.needed + " ,", 0),
              0u)
        << err;
    EXPECT_EQ(block != nullptr, row.failures == 1);
    PL = PLDefault;
    // A successful realloc has already consumed the old block, and freeing it again would be a
    // double free. In the other rows it is still held and must be freed here.
    if (!(row.takesOld && block != nullptr))
      SYFree(old);
    SYFree(block);
  }
}

TEST_F(RuntimeTest, SetReserveReplacesOrFails) {
  failFirst(0);
  ASSERT_EQ(SYSetReserve(1000), 0);
  // Remembered so that the release list can show that replacing the reserve gives back the earlier
  // block and nothing else.
  void *first = ReserveBlock;
  ASSERT_EQ(SYSetReserve(2000), 0);
  EXPECT_EQ(ReserveSize, 2000);
  EXPECT_EQ(releasedBlocks(), (std::vector<void *>{first}));

  // A failed reserve leaves none held and the size as it was.
  failFirst(1);
  EXPECT_EQ(SYSetReserve(5000), -1);
  EXPECT_EQ(ReserveBlock, nullptr);
  EXPECT_EQ(ReserveSize, 2000);
  // A negative size is refused with the same -1 as a failed allocation.
  EXPECT_EQ(SYSetReserve(-1), -1);

  // With no block held a failure writes nothing, whatever ReserveSize says.
  CaptureStderr();
  SYReleaseReserve(10);
  EXPECT_EQ(GetCapturedStderr(), "");
  // The size is still carried over, so the 2000 that outlived its block shows up as the previous
  // size.
  EXPECT_EQ(PreviousReserveSize, 2000);
}

TEST_F(RuntimeTest, CheckedAllocationFailureEndsWithStatusOne) {
  // The messages are regular expressions anchored at both ends, so the dots of the paths are
  // escaped and further text on standard error would fail the row. A null source name is reported
  // as UNKNOWN.
  struct Row {
    const char *name;
    void (*call)();
    const char *message;
  };
  // Being static also lets the realloc lambda name it without a capture, which the conversion to a
  // plain function pointer requires.
  static void *kept = PLDefault.allocate(8); // reachable from the child
  std::vector<Row> rows = {
      {"malloc", [] { SYMallocChecked(16, "../src/paths"); },
       "^Memory Allocation failure in source file: \\.\\./src/paths\n$"},
      {"calloc", [] { SYCallocChecked(2, 8, nullptr); },
       "^Memory Allocation failure in source file: UNKNOWN\n$"},
      {"realloc", [] { SYReallocChecked(kept, 64, "../src/uttables"); },
       "^Memory Allocation failure in source file: \\.\\./src/uttables\n$"},
      {"report", [] { SYAllocFailure(nullptr); },
       "^Memory Allocation failure in source file: UNKNOWN\n$"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // The failing hooks are installed inside the statement, which runs in the child process, so
    // the parent's table stays as it was.
    EXPECT_EXIT(
        {
          PL.allocate = failAllocate;
          PL.allocateZeroed = failAllocateZeroed;
          PL.reallocate = failReallocate;
          row.call();
        },
        ExitedWithCode(1), row.message);
  }
}

TEST_F(RuntimeTest, ReportOfALongSourceNameIsCutToItsBuffer) {
  static std::string source(2000, 's');
  // 511 characters in all: the 42 of the text and 469 of the name.
  std::string expected = "^Memory Allocation failure in source file: " +
                         std::string(469, 's') + "\n$";
  // The newline isn't part of the 511 characters and still follows the cut text.
  EXPECT_EXIT(SYAllocFailure(source.c_str()), ExitedWithCode(1), expected);
}

TEST_F(RuntimeTest, CheckedAllocationWhileHandlersRunGivesNull) {
  // With a phase set, the fatal exit returns instead of ending the process, so even a checked
  // allocation can hand back null after writing its message.
  SYExitPhase = 1;
  PL.allocate = failAllocate;
  CaptureStderr();
  EXPECT_EQ(SYMallocChecked(16, "../src/paths"), nullptr);
  EXPECT_EQ(GetCapturedStderr(),
            "Memory Allocation failure in source file: ../src/paths\n");
}

TEST_F(RuntimeTest, ReserveMessageReachesTheConsoleThroughTheDefaultSink) {
  // No sink is set, so the warning follows the byte report on standard error. The new reserve is
  // 40000 - 100 - 30000 = 9900.
  ASSERT_EQ(SYSetReserve(40000), 0);
  failFirst(1);
  CaptureStderr();
  void *block = SYMalloc(100);
  EXPECT_EQ(GetCapturedStderr(),
            "Bytes needed= 100 , oldreserve = 40000 , newreserve = 9900\n"
            "Low on available memory, please exit the program\n");
  SYFree(block);
}

// ---- Messages --------------------------------------------------------------

TEST_F(RuntimeTest, OnlySYMessageCountsTheBoxBit) {
  SYSetOutput(nullptr, recordSink);
  // 65 is 0x41, so its box bit adds 0x40 to the count. The 0xC0 below also adds just 0x40, which
  // makes 0x80; the flag 0x80 itself adds nothing.
  SYMessage(65, "%s %d", "count", 1);
  EXPECT_EQ(BoxRequests, 0x40);
  SYMessage(0xC0, "past");
  EXPECT_EQ(BoxRequests, 0x80);
  SYMessage(1, "plain");
  // Carries the box bit but goes round SYMessage, so the count stays put while the flags still
  // reach the sink unchanged.
  SYRoute(0x41, "route");
  SYInfo("info");
  SYInfoF("%s", "infof");
  EXPECT_EQ(BoxRequests, 0x80);
  std::vector<int> flags;
  std::vector<std::string> texts;
  for (const Delivered &d : delivered) {
    flags.push_back(d.flags);
    texts.push_back(d.text);
  }
  EXPECT_EQ(flags, (std::vector<int>{65, 0xC0, 1, 0x41, 3, 3}));
  EXPECT_EQ(texts, (std::vector<std::string>{"count 1", "past", "plain",
                                             "route", "info", "infof"}));
}

TEST_F(RuntimeTest, BoxRequestsStopShortOfOverflowing) {
  // Adding 0x40 here would pass INT_MAX, which is undefined for a signed int. The message is still
  // routed, but the count must stay where it is.
  BoxRequests = INT_MAX - 10;
  SYSetOutput(nullptr, recordSink);
  SYMessage(0x40, "more");
  EXPECT_EQ(BoxRequests, INT_MAX - 10);
}

TEST_F(RuntimeTest, MessagesAreCutAtTheMessageBuffer) {
  SYSetOutput(nullptr, recordSink);
  std::string longText(10000, 'x');
  SYMessage(1, "%s", longText.c_str());
  SYInfoF("%s%s", longText.c_str(), "tail");
  ASSERT_EQ(delivered.size(), 2u);
  // One byte of the buffer is kept for the terminating null. In the second message the x's alone
  // fill the rest, so "tail" is lost entirely.
  EXPECT_EQ(delivered[0].text, std::string(SY_MESSAGE_SIZE - 1, 'x'));
  EXPECT_EQ(delivered[1].text, std::string(SY_MESSAGE_SIZE - 1, 'x'));
}

// Routes again from inside a delivery. If the nested message came back to this sink, the two would
// call each other without end.
void routingSink(int flags, const char *text) {
  recordSink(flags, text);
  SYRoute(flags, "inner");
}

TEST_F(RuntimeTest, MessageRoutedFromInsideTheSinkGoesToTheDefaultSink) {
  SYSetOutput(nullptr, routingSink);
  CaptureStderr();
  SYMessage(1, "outer");
  EXPECT_EQ(GetCapturedStderr(), "inner\n");
  // The depth must be back at zero after the nested call, or later messages would keep bypassing
  // the installed sink; "after" checks that they don't.
  EXPECT_EQ(RouteDepth, 0);
  SYSetOutput(nullptr, recordSink);
  SYMessage(1, "after");
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[0].text, "outer");
  EXPECT_EQ(delivered[1].text, "after");
}

TEST_F(RuntimeTest, NullTextIsNoMessage) {
  SYSetOutput(nullptr, recordSink);
  SYRoute(1, nullptr);
  SYInfo(nullptr);
  EXPECT_TRUE(delivered.empty());
  CaptureStderr();
  SYDefaultSink(1, nullptr);
  EXPECT_EQ(GetCapturedStderr(), "");
}

// ---- Default sink ----------------------------------------------------------

class DefaultSinkTest : public RuntimeTest {
protected:
  // The base set-up runs first to reset the descriptors and boxes. Both hooks live in PL, so the
  // inherited TearDown removes them with the rest of the table.
  void SetUp() override {
    RuntimeTest::SetUp();
    PL.streamDescriptor = fakeDescriptor;
    PL.messageBox = recordBox;
  }
  // Sends text to the default sink; gives what reached standard error and
  // standard output.
  std::pair<std::string, std::string> write(int flags, const char *text) {
    CaptureStderr();
    CaptureStdout();
    SYDefaultSink(flags, text);
    // Standard output may be buffered, so the text is pushed out before the capture is read.
    fflush(stdout);
    std::string out = GetCapturedStdout();
    return {GetCapturedStderr(), out};
  }
};

TEST_F(DefaultSinkTest, ConsoleStreamIsStandardErrorThenStandardOutput) {
  struct Row {
    int stderrFd, stdoutFd, boxRequests;
    const char *err, *out;
  };
  // Standard error wins whenever it has a descriptor, and a pending box request changes nothing
  // while either stream has one.
  std::vector<Row> rows = {
      {2, 1, 0, "text\n", ""},   {2, 1, 0x40, "text\n", ""},
      {2, -1, 0x40, "text\n", ""}, {-1, 1, 0, "", "text\n"},
      {-1, 1, 0x40, "", "text\n"},
      // No console and no box asked for: written where nobody reads it.
      {-1, -1, 0, "", "text\n"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(::testing::Message() << row.stderrFd << " " << row.stdoutFd
                                      << " " << row.boxRequests);
    stderrDescriptor = row.stderrFd;
    stdoutDescriptor = row.stdoutFd;
    BoxRequests = row.boxRequests;
    auto [err, out] = write(1, "text");
    EXPECT_EQ(err, row.err);
    EXPECT_EQ(out, row.out);
  }
  // The list isn't cleared between rows, so one check covers them all.
  EXPECT_TRUE(boxes.empty());
}

TEST_F(DefaultSinkTest, WithoutAConsoleTheFirstBoxRequestOpensBoxes) {
  stderrDescriptor = stdoutDescriptor = -1;
  CaptureStdout();
  SYMessage(1, "lost");
  fflush(stdout);
  EXPECT_EQ(GetCapturedStdout(), "lost\n");
  EXPECT_TRUE(boxes.empty());

  // The box bit is counted before the message is delivered, so the message that makes the request
  // is itself the first one shown in a box.
  SYMessage(65, "shown %d", 1);
  // Has no box bit of its own but still gets a box, because the count stays nonzero once a request
  // has been made.
  SYMessage(1, "stop");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "shown 1");
  EXPECT_EQ(boxes[0].caption, SYProgramName());
  EXPECT_EQ(boxes[0].style, 0x2040u);
  EXPECT_EQ(boxes[1].text, "stop");
  EXPECT_EQ(boxes[1].style, 0x2010u);
}

// The whole flags value picks the icon: 1 gives stop (0x10), 2 and 3 exclamation (0x30), and the
// other values information (0x40). So 65 isn't treated as 1, although its low bits match.
TEST_F(DefaultSinkTest, IconFollowsTheFlagsValue) {
  struct Row {
    int flags;
    unsigned style;
  };
  std::vector<Row> rows = {{1, 0x2010}, {2, 0x2030},  {3, 0x2030},
                           {0, 0x2040}, {4, 0x2040},  {65, 0x2040},
                           {66, 0x2040}, {0x81, 0x2040}, {-1, 0x2040}};
  stderrDescriptor = stdoutDescriptor = -1;
  // Set by hand because calling the default sink directly bypasses SYMessage, which does the
  // counting.
  BoxRequests = 0x40;
  for (const Row &row : rows) {
    SCOPED_TRACE(row.flags);
    boxes.clear();
    SYDefaultSink(row.flags, "text");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].style, row.style);
    EXPECT_EQ(boxes[0].caption, SYProgramName());
  }
}

// The warning's 66 both requests the box and, being neither 2 nor 3, selects the information icon.
// No earlier message has to ask for boxes.
TEST_F(DefaultSinkTest, LowMemoryWarningShowsTheInformationIcon) {
  stderrDescriptor = stdoutDescriptor = -1;
  ASSERT_EQ(SYSetReserve(50000), 0);
  failFirst(1);
  CaptureStderr();
  void *block = SYMalloc(10);
  // The byte report is written to standard error even without a console. It is dropped here, and
  // the single box shows that it wasn't sent there as well.
  GetCapturedStderr();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Low on available memory, please exit the program");
  EXPECT_EQ(boxes[0].style, 0x2040u);
  PL = PLDefault;
  SYFree(block);
}

// ---- A real program without a console -----------------------------------------

// box_program.exe, a Windows program with no console, routes a message of
// each icon through a recording message box (support/box_program.cpp).
// Started with no standard streams at all, the runtime's own answer for
// them sends the messages to boxes; with a stream, to that stream.
class ProgramWithoutConsole : public TempTree {
protected:
  void SetUp() override {
    // The skip returns before the temporary tree is made, and the test body doesn't run.
    if (!onWindows() || std::string(BOX_PROGRAM_EXE).empty())
      GTEST_SKIP() << "the program without a console is built for Windows only";
    TempTree::SetUp();
  }
};

TEST_F(ProgramWithoutConsole, BoxesShowEachIconCaptionedWithTheProgramName) {
  // "lost" is missing from the boxes because it comes before the first box request. With no
  // streams it appears nowhere; with a stream it is written like the others.
  const std::string all = "lost\nshown\nstop\nexclamation 2\nexclamation 3\nlow memory\n";
  const std::string boxes = "box_program|0x2040|shown\n"
                            "box_program|0x2010|stop\n"
                            "box_program|0x2030|exclamation 2\n"
                            "box_program|0x2030|exclamation 3\n"
                            "box_program|0x2040|low memory\n";
  struct Row {
    const char *what;
    bool closeStdout, closeStderr;
    std::string out, err, boxes;
  };
  for (const Row &row : std::vector<Row>{
           {"no standard streams", true, true, "", "", boxes},
           {"both streams", false, false, "", all, ""},
           {"standard output only", false, true, all, "", ""},
           {"standard error only", true, false, "", all, ""},
       }) {
    SCOPED_TRACE(row.what);
    ChildRequest child;
    child.program = BOX_PROGRAM_EXE;
    // The caption follows this first argument, without its directory and .exe, rather than the
    // path of the program started.
    child.argv = {"C:\\suite\\bin\\box_program.exe", "--record", path("boxes.txt")};
    child.env = {"PATH=C:\\windows"};
    child.closeStdout = row.closeStdout;
    child.closeStderr = row.closeStderr;
    RunResult result = runProcess(child);
    std::ostringstream recorded;
    // Inserting from a missing or empty file adds no characters, so either one reads as no boxes.
    // The path is the same in each row, so a run must not leave an earlier run's boxes in it.
    recorded << std::ifstream(path("boxes.txt"), std::ios::binary).rdbuf();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err, row.err);
    EXPECT_EQ(recorded.str(), row.boxes);
  }
}

// A program of the suite without a console that meets a refusal shows it,
// with its hint, in one box captioned with its name; with a console, the
// same two lines are on standard error and no box is shown.
TEST_F(ProgramWithoutConsole, ARefusalIsOneBoxWithItsHint) {
  makeTree({toolAt("inst/tools/pcb/bin/basefind.exe"), dirAt("mine/tools/pcb")});
  const std::string hit = path("inst/tools/pcb/bin/basefind.exe");
  const std::string refusal = "prog: passed over \"" + hit + "\" (the program's walk): owned by "
                              "S-1-5-21-1-2-3-4242, whom this program does not trust\n";
  struct Row {
    const char *what;
    bool closeStreams;
    std::string err;
    bool boxed;
  };
  for (const Row &row : std::vector<Row>{{"no console", true, "", true},
                                         {"a console", false, refusal, false}}) {
    SCOPED_TRACE(row.what);
    ChildRequest child;
    child.program = BOX_PROGRAM_EXE;
    // The same executable is started under another name, which is why both the refusal and the
    // caption say prog.
    child.argv = {path("inst/tools/pcb/bin/prog.exe"), "--locate", path("boxes.txt")};
    child.env = {"PATH=C:\\windows", "QUORVEL_INSTALL_DIR=" + path("mine/tools/pcb")};
    child.closeStdout = child.closeStderr = row.closeStreams;
    RunResult result = runProcess(child);
    std::ostringstream recorded;
    recorded << std::ifstream(path("boxes.txt"), std::ios::binary).rdbuf();
    std::string boxes = recorded.str();
    EXPECT_EQ(result.status, 0);
    // The hint follows the refusal on standard error, so just the leading part is compared.
    EXPECT_EQ(result.err.substr(0, std::min(result.err.size(), row.err.size())), row.err);
    if (!row.boxed) {
      EXPECT_EQ(boxes, "");
      continue;
    }
    // One box: the refusal and its hint, nothing else.
    ASSERT_EQ(boxes.compare(0, 12, "prog|0x2040|"), 0) << boxes;
    EXPECT_EQ(boxes.compare(12, refusal.size(), refusal), 0) << boxes;
    EXPECT_EQ(boxes.compare(12 + refusal.size(), 6, "hint: "), 0) << boxes;
    // A box record has two bars, after the caption and after the style. A second box would bring
    // the count to four.
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), '|'), 2) << boxes;
  }
}

} // namespace
