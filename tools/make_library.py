#!/usr/bin/env python3
"""Writes the starter library: pin layout definition files, symbol diagrams
and an example schematic built from them. Run from the repository root:
    python3 tools/make_library.py

Every symbol's box and the outer ends of its leads are multiples of 0.1, so
that a symbol placed on the 0.1 grid has its leads on it in all four
rotations (a quarter turn takes (x, y) to (y, -x) about the origin).
"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "library")


def real(v):
    return "%5.3f" % v


def lines_of(records):
    return "".join(r + "\r\n" for r in records)


# ---- Pin layout definition files -------------------------------------------

def definition(rows, cols, pins, body):
    """pins: (row, col) per pin; body: (r0, c0, r1, c1) outline in layer 0."""
    layers = [[[0] * cols for _ in range(rows)] for _ in range(3)]
    r0, c0, r1, c1 = body
    outline = layers[0]
    for r in range(r0, r1 + 1):
        outline[r][c0] = 2                      # left edge
        if c1 + 1 < cols:
            outline[r][c1 + 1] = 2              # right edge, from the next cell's left column
    for c in range(c0, c1 + 1):
        outline[r1][c] = 3                      # bottom edge
        if r0 > 0:
            outline[r0 - 1][c] = 3              # top edge, from the cell above
    outline[r1][c0] = 4
    if r0 > 0 and c1 + 1 < cols:
        outline[r0 - 1][c1 + 1] = 8             # the top right corner's pixel, closing the box
    pr, pc = pins[0]                            # pin 1 marker
    layers[1][pr][pc] = 7
    out = ["%d  %d" % (rows, cols), "0  0  0", "%d" % len(pins)]
    out += ["%d  %d" % p for p in pins]
    for layer in layers:
        for row in layer:
            out += ["%d" % v for v in row]
    return lines_of(out)


def dip(count):
    side = count // 2
    rows = 2 * side + 1
    pins = [(1 + 2 * i, 1) for i in range(side)] + [(rows - 2 - 2 * i, 7) for i in range(side)]
    return definition(rows, 9, pins, (0, 2, rows - 1, 6))


# A cell is 1.27 mm (0.05 inch); two cells are the usual 2.54 mm pitch. The
# later parts have a body centred on their pins with a top edge, drawn from
# the row above it.
DEFINITIONS = {
    "AXIAL2.DEF": definition(3, 11, [(1, 1), (1, 9)], (0, 3, 2, 7)),
    "TO92.DEF": definition(5, 7, [(2, 1), (2, 3), (2, 5)], (0, 0, 4, 5)),
    "SINGLE.DEF": definition(3, 3, [(1, 1)], (0, 0, 2, 1)),
    "DIP8.DEF": dip(8),
    "DIP14.DEF": dip(14),
    "DIP16.DEF": dip(16),
    # A 5 mm LED: anode (pin 1) and cathode 2.54 mm apart.
    "LED5.DEF": definition(5, 6, [(2, 1), (2, 3)], (1, 0, 3, 4)),
    # A radial electrolytic capacitor: plus (pin 1) and minus 5.08 mm apart.
    "RADCAP.DEF": definition(7, 8, [(3, 1), (3, 5)], (1, 0, 5, 6)),
    # A trimming potentiometer, its three pins in line at 2.54 mm.
    "POT3.DEF": definition(7, 10, [(3, 2), (3, 4), (3, 6)], (1, 0, 5, 8)),
    # A switch with two pins 5.08 mm apart.
    "SW2.DEF": definition(5, 8, [(2, 1), (2, 5)], (1, 0, 3, 6)),
    # Pin headers in one column at 2.54 mm, pin 1 at the top.
    "HDR2.DEF": definition(7, 4, [(2, 1), (4, 1)], (1, 0, 5, 2)),
    "HDR3.DEF": definition(9, 4, [(2, 1), (4, 1), (6, 1)], (1, 0, 7, 2)),
}


# ---- Symbol diagram files ----------------------------------------------------

def symbol(width, height, lines=(), arcs=(), texts=()):
    return {"width": width, "height": height, "lines": list(lines), "arcs": list(arcs), "texts": list(texts)}


def entity_records(sym):
    """The line, arc and text blocks shared by symbol files and component blocks."""
    lines, arcs, texts = sym["lines"], sym["arcs"], sym["texts"]
    out = ["%d" % len(lines)]
    out += ["  ".join(real(v) for v in l[:4]) + "  %d" % (l[4] if len(l) > 4 else 0) for l in lines]
    out += ["%d" % len(arcs)]
    out += ["  ".join(real(v) for v in a) + "  0" for a in arcs]
    out += ["%d" % len(texts)]
    for x, y, size, text in texts:
        out += ["  ".join(real(v) for v in (x, y, size)) + "  1", text]
    return out


def symbol_file(sym):
    return lines_of(["  ".join(real(v) for v in (0, 0, sym["width"], sym["height"]))] + entity_records(sym))


def chain(*points):
    return [points[i] + points[i + 1] for i in range(len(points) - 1)]


PIN_SIZE = 0.1  # the text scale the guide suggests for pin numbers


def pin_label(pin, x, y):
    return (x, y, PIN_SIZE, "%d" % pin)


def ic(pins_per_side):
    height = 0.2 * (pins_per_side + 1)
    lines = chain((0.3, 0.0), (1.2, 0.0), (1.2, height), (0.3, height), (0.3, 0.0))
    for i in range(pins_per_side):
        y = 0.2 * (i + 1)
        lines += [(0.0, y, 0.3, y), (1.2, y, 1.5, y)]
    # The notch: from the ray to the left round the bottom to the ray to the right.
    arcs = [(0.75, 0.0, 0.1, 0.65, 0.0, 0.85, 0.0)]
    return symbol(1.5, height, lines, arcs, [(0.35, 0.08, 0.1, "1")])


def connector(pins):
    """A box on the right with a lead to the left for each pin, 1 at the top."""
    height = 0.2 * (pins + 1)
    lines = chain((0.3, 0.0), (0.6, 0.0), (0.6, height), (0.3, height), (0.3, 0.0))
    lines += [(0.0, 0.2 * (i + 1), 0.3, 0.2 * (i + 1)) for i in range(pins)]
    return symbol(0.6, height, lines)


def arrow(x1, y1, x2, y2):
    """A line from (x1, y1) with a head at (x2, y2), pointing up and right."""
    return [(x1, y1, x2, y2), (x2, y2, x2 - 0.06, y2 + 0.005), (x2, y2, x2 - 0.005, y2 + 0.06)]


def zigzag(y):
    """A resistor's leads and body along y, from x 0 to 1.0."""
    return chain((0, y), (0.2, y), (0.25, y - 0.1), (0.35, y + 0.1), (0.45, y - 0.1), (0.55, y + 0.1),
                 (0.65, y - 0.1), (0.75, y + 0.1), (0.8, y), (1.0, y))


