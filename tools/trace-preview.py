#!/usr/bin/env python3
"""Draws a Chrome trace-event file (velmora-bench --trace) as a timeline:
one row per track (pid, tid), slices as boxes stacked by nesting depth,
counters as a line under the tracks. Standard library only, so it runs
where the bench does.

    tools/trace-preview.py trace.json out.svg   # SVG with names
    tools/trace-preview.py trace.json out.png   # PNG, names in a 3x5 font
"""
import json
import struct
import sys
import zlib

WIDTH = 1400
ROW = 18          # pixels per nesting level
LEFT = 180        # room for the track names
COLOURS = ['#1f77b4', '#ff7f0e', '#2ca02c', '#d62728', '#9467bd', '#8c564b', '#e377c2', '#7f7f7f', '#bcbd22',
           '#17becf']


def layout(doc):
    events = doc['traceEvents'] if isinstance(doc, dict) else doc
    names = {}
    for e in events:
        if e.get('ph') == 'M' and e.get('name') == 'thread_name':
            names[(e['pid'], e['tid'])] = e['args']['name']
    slices = [e for e in events if e.get('ph') == 'X']
    counters = [e for e in events if e.get('ph') == 'C']
    end = max([e['ts'] + e['dur'] for e in slices] + [e['ts'] for e in counters] + [1])
    start = min([e['ts'] for e in slices + counters] + [end])
    tracks = sorted(set((e['pid'], e['tid']) for e in slices))
    rows = []  # (track name, y, height, boxes of (x0, x1, depth, name))
    y = 30
    colour_of = {}
    for track in tracks:
        mine = sorted((e for e in slices if (e['pid'], e['tid']) == track), key=lambda e: (e['ts'], -e['dur']))
        ends, boxes = [], []
        for e in mine:
            while ends and ends[-1] <= e['ts']:
                ends.pop()
            boxes.append((e['ts'], e['ts'] + e['dur'], len(ends), e['name']))
            ends.append(e['ts'] + e['dur'])
            colour_of.setdefault(e['name'], COLOURS[len(colour_of) % len(COLOURS)])
        depth = max([b[2] for b in boxes] + [0]) + 1
        rows.append((names.get(track, 'pid %s tid %s' % track), y, depth * ROW, boxes))
        y += depth * ROW + 12
    series = {}
    for e in counters:
        for key, value in e.get('args', {}).items():
            series.setdefault(e['name'] + ' ' + key, []).append((e['ts'], float(value)))
    return start, end, rows, series, colour_of, y


def x_of(ts, start, end):
    return LEFT + (ts - start) / max(end - start, 1e-9) * (WIDTH - LEFT - 10)


def svg(doc):
    start, end, rows, series, colour_of, y = layout(doc)
    height = y + 80 * (1 if series else 0) + 20
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" font-family="sans-serif" font-size="10">'
           % (WIDTH, height), '<rect width="100%" height="100%" fill="white"/>',
           '<text x="4" y="16">%.1f ms in all</text>' % ((end - start) / 1000.0)]
    esc = lambda t: t.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;').replace('"', '&quot;')
    for name, top, h, boxes in rows:
        out.append('<text x="4" y="%d">%s</text>' % (top + 12, esc(name)))
        for t0, t1, depth, label in boxes:
            x0, x1 = x_of(t0, start, end), x_of(t1, start, end)
            out.append('<rect x="%.1f" y="%d" width="%.1f" height="%d" fill="%s" stroke="white" stroke-width="0.5">'
                       '<title>%s: %.3f ms</title></rect>'
                       % (x0, top + depth * ROW, max(x1 - x0, 0.5), ROW - 2, colour_of[label], esc(label),
                          (t1 - t0) / 1000.0))
            if x1 - x0 > 6 * len(label):
                out.append('<text x="%.1f" y="%d" fill="white">%s</text>' % (x0 + 2, top + depth * ROW + 12, esc(label)))
    if series:
        top = y + 10
        peak = max(v for points in series.values() for _, v in points) or 1.0
        out.append('<text x="4" y="%d">counters (peak %.2f)</text>' % (top + 12, peak))
        for k, (name, points) in enumerate(sorted(series.items())):
            path = ' '.join('%.1f,%.1f' % (x_of(t, start, end), top + 60 - v / peak * 56) for t, v in sorted(points))
            out.append('<polyline fill="none" stroke="%s" points="%s"><title>%s</title></polyline>'
                       % (COLOURS[k % len(COLOURS)], path, esc(name)))
            out.append('<text x="4" y="%d" fill="%s">%s</text>' % (top + 26 + 12 * k, COLOURS[k % len(COLOURS)], esc(name)))
    out.append('</svg>')
    return '\n'.join(out) + '\n'


