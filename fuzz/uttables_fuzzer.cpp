// uttables_fuzzer.cpp - sequences of table and pointer-vector operations,
// with allocations failing on request, checked after every operation
// against a simple model: the elements in order, count, capacity (doubling
// on the insertion that would fill the block, count + n + 8 after a
// reservation), end = begin + count * size, a fresh block zero-filled past
// the elements, positions given back, and nothing allocated left behind.
// An element is taken from outside or from the table itself: the table
// must then hold the value that element had before the operation.
//
// Input: lines, one operation each.
//   new S C            UTTableNew(S, C), the old table freed first
//   at I text          UTTableInsertAt at element I (past the end: refused)
//   atx B text         UTTableInsertAt at byte offset B (off a boundary: refused)
//   app text           UTTableAppend
//   find R text        UTTableFindOrInsert by first byte, replace flag R
//   sorted text        UTTableInsertSorted, equal first bytes going first
//   at I #J, app #J, find R #J, sorted #J
//                      the same with element J of the table itself (J taken
//                      modulo the count; nothing is done to an empty table)
//   del F N            UTTableDelete
//   res N              UTTableReserve
//   free               UTTableFree
//   vnew N | vput text | vgrow      pointer vectors
//   fail | failall     in the next operation, the first allocation fails
//                      (the retry then succeeds) | every allocation fails
// An element is the text cut or padded with zero bytes to the element size.
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "quorvel/system.h"
#include "quorvel/uttables.h"

namespace {

// Each vgrow doubles a vector: past this many entries an input would only
// measure the machine's memory, so further growth is not asked for.
constexpr int maxVectorCapacity = 1 << 16;

using qvfuzz::shown;

constexpr size_t maxOperations = 80;
const std::string vectorFailure =
    "Memory Allocation failure in source file: ../src/uttables\n";

enum class Failing { none, first, all };

char marks[256]; // what vector entries point at: one mark per byte value

struct Model {
  bool exists = false;
  int size = 0;
  int capacity = 0;
  bool tailZero = false; // the block past the elements is still all zero
  std::vector<std::string> elements;

  bool vectorExists = false;
  int vectorCapacity = 0;
  std::vector<void *> entries;
  std::string err;
};

std::string element(const std::string &text, int size) {
  std::string bytes = text.substr(0, static_cast<size_t>(size));
  bytes.resize(static_cast<size_t>(size), '\0');
  return bytes;
}

int byFirstByte(const void *element, const void *existing) {
  return *static_cast<const unsigned char *>(element) -
         *static_cast<const unsigned char *>(existing);
}

int byFirstByteNewestFirst(const void *element, const void *existing) {
  int order = byFirstByte(element, existing);
  return order == 0 ? -1 : order;
}

// Insertion at index in the model; false when the table must refuse it.
bool modelInsert(Model &model, size_t index, const std::string &bytes, Failing failing) {
  if (static_cast<int>(model.elements.size()) + 1 >= model.capacity) {
    if (failing == Failing::all)
      return false;
    model.capacity *= 2;
    model.tailZero = true;
  }
  model.elements.insert(model.elements.begin() + static_cast<long>(index), bytes);
  return true;
}

void checkInserted(const Model &model, const UTTable *table, void *position, bool inserted,
                   size_t index, const std::string &bytes, const std::string &trace) {
  if (!inserted) {
    FUZZ_CHECK(position == nullptr, trace);
    return;
  }
  FUZZ_CHECK(position == table->begin + index * static_cast<size_t>(model.size), trace);
  FUZZ_CHECK(memcmp(position, bytes.data(), bytes.size()) == 0, trace);
}

void checkTable(const Model &model, const UTTable *table, const std::string &trace) {
  FUZZ_CHECK((table != nullptr) == model.exists, trace);
  if (table == nullptr)
    return;
  size_t size = static_cast<size_t>(model.size);
  FUZZ_CHECK(table->elementSize == model.size, trace);
  FUZZ_CHECK(table->count == static_cast<int>(model.elements.size()),
             trace + ": count " + std::to_string(table->count));
  FUZZ_CHECK(table->capacity == model.capacity,
             trace + ": capacity " + std::to_string(table->capacity) + ", not " +
                 std::to_string(model.capacity));
  FUZZ_CHECK(table->count < table->capacity, trace);
  FUZZ_CHECK(table->end == table->begin + static_cast<size_t>(table->count) * size, trace);
  for (size_t i = 0; i < model.elements.size(); i++)
    FUZZ_CHECK(memcmp(table->begin + i * size, model.elements[i].data(), size) == 0,
               trace + ": element " + std::to_string(i));
  if (model.tailZero)
    for (const char *at = table->end; at < table->begin + static_cast<size_t>(table->capacity) * size;
         at++)
      FUZZ_CHECK(*at == 0, trace + ": the block is not zero past the elements");
}

void checkVector(const Model &model, void **vector, const std::string &trace) {
  FUZZ_CHECK((vector != nullptr) == model.vectorExists, trace);
  if (vector == nullptr)
    return;
  for (size_t i = 0; i < model.entries.size(); i++)
    FUZZ_CHECK(vector[i] == model.entries[i], trace + ": entry " + std::to_string(i));
  FUZZ_CHECK(vector[model.entries.size()] == nullptr, trace);
}

struct Run {
  Model model;
  UTTable *table = nullptr;
  void **vector = nullptr;

