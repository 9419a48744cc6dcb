"""The drawings of tests/formats/fixtures/kicad_cases, where the KiCad
export's tests read them: the cases that importers of other programs get
wrong. Run it to write them again after changing a case:
    /usr/bin/python3 tests/kicad/drawings.py"""


def f(v):
    return "%.3f" % v


class Drawing:
    def __init__(self):
        self.free_lines, self.free_arcs, self.free_texts = [], [], []
        self.parts, self.connections = [], []

    def part(self, name, designation, definition, pins, pad, box, lines=(), arcs=(), texts=()):
        self.parts.append((name, designation, definition, pins, pad, box, list(lines), list(arcs), list(texts)))

    def connect(self, a, pa, b, pb, *wires):
        self.connections.append((a, b, pa, pb, list(wires)))

    def text(self):
        out = ["0.000  0.000  8.000  6.000", "0.100", str(len(self.parts)), "first", "fir", "dust", "0  0",
               "0.000  0.000  0.000  0.000"]

        def entities(lines, arcs, texts):
            out.append(str(len(lines)))
            out.extend("  ".join(f(v) for v in l[:4]) + "  %d" % (l[4] if len(l) > 4 else 0) for l in lines)
            out.append(str(len(arcs)))
            out.extend("  ".join(f(v) for v in a) + "  0" for a in arcs)
            out.append(str(len(texts)))
            for x, y, size, horizontal, t in texts:
                out.append("%s  %s  %s  %d" % (f(x), f(y), f(size), horizontal))
                out.append(t)

        entities(self.free_lines, self.free_arcs, self.free_texts)
        for name, des, definition, pins, pad, box, lines, arcs, texts in self.parts:
            out += [name, des, definition, "%d  %d" % (pins, pad), "  ".join(f(v) for v in box)]
            entities(lines, arcs, texts)
        out.append(str(len(self.connections)))
        for a, b, pa, pb, wires in self.connections:
            out += [a, b, "%d  %d" % (pa, pb), str(len(wires))]
            out.extend("  ".join(f(v) for v in w) + "  0" for w in wires)
        return ("\r\n".join(out) + "\r\n").encode("latin-1")


def resistor(d, des, x, y, vertical=False, definition="AXIAL2.DEF", name="Resistor"):
    """A resistor's zigzag from (x, y), 1 long, across or down."""
    pts = [(0, 0.15), (0.2, 0.15), (0.3, 0.05), (0.5, 0.25), (0.7, 0.05), (0.8, 0.15), (1.0, 0.15)]
    if vertical:
        pts = [(p[1], p[0]) for p in pts]
    lines = [(a[0], a[1], b[0], b[1]) for a, b in zip(pts, pts[1:])]
    box = (x, y, x + 1.0, y + 0.3) if not vertical else (x, y, x + 0.3, y + 1.0)
    d.part(name, des, definition, 2, 1, box, lines, texts=[(0, -0.2, 0.15, 1, des)])


