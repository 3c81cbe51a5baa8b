/* runtime_bench.cpp - sorted insertion into a table and the option scan,
 * beside what a C or C++ programmer would use instead: a sorted
 * std::vector, and the C library's getopt. */
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "quorvel/locator.h"
#include "quorvel/uttables.h"
#include "side_by_side.h"

namespace qvbench {
namespace {

/* count distinct keys in a fixed shuffled order. */
std::vector<int> shuffledKeys(int count) {
  std::vector<int> keys(static_cast<size_t>(count));
  for (int i = 0; i < count; i++)
    keys[static_cast<size_t>(i)] = i;
  unsigned state = 12345;
  for (int i = count - 1; i > 0; i--) {
    state = state * 1103515245u + 12345u;
    std::swap(keys[static_cast<size_t>(i)], keys[(state >> 8) % static_cast<unsigned>(i + 1)]);
  }
  return keys;
}

int compareInts(const void *element, const void *existing) {
  int a = *static_cast<const int *>(element), b = *static_cast<const int *>(existing);
  return (a > b) - (a < b);
}

/* Both tables start with room for 16 elements. */
void registerInsertSorted(const char *caseName, int count) {
  std::vector<int> keys = shuffledKeys(count);
  addPair(
      "UTTableInsertSorted", caseName, "vector.insert(upper_bound(...))",
      [keys](benchmark::State &state) {
        for (auto _ : state) {
          UTTable *table = UTTableNew(sizeof(int), 16);
          for (int key : keys)
            UTTableInsertSorted(table, &key, compareInts);
          benchmark::DoNotOptimize(table->begin);
          UTTableFree(&table);
        }
        state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
      },
      [keys](benchmark::State &state) {
        for (auto _ : state) {
          std::vector<int> table;
          table.reserve(16);
          for (int key : keys)
            table.insert(std::upper_bound(table.begin(), table.end(), key), key);
          benchmark::DoNotOptimize(table.data());
        }
        state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
      });
}

/* Every call scans a fresh copy of the vector, since both scans change it:
 * OPScan empties and compacts slots, getopt moves options to the front. */
void registerScan(const char *caseName, std::vector<const char *> arguments) {
  addPair(
      "OPScan", caseName, "getopt(argc, argv, \"ts\")",
      [arguments](benchmark::State &state) {
        std::vector<char *> argv(arguments.size());
        for (auto _ : state) {
          for (size_t i = 0; i < arguments.size(); i++)
            argv[i] = const_cast<char *>(arguments[i]);
          int argc = static_cast<int>(argv.size()), position = 1, option, tools = 0;
          while ((option = OPScan(&argc, argv.data(), OptionNames, nullptr, &position)) != -1)
            tools += option == 0;
          benchmark::DoNotOptimize(tools);
          benchmark::DoNotOptimize(argc);
        }
      },
      [arguments](benchmark::State &state) {
        std::vector<char *> argv(arguments.size());
        opterr = 0;
        for (auto _ : state) {
          for (size_t i = 0; i < arguments.size(); i++)
            argv[i] = const_cast<char *>(arguments[i]);
          int option, tools = 0;
          optind = 0; /* a full restart, permutation state included */
          while ((option = getopt(static_cast<int>(argv.size()), argv.data(), "ts")) != -1)
            tools += option == 't';
          benchmark::DoNotOptimize(tools);
          benchmark::DoNotOptimize(optind);
        }
      });
}

} // namespace

void registerRuntimePairs() {
  registerInsertSorted("20", 20);
  registerInsertSorted("200", 200);
  registerScan("tool", {"basefind", "-t", "bin"});
  registerScan("mixed", {"prog", "-s", "one", "two", "-t", "three", "-x", "four",
                         "-", "five", "six", "-t"});
}

} // namespace qvbench
