// Ratios between benchmarks of one run: ours against a peer measured
// alongside, printed after all benchmarks with the goal beside them.
#pragma once

// "ours" and "peer" are benchmark names as reported (with arguments, e.g.
// "BM_X/grid:0"). faster: the goal is peer time / our time >= goal; else
// our time / peer time <= goal (a bound, such as "within 1.1x").
struct BenchRatio {
  const char* label;
  const char* ours;
  const char* peer;
  bool faster;
  double goal;
};

// Registers at static initialisation; returns true so it can initialise a
// file-level constant.
bool bench_ratio(const BenchRatio& ratio);