  // A vector's allocation is checked: it ends the process when it fails,
  // except while exit handlers run, when it gives null.
  template <typename Call> auto asWhileExiting(Call call, Failing failing) {
    if (failing == Failing::all)
      SYExitPhase = 1;
    auto result = call();
    SYExitPhase = 0;
    return result;
  }

  void operate(const std::string &line, Failing failing) {
    std::string word, rest;
    qvfuzz::splitWord(line, &word, &rest);
    std::string trace = shown(line);
    Model &m = model;
    size_t blocksBefore = qvfuzz::liveBlocks();
    qvfuzz::planHeap({failing == Failing::first ? 1 : 0, failing == Failing::all ? 1 : 0});

    if (word == "new") {
      int size = static_cast<int>(qvfuzz::readNumber(rest, -2, 64, 4, &rest));
      int capacity = static_cast<int>(qvfuzz::readNumber(rest, -3, 100, 2));
      UTTableFree(&table);
      blocksBefore = qvfuzz::liveBlocks();
      table = UTTableNew(size, capacity);
      m.exists = size > 0 && failing != Failing::all;
      m.size = size;
      m.capacity = capacity < 1 ? 1 : capacity;
      m.tailZero = true;
      m.elements.clear();
      if (!m.exists)
        FUZZ_CHECK(qvfuzz::liveBlocks() == blocksBefore, trace + ": a failed new left a block");
    } else if (word == "free") {
      UTTableFree(&table);
      FUZZ_CHECK(table == nullptr, trace);
      m.exists = false;
    } else if (table != nullptr &&
               (word == "at" || word == "atx" || word == "app")) {
      size_t size = static_cast<size_t>(m.size);
      size_t offset = m.elements.size() * size;
      if (word != "app") {
        long most = static_cast<long>(word == "at" ? m.elements.size() + 1
                                                   : (m.elements.size() + 1) * size);
        long number = qvfuzz::readNumber(rest, 0, most, 0, &rest);
        offset = static_cast<size_t>(number) * (word == "at" ? size : 1);
      }
      const void *source = nullptr;
      std::string bytes = element(rest, m.size);
      if (!ownElement(m, table, rest, &source, &bytes))
        return finish(trace);
      bool boundary = offset % size == 0 && offset <= m.elements.size() * size;
      size_t index = offset / size;
      bool inserted = boundary && modelInsert(m, index, bytes, failing);
      void *position =
          word == "app"
              ? UTTableAppend(table, source)
              : UTTableInsertAt(table,
                                reinterpret_cast<void *>(
                                    reinterpret_cast<uintptr_t>(table->begin) + offset),
                                source);
      checkInserted(m, table, position, inserted, index, bytes, trace);
    } else if (table != nullptr && (word == "find" || word == "sorted")) {
      bool replace = false;
      if (word == "find")
        replace = qvfuzz::readNumber(rest, 0, 1, 0, &rest) != 0;
      const void *source = nullptr;
      std::string bytes = element(rest, m.size);
      if (!ownElement(m, table, rest, &source, &bytes))
        return finish(trace);
      size_t index = 0;
      bool equal = false;
      for (; index < m.elements.size(); index++) {
        int order = word == "find" ? byFirstByte(bytes.data(), m.elements[index].data())
                                   : byFirstByteNewestFirst(bytes.data(),
                                                            m.elements[index].data());
        if (order == 0)
          equal = true;
        if (order <= 0)
          break;
      }
      bool inserted = false;
      if (equal && replace)
        m.elements[index] = bytes;
      else if (!equal)
        inserted = modelInsert(m, index, bytes, failing);
      void *position = word == "find"
                           ? UTTableFindOrInsert(table, source, replace, byFirstByte)
                           : UTTableInsertSorted(table, source, byFirstByteNewestFirst);
      if (equal)
        FUZZ_CHECK(position == table->begin + index * static_cast<size_t>(m.size), trace);
      else
        checkInserted(m, table, position, inserted, index, bytes, trace);
    } else if (table != nullptr && word == "del") {
      int first = static_cast<int>(qvfuzz::readNumber(rest, -5, 100, 0, &rest));
      int n = static_cast<int>(qvfuzz::readNumber(rest, -5, 100, 1));
      int count = static_cast<int>(m.elements.size());
      int expected = first >= 0 && first < count ? 0 : -1;
      if (expected == 0) {
        if (n < 0 || n > count - first)
          n = count - first;
        m.elements.erase(m.elements.begin() + first, m.elements.begin() + first + n);
        if (n > 0)
          m.tailZero = false;
      }
      FUZZ_CHECK(UTTableDelete(table, first, n) == expected, trace);
    } else if (table != nullptr && word == "res") {
      int n = static_cast<int>(qvfuzz::readNumber(rest, -50, 200, 0));
      int count = static_cast<int>(m.elements.size());
      if (!(m.capacity > count + n + 1) && failing != Failing::all) {
        m.capacity = count + n + 8;
        m.tailZero = true;
      }
      FUZZ_CHECK(UTTableReserve(table, n) == 0, trace);
    } else if (word == "vnew") {
      int n = static_cast<int>(qvfuzz::readNumber(rest, -2, 64, 2));
      SYFree(vector);
      vector = asWhileExiting([&] { return UTVectorNew(n); }, failing);
      m.vectorExists = failing != Failing::all;
      m.vectorCapacity = n < 1 ? 1 : n;
      m.entries.clear();
      if (!m.vectorExists)
        m.err += vectorFailure;
    } else if (vector != nullptr && (word == "vput" || word == "vgrow") &&
               m.vectorCapacity < maxVectorCapacity) {
      bool grow = word == "vgrow" ||
                  static_cast<int>(m.entries.size()) + 1 >= m.vectorCapacity;
      bool grown = true;
      if (grow) {
        void **end = nullptr;
        int capacity = m.vectorCapacity;
        int result = asWhileExiting(
            [&] { return UTVectorGrow(&vector, &end, &capacity); }, failing);
        grown = failing != Failing::all;
        FUZZ_CHECK(result == (grown ? 0 : -1), trace);
        if (grown) {
          m.vectorCapacity *= 2;
          FUZZ_CHECK(end == vector + m.entries.size(), trace);
        } else {
          m.err += vectorFailure;
        }
        FUZZ_CHECK(capacity == m.vectorCapacity, trace);
      }
      if (word == "vput" && static_cast<int>(m.entries.size()) + 1 < m.vectorCapacity) {
        void *entry = &marks[static_cast<unsigned char>(rest.empty() ? 0 : rest[0])];
        vector[m.entries.size()] = entry;
        vector[m.entries.size() + 1] = nullptr;
        m.entries.push_back(entry);
      }
    }
    finish(trace);
  }