def hump(cx, cy):
    """A half circle of radius 0.1 over the top, from the ray to the right round to the one to the left."""
    return (cx, cy, 0.1, cx + 0.1, cy, cx - 0.1, cy)


def ic_pin_labels(pins_per_side):
    """Pins 1 up to n down the left leads, n + 1 up to 2n up the right ones,
    as the DIP definition files count them; each number just above its lead."""
    labels = []
    for i in range(pins_per_side):
        y = 0.2 * (i + 1) - 0.11
        labels += [pin_label(i + 1, 0.05, y), pin_label(2 * pins_per_side - i, 1.3, y)]
    return labels


SYMBOLS = {
    "RES.DIA": symbol(1.0, 0.4, zigzag(0.2)),
    "CAP.DIA": symbol(0.9, 0.4, [(0, 0.2, 0.4, 0.2), (0.4, 0, 0.4, 0.4), (0.5, 0, 0.5, 0.4), (0.5, 0.2, 0.9, 0.2)]),
    "DIODE.DIA": symbol(0.9, 0.4, [(0, 0.2, 0.3, 0.2), (0.3, 0, 0.3, 0.4), (0.3, 0, 0.6, 0.2), (0.3, 0.4, 0.6, 0.2),
                                   (0.6, 0, 0.6, 0.4), (0.6, 0.2, 0.9, 0.2)]),
    "NPN.DIA": symbol(1.0, 1.0,
                      [(0, 0.5, 0.3, 0.5), (0.3, 0.25, 0.3, 0.75), (0.3, 0.4, 0.7, 0.15), (0.7, 0.15, 0.7, 0),
                       (0.3, 0.6, 0.7, 0.85), (0.7, 0.85, 0.7, 1.0), (0.7, 0.85, 0.58, 0.84), (0.7, 0.85, 0.64, 0.75)],
                      [(0.5, 0.5, 0.4, 0, 0, 0, 0)]),
    "IC8.DIA": ic(4),
    "IC14.DIA": ic(7),
    "GND.DIA": symbol(0.6, 0.4, [(0.3, 0, 0.3, 0.2), (0, 0.2, 0.6, 0.2), (0.1, 0.3, 0.5, 0.3), (0.2, 0.4, 0.4, 0.4)]),
    "VCC.DIA": symbol(0.6, 0.5, [(0.3, 0.2, 0.3, 0.5), (0.05, 0.2, 0.55, 0.2)], [], [(0.12, 0.0, 0.12, "+5V")]),
    # The diode with two arrows going out above it.
    "LED.DIA": symbol(0.9, 0.6, [(0, 0.4, 0.3, 0.4), (0.3, 0.2, 0.3, 0.6), (0.3, 0.2, 0.6, 0.4), (0.3, 0.6, 0.6, 0.4),
                                 (0.6, 0.2, 0.6, 0.6), (0.6, 0.4, 0.9, 0.4)]
                      + arrow(0.35, 0.17, 0.47, 0.05) + arrow(0.45, 0.17, 0.57, 0.05)),
    # A straight plate on the plus side (pin 1, marked +) and a curved one.
    "CPOL.DIA": symbol(0.9, 0.4, [(0, 0.2, 0.4, 0.2), (0.4, 0, 0.4, 0.4), (0.5, 0.2, 0.9, 0.2),
                                  (0.23, 0.08, 0.33, 0.08), (0.28, 0.03, 0.28, 0.13)],
                       [(0.8, 0.2, 0.3, 0.5, 0.0, 0.5, 0.4)]),
    # The resistor with the wiper's arrow coming down onto it.
    "POT.DIA": symbol(1.0, 0.6, zigzag(0.4) + [(0.5, 0.0, 0.5, 0.25), (0.5, 0.25, 0.45, 0.17),
                                               (0.5, 0.25, 0.55, 0.17)]),
    "SWITCH.DIA": symbol(1.0, 0.4, [(0, 0.3, 0.3, 0.3), (0.3, 0.3, 0.68, 0.12), (0.7, 0.3, 1.0, 0.3)]),
    "CONN2.DIA": connector(2),
    "CONN3.DIA": connector(3),
    "IND.DIA": symbol(1.0, 0.3, [(0, 0.2, 0.2, 0.2), (0.8, 0.2, 1.0, 0.2)],
                      [hump(0.3, 0.2), hump(0.5, 0.2), hump(0.7, 0.2)]),
}

