/* scaling_bench.cpp - how the installation search and the operations that
 * take many items grow with their input.
 *
 * Sections: the installation search (time and file-status probes against
 * "PATH" length and walk depth, on a real tree in a temporary directory);
 * the option scan and compaction against the argument count; sorted
 * insertion against the table's size.  Each family fits its times to O(N)
 * (the BigO and RMS lines of the report).
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/platform.h"
#include "quorvel/locator.h"
#include "quorvel/paths.h"
#include "quorvel/uttables.h"

namespace {

/* ---- The installation search ------------------------------------------ */

constexpr int maxPathEntries = 8000;
constexpr int maxDepth = 200;

unsigned long probeCount; /* file-status queries since the last reset */
const char *onlyFile;     /* the one path that exists, without the disk */

int countingFileMode(const char *path, unsigned *mode) {
  probeCount++;
  return PLDefault.fileMode(path, mode);
}

/* A probe asks for the mode alone, or with the file's identity and owner. */
int countingFileStatus(const char *path, unsigned *mode, PLFileIdentity *id, PLOwner *owner) {
  probeCount++;
  return PLDefault.fileStatus(path, mode, id, owner);
}

/* The locator's own share of a probe: no system call; only onlyFile is
 * there, as an executable regular file of the system's. */
int textOnlyFileMode(const char *path, unsigned *mode) {
  probeCount++;
  if (strcmp(path, onlyFile) != 0)
    return -1;
  *mode = PL_REGULAR | 0755;
  return 0;
}

PLFileIdentity locatorIdentity; /* the tree's locator, taken for the running program */

int textOnlyFileStatus(const char *path, unsigned *mode, PLFileIdentity *id, PLOwner *owner) {
  if (textOnlyFileMode(path, mode) != 0)
    return -1;
  *id = locatorIdentity;
  if (owner != nullptr)
    *owner = PLOwner{};
  return owner != nullptr ? PLDefault.effectiveOwner(owner) : 0;
}

/* An installation in a fresh temporary directory with a short name, so that
 * a program 200 levels deep still fits the locator's 512-byte search:
 *   R/tools/pcb/bin/basefind.exe        the locator
 *   R/tools/pcb/bin/d/d/.../d           maxDepth levels below bin
 *   R/p/0 .. R/p/7998                   empty directories for "PATH"
 * The benchmarks work in R, whatever folder they were started in, and R is
 * removed at exit, with no command of "PATH" (which a benchmark sets). */
struct Tree {
  std::string root;

  Tree() {
    char pattern[] = "/tmp/qvXXXXXX";
    if (mkdtemp(pattern) == nullptr)
      abort();
    root = pattern;
    for (const char *dir : {"/tools", "/tools/pcb", "/tools/pcb/bin", "/p"})
      makeDir(root + dir);
    std::string locator = bin() + "/basefind.exe";
    FILE *file = fopen(locator.c_str(), "w");
    if (file == nullptr || fclose(file) != 0 || chmod(locator.c_str(), 0755) != 0)
      abort();
    std::string deep = bin();
    for (int i = 0; i < maxDepth; i++)
      makeDir(deep += "/d");
    for (int i = 0; i < maxPathEntries - 1; i++)
      makeDir(entry(i));
    if (chdir(root.c_str()) != 0)
      abort();
  }

  ~Tree() {
    std::error_code error;
    std::filesystem::remove_all(root, error);
    if (error)
      fprintf(stderr, "could not remove %s: %s\n", root.c_str(), error.message().c_str());
  }

  std::string bin() const { return root + "/tools/pcb/bin"; }
  std::string entry(int i) const { return root + "/p/" + std::to_string(i); }

  static void makeDir(const std::string &path) {
    if (mkdir(path.c_str(), 0755) != 0)
      abort();
  }
};

const Tree &tree() {
  static Tree made;
  return made;
}

/* The running program, as the search sees it, is the tree's locator: a
 * bare name found in "PATH" is then the running program, and the search
 * measured is the one the tool makes. */
int locatorAsProgram(PLFileIdentity *id) {
  *id = locatorIdentity;
  return 0;
}

/* Locates the installation once per iteration (INLocate, which leaves the
 * process-wide values alone, so a run is like any other), counting its
 * probes; with withDisk false no probe reaches the system. */
