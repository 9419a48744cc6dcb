#!/usr/bin/python3
"""Checks velmora export-kicad with KiCad's own code (the pcbnew module of
KiCad 6): every footprint the netlist names loads from the project's library
and has its pads where the definition file puts them; the netlist goes into a
new board as the PCB editor's Import Netlist puts it (footprints by
reference, each pad its net), with no error; the board's nets are exactly the
groups of pins the connections join; the design-rule check finds nothing on
the starter library's parts; an export again into the project keeps the
board's setup that KiCad wrote into the project file.

usage: check_kicad.py --velmora BUILD/velmora [--picture OUT.svg]
Run from the repository root (the starter library is read from library/).
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import pcbnew

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LIBRARY = os.path.join(ROOT, "library")
CELL_MM = 1.27
failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text)


# --- The files as written, read independently of the program.

def sexpr(text):
    """The S-expression as nested lists of atoms (quoted strings unescaped)."""
    tokens = re.findall(r'\(|\)|"(?:[^"\\]|\\.)*"|[^\s()]+', text)
    stack = [[]]
    for t in tokens:
        if t == "(":
            stack.append([])
        elif t == ")":
            done = stack.pop()
            stack[-1].append(done)
        elif t.startswith('"'):
            stack[-1].append(re.sub(r"\\(.)", r"\1", t[1:-1]))
        else:
            stack[-1].append(t)
    return stack[0][0]


def children(node, token):
    return [c for c in node[1:] if isinstance(c, list) and c and c[0] == token]


def child(node, token):
    found = children(node, token)
    return found[0] if found else None


def read_netlist(path):
    tree = sexpr(open(path, encoding="utf-8").read())
    comps = {}
    for c in children(child(tree, "components"), "comp"):
        fp = child(c, "footprint")
        comps[child(c, "ref")[1]] = (child(c, "value")[1], fp[1] if fp else None)
    nets = []
    for n in children(child(tree, "nets"), "net"):
        nodes = [(child(x, "ref")[1], child(x, "pin")[1]) for x in children(n, "node")]
        nets.append((child(n, "name")[1], nodes))
    return tree, comps, nets


def read_schematic(path):
    """Components (name, designation, definition file, pins, pad code) and
    connections of a schematic file written by the program."""
    lines = [l.rstrip("\r\n") for l in open(path, encoding="latin-1")]
    pos = [2]

    def take():
        pos[0] += 1
        return lines[pos[0] - 1]

    count = int(take())
    parts = []
    for slot in range(count + 1):
        name, des, deff = take().strip(), take().strip(), take().strip()
        pins, pad = map(int, take().split())
        x1, y1 = map(float, take().split()[:2])
        for _ in range(int(take())):
            take()
        for _ in range(int(take())):
            take()
        for _ in range(int(take())):
            take(), take()
        if slot:
            parts.append((name, des, deff, pins, pad, (x1, y1)))
    connections = []
    for _ in range(int(take())):
        a, b = take().strip(), take().strip()
        pa, pb = map(int, take().split())
        for _ in range(int(take())):
            take()
        connections.append((a, pa, b, pb))
    return parts, connections


def read_definition(path):
    numbers = [int(w) for w in open(path).read().split()]
    count = numbers[5]
    return [(numbers[6 + 2 * i], numbers[7 + 2 * i]) for i in range(count)]


PAD_INCHES = [0.05, 0.06, 0.07, 0.08, 0.10, 0.12, 0.15]


def expected_groups(parts, connections):
    """The union of the connections' pin pairs, over the first component of
    each designation, leaving out connections to unknown designations or pins."""
    first = {}
    for p in parts:
        first.setdefault(p[1], p)
    parent = {}

    def root(x):
        while parent.setdefault(x, x) != x:
            x = parent[x]
        return x

    for a, pa, b, pb in connections:
        if a not in first or b not in first or not 1 <= pa <= first[a][3] or not 1 <= pb <= first[b][3]:
            continue
        parent[root((a, str(pa)))] = root((b, str(pb)))
    groups = {}
    for x in list(parent):
        groups.setdefault(root(x), set()).add(x)
    return sorted(sorted(g) for g in groups.values())


# --- KiCad's side.

def library_path(project):
    """The library's folder as KiCad expands the table's entry (its
    variables, ${KIPRJMOD} the project's folder)."""
    table = sexpr(open(os.path.join(project, "fp-lib-table")).read())
    for lib in children(table, "lib"):
        if child(lib, "name")[1] == "velmora":
            os.environ["KIPRJMOD"] = project
            path = pcbnew.ExpandEnvVarSubstitutions(child(lib, "uri")[1], None)
            if not os.path.isdir(path):
                fail("the table's library %s is no folder of the project" % path)
            return path
    fail("fp-lib-table has no library velmora")
    return None


def check_footprints(project, comps, parts, defiles):
    lib = library_path(project)
    by_des = {}
    for p in parts:
        by_des.setdefault(p[1], p)
    loaded = {}
    for ref, (value, footprint) in sorted(comps.items()):
        if footprint is None:
            continue
        nick, name = footprint.split(":", 1)
        if nick != "velmora":
            fail("%s: footprint %s not from the project's library" % (ref, footprint))
            continue
        fp = pcbnew.FootprintLoad(lib, name)
        if fp is None:
            fail("%s: footprint %s does not load" % (ref, footprint))
            continue
        loaded[ref] = name
        _, _, deff, pins, pad, _ = by_des[ref]
        cells = read_definition(os.path.join(defiles, deff))
        diameter = PAD_INCHES[pad] * 25.4
        pads = {p.GetNumber(): p for p in fp.Pads()}
        r1, c1 = cells[0]
        for i, (r, c) in enumerate(cells, start=1):
            p = pads.get(str(i))
            if p is None:
                fail("%s: %s has no pad %d" % (ref, name, i))
                continue
            x, y = pcbnew.ToMM(p.GetPosition())
            want = ((c - c1) * CELL_MM, (r - r1) * CELL_MM)
            if abs(x - want[0]) > 1e-4 or abs(y - want[1]) > 1e-4:
                fail("%s pad %d at (%g, %g), not (%g, %g)" % (ref, i, x, y, want[0], want[1]))
            w, h = pcbnew.ToMM(p.GetSize())
            dw, _ = pcbnew.ToMM(p.GetDrillSize())
            if abs(w - diameter) > 1e-4 or abs(h - diameter) > 1e-4 or abs(dw - diameter / 2) > 1e-4:
                fail("%s pad %d size %g drill %g, not %g and %g" % (ref, i, w, dw, diameter, diameter / 2))
            shape = pcbnew.PAD_SHAPE_RECT if i == 1 else pcbnew.PAD_SHAPE_CIRCLE
            if p.GetShape() != shape or p.GetAttribute() != pcbnew.PAD_ATTRIB_PTH:
                fail("%s pad %d: shape %d attribute %d" % (ref, i, p.GetShape(), p.GetAttribute()))
        if len(pads) != len(cells):
            fail("%s: %d pads for %d pins" % (ref, len(pads), len(cells)))
    return lib, loaded


def import_netlist(board, lib, comps, nets, spacing, places=None):
    """What Import Netlist does with a netlist on a new board: each component
    gets its footprint by reference and each listed pad its net. Returns the
    errors the PCB editor would report. Footprints go on a grid of the
    spacing (mm), or where places (mm by reference) puts them."""
    errors = []
    footprints = {}
    column = 0
    for ref, (value, footprint) in comps.items():
        if footprint is None:
            errors.append("No footprint defined for symbol %s" % ref)
            continue
        fp = pcbnew.FootprintLoad(lib, footprint.split(":", 1)[1])
        if fp is None:
            errors.append("%s footprint '%s' not found in any libraries" % (ref, footprint))
            continue
        fp.SetReference(ref)
        fp.SetValue(value)
        x, y = places[ref] if places else (10 + spacing * (column % 6), 10 + spacing * (column // 6))
        fp.SetPosition(pcbnew.wxPointMM(x, y))
        column += 1
        board.Add(fp)
        footprints[ref] = fp
    for name, nodes in nets:
        for ref, _ in nodes:
            if ref not in comps:
                return ["Cannot find component with ref '%s'" % ref]
        net = pcbnew.NETINFO_ITEM(board, name)
        board.Add(net)
        for ref, pin in nodes:
            if ref not in footprints:
                continue
            pad = footprints[ref].FindPadByNumber(pin)
            if pad is None:
                errors.append("%s pad %s not found in %s" % (ref, pin, comps[ref][1]))
                continue
            if pad.GetNetCode() > 0:
                errors.append("%s pad %s is in two nets" % (ref, pin))
            pad.SetNet(net)
    return errors


def board_groups(board):
    groups = {}
    for fp in board.GetFootprints():
        for pad in fp.Pads():
            if pad.GetNetCode() > 0:
                groups.setdefault(pad.GetNetname(), set()).add((fp.GetReference(), pad.GetNumber()))
    return sorted(sorted(g) for g in groups.values())


def outline_board(board):
    """Edge cuts around every footprint, so the check sees a real board."""
    box = None
    for fp in board.GetFootprints():
        b = fp.GetBoundingBox()
        box = b if box is None else box.Merge(b) or box
    margin = pcbnew.FromMM(3)
    left, top = box.GetX() - margin, box.GetY() - margin
    right, bottom = box.GetRight() + margin, box.GetBottom() + margin
    corners = [(left, top), (right, top), (right, bottom), (left, bottom)]
    for i in range(4):
        seg = pcbnew.PCB_SHAPE(board)
        seg.SetShape(pcbnew.SHAPE_T_SEGMENT)
        seg.SetStart(pcbnew.wxPoint(*corners[i]))
        seg.SetEnd(pcbnew.wxPoint(*corners[(i + 1) % 4]))
        seg.SetLayer(pcbnew.Edge_Cuts)
        seg.SetWidth(pcbnew.FromMM(0.1))
        board.Add(seg)


def drc_violations(board, work):
    path = os.path.join(work, "board.kicad_pcb")
    pcbnew.SaveBoard(path, board)
    board = pcbnew.LoadBoard(path)
    report = os.path.join(work, "drc.rpt")
    pcbnew.WriteDRCReport(board, report, pcbnew.EDA_UNITS_MILLIMETRES, True)
    text = open(report).read()
    # The ratsnest is not routed on a board fresh from a netlist: those are
    # "unconnected pads", not violations, and listed apart.
    violations = text.split("** Found")[1] if "** Found" in text else text
    count = int(re.search(r"(\d+) DRC violations", text).group(1))
    return count, text


def check_project(velmora, schematic, work, label, run_drc, picture=None, expected_errors=(), name=None):
    """name: the project's, when the schematic's name had to change."""
    out = os.path.join(work, label)
    run = subprocess.run([velmora, "export-kicad", schematic, out], capture_output=True, text=True)
    if run.returncode != 0:
        fail("%s: export-kicad failed: %s" % (label, run.stderr))
        return
    name = name or os.path.splitext(os.path.basename(schematic))[0]
    for f in ["%s.kicad_pro" % name, "%s.net" % name, "fp-lib-table", "%s.pretty" % name]:
        if not os.path.exists(os.path.join(out, f)):
            fail("%s: %s missing" % (label, f))
    project = json.load(open(os.path.join(out, name + ".kicad_pro"), encoding="utf-8"))
    if project["meta"]["filename"] != name + ".kicad_pro":
        fail("%s: the project file names %s" % (label, project["meta"]["filename"]))
    _, comps, nets = read_netlist(os.path.join(out, name + ".net"))
    parts, connections = read_schematic(schematic)
    defiles = os.path.join(os.path.dirname(schematic), "defiles")
    lib, loaded = check_footprints(out, comps, parts, defiles)
    board = pcbnew.BOARD()
    # Where the drawing has the components, 12 mm to the inch, for a board
    # that looks like the drawing; the starter parts on a grid.
    places = {p[1]: (12 * p[5][0], 12 * p[5][1]) for p in parts} if picture else None
    errors = import_netlist(board, lib, comps, nets, 25, places)
    if errors != list(expected_errors):
        fail("%s: import said %s, not %s" % (label, errors, list(expected_errors)))
    want = expected_groups(parts, connections)
    listed = sorted(sorted(nodes) for _, nodes in nets)
    if listed != want:
        fail("%s: the netlist's nets %s are not the connections' groups %s" % (label, listed, want))
    # On the board, less the pins of components that have no footprint.
    placed = {fp.GetReference() for fp in board.GetFootprints()}
    want = sorted(g for g in (sorted(n for n in group if n[0] in placed) for group in want) if g)
    got = board_groups(board)
    if got != want:
        fail("%s: the board's nets %s are not the connections' groups %s" % (label, got, want))
    names = {p[1]: p[0] for p in parts}
    for fp in board.GetFootprints():
        if fp.GetValue() != names[fp.GetReference()]:
            fail("%s: %s's value is %r, not %r" % (label, fp.GetReference(), fp.GetValue(), names[fp.GetReference()]))
    print("%s: %d footprints loaded, %d components and %d nets imported, nets as the connections make them: %s"
          % (label, len(set(loaded.values())), len(board.GetFootprints()), len(nets), got == want))
    if run_drc:
        outline_board(board)
        count, text = drc_violations(board, out)
        if count:
            fail("%s: %d DRC violations:\n%s" % (label, count, text))
        print("%s: design-rule check: %d violations" % (label, count))
    if picture:
        plot(board, out, picture)
    check_export_again(velmora, schematic, out, label, name)


def check_export_again(velmora, schematic, out, label, name):
    """The board's setup, which KiCad keeps in the project file, outlives an
    export again into the same project."""
    path = os.path.join(out, name + ".kicad_pcb")
    board = pcbnew.BOARD()
    board.GetDesignSettings().m_MinClearance = pcbnew.FromMM(0.3)
    pcbnew.SaveBoard(path, board)  # the project file too, as KiCad writes it
    project_file = os.path.join(out, name + ".kicad_pro")
    kicads = json.load(open(project_file, encoding="utf-8"))
    run = subprocess.run([velmora, "export-kicad", schematic, out], capture_output=True, text=True)
    if run.returncode != 0:
        fail("%s: export-kicad again failed: %s" % (label, run.stderr))
        return
    # Everything KiCad wrote is there still; only the export's own two values are set.
    kicads["meta"]["filename"] = name + ".kicad_pro"
    kicads.setdefault("pcbnew", {}).setdefault("last_paths", {})["netlist"] = name + ".net"
    if json.load(open(project_file, encoding="utf-8")) != kicads:
        fail("%s: the export again changed more of the project file than its file name and netlist" % label)
    # Read back by a KiCad of its own: this one keeps the project it saved.
    read = subprocess.run([sys.executable, "-c", "import sys, pcbnew\n"
                           "print(pcbnew.ToMM(pcbnew.LoadBoard(sys.argv[1]).GetDesignSettings().m_MinClearance))",
                           path], capture_output=True, text=True)
    try:
        clearance = float(read.stdout.split()[-1])
    except (IndexError, ValueError):
        fail("%s: KiCad did not read the board back: %s" % (label, read.stderr))
        return
    if abs(clearance - 0.3) > 1e-6:
        fail("%s: after an export again the board's minimum clearance is %g mm, not the 0.3 set" % (label, clearance))
    print("%s: exported again, the board's setup kept: %s" % (label, abs(clearance - 0.3) <= 1e-6))


def plot(board, work, picture):
    """The board's copper, silkscreen and outline, one SVG each (KiCad 6
    plots a layer a file), laid over each other in one PNG."""
    path = os.path.join(work, "picture.kicad_pcb")
    pcbnew.SaveBoard(path, board)
    board = pcbnew.LoadBoard(path)
    controller = pcbnew.PLOT_CONTROLLER(board)
    options = controller.GetPlotOptions()
    options.SetOutputDirectory(work)
    options.SetPlotFrameRef(False)
    options.SetMirror(False)
    options.SetPlotValue(True)
    options.SetPlotReference(True)
    options.SetDrillMarksType(pcbnew.PCB_PLOT_PARAMS.FULL_DRILL_SHAPE)
    pngs = []
    for layer, suffix, colour in ((pcbnew.Edge_Cuts, "edge", "#c8c800"), (pcbnew.F_Cu, "copper", "#c83434"),
                                  (pcbnew.F_SilkS, "silk", "#1a6ad0")):
        controller.SetLayer(layer)
        controller.OpenPlotfile(suffix, pcbnew.PLOT_FORMAT_SVG, suffix)
        controller.PlotLayer()
        svg = controller.GetPlotFileName()
        controller.ClosePlot()
        png = svg + ".png"
        subprocess.run(["rsvg-convert", "--zoom", "4", "-o", png, svg], check=True)
        # Each layer's black drawing in the colour the PCB editor shows it in.
        subprocess.run(["convert", png, "-fill", colour, "-colorize", "100", png], check=True)
        pngs.append(png)
    command = ["convert", "-background", "white", pngs[0]]
    for png in pngs[1:]:
        command += [png, "-composite"]
    command += ["-flatten", "-trim", "-bordercolor", "white", "-border", "20", picture]
    subprocess.run(command, check=True)
    print("picture: " + picture)


def write_schematic(path, parts, connections):
    """A schematic file of components (name, designation, definition file,
    pins, pad code) side by side, without drawings, and connections
    (designation, pin, designation, pin) without wires; texts in Latin-1."""
    lines = ["0.000  0.000  8.000  6.000", "0.000", str(len(parts)),
             "first", "fir", "dust", "0  0", "0.000  0.000  0.000  0.000", "0", "0", "0"]
    for i, (name, des, deff, pins, pad) in enumerate(parts):
        lines += [name, des, deff, "%d  %d" % (pins, pad), "%5.3f  0.000  %5.3f  1.000" % (i, i + 0.5), "0", "0", "0"]
    lines.append(str(len(connections)))
    for a, pa, b, pb in connections:
        lines += [a, b, "%d  %d" % (pa, pb), "0"]
    open(path, "w", newline="", encoding="latin-1").write("".join(l + "\r\n" for l in lines))
    return path


def starter_parts_schematic(work):
    """A schematic of every starter definition file at each pad size from
    0.05 to 0.08 inch (the sizes whose pads stay apart at 2.54 mm), with
    connections between them."""
    shutil.copytree(os.path.join(LIBRARY, "defiles"), os.path.join(work, "defiles"))
    files = [("AXIAL2.DEF", "R", 2), ("TO92.DEF", "Q", 3), ("DIP8.DEF", "U", 8), ("DIP14.DEF", "U", 14),
             ("DIP16.DEF", "U", 16), ("SINGLE.DEF", "TP", 1), ("LED5.DEF", "D", 2), ("RADCAP.DEF", "C", 2),
             ("POT3.DEF", "RV", 3), ("SW2.DEF", "SW", 2), ("HDR2.DEF", "J", 2), ("HDR3.DEF", "J", 3)]
    parts = []
    for k, (deff, letter, pins) in enumerate(files):
        for pad in range(4):
            parts.append(("%s at %d" % (deff, pad), "%s%d" % (letter, 10 * k + pad + 1), deff, pins, pad))
    connections = [("R1", 2, "Q11", 2), ("Q11", 1, "U21", 4), ("U21", 8, "U31", 14), ("U31", 7, "U41", 8),
                   ("U41", 16, "R2", 1), ("R2", 2, "TP51", 1), ("U24", 1, "U21", 1), ("U24", 8, "R1", 1),
                   ("Q14", 3, "U44", 16), ("TP54", 1, "R4", 2), ("D61", 2, "C71", 1), ("C71", 2, "RV81", 2),
                   ("RV81", 3, "SW91", 1), ("SW91", 2, "J111", 3), ("J101", 1, "D64", 1), ("J104", 2, "R1", 1)]
    return write_schematic(os.path.join(work, "PARTS.SCH"), parts, connections)


def odd_names_schematic(work):
    """Names with quotes, backslashes and a Latin-1 byte, a definition file
    whose name needs quoting, one that is missing, and a connection to a
    designation no component has."""
    folder = os.path.join(work, "odd")
    os.makedirs(os.path.join(folder, "defiles"))
    shutil.copy(os.path.join(LIBRARY, "defiles", "TO92.DEF"), os.path.join(folder, "defiles", 'Q"X.DEF'))
    shutil.copy(os.path.join(LIBRARY, "defiles", "AXIAL2.DEF"), os.path.join(folder, "defiles", "AXIAL2.DEF"))
    parts = [('Say "hi" \\ back', 'Q"1', 'Q"X.DEF', 3, 2), ("5\xb5F cap", "C\\1", "AXIAL2.DEF", 2, 1),
             ("gone", "U9", "MISSING.DEF", 8, 1)]
    connections = [('Q"1', 1, "C\\1", 2), ("C\\1", 1, "U9", 3), ("U9", 1, "X9", 1), ('Q"1', 3, "U9", 8)]
    return write_schematic(os.path.join(folder, 'odd "names".SCH'), parts, connections)


def variable_name_schematic(work):
    """The example under a name that KiCad's library table would expand."""
    folder = os.path.join(work, "variable")
    shutil.copytree(os.path.join(LIBRARY, "defiles"), os.path.join(folder, "defiles"))
    shutil.copy(os.path.join(LIBRARY, "EXAMPLE.SCH"), os.path.join(folder, "${HOME}.SCH"))
    return os.path.join(folder, "${HOME}.SCH")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--velmora", required=True)
    parser.add_argument("--picture")
    args = parser.parse_args()
    velmora = os.path.abspath(args.velmora)
    work = tempfile.mkdtemp(prefix="velmora-kicad-")
    try:
        check_project(velmora, os.path.join(LIBRARY, "EXAMPLE.SCH"), work, "example", True,
                      os.path.abspath(args.picture) if args.picture else None)
        check_project(velmora, starter_parts_schematic(work), work, "starter-parts", True)
        check_project(velmora, odd_names_schematic(work), work, "odd-names", False,
                      expected_errors=["No footprint defined for symbol U9"], name="odd _names_")
        check_project(velmora, variable_name_schematic(work), work, "variable-name", False, name="_{HOME}")
    finally:
        if not os.environ.get("VELMORA_KEEP_TEMP"):
            shutil.rmtree(work, ignore_errors=True)
    print("KiCad check: %s" % ("%d failures" % len(failures) if failures else "all passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
