"""Writes with ezdxf the entities of a DXF file this program exported, and
prints the seconds the writing took (building the document and saving it),
not counting the reading of the entities.
usage: ezdxf_peer.py EXPORTED.DXF OUT.DXF"""
import sys
import time

import ezdxf


def entities(path):
    lines = open(path, newline='').read().split('\r\n')
    pairs = list(zip(lines[0::2], lines[1::2]))
    start = pairs.index(('2', 'ENTITIES')) + 1
    found, current = [], None
    for code, value in pairs[start:]:
        if code == '0':
            if current:
                found.append(current)
            current = {'type': value, 'vertices': []}
            continue
        if current is None:
            continue
        if current['type'] == 'VERTEX' and code in ('10', '20'):
            current[code] = float(value)
        elif code in ('10', '20', '11', '21', '40', '41', '50', '51'):
            current[code] = float(value)
        elif code in ('1', '8'):
            current[code] = value
    # Each POLYLINE takes the VERTEX records up to its SEQEND.
    merged, poly = [], None
    for e in found:
        if e['type'] == 'POLYLINE':
            poly = e
            merged.append(e)
        elif e['type'] == 'VERTEX' and poly is not None:
            poly['vertices'].append((e['10'], e['20']))
        elif e['type'] == 'SEQEND':
            poly = None
        elif e['type'] in ('LINE', 'ARC', 'CIRCLE', 'TEXT'):
            merged.append(e)
    return merged


def write(items, out):
    doc = ezdxf.new('R12')
    msp = doc.modelspace()
    for e in items:
        t = e['type']
        if t == 'LINE':
            msp.add_line((e['10'], e['20']), (e['11'], e['21']), dxfattribs={'layer': 'LINES'})
        elif t == 'ARC':
            msp.add_arc((e['10'], e['20']), e['40'], e['50'], e['51'], dxfattribs={'layer': 'LINES'})
        elif t == 'CIRCLE':
            msp.add_circle((e['10'], e['20']), e['40'], dxfattribs={'layer': 'LINES'})
        elif t == 'TEXT':
            msp.add_text(e['1'], dxfattribs={'layer': 'TEXT', 'height': e['40'], 'insert': (e['10'], e['20'])})
        elif t == 'POLYLINE':
            msp.add_polyline2d([(x, y, 0, 0, 1.0) for x, y in e['vertices']], format='xyseb', close=True,
                               dxfattribs={'layer': 'LINES', 'default_start_width': e['40'],
                                           'default_end_width': e['41']})
    doc.saveas(out)


items = entities(sys.argv[1])
began = time.perf_counter()
write(items, sys.argv[2])
print('%.6f %d' % (time.perf_counter() - began, len(items)))