  void finish(const std::string &trace) {
    qvfuzz::planHeap({});
    checkTable(model, table, trace);
    checkVector(model, vector, trace);
  }

  // The element an operation passes: rest ("#J") names element J of the
  // table itself, passed where it lies, its value before the operation
  // being what the table must hold; any other rest is an element from
  // outside, passed as a copy.  False when the table has no element J.
  static bool ownElement(const Model &m, const UTTable *table, const std::string &rest,
                         const void **source, std::string *bytes) {
    *source = bytes->data();
    if (rest.empty() || rest[0] != '#')
      return true;
    if (m.elements.empty())
      return false;
    size_t j = static_cast<size_t>(qvfuzz::readNumber(rest.substr(1), 0, 1000, 0)) %
               m.elements.size();
    *bytes = m.elements[j];
    *source = table->begin + j * static_cast<size_t>(m.size);
    return true;
  }
};

} // namespace

// Once, before the first input (libFuzzer's, or the replay's, start-up).
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  qvfuzz::installHeap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  size_t blocksBefore = qvfuzz::liveBlocks();
  Run run;
  qvfuzz::CapturedStreams streams;
  Failing failing = Failing::none;
  size_t operations = 0;
  for (const std::string &line : qvfuzz::splitLines(data, size)) {
    if (operations++ >= maxOperations)
      break;
    std::string text = qvfuzz::cText(line);
    if (text == "fail" || text == "failall") {
      failing = text == "fail" ? Failing::first : Failing::all;
      continue;
    }
    run.operate(text, failing);
    failing = Failing::none;
  }
  streams.stop();
  FUZZ_CHECK(streams.err() == run.model.err, "standard error " + shown(streams.err()));
  UTTableFree(&run.table);
  SYFree(run.vector);
  FUZZ_CHECK(qvfuzz::liveBlocks() == blocksBefore, "blocks left behind");
  return 0;
}
