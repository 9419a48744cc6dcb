"""Figures of the browser edition, measured in headless Chromium: the size
of what the page downloads (compressed as a web server sends it), the time
from navigation to the title screen awaiting input, and the processor time
of the whole browser while the editor waits in a pick.

usage: web_figures.py BUILD-WEB [--rounds N] [--idle-seconds S]
"""
import argparse
import gzip
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
import browser  # noqa: E402

PAGE_FILES = ['index.html', 'page.js', 'page.css', 'velmora.js', 'velmora.wasm', 'velmora.data']
TICKS = os.sysconf('SC_CLK_TCK')


def download_size(site):
    total_raw = total_gzip = 0
    for name in PAGE_FILES:
        with open(os.path.join(site, name), 'rb') as f:
            data = f.read()
        total_raw += len(data)
        total_gzip += len(gzip.compress(data, 9))
    return total_raw, total_gzip


def ready_time(page):
    return page.driver.execute_script(
        'const e = performance.getEntriesByName("velmora-ready"); return e.length ? e[0].startTime : null;')


def descendants(pid):
    """pid and every process below it."""
    children = {}
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open('/proc/%s/stat' % entry) as f:
                fields = f.read().rsplit(')', 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except OSError:
            continue
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            with open('/proc/%d/stat' % pid) as f:
                fields = f.read().rsplit(')', 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            continue
    return total / TICKS


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('site')
    parser.add_argument('--rounds', type=int, default=10)
    parser.add_argument('--idle-seconds', type=float, default=20)
    arguments = parser.parse_args()

    raw, compressed = download_size(arguments.site)
    print('download: %.0f kB, %.0f kB compressed (gzip -9)' % (raw / 1000, compressed / 1000))

    server = browser.Server(arguments.site)
    try:
        first, again = [], []
        for _ in range(arguments.rounds):
            page = browser.Browser()
            try:
                page.open(server.url)
                first.append(ready_time(page))   # first start: the library goes into fresh storage
                page.driver.refresh()
                page.wait_ready()
                again.append(ready_time(page))   # later starts: the folder comes from storage
            finally:
                page.close()
        print('navigation to the title screen: first start median %.0f ms (max %.0f), later starts median %.0f ms '
              '(max %.0f), %d rounds' % (statistics.median(first), max(first), statistics.median(again), max(again),
                                         arguments.rounds))

        # The same browser with an empty page, for comparison.
        page = browser.Browser()
        try:
            page.driver.get('about:blank')
            time.sleep(2)
            pids = descendants(page.driver.service.process.pid)
            start_cpu, start = cpu_seconds(pids), time.time()
            time.sleep(arguments.idle_seconds)
            print('the same browser on an empty page: %.2f %% of one core'
                  % (100 * (cpu_seconds(pids) - start_cpu) / (time.time() - start)))
        finally:
            page.close()

        page = browser.Browser()
        try:
            page.open(server.url)
            assert page.feed('key Space\nmenu Entities > Draw > Line\nwclick 1 1\n') is None
            time.sleep(2)  # storage sync and first paints done
            pids = descendants(page.driver.service.process.pid)
            start_cpu, start = cpu_seconds(pids), time.time()
            time.sleep(arguments.idle_seconds)
            used = cpu_seconds(pids) - start_cpu
            wall = time.time() - start
            print('idle in a pick (rubber line waiting for its end): %.2f %% of one core, whole browser, over %.0f s'
                  % (100 * used / wall, wall))
        finally:
            page.close()
    finally:
        server.close()


if __name__ == '__main__':
    main()
