// Converting drawings side by side, each in a process of its own, so that a
// drawing that crashes the conversion or hangs (ended after the timeout)
// fails alone, with its reason, and the others go on. Each output is made by
// the single conversion's own code, in a process of its own.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/archive.h"

struct ArchiveJobs {
  std::string outdir;    // absolute, existing
  std::string work;      // a folder of this run's own for staging, absolute, existing
  unsigned outputs = 0;  // the set of ARCHIVE_OUTPUTS to make
  int parallel = 1;      // drawings at once
  double timeout = 60;   // seconds a drawing may take
};

// Converts drawings[i] for each i of todo into outcomes[i] (which keep their
// stamps), telling done(i) as each one ends and tick() now and then.
void run_archive_jobs(const ArchiveJobs& jobs, const std::vector<ArchiveDrawing>& drawings,
                      const std::vector<size_t>& todo, std::vector<ArchiveOutcome>* outcomes,
                      const std::function<void(size_t)>& done, const std::function<void()>& tick);
