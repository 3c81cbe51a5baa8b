/* side_by_side.cpp - the entry of qvbench: registers the pairs, runs them
 * as Google Benchmark does, then prints each pair on one line with the
 * ratio std/quorvel (above 1 means ours is faster). */
#include "side_by_side.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace qvbench {
namespace {

struct Pair {
  std::string operation, caseName, equivalent;
};

std::vector<Pair> &pairs() {
  static std::vector<Pair> all;
  return all;
}

/* The console report, and the time of every run kept by name; with
 * repetitions the median stands for the run. */
class SideBySideReporter : public benchmark::ConsoleReporter {
public:
  explicit SideBySideReporter(OutputOptions options) : ConsoleReporter(options) {}

  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      if (run.error_occurred)
        continue;
      std::string name = run.run_name.str();
      bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Iteration && medians_.count(name) == 0)
        times_[name] = toNanoseconds(run);
      else if (median) {
        times_[name] = toNanoseconds(run);
        medians_[name] = true;
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    printf("\n%-20s %-10s %-34s %10s %10s %8s\n", "operation", "case",
           "std equivalent", "quorvel ns", "std ns", "std/ours");
    for (const Pair &pair : pairs()) {
      std::string key = pair.operation + "/" + pair.caseName;
      auto ours = times_.find(key + "/quorvel"), theirs = times_.find(key + "/std");
      if (ours == times_.end() || theirs == times_.end())
        continue; /* filtered out */
      printf("%-20s %-10s %-34s %10.1f %10.1f %7.1fx\n", pair.operation.c_str(),
             pair.caseName.c_str(), pair.equivalent.c_str(), ours->second,
             theirs->second, theirs->second / ours->second);
    }
  }

private:
  static double toNanoseconds(const Run &run) {
    double scale = run.time_unit == benchmark::kSecond        ? 1e9
                   : run.time_unit == benchmark::kMillisecond ? 1e6
                   : run.time_unit == benchmark::kMicrosecond ? 1e3
                                                              : 1;
    return run.GetAdjustedRealTime() * scale;
  }

  std::map<std::string, double> times_;
  std::map<std::string, bool> medians_;
};

/* Colour as the console reporter would choose it: on a terminal, unless
 * --benchmark_color says no. */
benchmark::ConsoleReporter::OutputOptions outputOptions(int argc, char **argv) {
  bool color = isatty(fileno(stdout)) != 0;
  for (int i = 1; i < argc; i++) {
    std::string argument = argv[i];
    if (argument.rfind("--benchmark_color=", 0) == 0) {
      std::string value = argument.substr(strlen("--benchmark_color="));
      color = value == "true" || value == "yes" || value == "1" ||
              (value == "auto" && color);
    }
  }
  return color ? benchmark::ConsoleReporter::OO_ColorTabular
               : benchmark::ConsoleReporter::OO_Tabular;
}

} // namespace

void addPair(const char *operation, const char *caseName,
             const char *equivalent, Body ours, Body standard) {
  pairs().push_back({operation, caseName, equivalent});
  std::string key = std::string(operation) + "/" + caseName;
  benchmark::RegisterBenchmark((key + "/quorvel").c_str(), ours);
  benchmark::RegisterBenchmark((key + "/std").c_str(), standard);
}

} // namespace qvbench

int main(int argc, char **argv) {
  qvbench::registerPathPairs();
  qvbench::registerRuntimePairs();
  qvbench::SideBySideReporter reporter(qvbench::outputOptions(argc, argv));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