# The example schematic keeps its resistors as they were first drawn (leads
# 0.15 inside a box 0.3 high); it is a drawing of its own, not a part to place.
EXAMPLE_SYMBOLS = dict(SYMBOLS, **{"RES.DIA": symbol(1.0, 0.3, zigzag(0.15))})


# The pin numbers of the symbols whose leads a connection names: small texts
# beside each lead, in the pin order of the definition file the guide pairs
# the symbol with (AXIAL2: 1 left, 2 right; TO92: 1 emitter, 2 base,
# 3 collector; DIP8 and DIP14; LED5 and RADCAP: 1 left, the anode and the
# plus side; POT3: 1 and 3 the ends, 2 the wiper; SW2 1 left; HDR2 and HDR3
# 1 at the top). The example schematic keeps its symbols as
# they were drawn, without these texts.
PIN_LABELS = {
    "RES.DIA": [pin_label(1, 0.02, 0.05), pin_label(2, 0.9, 0.05)],
    "CAP.DIA": [pin_label(1, 0.05, 0.05), pin_label(2, 0.77, 0.05)],
    "DIODE.DIA": [pin_label(1, 0.05, 0.05), pin_label(2, 0.77, 0.05)],
    "NPN.DIA": [pin_label(1, 0.78, 0.9), pin_label(2, 0.05, 0.35), pin_label(3, 0.78, 0.0)],
    "IC8.DIA": ic_pin_labels(4),
    "IC14.DIA": ic_pin_labels(7),
    "LED.DIA": [pin_label(1, 0.05, 0.25), pin_label(2, 0.77, 0.25)],
    "CPOL.DIA": [pin_label(1, 0.05, 0.05), pin_label(2, 0.77, 0.05)],
    "POT.DIA": [pin_label(1, 0.02, 0.25), pin_label(2, 0.55, 0.02), pin_label(3, 0.9, 0.25)],
    "SWITCH.DIA": [pin_label(1, 0.02, 0.13), pin_label(2, 0.9, 0.13)],
    "CONN2.DIA": [pin_label(n, 0.05, 0.2 * n - 0.11) for n in (1, 2)],
    "CONN3.DIA": [pin_label(n, 0.05, 0.2 * n - 0.11) for n in (1, 2, 3)],
    "IND.DIA": [pin_label(1, 0.02, 0.03), pin_label(2, 0.9, 0.03)],
}