def cases():
    drawings = {}

    d = Drawing()  # rotated parts and a transistor turned over
    resistor(d, "R1", 1.0, 1.0)
    resistor(d, "R2", 3.0, 1.0, vertical=True)
    d.part("Transistor", "Q1", "TO92.DEF", 3, 2, (4.0, 3.0, 5.0, 4.0),
           [(1.0, 0.5, 0.7, 0.5), (0.7, 0.25, 0.7, 0.75), (0.7, 0.4, 0.3, 0.15), (0.7, 0.6, 0.3, 0.85)],
           [(0.5, 0.5, 0.4, 0.0, 0.0, 0.0, 0.0)], [(0.0, -0.2, 0.15, 1, "Q1")])
    d.connect("R1", 2, "R2", 1, (2.0, 1.15, 3.15, 1.15), (3.15, 1.15, 3.15, 1.0))
    d.connect("R2", 2, "Q1", 1, (3.15, 2.0, 3.15, 3.5), (3.15, 3.5, 4.0, 3.5))
    d.connect("Q1", 2, "R1", 1, (5.0, 3.5, 5.5, 3.5), (5.5, 3.5, 5.5, 0.5), (5.5, 0.5, 0.5, 0.5),
              (0.5, 0.5, 0.5, 1.15), (0.5, 1.15, 1.0, 1.15))
    drawings["ROTATED"] = d

    d = Drawing()  # a pin with several connections; connections without wires
    resistor(d, "R1", 1.0, 1.0)
    resistor(d, "R2", 3.0, 1.0)
    resistor(d, "R3", 3.0, 2.0)
    resistor(d, "R4", 5.0, 3.0)
    d.connect("R1", 2, "R2", 1, (2.0, 1.15, 3.0, 1.15))
    d.connect("R1", 2, "R3", 1, (2.0, 1.15, 2.5, 1.15), (2.5, 1.15, 2.5, 2.15), (2.5, 2.15, 3.0, 2.15))
    d.connect("R2", 2, "R4", 1)
    d.connect("R3", 2, "R4", 2)
    drawings["SEVERAL"] = d

    d = Drawing()  # wires that stop short, wires that cross
    resistor(d, "R1", 1.0, 1.0)
    resistor(d, "R2", 3.0, 1.0)
    resistor(d, "R3", 1.0, 2.0)
    resistor(d, "R4", 3.0, 2.0)
    d.connect("R1", 2, "R4", 1, (2.3, 1.15, 2.6, 2.15))            # short at both ends
    d.connect("R3", 2, "R2", 1, (2.0, 2.15, 2.45, 1.6), (2.45, 1.6, 3.0, 1.15))  # crosses the first
    d.connect("R2", 2, "R4", 2, (4.03, 1.15, 4.5, 1.15), (4.5, 1.15, 4.5, 2.15), (4.5, 2.15, 4.1, 2.15))
    drawings["SHORT"] = d

    d = Drawing()  # wires of different nets that touch or overlap
    resistor(d, "R1", 1.0, 1.0)
    resistor(d, "R2", 3.0, 1.0)
    resistor(d, "R3", 1.0, 3.0)
    resistor(d, "R4", 3.0, 3.0)
    d.connect("R1", 2, "R2", 1, (2.0, 1.15, 3.0, 1.15))
    d.connect("R3", 2, "R4", 1, (2.0, 3.15, 2.5, 3.15), (2.5, 3.15, 2.5, 1.15))   # ends on the first net's wire
    d.connect("R1", 1, "R3", 1, (1.0, 1.15, 0.5, 1.15), (0.5, 1.15, 0.5, 3.15), (0.5, 3.15, 1.0, 3.15))
    d.connect("R2", 2, "R4", 2, (4.0, 1.15, 4.5, 1.15), (4.5, 1.15, 4.5, 3.15), (4.5, 3.15, 4.0, 3.15),
              (4.5, 1.15, 4.5, 0.5))
    d.connect("R4", 2, "R2", 2, (4.5, 2.0, 4.5, 0.5))  # the same net, overlapping
    d.connect("R3", 1, "R4", 1, (0.5, 3.5, 2.5, 3.5))  # off the pins: joined to them
    drawings["TOUCH"] = d

    d = Drawing()  # a designation twice; a definition file that is missing; a pin snapped onto another
    resistor(d, "R1", 1.0, 1.0)
    resistor(d, "R1", 3.0, 1.0)
    resistor(d, "R2", 1.0, 2.0, definition="NOFILE.DEF")
    resistor(d, "R3", 3.0, 2.0)
    d.connect("R1", 2, "R2", 1, (2.0, 1.15, 2.0, 2.15), (2.0, 2.15, 1.0, 2.15))
    d.connect("R2", 2, "R3", 1, (2.0, 2.15, 3.0, 2.15))
    d.connect("R3", 2, "R1", 1, (4.0, 2.15, 4.2, 2.15), (4.2, 2.15, 4.2, 0.6), (4.2, 0.6, 0.8, 0.6),
              (0.8, 0.6, 0.8, 1.15), (0.8, 1.15, 1.0, 1.15))
    drawings["DUPLICATE"] = d

    d = Drawing()  # a connection with a stroke apart from the rest of its wire
    resistor(d, "R1", 1.0, 1.0)
    resistor(d, "R2", 3.0, 1.0)
    d.connect("R1", 2, "R2", 1, (2.0, 1.15, 3.0, 1.15), (2.2, 2.0, 2.8, 2.0), (2.8, 2.0, 2.8, 2.5))
    drawings["STRAY"] = d

    d = Drawing()  # hostile names, overbarred characters, the free drawing
    resistor(d, 'R"1', 1.0, 1.0, name='Say "hi" \\ back')
    resistor(d, "\xd2\xb1", 3.0, 1.0, name="${X} (a)")
    d.part("Power", "VCC", "SINGLE.DEF", 1, 0, (5.0, 0.5, 5.6, 1.0), [(0.3, 0.2, 0.3, 0.5), (0.05, 0.2, 0.55, 0.2)],
           texts=[(0.0, -0.2, 0.15, 1, "VCC")])
    d.part("Ground", "GND", "SINGLE.DEF", 1, 0, (1.2, 2.0, 1.8, 2.4), [(0.3, 0.0, 0.3, 0.2), (0.0, 0.2, 0.6, 0.2)],
           texts=[(0.0, 0.3, 0.15, 1, "GND")])
    d.connect('R"1', 2, "\xd2\xb1", 1, (2.0, 1.15, 3.0, 1.15))
    d.connect("\xd2\xb1", 2, "VCC", 1, (4.0, 1.15, 5.3, 1.15), (5.3, 1.15, 5.3, 1.0))
    d.connect('R"1', 1, "GND", 1, (1.0, 1.15, 0.8, 1.15), (0.8, 1.15, 0.8, 1.8), (0.8, 1.8, 1.5, 1.8),
              (1.5, 1.8, 1.5, 2.0))
    d.free_lines += [(0.2, 0.2, 6.0, 0.2), (0.2, 0.2, 0.2, 4.0)]
    d.free_arcs += [(3.0, 3.0, 0.5, 3.5, 3.0, 2.5, 3.0), (5.0, 3.0, 0.3, 5.0, 3.0, 5.0, 3.0)]
    d.free_texts += [(0.5, 3.0, 0.2, 1, "A\xc2C \\\"q\""), (6.5, 1.0, 0.2, 0, "VERT")]
    drawings["HOSTILE"] = d
    return drawings


if __name__ == "__main__":
    import os
    folder = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "formats", "fixtures",
                          "kicad_cases")
    for name, drawing in cases().items():
        with open(os.path.join(folder, name + ".SCH"), "wb") as out:
            out.write(drawing.text())
