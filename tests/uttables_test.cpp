// uttables_test.cpp - growable tables (creation, positional and ordered
// insertion, deletion, reservation) and pointer vectors, with the larger
// block refused by the heap.
#include <gtest/gtest.h>

#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/failing_heap.h"
#include "quorvel/system.h"
#include "quorvel/uttables.h"

namespace {

// Items with equal keys are told apart by the tag, which lets the ordering tests see which of
// several equals sits where.
struct Item {
  int key;
  char tag;
};
// Compares member by member rather than with memcmp, so padding after the tag cannot affect the
// outcome.
bool operator==(const Item &a, const Item &b) {
  return a.key == b.key && a.tag == b.tag;
}
std::ostream &operator<<(std::ostream &out, const Item &item) {
  return out << item.key << item.tag;
}

// ---- Heap that can refuse --------------------------------------------------

// The tests' failing heap (support/failing_heap.h), which knows the blocks
// handed out and not yet released; these say which requests it refuses.
void refuse(bool allocate, bool allocateZeroed) {
  // A fresh plan replaces both settings at once: refuse(false, true) after refuse(true, false)
  // lifts the first refusal as well as starting the second.
  qvtest::HeapPlan plan;
  plan.refuseAllocate = allocate;
  plan.refuseAllocateZeroed = allocateZeroed;
  qvtest::planHeap(plan);
}

class TableTest : public ::testing::Test {
protected:
  void SetUp() override {
    qvtest::installHeap();
    // The count starts from zero for each test, so TearDown's leak check concerns only blocks
    // obtained since this point.
    qvtest::forgetLiveBlocks();
    refuse(false, false);
  }
  // Tables must be freed before the live blocks are counted. Whatever a test allocates without
  // newTable, such as a pointer vector, it has to release itself or the count fails here. The two
  // globals are put back so that no test inherits a changed value.
  void TearDown() override {
    refuse(false, false);
    // The loop variable is a copy, so UTTableFree clears that copy and leaves tables_ holding
    // stale pointers; nothing may use them after this loop.
    for (UTTable *table : tables_)
      UTTableFree(&table);
    EXPECT_EQ(qvtest::liveBlocks(), 0u) << " blocks left";
    PL = PLDefault;
    SYExitPhase = 0;
  }

  // A table of Items freed when the test ends.
  UTTable *newTable(int capacity) {
    UTTable *table = UTTableNew(sizeof(Item), capacity);
    // A refused table is not recorded, which keeps the list free of nulls.
    if (table != nullptr)
      tables_.push_back(table);
    return table;
  }
  // Every item gets the tag 'a'. The table keeps the given capacity only while there are fewer
  // keys than that: three keys fit in capacity 4, but a fourth would double it.
  UTTable *tableOf(int capacity, const std::vector<int> &keys) {
    UTTable *table = newTable(capacity);
    for (int key : keys) {
      Item item{key, 'a'};
      UTTableAppend(table, &item);
    }
    return table;
  }

  // Copies the elements out, so the result stays valid when a later insertion moves the block. The
  // table must hold Items, as the cast does not check elementSize.
  static std::vector<Item> items(const UTTable *table) {
    const Item *first = reinterpret_cast<const Item *>(table->begin);
    return std::vector<Item>(first, first + table->count);
  }
  static std::vector<int> keys(const UTTable *table) {
    std::vector<int> result;
    for (const Item &item : items(table))
      result.push_back(item.key);
    return result;
  }
  // The invariants every operation keeps.
  static void expectConsistent(const UTTable *table) {
    // begin and end are byte addresses, hence the multiplication by the element size. The count
    // stays strictly below the capacity, so at least one spare element remains after the last one.
    EXPECT_EQ(table->end, table->begin + table->count * table->elementSize);
    EXPECT_LT(table->count, table->capacity);
  }
  // Looks at single bytes up to the full capacity, not up to end; passing the count as index
  // therefore checks just the unused room.
  static bool zeroFrom(const UTTable *table, int index) {
    for (const char *p = table->begin + index * table->elementSize;
         p < table->begin + table->capacity * table->elementSize; p++)
      if (*p != 0)
        return false;
    return true;
  }

private:
  std::vector<UTTable *> tables_;
};

// ---- Creation --------------------------------------------------------------

TEST_F(TableTest, NewTableIsEmptyAndZeroFilled) {
  UTTable *table = newTable(5);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->begin, table->end);
  EXPECT_EQ(table->elementSize, static_cast<int>(sizeof(Item)));
  EXPECT_EQ(table->count, 0);
  EXPECT_EQ(table->capacity, 5);
  EXPECT_TRUE(zeroFrom(table, 0));
  EXPECT_EQ(newTable(0)->capacity, 1); // doubling 0 would stay 0
  // An element size of 0 is refused. No block results, so calling UTTableNew directly leaves
  // nothing for TearDown to free.
  EXPECT_EQ(UTTableNew(0, 4), nullptr);
}

