#!/usr/bin/env python3
"""Builds the design system's icon font "Glimmicons" and its QML constants.

From one table (icons.tsv: code point and name per glyph, in declaration
order) and our own SVG drawings (drawings/<name>.svg, 24 x 24 user units),
it writes:

- the TrueType font: 1024 units per em, one glyph per table row (a glyph
  without a drawing gets a generated placeholder), plus the glyphs of U+0000
  (the .notdef glyph), U+0001, the space and U+FFFD;
- GlimmarIcons.qml: the `GlimmarIcons` singleton with the font's loader and
  one read-only one-character string per named row;
- on request, the list of glyphs that have no drawing yet.

Drawings are filled outlines (no strokes): paths, rectangles, circles,
ellipses and polygons, each with its own matrix transform if any. A contour that
lies inside an odd number of other contours is a hole, so rings and frames
are drawn as an outer and an inner shape; contours that merely overlap are
joined. The 24-unit box maps onto the em from the descender to the ascender,
so a glyph set at pixel size 24 covers the 24 x 24 box of its line.

The output is reproducible: the same table and drawings give the same bytes
(fixed font dates, sorted input).

Usage:
  glimmicons.py --table icons.tsv --drawings drawings --font Glimmicons.ttf --qml GlimmarIcons.qml
  glimmicons.py --table icons.tsv --drawings drawings --placeholders PLACEHOLDERS.txt [--check]
"""

import argparse
import math
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.recordingPen import RecordingPen
from fontTools.pens.reverseContourPen import ReverseContourPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.svgLib.path import SVGPath

UNITS_PER_EM = 1024
ASCENDER = 896
DESCENDER = -128
DRAWING_SIZE = 24.0
FAMILY = "Glimmicons"
# Font dates fixed for reproducible output (seconds since 1904-01-01).
FONT_DATE = 3786825600  # 2024-01-01
QML_FONT_URL = "qrc:/glimmar/resources/fonts/Glimmicons.ttf"


def read_table(path):
    """[(code point, name or None)] in table order; checks the rows."""
    rows = []
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 2 or not fields[0].startswith("U+"):
                raise SystemExit("%s:%d: expected 'U+XXXX<tab>name'" % (path, number))
            code = int(fields[0][2:], 16)
            if not 0xE900 <= code <= 0xE9F4:
                raise SystemExit("%s:%d: %s is outside U+E900 to U+E9F4" % (path, number, fields[0]))
            name = None if fields[1] == "-" else fields[1]
            if name is not None and not name.isidentifier():
                raise SystemExit("%s:%d: %r is not a QML property name" % (path, number, name))
            rows.append((code, name))
    codes = [code for code, _ in rows]
    names = [name for _, name in rows if name]
    if len(set(codes)) != len(codes):
        raise SystemExit("%s: a code point is given twice" % path)
    if len(set(names)) != len(names):
        raise SystemExit("%s: a name is given twice" % path)
    return rows


def glyph_name(code, name):
    return "icon_" + name if name else "uni%04X" % code


def drawing_file(drawings, code, name):
    return os.path.join(drawings, (name if name else "u%04X" % code) + ".svg")


# --- outlines ---------------------------------------------------------------

def flatten(contour_ops, steps=8):
    """The points of one recorded contour, curves sampled, for nesting tests."""
    points = []
    current = None
    for op, args in contour_ops:
        if op == "moveTo":
            current = args[0]
            points.append(current)
        elif op == "lineTo":
            current = args[0]
            points.append(current)
        elif op in ("curveTo", "qCurveTo"):
            controls = [current] + list(args)
            for i in range(1, steps + 1):
                t = i / steps
                pts = controls
                while len(pts) > 1:  # de Casteljau over all control points
                    pts = [(a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t) for a, b in zip(pts, pts[1:])]
                points.append(pts[0])
            current = args[-1]
    return points


def signed_area(points):
    return 0.5 * sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(points, points[1:] + points[:1]))


def inside(point, polygon):
    x, y = point
    result = False
    for (x1, y1), (x2, y2) in zip(polygon, polygon[1:] + polygon[:1]):
        if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
            result = not result
    return result


def split_contours(recording):
    contours, current = [], []
    for op, args in recording.value:
        current.append((op, args))
        if op in ("closePath", "endPath"):
            contours.append(current)
            current = []
    if current:
        contours.append(current + [("closePath", ())])
    return contours


def draw_contour(ops, pen):
    for op, args in ops:
        getattr(pen, op)(*args)


def outline_glyph(recording, ascender=ASCENDER, descender=DESCENDER):
    """A TrueType glyph from a recording in font units (y up), with outer
    contours clockwise and holes counter-clockwise."""
    contours = [c for c in split_contours(recording) if len(flatten(c)) >= 3]
    polygons = [flatten(c) for c in contours]
    tt_pen = TTGlyphPen(None)
    quad_pen = Cu2QuPen(tt_pen, max_err=1.0, reverse_direction=False)
    for index, ops in enumerate(contours):
        probe = polygons[index][0]
        depth = sum(1 for other, polygon in enumerate(polygons) if other != index and inside(probe, polygon))
        clockwise = signed_area(polygons[index]) < 0
        want_clockwise = depth % 2 == 0
        if clockwise == want_clockwise:
            draw_contour(ops, quad_pen)
        else:
            draw_contour(ops, ReverseContourPen(quad_pen))
    return tt_pen.glyph()


