/* uttables.h - growable tables of fixed-size elements, and null-terminated
 * vectors of pointers that double when full. */
#ifndef QUORVEL_UTTABLES_H
#define QUORVEL_UTTABLES_H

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

UTTable *UTTableNew(int elementSize, int capacity);
void *UTTableInsertAt(UTTable *table, void *position, const void *element);
void *UTTableAppend(UTTable *table, const void *element);
void *UTTableFindOrInsert(UTTable *table, const void *element, int replace,
                          UTCompare compare);
void *UTTableInsertSorted(UTTable *table, const void *element,
                          UTCompare compare);
int UTTableDelete(UTTable *table, int first, int n);
int UTTableReserve(UTTable *table, int n);
int UTTableFree(UTTable **table);

void **UTVectorNew(int n);
void **UTVectorCopy(void **destination, void *const *source);
int UTVectorGrow(void ***vector, void ***endPlace, int *capacity);

#ifdef __cplusplus
}
#endif

#endif /* QUORVEL_UTTABLES_H */