TEST_F(TableTest, NewTableWithoutMemoryLeavesNothingAllocated) {
  // Refuses each kind of request in turn. A block obtained before the refused one has to be handed
  // back, which the final count of 0 confirms.
  refuse(true, false);
  EXPECT_EQ(UTTableNew(sizeof(Item), 4), nullptr);
  refuse(false, true);
  EXPECT_EQ(UTTableNew(sizeof(Item), 4), nullptr);
  EXPECT_EQ(qvtest::liveBlocks(), 0u);
}

TEST_F(TableTest, FreeReleasesAndClearsTheHandle) {
  // Made without newTable because the test frees it; a recorded table would be freed a second time
  // in TearDown.
  UTTable *table = UTTableNew(sizeof(Item), 3);
  EXPECT_EQ(UTTableFree(&table), 0);
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(qvtest::liveBlocks(), 0u);
  // The handle is null by now, so freeing again does nothing and still reports 0, as does passing
  // no handle at all.
  EXPECT_EQ(UTTableFree(&table), 0);
  EXPECT_EQ(UTTableFree(nullptr), 0);
}

// ---- Insertion -------------------------------------------------------------

TEST_F(TableTest, CapacityDoublesOnTheInsertionThatWouldFillIt) {
  struct Row {
    int capacity, insertions, expected;
  };
  // Growth comes when the new count would equal the capacity. From 3, the third insertion doubles
  // to 6 and the sixth to 12; from 20, nineteen insertions change nothing and the twentieth gives
  // 40.
  std::vector<Row> rows = {{2, 1, 2},   {2, 2, 4},   {1, 1, 2},
                           {20, 19, 20}, {20, 20, 40}, {3, 6, 12}};
  for (const Row &row : rows) {
    SCOPED_TRACE(::testing::Message() << row.capacity << " + "
                                      << row.insertions);
    std::vector<int> expected;
    UTTable *table = newTable(row.capacity);
    for (int i = 0; i < row.insertions; i++) {
      Item item{i, 'a'};
      Item *at = static_cast<Item *>(UTTableAppend(table, &item));
      ASSERT_NE(at, nullptr);
      EXPECT_EQ(*at, item);
      expected.push_back(i);
      expectConsistent(table);
    }
    EXPECT_EQ(table->capacity, row.expected);
    EXPECT_EQ(keys(table), expected);
    EXPECT_TRUE(zeroFrom(table, table->count));
  }
}

TEST_F(TableTest, FirstInsertionStaysInPlaceSecondMovesTheBlock) {
  UTTable *table = newTable(2);
  char *block = table->begin;
  Item first{1, 'a'}, second{2, 'b'};
  EXPECT_EQ(UTTableAppend(table, &first), block);
  EXPECT_EQ(table->begin, block);
  // This would bring the count to 2, equal to the capacity, so the table doubles to 4. The
  // returned address must be compared with the new begin, since the old block address no longer
  // applies.
  void *at = UTTableAppend(table, &second);
  EXPECT_EQ(table->capacity, 4);
  EXPECT_EQ(at, table->begin + sizeof(Item));
  EXPECT_EQ(items(table), (std::vector<Item>{first, second}));
}

