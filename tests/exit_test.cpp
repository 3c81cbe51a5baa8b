// exit_test.cpp - exit handlers: priority order, the exit phases, late and
// final handlers, re-entry of the exit callback, and registrations that
// cannot be allocated.
//
// The registry lives for the whole process and runs at its end, so every
// scenario runs in a freshly started child (the "threadsafe" death-test
// style re-executes the test binary).  Handlers write a mark to standard
// error; each test matches the whole of it and the exit status.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/fakes.h"
#include "support/fresh_child.h"
#include "support/host.h"
#include "quorvel/system.h"

namespace {

using qvtest::failAllocate;
using qvtest::failAllocateZeroed;

// Writes "<Tag>:<status> ".
template <int Tag> int mark(int status) {
  fprintf(stderr, "%d:%d ", Tag, status);
  return 0;
}


class ExitHandlerTest : public ::testing::Test {
  qvtest::FreshChildren fresh_;
};

TEST_F(ExitHandlerTest, RunInAscendingPriorityNewestFirstAmongEquals) {
  EXPECT_EXIT(
      {
        SYAtExit(50, mark<501>);
        SYAtExit(10, mark<10>);
        SYAtExit(50, mark<502>);
        SYExit(3);
      },
      ::testing::ExitedWithCode(3), "^10:3 502:3 501:3 $");
}

TEST_F(ExitHandlerTest, PrioritiesOutsideTheRangeAndSecondReservationsMove) {
  // 0 and 100 are held once each; later ones and out-of-range values go
  // to 20 and 80, where they meet the handlers of those priorities.
  EXPECT_EXIT(
      {
        SYAtExit(19, mark<19>);
        SYAtExit(21, mark<21>);
        SYAtExit(79, mark<79>);
        SYAtExit(81, mark<81>);
        SYAtExit(0, mark<1000>);
        SYAtExit(0, mark<1001>);
        SYAtExit(100, mark<1100>);
        SYAtExit(100, mark<1101>);
        SYAtExit(-1, mark<9001>);
        SYAtExit(101, mark<9002>);
        SYExit(0);
      },
      ::testing::ExitedWithCode(0),
      "^1000:0 19:0 9001:0 1001:0 21:0 79:0 9002:0 1101:0 81:0 1100:0 $");
}

TEST_F(ExitHandlerTest, LeavingWithoutSYExitHandsTheInitialStatus) {
  EXPECT_EXIT(
      {
        SYAtExit(50, mark<50>);
        exit(0);
      },
      ::testing::ExitedWithCode(0), "^50:1 $");
}

TEST_F(ExitHandlerTest, NegativeStatusReachesHandlersAsOne) {
  EXPECT_EXIT(
      {
        SYAtExit(50, mark<50>);
        SYExit(-9);
      },
      ::testing::ExitedWithCode(1), "^50:1 $");
}

// Where the system keeps only 8 bits of a status (POSIX), a status above 255
// ends the process with 255, never with the 0 its low bits would give; the
// handlers see the status as given.  Windows hands every status on whole.
TEST_F(ExitHandlerTest, StatusAboveTheSystemsRangeStillFails) {
  struct Row { int status; int posix; };
  for (const Row &row : std::vector<Row>{{255, 255}, {256, 255}, {257, 255}, {512, 255}}) {
    SCOPED_TRACE(row.status);
    int expected = qvtest::onWindows() ? row.status : row.posix;
    EXPECT_EXIT(
        {
          SYAtExit(50, mark<50>);
          SYExit(row.status);
        },
        ::testing::ExitedWithCode(expected), "^50:" + std::to_string(row.status) + " $");
  }
}

// SYExit inside a handler gives the phase back and changes nothing.
int exitFromFinal(int) {
  fprintf(stderr, "final:%d ", SYExit(7));
  return 0;
}
int exitFromLate(int) {
  fprintf(stderr, "late:%d ", SYExit(7));
  return 0;
}
int exitFromRegular(int) {
  fprintf(stderr, "regular:%d ", SYExit(7));
  SYAtExitLate(exitFromLate);
  return 0;
}

TEST_F(ExitHandlerTest, SYExitInsideAHandlerReturnsThePhaseAndKeepsTheStatus) {
  EXPECT_EXIT(
      {
        SYAtExit(2, exitFromFinal);
        SYAtExit(10, exitFromRegular);
        SYAtExit(50, mark<50>);
        SYExit(4);
      },
      ::testing::ExitedWithCode(4),
      "^regular:1 50:4 late:2 final:3 $");
}

// Registered at 10: takes two late handlers; everything else is refused.
int registerDuringExit(int) {
  fprintf(stderr, "late:%d ", SYAtExitLate(mark<801>));
  fprintf(stderr, "late:%d ", SYAtExit(80, mark<802>));
  fprintf(stderr, "p50:%d ", SYAtExit(50, mark<50>));
  fprintf(stderr, "p101:%d ", SYAtExit(101, mark<101>));
  fprintf(stderr, "p2:%d ", SYAtExit(2, mark<2>));
  return 0;
}
// A late handler cannot add another.
int registerInPhaseTwo(int) {
  fprintf(stderr, "again:%d ", SYAtExit(80, mark<803>));
  return 0;
}

TEST_F(ExitHandlerTest, LateHandlersRunAfterRegularOnesInTheOrderRegistered) {
  EXPECT_EXIT(
      {
        SYAtExit(10, registerDuringExit);
        SYAtExit(90, mark<90>);
        SYAtExit(95, [](int) { return SYAtExitLate(registerInPhaseTwo); });
        SYExit(0);
      },
      ::testing::ExitedWithCode(0),
      "^late:0 late:0 p50:-1 p101:-1 p2:-1 90:0 801:0 802:0 again:-1 $");
}

int addLateHandler(int) { return SYAtExitLate(mark<80>); }

TEST_F(ExitHandlerTest, OnlyTheLastFinalHandlerRunsAndItRunsLast) {
  EXPECT_EXIT(
      {
        SYAtExit(2, mark<21>);
        SYAtExit(2, mark<22>);
        SYAtExit(100, addLateHandler);
        SYAtExit(3, mark<3>);
        SYExit(5);
      },
      ::testing::ExitedWithCode(5), "^3:5 80:5 22:5 $");
}

// The first re-entry of the exit callback inside a handler is silent, each
// later one reports; after the handler the count starts again.
int reenterTwice(int) {
  fputs("a ", stderr);
  SYOnExit();
  SYOnExit();
  return 0;
}
int reenterOnce(int) {
  fputs("b ", stderr);
  SYOnExit();
  return 0;
}

TEST_F(ExitHandlerTest, ReenteringTheExitCallbackReportsRecursion) {
  EXPECT_EXIT(
      {
        SYAtExit(10, reenterTwice);
        SYAtExit(20, reenterOnce);
        SYAtExit(30, mark<30>);
        SYExit(0);
      },
      ::testing::ExitedWithCode(0),
      "^a Unable to close properly due to recursion in SYExit\nb 30:0 $");
}

TEST_F(ExitHandlerTest, HandlersRunOnceWhenTheCallbackIsCalledEarly) {
  EXPECT_EXIT(
      {
        SYAtExit(50, mark<50>);
        SYOnExit();
        fputs("then ", stderr);
        exit(0);
      },
      ::testing::ExitedWithCode(0), "^50:1 then $");
}

TEST_F(ExitHandlerTest, RegistrationWithoutATableIsDroppedAndRetried) {
  // The first two find no memory for the table: both are dropped, the
  // second still takes priority 0.  The exit callback is put on the exit
  // list once, so the end reports no recursion.
  EXPECT_EXIT(
      {
        PL.allocate = failAllocate;
        fprintf(stderr, "%d ", SYAtExit(50, mark<50>));
        fprintf(stderr, "%d ", SYAtExit(0, mark<1000>));
        PL = PLDefault;
        fprintf(stderr, "%d ", SYAtExit(0, mark<1001>));
        fprintf(stderr, "%d ", SYAtExit(60, mark<60>));
        SYExit(0);
      },
      ::testing::ExitedWithCode(0), "^-1 -1 0 0 1001:0 60:0 $");
}

int handlersRun = 0;
int countRun(int) { return ++handlersRun; }
int reportCount(int) {
  fprintf(stderr, "ran:%d ", handlersRun);
  return 0;
}

TEST_F(ExitHandlerTest, RegistrationWithoutARecordOrTableRoomIsDropped) {
  EXPECT_EXIT(
      {
        SYAtExit(2, reportCount);
        SYAtExit(10, countRun);
        PL.allocate = failAllocate;
        fprintf(stderr, "record:%d ", SYAtExit(11, mark<11>));
        PL = PLDefault;
        // 18 more fill the table to 19 of 20; the 20th needs a larger block.
        for (int i = 0; i < 18; i++)
          SYAtExit(10, countRun);
        PL.allocateZeroed = failAllocateZeroed;
        fprintf(stderr, "room:%d ", SYAtExit(12, mark<12>));
        PL = PLDefault;
        fprintf(stderr, "later:%d ", SYAtExit(13, mark<13>));
        SYExit(0);
      },
      ::testing::ExitedWithCode(0), "^record:-1 room:-1 later:0 13:0 ran:19 $");
}

int lateWithoutMemory(int) {
  PL.allocate = failAllocate;
  fprintf(stderr, "late:%d ", SYAtExit(80, mark<80>));
  PL = PLDefault;
  return 0;
}

TEST_F(ExitHandlerTest, LateRegistrationWithoutMemoryIsDropped) {
  EXPECT_EXIT(
      {
        SYAtExit(10, lateWithoutMemory);
        SYAtExit(90, mark<90>);
        SYExit(0);
      },
      ::testing::ExitedWithCode(0), "^late:-1 90:0 $");
}

} // namespace