def svg_to_font_transform(pen):
    """Maps the drawing's 24-unit box (y down) onto the em (y up)."""
    scale = UNITS_PER_EM / DRAWING_SIZE
    return TransformPen(pen, (scale, 0, 0, -scale, 0, ASCENDER))


def drawing_glyph(path):
    recording = RecordingPen()
    SVGPath(path).draw(svg_to_font_transform(recording))
    return outline_glyph(recording)


def rect_contour(pen, x0, y0, x1, y1):
    pen.moveTo((x0, y0))
    pen.lineTo((x1, y0))
    pen.lineTo((x1, y1))
    pen.lineTo((x0, y1))
    pen.closePath()


def placeholder_glyph():
    """A square frame with a small square in the middle, in drawing units."""
    recording = RecordingPen()
    pen = svg_to_font_transform(recording)
    rect_contour(pen, 4, 4, 20, 20)
    rect_contour(pen, 5.5, 5.5, 18.5, 18.5)
    rect_contour(pen, 10, 10, 14, 14)
    return outline_glyph(recording)


def empty_glyph():
    return TTGlyphPen(None).glyph()


# --- outputs ----------------------------------------------------------------

def build_font(rows, drawings, output):
    order = [".notdef", "uni0001", "space", "uniFFFD"]
    cmap = {0x0000: ".notdef", 0x0001: "uni0001", 0x0020: "space", 0xFFFD: "uniFFFD"}
    glyphs = {".notdef": placeholder_glyph(), "uni0001": empty_glyph(), "space": empty_glyph(),
              "uniFFFD": placeholder_glyph()}
    metrics = {".notdef": UNITS_PER_EM, "uni0001": 0, "space": UNITS_PER_EM // 4, "uniFFFD": UNITS_PER_EM}
    for code, name in rows:
        glyph = glyph_name(code, name)
        path = drawing_file(drawings, code, name)
        glyphs[glyph] = drawing_glyph(path) if os.path.exists(path) else placeholder_glyph()
        order.append(glyph)
        cmap[code] = glyph
        metrics[glyph] = UNITS_PER_EM

    builder = FontBuilder(UNITS_PER_EM, isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap(cmap)
    builder.setupGlyf(glyphs)
    glyf = builder.font["glyf"]
    builder.setupHorizontalMetrics({name: (metrics[name], glyf[name].xMin if hasattr(glyf[name], "xMin") else 0)
                                    for name in order})
    builder.setupHorizontalHeader(ascent=ASCENDER, descent=DESCENDER)
    builder.setupNameTable({
        "familyName": FAMILY,
        "styleName": "Regular",
        "uniqueFontIdentifier": FAMILY + " Regular",
        "fullName": FAMILY,
        "psName": FAMILY,
        "version": "Version 1.000",
    })
    builder.setupOS2(usWeightClass=400, sTypoAscender=ASCENDER, sTypoDescender=DESCENDER, sTypoLineGap=0,
                     usWinAscent=ASCENDER, usWinDescent=-DESCENDER, fsSelection=0x40, achVendID="VLGL")
    builder.setupPost()
    builder.setupHead(unitsPerEm=UNITS_PER_EM, created=FONT_DATE, modified=FONT_DATE, fontRevision=1.0)
    builder.font["head"].macStyle = 0
    builder.save(output)


def qml_text(rows):
    lines = [
        "pragma Singleton",
        "",
        "import QtQuick 2.12",
        "",
        "// Generated by tools/glimmar-fonts/glimmicons.py from tools/glimmar-fonts/icons.tsv:",
        "// do not edit. The icon font and one character per icon; an icon is drawn",
        "// as that one-character text in the family `fontFamily`.",
        "QtObject {",
        "    readonly property FontLoader iconFont: FontLoader {",
        "        id: loader",
        "",
        '        source: "%s"' % QML_FONT_URL,
        "    }",
        "    readonly property alias fontFamily: loader.name",
        "",
    ]
    for code, name in rows:
        if name:
            lines.append('    readonly property string %s: "\\u%04x"' % (name, code))
    lines.append("}")
    return "\n".join(lines) + "\n"


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, encoding="utf-8") as existing:
            if existing.read() == text:
                return
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def placeholder_text(rows, drawings):
    lines = ["# Glyphs of Glimmicons without a drawing yet: each is the generated placeholder",
             "# (a square frame around a small square). Written by glimmicons.py --placeholders;",
             "# drawing one means adding drawings/<name>.svg and writing this list again."]
    for code, name in rows:
        if not os.path.exists(drawing_file(drawings, code, name)):
            lines.append("U+%04X\t%s" % (code, name if name else "-"))
    return "\n".join(lines) + "\n"


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--table", required=True)
    parser.add_argument("--drawings", required=True)
    parser.add_argument("--font")
    parser.add_argument("--qml")
    parser.add_argument("--placeholders")
    parser.add_argument("--check", action="store_true", help="compare --placeholders instead of writing it")
    args = parser.parse_args(argv)
    rows = read_table(args.table)
    if args.font:
        build_font(rows, args.drawings, args.font)
    if args.qml:
        write_if_changed(args.qml, qml_text(rows))
    if args.placeholders:
        text = placeholder_text(rows, args.drawings)
        if args.check:
            with open(args.placeholders, encoding="utf-8") as existing:
                if existing.read() != text:
                    print("%s is out of date: run glimmicons.py --placeholders" % args.placeholders, file=sys.stderr)
                    return 1
        else:
            write_if_changed(args.placeholders, text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
