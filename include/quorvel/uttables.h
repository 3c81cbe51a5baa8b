/* uttables.h - growable tables of fixed-size elements, and null-terminated
 * vectors of pointers that double when full. */
#ifndef QUORVEL_UTTABLES_H
#define QUORVEL_UTTABLES_H

#include "quorvel/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Elements are copied in by value and read in place.  Invariants:
 * end == begin + count * elementSize; count < capacity after an insertion
 * (a capacity-N table doubles on its N-th insertion); blocks are
 * zero-filled; a table never shrinks. */
typedef struct UTTable {
  char *begin;     /* first element of the storage block */
  char *end;       /* just past the last element in use */
  int elementSize; /* bytes per element */
  int count;       /* elements in use */
  int capacity;    /* elements the block can hold */
} UTTable;

/* (address of the element being placed, address of an element in the table)
 * gives negative, zero or positive. */
typedef int (*UTCompare)(const void *element, const void *existing);

/* A new empty table of capacity elements (raised to 1 when smaller), with
 * a zero-filled block; null when elementSize is not positive or the record
 * or block cannot be had (nothing is left allocated). */
QUORVEL_EXPORT UTTable *UTTableNew(int elementSize, int capacity);

/* Copies the element in at position (an element boundary from begin to end
 * inclusive) and gives where it now lies, valid until the next call that
 * can move the block.  The element may lie in the table itself: the value
 * it had before the call is inserted ([10 20 30 40], 20 put first =>
 * [20 10 20 30 40]).  The insertion that would fill the block doubles it.
 * Null when position is not such a boundary or the larger block cannot be
 * had; the table is then unchanged (count, capacity, block, contents). */
QUORVEL_EXPORT void *UTTableInsertAt(UTTable *table, void *position,
                                     const void *element);
/* UTTableInsertAt at end. */
QUORVEL_EXPORT void *UTTableAppend(UTTable *table, const void *element);
/* Walks from begin: at the first element comparing equal (0) gives that
 * element, overwritten when replace is set; at the first comparing greater
 * (compare < 0) inserts before it; else appends.  Null as UTTableInsertAt. */
QUORVEL_EXPORT void *UTTableFindOrInsert(UTTable *table, const void *element,
                                         int replace, UTCompare compare);
/* UTTableFindOrInsert with replace clear. */
QUORVEL_EXPORT void *UTTableInsertSorted(UTTable *table, const void *element,
                                         UTCompare compare);
/* Removes n elements from index first (n < 0, or past the end: all from
 * first); the block keeps its capacity.  0, or -1 when first is not an
 * index of an element.
 *   [a b c d e] first 1, n -1 => [a]     first 5 => -1 */
QUORVEL_EXPORT int UTTableDelete(UTTable *table, int first, int n);
/* Makes room for n more elements without doubling: when capacity is not
 * above count + n + 1 it becomes count + n + 8 (capacity 20, count 10,
 * n 9 => 27).  Gives 0; when the block cannot be had the table is left as
 * it was. */
QUORVEL_EXPORT int UTTableReserve(UTTable *table, int n);
/* Frees *table and its block and sets *table to null; either may be null.
 * Gives 0. */
QUORVEL_EXPORT int UTTableFree(UTTable **table);

/* A zero-filled vector of n pointers (n raised to 1 when smaller).  When
 * none can be had the process ends with the allocation-failure report for
 * "../src/uttables"; while exit handlers run it gives null instead. */
QUORVEL_EXPORT void **UTVectorNew(int n);
/* Copies source's entries up to its null one into destination, which must
 * have room, ends them with a null and gives the place of that null. */
QUORVEL_EXPORT void **UTVectorCopy(void **destination, void *const *source);
/* Replaces *vector (capacity *capacity entries, its null included) by one of
 * twice the capacity with the same entries, stores the place of its null in
 * *endPlace when endPlace is given, and frees the old one.  Gives 0, or -1
 * with nothing changed when the capacity is below 1 or cannot double, or no
 * new vector is had (only while exit handlers run). */
QUORVEL_EXPORT int UTVectorGrow(void ***vector, void ***endPlace,
                                int *capacity);

#ifdef __cplusplus
}
#endif

#endif /* QUORVEL_UTTABLES_H */