TEST_F(TableTest, InsertAtPutsTheElementBeforeThePosition) {
  struct Row {
    int index;
    std::vector<int> expected;
  };
  // Index 3 is the end of three elements, so inserting there amounts to appending.
  std::vector<Row> rows = {{0, {9, 1, 2, 3}},
                           {1, {1, 9, 2, 3}},
                           {3, {1, 2, 3, 9}}};
  // Capacity 16 moves within the block; capacity 4 moves to a new one.
  for (int capacity : {16, 4}) {
    for (const Row &row : rows) {
      SCOPED_TRACE(::testing::Message() << "capacity " << capacity
                                        << " index " << row.index);
      UTTable *table = tableOf(capacity, {1, 2, 3});
      Item item{9, 'n'};
      void *at = UTTableInsertAt(
          table, table->begin + row.index * table->elementSize, &item);
      // Worked out again from begin after the call, because with capacity 4 the fourth element
      // forces growth and the position passed in belonged to the old block.
      EXPECT_EQ(at, table->begin + row.index * table->elementSize);
      EXPECT_EQ(keys(table), row.expected);
      expectConsistent(table);
    }
  }
}

// An element taken from the table itself is the value it had before the
// insertion moved it: [10 20 30 40] with 20 put in front is [20 10 20 30 40].
TEST_F(TableTest, InsertAtCopiesAnElementOfTheTableItselfAsItWas) {
  struct Row {
    int index, from;
    std::vector<int> expected;
  };
  std::vector<Row> rows = {{0, 1, {20, 10, 20, 30, 40}},
                           {0, 0, {10, 10, 20, 30, 40}},
                           {1, 3, {10, 40, 20, 30, 40}},
                           {2, 0, {10, 20, 10, 30, 40}},
                           {4, 3, {10, 20, 30, 40, 40}},
                           {3, 2, {10, 20, 30, 30, 40}}};
  for (int capacity : {16, 5}) { // room to spare; the block moves
    for (const Row &row : rows) {
      SCOPED_TRACE(::testing::Message() << "capacity " << capacity << " index "
                                        << row.index << " from " << row.from);
      UTTable *table = tableOf(capacity, {10, 20, 30, 40});
      void *at = UTTableInsertAt(table, table->begin + row.index * table->elementSize,
                                 table->begin + row.from * table->elementSize);
      EXPECT_EQ(at, table->begin + row.index * table->elementSize);
      EXPECT_EQ(keys(table), row.expected);
      expectConsistent(table);
    }
  }
}

TEST_F(TableTest, InsertAtRefusesAPositionOffTheElements) {
  UTTable *table = tableOf(8, {1, 2});
  Item item{9, 'n'};
  // One byte in is not an element boundary. The next position lies inside the reserved room but
  // one element past end, and the last lies before begin; end itself would be accepted.
  EXPECT_EQ(UTTableInsertAt(table, table->begin + 1, &item), nullptr);
  EXPECT_EQ(UTTableInsertAt(table, table->end + sizeof(Item), &item), nullptr);
  EXPECT_EQ(UTTableInsertAt(table, table->begin - sizeof(Item), &item),
            nullptr);
  EXPECT_EQ(keys(table), (std::vector<int>{1, 2}));
}

TEST_F(TableTest, FailedGrowthLeavesTheTableAsItWas) {
  UTTable *table = tableOf(4, {1, 2, 3});
  // A shallow copy: it records the addresses and sizes, not the elements, which are checked
  // separately through their keys.
  UTTable before = *table;
  refuse(false, true);
  Item item{9, 'n'};
  EXPECT_EQ(UTTableAppend(table, &item), nullptr);
  // Inserting at the front would shift all three elements, so unchanged keys show that growth is
  // attempted before anything moves.
  EXPECT_EQ(UTTableInsertAt(table, table->begin, &item), nullptr);
  EXPECT_EQ(table->begin, before.begin);
  EXPECT_EQ(table->end, before.end);
  EXPECT_EQ(table->count, 3);
  EXPECT_EQ(table->capacity, 4);
  EXPECT_EQ(keys(table), (std::vector<int>{1, 2, 3}));
  refuse(false, false);
  EXPECT_NE(UTTableAppend(table, &item), nullptr);
  EXPECT_EQ(keys(table), (std::vector<int>{1, 2, 3, 9}));
}

// ---- Ordered insertion -----------------------------------------------------

