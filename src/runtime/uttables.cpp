/* uttables.cpp - growable tables of fixed-size elements in one contiguous
 * block, and null-terminated pointer vectors that double when full.
 *
 * Sections: tables; pointer vectors.
 */
#include "quorvel/uttables.h"

#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "quorvel/status.h"

namespace {

const char tablesSource[] = "../src/uttables"; /* for checked allocations */

// The product is formed in size_t, so a table whose byte size exceeds INT_MAX is still measured
// correctly. Neither factor may be negative.
size_t bytesOf(const UTTable *table, int elements) {
  return static_cast<size_t>(elements) *
         static_cast<size_t>(table->elementSize);
}

/* The element index of position, or -1 when it is not an element boundary
 * between begin and end inclusive. */
int indexOf(const UTTable *table, const void *position) {
  // Compared as integers because position may be null or point outside the block. With 4-byte
  // elements and begin at 1000, 1008 gives 2 and 1010 gives -1; end itself gives count, which is
  // how an append gets through.
  uintptr_t at = reinterpret_cast<uintptr_t>(position);
  uintptr_t begin = reinterpret_cast<uintptr_t>(table->begin);
  uintptr_t end = reinterpret_cast<uintptr_t>(table->end);
  size_t size = static_cast<size_t>(table->elementSize);
  if (at < begin || at > end || (at - begin) % size != 0)
    return -1;
  return static_cast<int>((at - begin) / size);
}

/* Moves the elements into a new zero-filled block of capacity elements;
 * false, with the table untouched, when the block cannot be had. */
bool moveToBlock(UTTable *table, int capacity) {
  char *block = static_cast<char *>(
      SYCalloc(static_cast<size_t>(capacity),
               static_cast<size_t>(table->elementSize)));
  if (block == nullptr)
    return false;
  // Capacity must be at least count here. Element pointers taken earlier dangle once the old block
  // is released.
  memcpy(block, table->begin, bytesOf(table, table->count));
  SYFree(table->begin);
  table->begin = block;
  table->end = block + bytesOf(table, table->count);
  table->capacity = capacity;
  return true;
}

} // namespace

/* ---- Tables ------------------------------------------------------------ */

UTTable *UTTableNew(int elementSize, int capacity) {
  if (elementSize <= 0)
    return nullptr;
  // At least one slot, since growth doubles the capacity and doubling 0 would stay at 0.
  if (capacity < 1)
    capacity = 1;
  UTTable *table = static_cast<UTTable *>(SYMalloc(sizeof(UTTable)));
  if (table == nullptr)
    return nullptr;
  table->begin = static_cast<char *>(
      SYCalloc(static_cast<size_t>(capacity), static_cast<size_t>(elementSize)));
  if (table->begin == nullptr) {
    SYFree(table);
    return nullptr;
  }
  table->end = table->begin;
  table->elementSize = elementSize;
  table->count = 0;
  table->capacity = capacity;
  return table;
}

// Returns the new element's place, or null with the table unchanged when position is no element
// boundary or no memory is to be had. An insert may move the block, so use the returned pointer,
// not position.
void *UTTableInsertAt(UTTable *table, void *position, const void *element) {
  int index = indexOf(table, position);
  if (index < 0)
    return nullptr;
  size_t size = static_cast<size_t>(table->elementSize);
  size_t before = bytesOf(table, index);
  size_t after = bytesOf(table, table->count - index);
  // Growth starts one element early, so an insert always leaves a free slot. From capacity 2, the
  // second insert doubles to 4 and the fourth to 8.
  if (table->count + 1 < table->capacity) {
    char *at = table->begin + before;
    // An element that lies in the moved part is read from where it moved.
    uintptr_t from = reinterpret_cast<uintptr_t>(element);
    if (from >= reinterpret_cast<uintptr_t>(at) && from < reinterpret_cast<uintptr_t>(table->end))
      element = static_cast<const char *>(element) + size;
    memmove(at + size, at, after);
    memmove(at, element, size);
    table->end += size;
    table->count++;
    return at;
  }
  if (table->capacity > INT_MAX / 2)
    return nullptr;
  int capacity = table->capacity * 2;
  char *block = static_cast<char *>(
      SYCalloc(static_cast<size_t>(capacity), size));
  if (block == nullptr)
    return nullptr;
  memcpy(block, table->begin, before);
  memcpy(block + before, element, size);
  memcpy(block + before + size, table->begin + before, after);
  // Released only after the copies, because element may lie in the old block.
  SYFree(table->begin);
  table->begin = block;
  table->count++;
  table->end = block + bytesOf(table, table->count);
  table->capacity = capacity;
  return block + before;
}

