/* side_by_side.h - benchmarks of the runtime layer registered in pairs: one
 * of ours and the standard library's nearest equivalent on the same input,
 * printed together at the end of a run with the ratio between them. */
#ifndef QUORVEL_BENCH_SIDE_BY_SIDE_H
#define QUORVEL_BENCH_SIDE_BY_SIDE_H

#include <benchmark/benchmark.h>

#include <functional>

namespace qvbench {

using Body = std::function<void(benchmark::State &)>;

/* Registers "<operation>/<caseName>/quorvel" and "<operation>/<caseName>/std";
 * equivalent names the standard operation used for the second. */
void addPair(const char *operation, const char *caseName,
             const char *equivalent, Body ours, Body standard);

void registerPathPairs();    /* paths_bench.cpp */
void registerRuntimePairs(); /* runtime_bench.cpp */

} // namespace qvbench

#endif