int byKeyEqualFirst(const void *element, const void *existing) {
  int difference = static_cast<const Item *>(element)->key -
                   static_cast<const Item *>(existing)->key;
  // Never answers 0: an equal key counts as smaller, which places the new element before its
  // equals.
  return difference == 0 ? -1 : difference;
}
// Answers 0 for equal keys, which is how UTTableFindOrInsert recognises an element already
// present.
int byKey(const void *element, const void *existing) {
  return static_cast<const Item *>(element)->key -
         static_cast<const Item *>(existing)->key;
}

TEST_F(TableTest, SortedInsertionPutsTheNewestFirstAmongEquals) {
  UTTable *table = newTable(2);
  // The three items with key 5 arrive as a, b, c and end up as c, b, a. Starting from capacity 2,
  // the table also grows twice on the way, to 4 and then 8.
  for (Item item : {Item{5, 'a'}, Item{3, 'x'}, Item{5, 'b'}, Item{1, 'y'},
                    Item{5, 'c'}, Item{7, 'z'}}) {
    Item *at = static_cast<Item *>(
        UTTableInsertSorted(table, &item, byKeyEqualFirst));
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(*at, item);
  }
  EXPECT_EQ(items(table),
            (std::vector<Item>{{1, 'y'}, {3, 'x'}, {5, 'c'}, {5, 'b'},
                               {5, 'a'}, {7, 'z'}}));
  expectConsistent(table);
}

TEST_F(TableTest, FindOrInsertGivesTheEqualElementReplacingOnlyWhenAsked) {
  UTTable *table = newTable(8);
  for (Item item : {Item{5, 'a'}, Item{3, 'x'}})
    UTTableFindOrInsert(table, &item, 0, byKey);
  Item kept{5, 'k'}, replaced{5, 'r'};
  // With 0 the stored 5a is returned and 5k is dropped; with 1 below, 5r overwrites it in place.
  // The count stays 2 both times.
  Item *at = static_cast<Item *>(UTTableFindOrInsert(table, &kept, 0, byKey));
  EXPECT_EQ(*at, (Item{5, 'a'}));
  at = static_cast<Item *>(UTTableFindOrInsert(table, &replaced, 1, byKey));
  EXPECT_EQ(*at, replaced);
  EXPECT_EQ(items(table), (std::vector<Item>{{3, 'x'}, {5, 'r'}}));
}

// ---- Deletion and reservation ----------------------------------------------