void measureRegistration(benchmark::State &state, const char *program, int64_t n,
                         bool withDisk) {
  std::string locator = tree().bin() + "/basefind.exe";
  onlyFile = locator.c_str();
  if (PLDefault.fileIdentity(locator.c_str(), &locatorIdentity) != 0)
    abort();
  PL.fileMode = withDisk ? countingFileMode : textOnlyFileMode;
  PL.fileStatus = withDisk ? countingFileStatus : textOnlyFileStatus;
  PL.programIdentity = locatorAsProgram;
  probeCount = 0;
  INInstallation found;
  for (auto _ : state) {
    if (INLocate(program, &found) != 0) {
      state.SkipWithError("the search found no installation");
      break;
    }
    benchmark::DoNotOptimize(found.root);
  }
  PL = PLDefault;
  double probes = static_cast<double>(probeCount);
  state.counters["probes"] = probes / static_cast<double>(state.iterations());
  /* Seconds per probe: the whole time spread over every probe made. */
  state.counters["per_probe"] =
      benchmark::Counter(probes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetComplexityN(n);
}

/* Started by the bare name basefind.exe, found in the last of n "PATH"
 * entries: n probes along "PATH", then one beside the program.  The other
 * entries are n - 1 distinct empty directories, or one of them n - 1 times
 * (range(1) 0 or 1); with range(2) 0 no probe reaches the system. */
void PathLength(benchmark::State &state) {
  int n = static_cast<int>(state.range(0));
  bool distinct = state.range(1) == 0, withDisk = state.range(2) != 0;
  const Tree &made = tree();
  std::string path;
  for (int i = 0; i < n - 1; i++)
    path += made.entry(distinct ? i : 0) + PLPathListSeparator;
  path += made.bin();
  const char *saved = getenv("PATH");
  std::string previous = saved != nullptr ? saved : "";
  setenv("PATH", path.c_str(), 1);
  measureRegistration(state, "basefind.exe", n, withDisk);
  if (saved != nullptr)
    setenv("PATH", previous.c_str(), 1);
  else
    unsetenv("PATH");
}
BENCHMARK(PathLength)
    ->ArgNames({"entries", "repeated", "disk"})
    ->ArgsProduct({{10, 100, 1000, 8000}, {0}, {1}})
    ->UseRealTime()
    ->Complexity(benchmark::oN);
BENCHMARK(PathLength)
    ->ArgNames({"entries", "repeated", "disk"})
    ->ArgsProduct({{10, 100, 1000, 8000}, {1}, {1}})
    ->UseRealTime()
    ->Complexity(benchmark::oN);
BENCHMARK(PathLength)
    ->ArgNames({"entries", "repeated", "disk"})
    ->ArgsProduct({{10, 100, 1000, 8000}, {0}, {0}})
    ->UseRealTime()
    ->Complexity(benchmark::oN);

/* Started by the full path of a program depth levels below the locator's
 * directory: two probes at each level, then the locator is found in bin.
 * With range(1) 0 no probe reaches the system. */
void WalkDepth(benchmark::State &state) {
  int depth = static_cast<int>(state.range(0));
  std::string program = tree().bin();
  for (int i = 0; i < depth; i++)
    program += "/d";
  program += "/app.exe";
  measureRegistration(state, program.c_str(), depth, state.range(1) != 0);
}
BENCHMARK(WalkDepth)
    ->ArgNames({"depth", "disk"})
    ->ArgsProduct({{5, 50, 200}, {1}})
    ->UseRealTime()
    ->Complexity(benchmark::oN);
BENCHMARK(WalkDepth)
    ->ArgNames({"depth", "disk"})
    ->ArgsProduct({{5, 50, 200}, {0}})
    ->UseRealTime()
    ->Complexity(benchmark::oN);

/* ---- Options ------------------------------------------------------------ */

/* n arguments: every eighth is -t, every eighth (shifted) the unknown -x,
 * the rest plain words. */
std::vector<const char *> manyArguments(int64_t n) {
  std::vector<const char *> arguments{"prog"};
  for (int64_t i = 1; i < n; i++)
    arguments.push_back(i % 8 == 1 ? "-t" : i % 8 == 5 ? "-x" : "word");
  return arguments;
}

/* The whole scan, as the tool's main runs it, including the compaction
 * that ends it. */
void OPScanArguments(benchmark::State &state) {
  std::vector<const char *> arguments = manyArguments(state.range(0));
  std::vector<char *> argv(arguments.size());
  for (auto _ : state) {
    for (size_t i = 0; i < arguments.size(); i++)
      argv[i] = const_cast<char *>(arguments[i]);
    int argc = static_cast<int>(argv.size()), position = 1, found = 0;
    while (OPScan(&argc, argv.data(), OptionNames, nullptr, &position) != -1)
      found++;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(OPScanArguments)->RangeMultiplier(10)->Range(10, 100000)->Complexity(benchmark::oN);

/* Compaction of n slots of which every other one is empty. */
void OPCompactArguments(benchmark::State &state) {
  std::vector<char *> argv(static_cast<size_t>(state.range(0)));
  static char word[] = "word";
  for (auto _ : state) {
    for (size_t i = 0; i < argv.size(); i++)
      argv[i] = i % 2 == 0 ? word : nullptr;
    int argc = static_cast<int>(argv.size());
    benchmark::DoNotOptimize(OPCompact(&argc, argv.data()));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(OPCompactArguments)->RangeMultiplier(10)->Range(10, 100000)->Complexity(benchmark::oN);

/* ---- Sorted insertion ------------------------------------------------- */

int compareInts(const void *element, const void *existing) {
  int a = *static_cast<const int *>(element), b = *static_cast<const int *>(existing);
  return (a > b) - (a < b);
}

/* One insertion into a table of n elements (the even numbers 0..2n-2) at
 * its middle, then its removal, so that the table keeps its size: the walk
 * from the front passes n/2 elements and the move shifts n/2. */
void UTTableInsertSortedSize(benchmark::State &state) {
  int n = static_cast<int>(state.range(0));
  UTTable *table = UTTableNew(sizeof(int), n + 2);
  for (int i = 0; i < n; i++) {
    int key = 2 * i;
    UTTableAppend(table, &key);
  }
  int middle = n | 1; /* odd: never equal to a key */
  for (auto _ : state) {
    void *at = UTTableInsertSorted(table, &middle, compareInts);
    int index = static_cast<int>((static_cast<char *>(at) - table->begin) / static_cast<int>(sizeof(int)));
    UTTableDelete(table, index, 1);
  }
  UTTableFree(&table);
  state.SetComplexityN(n);
}
BENCHMARK(UTTableInsertSortedSize)->RangeMultiplier(8)->Range(16, 65536)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
