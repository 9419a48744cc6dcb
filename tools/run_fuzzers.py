#!/usr/bin/env python3
"""Runs every fuzz target of a fuzz build side by side and reports the
processor time each one used and the size of its grown corpus.

  tools/run_fuzzers.py BUILD_DIR SECONDS [WORKERS [TARGET...]]

Each target starts from its committed seeds (tests/fuzz/corpus_NAME) and
grows a working corpus under BUILD_DIR/fuzz-work/NAME, so the seeds in the
repository only change when someone copies chosen inputs back. A crash
leaves its input in BUILD_DIR/fuzz-work/NAME-crash-*.
"""
import os
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TARGETS = {
    "fuzz_schematic": "corpus_schematic",
    "fuzz_symbol_file": "corpus_symbol",
    "fuzz_definition_file": "corpus_definition",
    "fuzz_plot_file": "corpus_plot",
    "fuzz_regenerate": "corpus_regenerate",
}


def corpus_figures(folder):
    files = [os.path.join(folder, f) for f in os.listdir(folder)]
    return len(files), sum(os.path.getsize(f) for f in files)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    build, seconds = sys.argv[1], int(sys.argv[2])
    workers = int(sys.argv[3]) if len(sys.argv) > 3 else 2
    chosen = sys.argv[4:] or list(TARGETS)
    work = os.path.join(build, "fuzz-work")
    os.makedirs(work, exist_ok=True)
    running = {}
    for target in chosen:
        seeds = TARGETS[target]
        corpus = os.path.join(work, target)
        os.makedirs(corpus, exist_ok=True)
        log = open(os.path.join(work, target + ".log"), "w")
        command = [
            os.path.join(build, target), corpus, os.path.join(ROOT, "tests", "fuzz", seeds),
            "-fork=%d" % workers, "-max_total_time=%d" % seconds, "-timeout=25", "-rss_limit_mb=1500",
            "-artifact_prefix=" + os.path.join(work, target + "-"), "-ignore_crashes=0",
        ]
        # Niced, so that building and testing beside the run keep their pace.
        running[target] = subprocess.Popen(["nice", "-n", "19"] + command, stdout=log, stderr=log)
    start = time.time()
    failed = []
    for target, process in running.items():
        # The target's usage includes the workers it forked and waited for.
        _, status, usage = os.wait4(process.pid, 0)
        code = os.waitstatus_to_exitcode(status)
        used = usage.ru_utime + usage.ru_stime
        count, size = corpus_figures(os.path.join(work, target))
        print("%-22s exit %d  cpu %7.0f s  corpus %5d files %9d bytes" % (target, code, used, count, size), flush=True)
        if code != 0:
            failed.append(target)
    print("wall %.0f s" % (time.time() - start))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