TEST_F(TableTest, DeleteRemovesARunAndKeepsTheBlock) {
  struct Row {
    int first, n, result;
    std::vector<int> remaining;
  };
  // A count of -1 deletes through to the end, and one that is too large is cut short: 10 from
  // index 3 removes only 3 and 4. The first index must name an existing element, so 5 and -1 give
  // -1 and change nothing.
  std::vector<Row> rows = {
      {1, -1, 0, {0}},          {1, 2, 0, {0, 3, 4}}, {3, 10, 0, {0, 1, 2}},
      {0, 0, 0, {0, 1, 2, 3, 4}}, {4, 1, 0, {0, 1, 2, 3}},
      {0, 5, 0, {}},            {5, 1, -1, {0, 1, 2, 3, 4}},
      {-1, 1, -1, {0, 1, 2, 3, 4}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(::testing::Message() << row.first << ", " << row.n);
    UTTable *table = tableOf(8, {0, 1, 2, 3, 4});
    char *block = table->begin;
    EXPECT_EQ(UTTableDelete(table, row.first, row.n), row.result);
    EXPECT_EQ(keys(table), row.remaining);
    EXPECT_EQ(table->begin, block);
    EXPECT_EQ(table->capacity, 8);
    expectConsistent(table);
  }
}

TEST_F(TableTest, ReserveGrowsOnlyWhenTheRoomIsShort) {
  struct Row {
    int capacity, count, n, expected;
  };
  // The rows fit growth once count + n + 1 reaches the capacity, to count + n + 8: 10 + 9 + 1
  // reaches 20 and gives 27, while n = 8 stops at 19 and keeps 20. A full 4/3 table grows to 11
  // even for n = 0.
  std::vector<Row> rows = {{20, 10, 9, 27}, {20, 10, 8, 20}, {20, 10, 0, 20},
                           {4, 3, 0, 11},   {2, 1, 5, 14},   {8, 2, -5, 8}};
  for (const Row &row : rows) {
    SCOPED_TRACE(::testing::Message() << row.capacity << "/" << row.count
                                      << " + " << row.n);
    std::vector<int> content;
    for (int i = 0; i < row.count; i++)
      content.push_back(i);
    UTTable *table = tableOf(row.capacity, content);
    // Filling must not have grown the table already, or the expected capacity would be measured
    // from the wrong start.
    ASSERT_EQ(table->capacity, row.capacity);
    EXPECT_EQ(UTTableReserve(table, row.n), 0);
    EXPECT_EQ(table->capacity, row.expected);
    EXPECT_EQ(keys(table), content);
    EXPECT_TRUE(zeroFrom(table, table->count));
    expectConsistent(table);
  }
}

TEST_F(TableTest, FailedReserveLeavesTheTableAsItWas) {
  UTTable *table = tableOf(20, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  char *block = table->begin;
  refuse(false, true);
  // Needs growth, as in the first row of the previous test, yet the result is 0 despite the
  // refusal; only the unchanged capacity shows that no room was added.
  EXPECT_EQ(UTTableReserve(table, 9), 0);
  EXPECT_EQ(table->begin, block);
  EXPECT_EQ(table->capacity, 20);
  EXPECT_EQ(keys(table), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// ---- Pointer vectors -------------------------------------------------------

TEST_F(TableTest, VectorGrowDoublesAndKeepsTheEntries) {
  int a = 0, b = 0, c = 0;
  void **vector = UTVectorNew(4);
  ASSERT_NE(vector, nullptr);
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(vector[i], nullptr);
  void *entries[] = {&a, &b, &c, nullptr};
  // Copying stops at the null entry and returns the address of that terminator, index 3 here.
  EXPECT_EQ(UTVectorCopy(vector, entries), vector + 3);

  int capacity = 4;
  void **end = nullptr;
  void **old = vector;
  // The vector, end and capacity are all updated through their addresses; end is set to the
  // terminating null, not to the end of the block.
  EXPECT_EQ(UTVectorGrow(&vector, &end, &capacity), 0);
  EXPECT_EQ(capacity, 8);
  EXPECT_FALSE(qvtest::heapOwns(old)); // freed
  EXPECT_EQ(end, vector + 3);
  EXPECT_EQ(std::vector<void *>(vector, vector + 8),
            (std::vector<void *>{&a, &b, &c, nullptr, nullptr, nullptr,
                                 nullptr, nullptr}));
  // Without an end place.
  EXPECT_EQ(UTVectorGrow(&vector, nullptr, &capacity), 0);
  EXPECT_EQ(capacity, 16);
  EXPECT_EQ(vector[2], &c);
  EXPECT_EQ(vector[3], nullptr);
  SYFree(vector);
}

TEST_F(TableTest, VectorWithoutMemoryEndsTheProcess) {
  // The statement runs in a child process, so neither the exit nor the refusal reaches the other
  // tests.
  EXPECT_EXIT(
      {
        refuse(false, true);
        UTVectorNew(4);
      },
      ::testing::ExitedWithCode(1),
      "^Memory Allocation failure in source file: \\.\\./src/uttables\n$");
}

TEST_F(TableTest, VectorGrowWhileHandlersRunFailsAndKeepsTheVector) {
  int a = 0;
  void **vector = UTVectorNew(2);
  vector[0] = &a;
  int capacity = 2;
  void **end = nullptr;
  // A nonzero phase makes the failure return -1 after the same message instead of ending the
  // process. TearDown sets it back to 0.
  SYExitPhase = 1;
  refuse(false, true);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(UTVectorGrow(&vector, &end, &capacity), -1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Memory Allocation failure in source file: ../src/uttables\n");
  EXPECT_EQ(capacity, 2);
  EXPECT_EQ(end, nullptr);
  EXPECT_EQ(vector[0], &a);
  // After a failed growth the caller still owns the old block and has to release it.
  EXPECT_TRUE(qvtest::heapOwns(vector));
  SYFree(vector);
}

} // namespace