# A 3 x 5 font for the PNG's names: each glyph five rows of three bits.
FONT = {
    'a': '010101111101101', 'b': '110101110101110', 'c': '011100100100011', 'd': '110101101101110',
    'e': '111100110100111', 'f': '111100110100100', 'g': '011100101101011', 'h': '101101111101101',
    'i': '111010010010111', 'j': '001001001101010', 'k': '101101110101101', 'l': '100100100100111',
    'm': '101111111101101', 'n': '110101101101101', 'o': '010101101101010', 'p': '110101110100100',
    'q': '010101101110011', 'r': '110101110101101', 's': '011100010001110', 't': '111010010010010',
    'u': '101101101101111', 'v': '101101101101010', 'w': '101101111111101', 'x': '101101010101101',
    'y': '101101010010010', 'z': '111001010100111', '0': '111101101101111', '1': '010110010010111',
    '2': '110001010100111', '3': '110001010001110', '4': '101101111001001', '5': '111100110001110',
    '6': '011100111101111', '7': '111001010010010', '8': '111101111101111', '9': '111101111001110',
    '/': '001001010100100', ':': '000010000010000', '.': '000000000000010', '-': '000000111000000',
    '(': '010100100100010', ')': '010001001001010', ',': '000000000010100',
}


def png(doc):
    start, end, rows, series, colour_of, y = layout(doc)
    height = y + (80 if series else 0) + 20
    pixels = [[(255, 255, 255)] * WIDTH for _ in range(height)]
    rgb = lambda c: tuple(int(c[i:i + 2], 16) for i in (1, 3, 5))

    def box(x0, y0, x1, y1, colour):
        for yy in range(max(0, int(y0)), min(height, int(y1))):
            row = pixels[yy]
            for xx in range(max(0, int(x0)), min(WIDTH, int(max(x1, x0 + 1)))):
                row[xx] = colour

    def text(x, y0, words, colour=(0, 0, 0)):
        for ch in words.lower():
            glyph = FONT.get(ch)
            if glyph:
                for k, bit in enumerate(glyph):
                    if bit == '1':
                        box(x + (k % 3) * 2, y0 + (k // 3) * 2, x + (k % 3) * 2 + 2, y0 + (k // 3) * 2 + 2, colour)
            x += 8
        return x

    text(4, 6, '%.1f ms in all' % ((end - start) / 1000.0))
    for name, top, h, boxes in rows:
        text(4, top + 2, name[:21])
        for t0, t1, depth, label in boxes:
            x0, x1 = x_of(t0, start, end), x_of(t1, start, end)
            box(x0, top + depth * ROW, x1 - 0.5, top + depth * ROW + ROW - 2, rgb(colour_of[label]))
            if x1 - x0 > 8 * len(label) + 4:
                text(x0 + 2, top + depth * ROW + 3, label, (255, 255, 255))
    if series:
        top = y + 10
        peak = max(v for points in series.values() for _, v in points) or 1.0
        for k, (name, points) in enumerate(sorted(series.items())):
            colour = rgb(COLOURS[k % len(COLOURS)])
            text(4, top + 14 * k, name[:21], colour)
            for t, v in points:
                xx = x_of(t, start, end)
                yy = top + 60 - v / peak * 56
                box(xx - 1, yy - 1, xx + 2, yy + 2, colour)
    raw = b''.join(b'\0' + bytes(c for p in row for c in p) for row in pixels)
    chunk = lambda kind, data: struct.pack('>I', len(data)) + kind + data + struct.pack(
        '>I', zlib.crc32(kind + data) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', WIDTH, height, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: trace-preview.py TRACE.json OUT.svg|OUT.png')
    with open(sys.argv[1]) as f:
        doc = json.load(f)
    if sys.argv[2].lower().endswith('.png'):
        with open(sys.argv[2], 'wb') as f:
            f.write(png(doc))
    else:
        with open(sys.argv[2], 'w') as f:
            f.write(svg(doc))


if __name__ == '__main__':
    main()
