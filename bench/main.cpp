// The benchmark program: every benchmark, then the ratios against the peers
// measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ratios.h"

namespace {

// Built on first use, because bench_ratio is called during static initialisation, when a
// file-level list might not exist yet.
std::vector<BenchRatio>& ratios() {
  static std::vector<BenchRatio> list;
  return list;
}

// The console's report, keeping each benchmark's time per iteration (the
// median when repeated).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> seconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      // An aggregate's full name ends in "_median"; run_name leaves that off, so the median
      // replaces the single repetitions stored under the plain name.
      const std::string name = run.run_type == Run::RT_Aggregate ? run.run_name.str() : run.benchmark_name();
      // The adjusted time is in the run's own unit; dividing brings all to seconds, so 250 us
      // becomes 0.00025 and different units compare.
      seconds[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

bool bench_ratio(const BenchRatio& ratio) {
  ratios().push_back(ratio);
  return true;
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bool header = false;
  for (const BenchRatio& r : ratios()) {
    auto ours = reporter.seconds.find(r.ours), peer = reporter.seconds.find(r.peer);
    // A benchmark that was filtered out or failed has no entry, and its ratio is skipped; the zero
    // checks guard the divisions.
    if (ours == reporter.seconds.end() || peer == reporter.seconds.end() || ours->second <= 0 || peer->second <= 0)
      continue;
    if (!header) {
      std::printf("\nRatios in this run:\n");
      header = true;
    }
    if (r.faster) {
      // With the peer at 6 ms and ours at 2 ms, x is 3.00, which meets a goal of 2.
      const double x = peer->second / ours->second;
      std::printf("  %-58s %8.2fx faster  (goal >= %.2fx) %s\n", r.label, x, r.goal, x >= r.goal ? "met" : "NOT MET");
    } else {
      const double x = ours->second / peer->second;
      std::printf("  %-58s %8.2fx the time (goal <= %.2fx) %s\n", r.label, x, r.goal, x <= r.goal ? "met" : "NOT MET");
    }
  }
  benchmark::Shutdown();
  // A missed goal is only printed and does not change the exit status.
  return 0;
}