void *UTTableAppend(UTTable *table, const void *element) {
  return UTTableInsertAt(table, table->end, element);
}

// Walks from the front and stops at the first element not below the new one, so the table must
// already be in compare's order. Null means the insertion failed.
void *UTTableFindOrInsert(UTTable *table, const void *element, int replace,
                          UTCompare compare) {
  size_t size = static_cast<size_t>(table->elementSize);
  for (char *at = table->begin; at < table->end; at += size) {
    int order = compare(element, at);
    if (order == 0) {
      if (replace)
        memmove(at, element, size); // element may be at itself
      return at;
    }
    if (order < 0)
      return UTTableInsertAt(table, at, element);
  }
  return UTTableInsertAt(table, table->end, element);
}

// An equal element already present is returned and nothing is added. A compare that never gives 0,
// such as comparePriority, keeps duplicates; its -1 for equals puts the newest first.
void *UTTableInsertSorted(UTTable *table, const void *element,
                          UTCompare compare) {
  return UTTableFindOrInsert(table, element, 0, compare);
}

int UTTableDelete(UTTable *table, int first, int n) {
  if (first < 0 || first >= table->count)
    return -1;
  // A negative or too large n means "to the end": with count 5 and first 3, n 10 becomes 2.
  // Capacity is kept.
  if (n < 0 || n > table->count - first)
    n = table->count - first;
  char *at = table->begin + bytesOf(table, first);
  memmove(at, at + bytesOf(table, n), bytesOf(table, table->count - first - n));
  table->count -= n;
  table->end = table->begin + bytesOf(table, table->count);
  return 0;
}

// Only a hint: the result is 0 even when no block is had, since inserts grow the table themselves.
// With count 5, capacity 8 and n 40, needed is 45 and the new capacity 53.
int UTTableReserve(UTTable *table, int n) {
  long long needed = static_cast<long long>(table->count) + n;
  if (table->capacity > needed + 1)
    return 0;
  if (needed + 8 <= INT_MAX)
    moveToBlock(table, static_cast<int>(needed + 8));
  return 0;
}

// Frees the table but not what its elements point to. The caller's pointer is cleared, so a second
// call does nothing.
int UTTableFree(UTTable **table) {
  if (table != nullptr && *table != nullptr) {
    SYFree((*table)->begin);
    SYFree(*table);
    *table = nullptr;
  }
  return 0;
}

/* ---- Pointer vectors --------------------------------------------------- */

void **UTVectorNew(int n) {
  // n counts slots including the terminator, so 2 slots hold one pointer. Zero filling makes the
  // new vector a valid empty one.
  if (n < 1)
    n = 1;
  return static_cast<void **>(
      SYCallocChecked(static_cast<size_t>(n), sizeof(void *), tablesSource));
}

// The destination needs room for the pointers and the null. Returns the place of that null, where
// the next pointer would go.
void **UTVectorCopy(void **destination, void *const *source) {
  while (*source != nullptr)
    *destination++ = *source++;
  *destination = nullptr;
  return destination;
}

int UTVectorGrow(void ***vector, void ***endPlace, int *capacity) {
  if (*capacity < 1 || *capacity > INT_MAX / 2)
    return -1;
  void **grown = UTVectorNew(*capacity * 2);
  // A failed checked allocation normally ends the process, but SYExit returns while exit handlers
  // run, so null can arrive here. Vector, end and capacity are then unchanged.
  if (grown == nullptr)
    return -1;
  void **end = UTVectorCopy(grown, *vector);
  if (endPlace != nullptr)
    *endPlace = end;
  SYFree(*vector);
  *vector = grown;
  *capacity *= 2;
  return 0;
}
