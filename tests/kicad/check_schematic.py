#!/usr/bin/python3
"""Checks the schematic of velmora export-kicad with KiCad 6's own schematic
editor, which has no scripting: it is run in its window on a virtual screen
and driven with xdotool. For each drawing: the schematic loads; KiCad's own
netlist of it has exactly the nets (pin sets of two or more pins) of the
exported NAME.net; its electrical rules check reports nothing but
unconnected pins.

usage: check_schematic.py --velmora BUILD/velmora [--picture OUT.png] SCHEMATIC...
With no schematic, the starter library's example, the drawings of
tests/formats/fixtures/kicad_cases and those of check_kicad.py. --picture keeps the editor's window
with the first schematic loaded.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

# The board check's reader of the files as written, and its drawings.
from check_kicad import children, sexpr
import check_kicad

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCREEN = (1600, 1000)

# Places on the screen of the editor's menus and dialogs at the size above
# (the window opens at the top left, the dialogs centred on it).
FILE_MENU = (18, 11)
EXPORT_ENTRY = (52, 214)
NETLIST_ENTRY = (420, 240)
EXPORT_NETLIST_BUTTON = (849, 532)
INSPECT_MENU = (210, 11)
ERC_ENTRY = (288, 37)
RUN_ERC_BUTTON = (952, 538)
SAVE_REPORT_BUTTON = (952, 484)


def net_pin_sets(path):
    tree = sexpr(open(path, encoding="utf-8").read())
    sets = set()
    for net in children(children(tree, "nets")[0], "net"):
        pins = frozenset((children(n, "ref")[0][1], children(n, "pin")[0][1]) for n in children(net, "node"))
        if len(pins) >= 2:
            sets.add(pins)
    return sets


class Screen:
    def __init__(self, work):
        # Xvfb takes a free display itself and says which.
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % SCREEN],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as said:
            self.display = ":" + said.readline().strip()
        self.env = dict(os.environ, DISPLAY=self.display, HOME=os.path.join(work, "home"))
        config = os.path.join(work, "home", ".config", "kicad", "6.0")
        os.makedirs(config)
        # Empty global tables: the project's own name its libraries.
        with open(os.path.join(config, "sym-lib-table"), "w") as f:
            f.write("(sym_lib_table\n)\n")
        with open(os.path.join(config, "fp-lib-table"), "w") as f:
            f.write("(fp_lib_table\n)\n")
        time.sleep(1)

    def xdotool(self, *words):
        return subprocess.run(["xdotool"] + [str(w) for w in words], env=self.env, capture_output=True,
                              text=True).stdout

    def window_names(self):
        return self.xdotool("search", "--name", "", "getwindowname", "%@").split("\n")

    def wait_for(self, pattern, seconds=60):
        end = time.time() + seconds
        while time.time() < end:
            if any(re.search(pattern, n) for n in self.window_names()):
                return True
            time.sleep(0.5)
        return False

    def click(self, place, pause=1.5):
        self.xdotool("mousemove", place[0], place[1], "click", "1")
        time.sleep(pause)

    def save_as(self, path):
        time.sleep(2)
        self.xdotool("key", "ctrl+a")
        self.xdotool("type", "--delay", "20", path)
        self.xdotool("key", "Return")

    @staticmethod
    def wait_for_file(path, seconds=120):
        """True once the file is there and has stopped growing."""
        end, size = time.time() + seconds, -1
        while time.time() < end:
            now = os.path.getsize(path) if os.path.exists(path) else -1
            if now > 0 and now == size:
                return True
            size = now
            time.sleep(1)
        return False

    def shot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env, check=False)

    def close(self):
        self.xvfb.terminate()
        self.xvfb.wait()


def check_project(screen, project, name, picture):
    """The failures found for the project folder's NAME.kicad_sch."""
    failures = []
    editor = subprocess.Popen(["eeschema", os.path.join(project, name + ".kicad_sch")], env=screen.env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if screen.wait_for("Configure KiCad Settings Path", 20):
            time.sleep(1)
            screen.xdotool("key", "Return")
        if not screen.wait_for(re.escape(name) + r" .*Schematic Editor"):
            screen.shot(os.path.join(project, "failed-load.png"))
            return ["%s: the schematic editor did not open it (%s)" % (name, [n for n in screen.window_names() if n])]
        time.sleep(3)
        if picture:
            screen.xdotool("key", "ctrl+Home")  # zoom to the drawing
            screen.xdotool("mousemove", SCREEN[0] - 10, SCREEN[1] - 10)  # no cursor over it
            time.sleep(2)
            screen.shot(picture)
        kicad_net = os.path.join(project, "kicad-netlist.net")
        screen.click(FILE_MENU, 1)
        screen.xdotool("mousemove", EXPORT_ENTRY[0], EXPORT_ENTRY[1])
        time.sleep(1)
        screen.xdotool("mousemove", NETLIST_ENTRY[0], EXPORT_ENTRY[1])
        screen.click(NETLIST_ENTRY, 2)
        screen.click(EXPORT_NETLIST_BUTTON, 1)
        screen.save_as(kicad_net)
        if not screen.wait_for_file(kicad_net):
            screen.shot(os.path.join(project, "failed-netlist.png"))
            return ["%s: KiCad wrote no netlist" % name]
        expected = net_pin_sets(os.path.join(project, name + ".net"))
        found = net_pin_sets(kicad_net)
        for pins in expected - found:
            failures.append("%s: net %s is not KiCad's" % (name, sorted(pins)))
        for pins in found - expected:
            failures.append("%s: KiCad finds the net %s" % (name, sorted(pins)))
        report = os.path.join(project, "erc.rpt")
        screen.click(INSPECT_MENU, 1)
        screen.click(ERC_ENTRY, 3)
        screen.click(RUN_ERC_BUTTON, 5 + os.path.getsize(os.path.join(project, name + ".kicad_sch")) // 200000)
        screen.click(SAVE_REPORT_BUTTON, 1)
        screen.save_as(report)
        if not screen.wait_for_file(report):
            return failures + ["%s: no rules check report" % name]
        kinds = re.findall(r"^\[(\w+)\]", open(report, encoding="utf-8").read(), re.M)
        for kind in sorted(set(kinds) - {"pin_not_connected"}):
            failures.append("%s: the rules check reports %s" % (name, kind))
    finally:
        editor.terminate()
        try:
            editor.wait(10)
        except subprocess.TimeoutExpired:
            editor.kill()
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--velmora", required=True)
    parser.add_argument("--picture")
    parser.add_argument("schematics", nargs="*")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="velmora-kicad-sch-")
    schematics = args.schematics
    if not schematics:
        # The example, and the awkward drawings beside the starter library's
        # definition files (one of them names a file that is not there).
        cases = os.path.join(work, "cases")
        shutil.copytree(os.path.join(ROOT, "tests", "formats", "fixtures", "kicad_cases"), cases)
        shutil.copytree(os.path.join(ROOT, "library", "defiles"), os.path.join(cases, "defiles"))
        schematics = [os.path.join(ROOT, "library", "EXAMPLE.SCH")] + sorted(
            os.path.join(cases, n) for n in os.listdir(cases) if n.endswith(".SCH"))
        # And the board check's drawings: every starter part, odd names, a
        # name that is a variable.
        schematics += [check_kicad.starter_parts_schematic(work), check_kicad.odd_names_schematic(work),
                       check_kicad.variable_name_schematic(work)]
    screen = Screen(work)
    failures = []
    try:
        for i, path in enumerate(schematics):
            project = os.path.join(work, "p%d" % i)
            done = subprocess.run([os.path.abspath(args.velmora), "export-kicad", os.path.abspath(path), project],
                                  capture_output=True, text=True)
            sys.stderr.write(done.stderr)
            if done.returncode != 0:
                failures.append("%s: the export failed" % path)
                continue
            # The project's name, where the export had to change the schematic's.
            name = [f[:-len(".kicad_sch")] for f in os.listdir(project) if f.endswith(".kicad_sch")][0]
            found = check_project(screen, project, name, args.picture if i == 0 else None)
            failures += found
            print("%s: %s" % (path, "ok" if not found else "%d failures" % len(found)))
    finally:
        screen.close()
    for f in failures:
        print("FAIL: " + f)
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    else:
        print("kept: " + work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