def with_pin_labels(name, sym):
    return dict(sym, texts=sym["texts"] + PIN_LABELS.get(name, []))


# ---- The example schematic ---------------------------------------------------

# (symbol, name, designation, definition file, pins, pad size code, x, y)
PARTS = [
    ("CAP.DIA", "Input capacitor", "C1", "AXIAL2.DEF", 2, 1, 0.4, 2.3),
    ("RES.DIA", "Base resistor", "R1", "AXIAL2.DEF", 2, 1, 1.5, 2.35),
    ("NPN.DIA", "Transistor", "Q1", "TO92.DEF", 3, 2, 3.0, 2.0),
    ("RES.DIA", "Load resistor", "R2", "AXIAL2.DEF", 2, 1, 4.0, 1.35),
    ("VCC.DIA", "Supply", "VCC", "SINGLE.DEF", 1, 0, 5.2, 1.0),
    ("GND.DIA", "Ground", "GND", "SINGLE.DEF", 1, 0, 3.4, 3.4),
]

# (source, pin, destination, pin, wires as (x1, y1, x2, y2, dot flags))
CONNECTIONS = [
    ("C1", 2, "R1", 1, [(1.3, 2.5, 1.5, 2.5, 0)]),
    ("R1", 2, "Q1", 2, [(2.5, 2.5, 3.0, 2.5, 0)]),
    ("Q1", 3, "R2", 1, [(3.7, 2.0, 3.7, 1.5, 0), (3.7, 1.5, 4.0, 1.5, 1)]),
    ("R2", 2, "VCC", 1, [(5.0, 1.5, 5.5, 1.5, 2)]),
    ("Q1", 1, "GND", 1, [(3.7, 3.0, 3.7, 3.4, 0)]),
]


def example_schematic():
    out = ["0.000  0.000  8.089  6.063", "0.100", "%d" % len(PARTS)]
    out += ["first", "fir", "dust", "0  0", "0.000  0.000  0.000  0.000"]
    out += entity_records(symbol(0, 0, texts=[(0.4, 0.3, 0.25, "AMPLIFIER")]))
    for sym_name, name, designation, definition_file, pins, pad, x, y in PARTS:
        sym = EXAMPLE_SYMBOLS[sym_name]
        labelled = dict(sym, texts=sym["texts"] + [(0.0, -0.2, 0.15, designation)])
        out += [name, designation, definition_file, "%d  %d" % (pins, pad),
                "  ".join(real(v) for v in (x, y, x + sym["width"], y + sym["height"]))]
        out += entity_records(labelled)
    out += ["%d" % len(CONNECTIONS)]
    for source, source_pin, destination, destination_pin, wires in CONNECTIONS:
        out += [source, destination, "%d  %d" % (source_pin, destination_pin), "%d" % len(wires)]
        out += ["  ".join(real(v) for v in w[:4]) + "  %d" % w[4] for w in wires]
    return lines_of(out)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="") as f:
        f.write(text)


def main():
    for name, text in DEFINITIONS.items():
        write(os.path.join(ROOT, "defiles", name), text)
    for name, sym in SYMBOLS.items():
        write(os.path.join(ROOT, "diagrams", name), symbol_file(with_pin_labels(name, sym)))
    write(os.path.join(ROOT, "EXAMPLE.SCH"), example_schematic())


if __name__ == "__main__":
    main()
