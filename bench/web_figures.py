"""Figures of the browser edition, measured in headless Chromium: the size
of what the page downloads (compressed as a web server sends it), the time
from navigation to the title screen awaiting input, and the processor time
of the whole browser while the editor waits in a pick, and regeneration of
the full benchmark drawing in the page against the desktop build in the same
run (the same script: the drawing loaded, then Regenerate chosen again and
again; what loading costs is taken away on both sides).

usage: web_figures.py BUILD-WEB [--rounds N] [--idle-seconds S]
                      [--velmora DESKTOP-VELMORA --full-drawing-script SCRIPT]
"""
import argparse
import gzip
import os
import statistics
import subprocess
import shutil
import tempfile
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
import browser  # noqa: E402

LOAD_FULL = 'key Space\nmenu File > Load Diagram\ntype full\nkey Enter\nkey y\n'
REGENERATE = 'menu Entities > Regenerate\n'
REGENERATIONS = 40
TICKS = os.sysconf('SC_CLK_TCK')


def download_size(site):
    total_raw = total_gzip = 0
    # Every file of the page, as the build lists them.
    with open(os.path.join(site, 'page-files.txt')) as f:
        names = [line.strip() for line in f if line.strip()]
    for name in names:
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


def desktop_seconds(velmora, folder, script):
    path = os.path.join(folder, 'script.txt')
    with open(path, 'w') as f:
        f.write(script)
    start = time.perf_counter()
    subprocess.run([velmora, '--script', path], cwd=folder, check=True, capture_output=True, timeout=300)
    return time.perf_counter() - start


def regeneration_ratio(server, velmora, drawing_script, rounds):
    """Median ms a regeneration in the page and on the desktop, rounds interleaved."""
    folder = tempfile.mkdtemp(prefix='velmora-bench-web-')
    try:
        full = os.path.join(folder, 'FULL.SCH')
        subprocess.run([sys.executable, drawing_script, full], check=True)
        with open(full, 'rb') as f:
            drawing = f.read()
        page = browser.Browser()
        try:
            page.open(server.url)
            page.write_file('FULL.SCH', drawing)
            assert page.feed(LOAD_FULL) is None
            on_page, on_desktop = [], []
            for _ in range(rounds):
                ms = page.driver.execute_async_script(
                    'const done = arguments[arguments.length - 1], start = performance.now();'
                    'window.velmora.feed(arguments[0]).then(() => done(performance.now() - start));',
                    REGENERATE * REGENERATIONS)
                on_page.append(ms / REGENERATIONS)
                both = desktop_seconds(velmora, folder, LOAD_FULL + REGENERATE * REGENERATIONS)
                load = desktop_seconds(velmora, folder, LOAD_FULL)
                on_desktop.append((both - load) * 1000 / REGENERATIONS)
        finally:
            page.close()
        return statistics.median(on_page), statistics.median(on_desktop)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('site')
    parser.add_argument('--rounds', type=int, default=10)
    parser.add_argument('--idle-seconds', type=float, default=20)
    parser.add_argument('--velmora', help='the desktop program, for the regeneration ratio')
    parser.add_argument('--full-drawing-script', help='the script that writes the full benchmark drawing')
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

        if arguments.velmora and arguments.full_drawing_script:
            page_ms, desktop_ms = regeneration_ratio(server, os.path.abspath(arguments.velmora),
                                                     os.path.abspath(arguments.full_drawing_script),
                                                     arguments.rounds)
            print('regeneration of the full drawing (Entities > Regenerate, %d a round): page %.2f ms, desktop '
                  '%.2f ms (velmora --script, same run), medians of %d rounds: ratio %.2f'
                  % (REGENERATIONS, page_ms, desktop_ms, arguments.rounds, page_ms / desktop_ms))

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
