"""Writes the full benchmark drawing as a schematic file: COMPONENTS
components (299 by default) of 60 lines with junction-dot flags, 20 arcs and
circles and 20 texts each, laid out 20 to a row, and CONNECTIONS connections
(1799 by default) of 4 wire segments each. The reals are written as the
program writes them ("%5.3f"), the lines end in CR LF.
usage: full_drawing.py OUT.SCH [COMPONENTS [CONNECTIONS]]"""
import sys

LINES_PER_COMPONENT = 60
ARCS_PER_COMPONENT = 20
TEXTS_PER_COMPONENT = 20
WIRES_PER_CONNECTION = 4
PINS = 14  # every component is a DIP14


def reals(*values):
    return '  '.join('%5.3f' % v for v in values)


def slot_lines(name, designation, definition, pins, pad, box, lines, arcs, texts):
    out = [name, designation, definition, '%d  %d' % (pins, pad), reals(*box)]
    out.append('%d' % len(lines))
    out.extend(reals(*coords) + '  %d' % flags for *coords, flags in lines)
    out.append('%d' % len(arcs))
    out.extend(reals(*arc) + '  0' for arc in arcs)
    out.append('%d' % len(texts))
    for x, y, size, orientation, text in texts:
        out.append(reals(x, y, size) + '  %d' % orientation)
        out.append(text)
    return out


def component_lines(i):
    left, top = (i % 20) * 3.0, (i // 20) * 3.0
    lines = []
    for k in range(LINES_PER_COMPONENT):
        column, row = k % 10, k // 10
        lines.append((0.1 * column, 0.2 * row, 0.1 * column + 0.5, 0.2 * row + 0.1, k % 4))
    arcs = []
    for k in range(ARCS_PER_COMPONENT):
        cx, cy, radius = 1.0 + 0.05 * k, 1.5, 0.2 + 0.01 * k
        # Odd ones are whole circles: no end points.
        if k % 2:
            arcs.append((cx, cy, radius, 0, 0, 0, 0))
        else:
            arcs.append((cx, cy, radius, cx + radius, cy, cx, cy - radius))
    texts = [(0.1 * k, 2.0 + 0.05 * (k % 5), 0.1, k % 2, 'U%d-%d' % (i, k)) for k in range(TEXTS_PER_COMPONENT)]
    box = (left, top, left + 2.5, top + 2.5)
    return slot_lines('PART%d' % i, 'U%d' % i, 'DIP14.DEF', PINS, 2, box, lines, arcs, texts)


def connection_lines(j, components):
    source, destination = 1 + j % components, 1 + (j * 7) % components
    out = ['U%d' % source, 'U%d' % destination, '%d  %d' % (1 + j % PINS, 1 + (j * 3) % PINS)]
    x, y = (j % 60) * 1.0, (j // 60) * 1.5
    out.append('%d' % WIRES_PER_CONNECTION)
    for k in range(WIRES_PER_CONNECTION):
        out.append(reals(x + k * 0.1, y, x + k * 0.1 + 0.1, y + 0.05) + '  %d' % (k % 2))
    return out


def drawing_lines(components, connections):
    out = [reals(0, 0, 60, 45), reals(0), '%d' % components]
    out.extend(slot_lines('first', 'fir', 'dust', 0, 0, (0, 0, 0, 0), [], [], []))
    for i in range(1, components + 1):
        out.extend(component_lines(i))
    out.append('%d' % connections)
    for j in range(1, connections + 1):
        out.extend(connection_lines(j, components))
    return out


def main(argv):
    if not 2 <= len(argv) <= 4:
        sys.exit(__doc__.rsplit('\n', 1)[-1])
    components = int(argv[2]) if len(argv) > 2 else 299
    connections = int(argv[3]) if len(argv) > 3 else 1799
    if connections > 0 and components <= 0:
        sys.exit('full_drawing.py: connections need at least one component')
    text = '\r\n'.join(drawing_lines(components, connections)) + '\r\n'
    with open(argv[1], 'wb') as out:
        out.write(text.encode('ascii'))


if __name__ == '__main__':
    main(sys.argv)
