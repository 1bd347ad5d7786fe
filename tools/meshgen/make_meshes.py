#!/usr/bin/env python3
"""Writes the product's flat meshes (our own artwork) from one table.

Every mesh is a Wavefront OBJ text of "v x y 0" and "f a b c" lines only, in
the FlatMesh convention: coordinates -1 to 1 fill the item's box and +y points
down the screen. Each row of TABLE names a file, the aspect ratio (width over
height) of the box it is drawn into, and the function that draws it.

Control library meshes (ui/controls/AudioComponentsCommon/resources): angles
are in degrees, 0 straight up, positive clockwise, as the knobs' scales count
them. Knob scale meshes are drawn by KnobScale at the knob's size times
2 + scaleOffset / width * 4 (about 2.25 for a 49-pixel knob with offset 3),
so the knob's edge lies near radius 0.44 of the mesh; the scales sit from
radius 0.49 outwards.

Logo parts (ui/qml/AmporaColorSchemes/logos/resources, "LOGO_<part>.obj"):
a part spells its word in our stroke font, or draws a plate, bar, frame or
circle that the logo's other parts lie on; the parts of one logo share the
frame and the ratio, which the part's name carries after its last "_" ("-"
for the decimal point; "AQ6_circle" is square). Text is laid out in the box's
own proportions, so it is not stretched when the box is drawn at its ratio.

A row drawn with `placeholder` stands in for artwork not designed yet (a frame
with a cross); PLACEHOLDERS.txt lists those rows and a test keeps it current.

Usage: make_meshes.py [--root <folder>] [--placeholders <file>] [--check]
  --root          the source tree to write below (default: this checkout);
  --placeholders  write the list of placeholder rows to <file>, or with
                  --check compare it and fail when it is out of date.
The output is the same on every run.
"""

import argparse
import math
import os
import re
import sys

class Mesh:
    def __init__(self):
        self.vertices = []
        self.faces = []

    def vertex(self, x, y):
        self.vertices.append((x, y))
        return len(self.vertices)

    def triangle(self, a, b, c):
        self.faces.append((a, b, c))

    def quad(self, a, b, c, d):
        self.triangle(a, b, c)
        self.triangle(a, c, d)

    def text(self):
        lines = ["v %.5f %.5f 0" % v for v in self.vertices]
        lines += ["f %d %d %d" % f for f in self.faces]
        return "\n".join(lines) + "\n"


def polar(radius, degrees):
    a = math.radians(degrees)
    return radius * math.sin(a), -radius * math.cos(a)


def disc(mesh, cx, cy, radius, segments=48):
    centre = mesh.vertex(cx, cy)
    ring = [mesh.vertex(cx + radius * math.cos(2 * math.pi * i / segments),
                        cy + radius * math.sin(2 * math.pi * i / segments)) for i in range(segments)]
    for i in range(segments):
        mesh.triangle(centre, ring[i], ring[(i + 1) % segments])


def arc_band(mesh, inner, outer, start, end, segments):
    previous = None
    for i in range(segments + 1):
        angle = start + (end - start) * i / segments
        pair = (mesh.vertex(*polar(inner, angle)), mesh.vertex(*polar(outer, angle)))
        if previous:
            mesh.quad(previous[0], previous[1], pair[1], pair[0])
        previous = pair


def radial_tick(mesh, inner, outer, angle, half_width):
    a = math.radians(angle)
    # Across the tick: perpendicular to the radius.
    px, py = math.cos(a) * half_width, math.sin(a) * half_width
    ix, iy = polar(inner, angle)
    ox, oy = polar(outer, angle)
    mesh.quad(mesh.vertex(ix - px, iy - py), mesh.vertex(ox - px, oy - py), mesh.vertex(ox + px, oy + py),
              mesh.vertex(ix + px, iy + py))


def ticks(count, inner=0.49, outer=0.58, long_every=0, long_outer=0.64, half_width=0.011, start=-135, end=135):
    mesh = Mesh()
    for i in range(count):
        angle = start + (end - start) * i / (count - 1)
        reach = long_outer if long_every and i % long_every == 0 else outer
        radial_tick(mesh, inner, reach, angle, half_width)
    return mesh


def arc(start, end, inner=0.50, outer=0.54, segments=48):
    mesh = Mesh()
    arc_band(mesh, inner, outer, start, end, segments)
    return mesh


def ring(inner, outer, segments=48):
    mesh = Mesh()
    arc_band(mesh, inner, outer, 0, 360, segments)
    return mesh


def triangle(mesh, points):
    mesh.triangle(*[mesh.vertex(x, y) for x, y in points])


def phase_inversion():
    mesh = ring(0.42, 0.56)
    # The slash across the ring.
    w = 0.07
    a, b = (-0.75, 0.75), (0.75, -0.75)
    nx, ny = w / math.sqrt(2), w / math.sqrt(2)
    mesh.quad(mesh.vertex(a[0] - nx, a[1] - ny), mesh.vertex(b[0] - nx, b[1] - ny),
              mesh.vertex(b[0] + nx, b[1] + ny), mesh.vertex(a[0] + nx, a[1] + ny))
    return mesh


def sync():
    mesh = Mesh()
    arc_band(mesh, 0.45, 0.58, 20, 160, 24)
    arc_band(mesh, 0.45, 0.58, 200, 340, 24)
    # Arrow heads at the ends of both arcs, pointing clockwise.
    for end in (160, 340):
        tip = polar(0.515, end + 22)
        triangle(mesh, [polar(0.36, end), polar(0.68, end), tip])
    return mesh


def stereo():
    """Two interlocking rings side by side: the input channels' stereo
    choice."""
    mesh = Mesh()
    segments = 40
    for cx in (-0.3, 0.3):
        previous = None
        for i in range(segments + 1):
            a = 2 * math.pi * i / segments
            pair = (mesh.vertex(cx + 0.46 * math.cos(a), 0.46 * math.sin(a)),
                    mesh.vertex(cx + 0.6 * math.cos(a), 0.6 * math.sin(a)))
            if previous:
                mesh.quad(previous[0], previous[1], pair[1], pair[0])
            previous = pair
    return mesh


def feedback_scatter():
    mesh = Mesh()
    for i, (x, y, r) in enumerate([(-0.5, 0.3, 0.14), (-0.1, -0.35, 0.12), (0.25, 0.2, 0.16), (0.55, -0.4, 0.1),
                                   (0.0, 0.6, 0.09), (-0.55, -0.45, 0.08)]):
        disc(mesh, x, y, r, 24)
    return mesh


def sweet_spot():
    mesh = Mesh()
    arc_band(mesh, 0.49, 0.60, -20, 20, 12)
    return mesh


def slider_arrows():
    mesh = Mesh()
    triangle(mesh, [(-0.7, -0.15), (0.7, -0.15), (0.0, -0.95)])
    triangle(mesh, [(-0.7, 0.15), (0.0, 0.95), (0.7, 0.15)])
    return mesh


def cap():
    mesh = Mesh()
    disc(mesh, 0.0, 0.0, 1.0, 64)
    return mesh



# Rack control meshes (ui/qml/Ampora/rack/components/resources) and the power
# icon (ui/qml/Ampora/resources). Knob heads fill the knob's box (radius 1 is
# the box's edge); the head of a mesh knob points straight up at rest, the
# knob turns the whole mesh.

def polygon(mesh, points):
    """A convex polygon as a fan around its first point."""
    ids = [mesh.vertex(x, y) for x, y in points]
    for i in range(1, len(ids) - 1):
        mesh.triangle(ids[0], ids[i], ids[i + 1])


def star_outline(points, inner, outer, start=0.0):
    """Alternating outer and inner corners of a star of `points` tips."""
    corners = []
    for i in range(points * 2):
        corners.append(polar(outer if i % 2 == 0 else inner, start + 180.0 * i / points))
    return corners


def star(points, inner, outer, start=0.0):
    mesh = Mesh()
    centre = mesh.vertex(0.0, 0.0)
    ids = [mesh.vertex(x, y) for x, y in star_outline(points, inner, outer, start)]
    for i in range(len(ids)):
        mesh.triangle(centre, ids[i], ids[(i + 1) % len(ids)])
    return mesh


def chicken_head():
    """The pointer knob's skirt: a round base with a long tapered nose."""
    mesh = Mesh()
    disc(mesh, 0.0, 0.12, 0.58, 48)
    polygon(mesh, [(-0.3, 0.0), (-0.12, -0.96), (0.12, -0.96), (0.3, 0.0)])
    polygon(mesh, [(-0.3, 0.0), (0.3, 0.0), (0.22, 0.62), (-0.22, 0.62)])
    return mesh


def chicken_head_reflection():
    """A thin highlight along the nose's left flank."""
    mesh = Mesh()
    polygon(mesh, [(-0.24, 0.0), (-0.1, -0.9), (-0.04, -0.9), (-0.14, 0.0)])
    arc_band(mesh, 0.44, 0.52, 215, 300, 16)
    return mesh


def notched(count, inner, outer, notch_depth):
    """A disc whose rim carries `count` rounded notches."""
    mesh = Mesh()
    centre = mesh.vertex(0.0, 0.0)
    steps = count * 8
    ids = []
    for i in range(steps):
        angle = 360.0 * i / steps
        phase = (i % 8) / 8.0
        radius = outer - notch_depth * math.sin(math.pi * phase) ** 2 if phase > 0 else outer
        ids.append(mesh.vertex(*polar(max(inner, radius), angle)))
    for i in range(steps):
        mesh.triangle(centre, ids[i], ids[(i + 1) % steps])
    return mesh


def la2a_head():
    mesh = notched(12, 0.6, 0.82, 0.1)
    return mesh


def la2a_reflection():
    mesh = Mesh()
    arc_band(mesh, 0.55, 0.7, 220, 300, 16)
    return mesh


def round_gloss(part):
    mesh = Mesh()
    if part == "A":
        disc(mesh, 0.0, 0.0, 0.86, 64)
    elif part == "B":
        disc(mesh, 0.0, 0.0, 0.72, 64)
    elif part == "C":
        arc_band(mesh, 0.62, 0.7, 200, 250, 16)
    else:
        disc(mesh, 0.0, -0.42, 0.18, 32)
    return mesh


def wah_scale():
    mesh = ticks(7, inner=0.49, outer=0.55, long_every=3, long_outer=0.6, half_width=0.014)
    arc_band(mesh, 0.47, 0.49, -135, 135, 48)
    return mesh


def side_chain():
    """Two arrows meeting in a junction: the side-chain input."""
    mesh = Mesh()
    polygon(mesh, [(-0.6, -0.06), (0.2, -0.06), (0.2, 0.06), (-0.6, 0.06)])
    triangle(mesh, [(0.15, -0.25), (0.55, 0.0), (0.15, 0.25)])
    polygon(mesh, [(-0.06, 0.06), (0.06, 0.06), (0.06, 0.6), (-0.06, 0.6)])
    return mesh


def learn_wheel():
    mesh = ring(0.62, 0.8, 48)
    disc(mesh, 0.0, 0.0, 0.22, 24)
    return mesh


def learn_anim():
    mesh = Mesh()
    arc_band(mesh, 0.62, 0.8, -30, 30, 12)
    return mesh


def colour_dot():
    mesh = Mesh()
    disc(mesh, 0.0, 0.0, 0.7, 32)
    return mesh


def invert():
    mesh = ring(0.5, 0.7, 32)
    polygon(mesh, [(-0.06, -0.7), (0.06, -0.7), (0.06, 0.7), (-0.06, 0.7)])
    return mesh


def triangle_45():
    """A right triangle whose right angle is at the top left; turned by -45
    degrees it points up."""
    mesh = Mesh()
    triangle(mesh, [(-1.0, -1.0), (1.0, -1.0), (-1.0, 1.0)])
    return mesh


def drag_arrows():
    mesh = Mesh()
    triangle(mesh, [(-0.8, -0.15), (0.8, -0.15), (0.0, -1.0)])
    triangle(mesh, [(-0.8, 0.15), (0.0, 1.0), (0.8, 0.15)])
    return mesh


def power():
    """The power symbol: a ring open at the top and a bar through the gap."""
    mesh = Mesh()
    arc_band(mesh, 0.62, 0.82, 35, 325, 48)
    polygon(mesh, [(-0.09, -0.98), (0.09, -0.98), (0.09, -0.1), (-0.09, -0.1)])
    return mesh



# The frames' button column and the rack header.

def chevron(mesh, tip_y, base_y, half_width, thickness):
    """A chevron whose tip is at (0, tip_y) and whose arms end at base_y."""
    d = thickness if base_y > tip_y else -thickness
    polygon(mesh, [(-half_width, base_y), (0.0, tip_y), (0.0, tip_y + d), (-half_width, base_y + d)])
    polygon(mesh, [(0.0, tip_y), (half_width, base_y), (half_width, base_y + d), (0.0, tip_y + d)])


def view_collapse():
    """Two chevrons pointing at each other: fold the panel to its small view."""
    mesh = Mesh()
    chevron(mesh, -0.15, -0.85, 0.8, 0.25)
    chevron(mesh, 0.15, 0.85, 0.8, -0.25)
    return mesh


def view_expand():
    """Two chevrons pointing apart: open the panel again."""
    mesh = Mesh()
    chevron(mesh, -0.95, -0.25, 0.8, 0.25)
    chevron(mesh, 0.95, 0.25, 0.8, -0.25)
    return mesh


def expert():
    """Three slider lines with their knobs: the panel's expert view."""
    mesh = Mesh()
    for i, knob in enumerate((-0.4, 0.3, -0.1)):
        y = -0.6 + 0.6 * i
        polygon(mesh, [(-0.9, y - 0.07), (0.9, y - 0.07), (0.9, y + 0.07), (-0.9, y + 0.07)])
        disc(mesh, knob, y, 0.2, 16)
    return mesh


def container_open():
    """A box with its lid raised."""
    mesh = Mesh()
    polygon(mesh, [(-0.8, -0.1), (0.8, -0.1), (0.8, 0.9), (-0.8, 0.9)])
    polygon(mesh, [(-0.9, -0.55), (0.7, -0.85), (0.75, -0.6), (-0.85, -0.3)])
    return mesh


def global_fx():
    """A globe: a ring with its equator and meridian."""
    mesh = ring(0.72, 0.9, 40)
    polygon(mesh, [(-0.75, -0.07), (0.75, -0.07), (0.75, 0.07), (-0.75, 0.07)])
    polygon(mesh, [(-0.07, -0.75), (0.07, -0.75), (0.07, 0.75), (-0.07, 0.75)])
    arc_band(mesh, 0.35, 0.47, 0, 360, 32)
    return mesh


def tape(marker):
    """A cassette (two reels in a frame) with a triangle before or after it."""
    def make():
        mesh = Mesh()
        offset = 0.25 if marker == "pre" else -0.25
        x0, x1 = -0.65 + offset, 0.65 + offset
        polygon(mesh, [(x0, -0.5), (x1, -0.5), (x1, -0.38), (x0, -0.38)])
        polygon(mesh, [(x0, 0.38), (x1, 0.38), (x1, 0.5), (x0, 0.5)])
        polygon(mesh, [(x0, -0.38), (x0 + 0.12, -0.38), (x0 + 0.12, 0.38), (x0, 0.38)])
        polygon(mesh, [(x1 - 0.12, -0.38), (x1, -0.38), (x1, 0.38), (x1 - 0.12, 0.38)])
        disc(mesh, offset - 0.25, 0.0, 0.16, 20)
        disc(mesh, offset + 0.25, 0.0, 0.16, 20)
        if marker == "pre":
            triangle(mesh, [(-0.98, -0.25), (-0.62, 0.0), (-0.98, 0.25)])
        else:
            triangle(mesh, [(0.62, -0.25), (0.98, 0.0), (0.62, 0.25)])
        return mesh
    return make



def drag_cross():
    """A cross of four arrows: the handle that is dragged."""
    mesh = Mesh()
    polygon(mesh, [(-0.7, -0.08), (0.7, -0.08), (0.7, 0.08), (-0.7, 0.08)])
    polygon(mesh, [(-0.08, -0.7), (0.08, -0.7), (0.08, 0.7), (-0.08, 0.7)])
    triangle(mesh, [(0.0, -1.0), (0.3, -0.62), (-0.3, -0.62)])
    triangle(mesh, [(0.0, 1.0), (-0.3, 0.62), (0.3, 0.62)])
    triangle(mesh, [(-1.0, 0.0), (-0.62, -0.3), (-0.62, 0.3)])
    triangle(mesh, [(1.0, 0.0), (0.62, 0.3), (0.62, -0.3)])
    return mesh


def invalid_drop():
    """A ring with a slash: the target refuses the drop."""
    mesh = ring(0.6, 0.8, 40)
    polygon(mesh, [(-0.5, -0.62), (-0.38, -0.7), (0.5, 0.62), (0.38, 0.7)])
    return mesh


# ---------------------------------------------------------------------------
# Stroke font: each glyph is a list of polylines on a grid 0..4 wide (M and W
# 0..5) and 0..6 high, y up. Strokes are one unit wide with square ends, so
# the ink reaches half a unit beyond the grid.

GLYPH_HEIGHT = 6.0
STROKE = 1.0
LETTER_GAP = 1.4
SPACE_ADVANCE = 3.0

_O = [(1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5), (4, 1), (3, 0), (1, 0)]
GLYPHS = {
    "A": [[(0, 0), (0, 5), (1, 6), (3, 6), (4, 5), (4, 0)], [(0, 3), (4, 3)]],
    "B": [[(0, 0), (0, 6), (3, 6), (4, 5), (4, 4), (3, 3), (0, 3)], [(3, 3), (4, 2), (4, 1), (3, 0), (0, 0)]],
    "C": [[(4, 6), (1, 6), (0, 5), (0, 1), (1, 0), (4, 0)]],
    "D": [[(0, 0), (0, 6), (3, 6), (4, 5), (4, 1), (3, 0), (0, 0)]],
    "E": [[(4, 6), (0, 6), (0, 0), (4, 0)], [(0, 3), (3, 3)]],
    "F": [[(4, 6), (0, 6), (0, 0)], [(0, 3), (3, 3)]],
    "G": [[(4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0), (3, 0), (4, 1), (4, 3), (2, 3)]],
    "H": [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]],
    "I": [[(0, 0), (0, 6)]],
    "J": [[(4, 6), (4, 1), (3, 0), (1, 0), (0, 1)]],
    "K": [[(0, 0), (0, 6)], [(4, 6), (1, 3), (0, 3)], [(1, 3), (4, 0)]],
    "L": [[(0, 6), (0, 0), (4, 0)]],
    "M": [[(0, 0), (0, 6), (2.5, 3), (5, 6), (5, 0)]],
    "N": [[(0, 0), (0, 6), (4, 0), (4, 6)]],
    "O": [_O],
    "P": [[(0, 0), (0, 6), (3, 6), (4, 5), (4, 4), (3, 3), (0, 3)]],
    "Q": [_O, [(2.5, 1.5), (4, 0)]],
    "R": [[(0, 0), (0, 6), (3, 6), (4, 5), (4, 4), (3, 3), (0, 3)], [(2, 3), (4, 0)]],
    "S": [[(4, 5), (3, 6), (1, 6), (0, 5), (0, 4), (1, 3), (3, 3), (4, 2), (4, 1), (3, 0), (1, 0), (0, 1)]],
    "T": [[(0, 6), (4, 6)], [(2, 6), (2, 0)]],
    "U": [[(0, 6), (0, 1), (1, 0), (3, 0), (4, 1), (4, 6)]],
    "V": [[(0, 6), (2, 0), (4, 6)]],
    "W": [[(0, 6), (1.25, 0), (2.5, 3), (3.75, 0), (5, 6)]],
    "X": [[(0, 0), (4, 6)], [(0, 6), (4, 0)]],
    "Y": [[(0, 6), (2, 3), (4, 6)], [(2, 3), (2, 0)]],
    "Z": [[(0, 6), (4, 6), (0, 0), (4, 0)]],
    "0": [_O, [(1, 1.5), (3, 4.5)]],
    "1": [[(0, 5), (1, 6), (1, 0)]],
    "2": [[(0, 5), (1, 6), (3, 6), (4, 5), (4, 4), (0, 0), (4, 0)]],
    "3": [[(0, 5), (1, 6), (3, 6), (4, 5), (4, 4), (3, 3), (1, 3)], [(3, 3), (4, 2), (4, 1), (3, 0), (1, 0), (0, 1)]],
    "4": [[(3, 0), (3, 6), (0, 2), (4, 2)]],
    "5": [[(4, 6), (0, 6), (0, 3), (3, 3), (4, 2), (4, 1), (3, 0), (0, 0)]],
    "6": [[(4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0), (3, 0), (4, 1), (4, 2), (3, 3), (0, 3)]],
    "7": [[(0, 6), (4, 6), (1, 0)]],
    "8": [[(1, 3), (0, 4), (0, 5), (1, 6), (3, 6), (4, 5), (4, 4), (3, 3), (1, 3), (0, 2), (0, 1), (1, 0), (3, 0),
           (4, 1), (4, 2), (3, 3)]],
    "9": [[(0, 1), (1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5), (0, 4), (1, 3), (4, 3)]],
    "-": [[(0, 3), (3, 3)]],
    "+": [[(0, 3), (4, 3)], [(2, 1), (2, 5)]],
}


def glyph_width(ch):
    return max(x for line in GLYPHS[ch] for x, _ in line)


def text_strokes(text):
    """The polylines of a line of text in font units (y up, baseline 0) and
    the line's width from the left edge of the first ink to the right edge of
    the last. Glyphs are placed so that ink edges, not grid lines, are
    LETTER_GAP apart."""
    lines, x, first = [], 0.0, True
    for ch in text:
        if ch == " ":
            x += SPACE_ADVANCE
            continue
        if ch not in GLYPHS:
            raise ValueError("no glyph for %r in %r" % (ch, text))
        if not first:
            x += LETTER_GAP + STROKE
        first = False
        for line in GLYPHS[ch]:
            lines.append([(x + gx, gy) for gx, gy in line])
        x += glyph_width(ch)
    return lines, x + STROKE


# ---------------------------------------------------------------------------
# Logo drawing. A logo part is drawn in screen units: the box is `ratio` wide
# and 1 high, u to the right, v downwards. `Canvas` converts to the mesh
# frame (x = 2u / ratio - 1, y = 2v - 1) as it writes vertices.

class Canvas:
    def __init__(self, ratio):
        self.ratio = ratio
        self.mesh = Mesh()

    def vertex(self, u, v):
        return self.mesh.vertex(2.0 * u / self.ratio - 1.0, 2.0 * v - 1.0)

    def polygon(self, points):
        """A convex polygon, as a fan from its first corner."""
        ids = [self.vertex(u, v) for u, v in points]
        for i in range(1, len(ids) - 1):
            self.mesh.triangle(ids[0], ids[i], ids[i + 1])

    def stroke(self, p, q, half):
        """A segment with square ends half its width beyond both points, so
        that the strokes of a polyline cover their joints."""
        du, dv = q[0] - p[0], q[1] - p[1]
        length = math.hypot(du, dv)
        du, dv = (du / length, dv / length) if length > 0 else (1.0, 0.0)
        nu, nv = -dv * half, du * half
        a = (p[0] - du * half, p[1] - dv * half)
        b = (q[0] + du * half, q[1] + dv * half)
        self.polygon([(a[0] + nu, a[1] + nv), (b[0] + nu, b[1] + nv), (b[0] - nu, b[1] - nv), (a[0] - nu, a[1] - nv)])

    def rectangle(self, u0, v0, u1, v1):
        self.polygon([(u0, v0), (u1, v0), (u1, v1), (u0, v1)])


# Space between the text and the box's edges, in box heights.
MARGIN_V = 0.1
MARGIN_H = 0.12
LINE_GAP = 0.1


def layout_lines(ratio, lines, left=0.0, right=1.0):
    """Places each line of text in its own slot, one below the other; a line
    is (text, weight) and its slot's height follows its weight. Each line is
    as large as its slot and the width from `left` to `right` (fractions of
    the box's width) allow, centred in its slot. Returns, per line, the
    polylines in screen units and the stroke's half width."""
    u0 = ratio * left + MARGIN_H
    u1 = ratio * right - MARGIN_H
    total = sum(weight for _, weight in lines)
    space = 1.0 - 2.0 * MARGIN_V - LINE_GAP * (len(lines) - 1)
    placed, top = [], MARGIN_V
    for text, weight in lines:
        slot = space * weight / total
        strokes, width = text_strokes(text)
        ink_height = GLYPH_HEIGHT + STROKE
        scale = min(slot / ink_height, (u1 - u0) / width)
        ox = (u0 + u1) / 2.0 - scale * width / 2.0 + scale * STROKE / 2.0
        oy = top + slot / 2.0 + scale * GLYPH_HEIGHT / 2.0
        placed.append(([[(ox + scale * x, oy - scale * y) for x, y in line] for line in strokes], scale * STROKE / 2.0))
        top += slot + LINE_GAP
    return placed


def parse_lines(layout):
    """"A/B" is two lines; "3:A" gives a line the weight 3 (default 1)."""
    out = []
    for line in layout.split("/"):
        weight = 1.0
        m = re.match(r"^(\d+(?:\.\d+)?):(.*)$", line)
        if m:
            weight, line = float(m.group(1)), m.group(2)
        out.append((line, weight))
    return out


def draw_text(canvas, layout, segment=None, left=0.0, right=1.0):
    """Draws the text `layout` (lines as in parse_lines; "|" splits a line into
    segments, numbered through all lines in reading order, and a line break
    also starts a segment). With `segment` set, only that segment is drawn:
    the parts of a logo that split one text between colours lay out the whole
    text, so their pieces fit together."""
    lines = parse_lines(layout)
    plain = [(text.replace("|", ""), weight) for text, weight in lines]
    placed = layout_lines(canvas.ratio, plain, left, right)
    index = 0
    for (text, _), (strokes, half) in zip(lines, placed):
        # Which segment each glyph's polylines belong to.
        owners = []
        for ch in text:
            if ch == "|":
                index += 1
            elif ch != " ":
                owners += [index] * len(GLYPHS[ch])
        for owner, line in zip(owners, strokes):
            if segment is not None and owner != segment:
                continue
            for p, q in zip(line, line[1:]):
                canvas.stroke(p, q, half)
        index += 1


def word(layout, left=0.0, right=1.0):
    return lambda canvas: draw_text(canvas, layout, None, left, right)


def piece(layout, segment):
    return lambda canvas: draw_text(canvas, layout, segment)


def plate(chamfer=0.18):
    """The whole box with its corners cut."""
    def draw(canvas):
        r, c = canvas.ratio, chamfer
        canvas.polygon([(c, 0), (r - c, 0), (r, c), (r, 1 - c), (r - c, 1), (c, 1), (0, 1 - c), (0, c)])
    return draw


def frame(width=0.05):
    """A line along the box's edges."""
    def draw(canvas):
        r, w = canvas.ratio, width
        canvas.rectangle(0, 0, r, w)
        canvas.rectangle(0, 1 - w, r, 1)
        canvas.rectangle(0, w, w, 1 - w)
        canvas.rectangle(r - w, w, r, 1 - w)
    return draw


def bar(left, top, right, bottom):
    """A bar; left and right in fractions of the width, top and bottom of the
    height."""
    return lambda canvas: canvas.rectangle(left * canvas.ratio, top, right * canvas.ratio, bottom)


def circle(cu, cv, inner, outer, segments=48):
    """A ring centred at (cu, cv); cu in fractions of the width, everything
    else in box heights. inner 0 gives a disc."""
    def draw(canvas):
        cx = cu * canvas.ratio
        for i in range(segments):
            a0, a1 = 2 * math.pi * i / segments, 2 * math.pi * (i + 1) / segments
            o0 = (cx + outer * math.cos(a0), cv + outer * math.sin(a0))
            o1 = (cx + outer * math.cos(a1), cv + outer * math.sin(a1))
            if inner > 0:
                i0 = (cx + inner * math.cos(a0), cv + inner * math.sin(a0))
                i1 = (cx + inner * math.cos(a1), cv + inner * math.sin(a1))
                canvas.polygon([i0, o0, o1, i1])
            else:
                canvas.polygon([(cx, cv), o0, o1])
    return draw


def placeholder(canvas):
    """Stands in for a part whose artwork is not designed yet."""
    frame(0.08)(canvas)
    r = canvas.ratio
    canvas.stroke((0.2, 0.2), (r - 0.2, 0.8), 0.04)
    canvas.stroke((0.2, 0.8), (r - 0.2, 0.2), 0.04)


def logo(*drawers):
    """A logo part made of the given drawings, in order."""
    def make(ratio):
        canvas = Canvas(ratio)
        for draw in drawers:
            draw(canvas)
        return canvas.mesh
    make.placeholder = placeholder in drawers
    return make


def control(make):
    """A control library mesh: drawn in the frame's own units."""
    return lambda ratio: make()


def ratio_of(name):
    """The ratio a logo part's name carries: the text after the last "_",
    "-" standing for the decimal point; none for a name without one."""
    tail = name.rsplit("_", 1)[-1]
    m = re.match(r"^(\d+)[-.](\d+)$", tail)
    return float(m.group(1) + "." + m.group(2)) if m else None


# ---------------------------------------------------------------------------
# Amplifier grilles and cabinet textures, drawn in pixels of the box they
# fill (width x height) and mapped to -1..1.

def pixel_parallelogram(mesh, width, height, x, y, w, h, slant):
    """A w x h cell at (x, y) whose bottom edge is shifted by `slant` pixels."""
    def v(px, py):
        return mesh.vertex(-1 + 2 * px / width, -1 + 2 * py / height)
    mesh.quad(v(x, y), v(x + w, y), v(x + w + slant, y + h), v(x + slant, y + h))


def boost():
    """The boost switch's icon: an arrow pointing up over a bar."""
    mesh = Mesh()
    polygon(mesh, [(0.0, -0.7), (0.45, -0.1), (0.15, -0.1), (0.15, 0.35), (-0.15, 0.35), (-0.15, -0.1),
                   (-0.45, -0.1)])
    polygon(mesh, [(-0.45, 0.5), (0.45, 0.5), (0.45, 0.65), (-0.45, 0.65)])
    return mesh


def grille_weave(width, height, cell=6):
    """Basket-weave cloth: rows of short bars, every other row offset by half
    a cell, each bar inside the box."""
    def make():
        mesh = Mesh()
        rows = int(height // (cell * 0.5))
        for r in range(rows):
            y = r * cell * 0.5 + cell * 0.1
            offset = (cell / 2) if r % 2 else 0
            x = offset + cell * 0.1
            while x + cell * 0.8 <= width:
                pixel_parallelogram(mesh, width, height, x, y, cell * 0.8, cell * 0.3, 0)
                x += cell
        return mesh
    return make


def tweed_weave(width, height, step=4, dash=6):
    """Tweed cloth: slanted dashes in rows that change direction every row
    (a herringbone), each dash inside the box."""
    def make():
        mesh = Mesh()
        rows = int((height - 1) // dash)
        for r in range(rows):
            y = r * dash + 0.5
            slant = dash * 0.6 if r % 2 == 0 else -dash * 0.6
            x = 4.0 if r % 2 == 0 else 4.0 + step / 2
            while x + 1.2 + abs(slant) + 4 <= width:
                pixel_parallelogram(mesh, width, height, x, y, 1.2, dash - 1, slant)
                x += step
        return mesh
    return make


# ---------------------------------------------------------------------------
# The table: folder, file name, ratio, drawing.

CONTROLS = "ui/controls/AudioComponentsCommon/resources"
LOGOS = "ui/qml/AmporaColorSchemes/logos/resources"
RACK = "ui/qml/Ampora/rack/components/resources"
APP = "ui/qml/Ampora/resources"

TABLE = [
    (CONTROLS, "CMN_buttonFeedbackScatter.obj", 1, control(feedback_scatter)),
    (CONTROLS, "CMN_buttonPhaseInversion.obj", 1, control(phase_inversion)),
    (CONTROLS, "CMN_buttonSync.obj", 1, control(sync)),
    (CONTROLS, "CMN_scaleDelayTime_L.obj", 1,
     control(lambda: ticks(21, long_every=5, inner=0.47, outer=0.53, long_outer=0.58))),
    (CONTROLS, "CMN_scaleFeedbackFull_S.obj", 1, control(lambda: ticks(11, long_every=10))),
    (CONTROLS, "CMN_scaleFeedback_S.obj", 1, control(lambda: ticks(9, long_every=4, end=90))),
    (CONTROLS, "CMN_scaleLfoDepth_L.obj", 1,
     control(lambda: ticks(11, long_every=5, inner=0.47, outer=0.53, long_outer=0.58))),
    (CONTROLS, "CMN_scaleLfoRate_S.obj", 1, control(lambda: ticks(13, long_every=6))),
    (CONTROLS, "CMN_scaleMixA_L.obj", 1, control(lambda: arc(-135, 0, 0.47, 0.51))),
    (CONTROLS, "CMN_scaleMixA_S.obj", 1, control(lambda: arc(-135, 0))),
    (CONTROLS, "CMN_scaleMixB_L.obj", 1, control(lambda: arc(0, 135, 0.47, 0.51))),
    (CONTROLS, "CMN_scaleMixB_S.obj", 1, control(lambda: arc(0, 135))),
    (CONTROLS, "CMN_scalePan_S.obj", 1, control(lambda: ticks(11, long_every=5))),
    (CONTROLS, "CMN_scaleSaturation_S.obj", 1, control(lambda: ticks(11, long_every=2))),
    (CONTROLS, "CMN_scaleStereo.obj", 1, control(lambda: ticks(3, long_every=1))),
    (CONTROLS, "CMN_sweetSpot.obj", 1, control(sweet_spot)),
    (CONTROLS, "knob_meshes/cap.obj", 1, control(cap)),
    (CONTROLS, "knob_meshes/scale.obj", 1, control(lambda: ticks(11, long_every=5))),
    (CONTROLS, "knob_meshes/sliderArrows.obj", 1, control(slider_arrows)),

    (RACK, "BTN_Color.obj", 1, control(colour_dot)),
    (RACK, "BTN_Global.obj", 1, control(global_fx)),
    (RACK, "BTN_tapePost.obj", 1, control(tape("post"))),
    (RACK, "BTN_tapePre.obj", 1, control(tape("pre"))),
    (RACK, "ICO_containerOpen.obj", 1, control(container_open)),
    (RACK, "ICO_drag_cross.obj", 1, control(drag_cross)),
    (RACK, "ICO_expert.obj", 1, control(expert)),
    (RACK, "ICO_invalid.obj", 1, control(invalid_drop)),
    (RACK, "ICO_viewCollapse.obj", 1, control(view_collapse)),
    (RACK, "ICO_viewExpand.obj", 1, control(view_expand)),
    (RACK, "BTN_Invert.obj", 1, control(invert)),
    (RACK, "BTN_SideChain.obj", 1, control(side_chain)),
    (RACK, "BTN_learnAnim-22x22.obj", 1, control(learn_anim)),
    (RACK, "BTN_learnWheel-22x22.obj", 1, control(learn_wheel)),
    (RACK, "BTN_sync.obj", 1, control(sync)),
    (RACK, "BTN_stereo_16x16.obj", 1, control(stereo)),
    (RACK, "ChickenHead.obj", 1, control(chicken_head)),
    (RACK, "ChickenHeadReflection.obj", 1, control(chicken_head_reflection)),
    (RACK, "ICO_dragArrows.obj", 1, control(drag_arrows)),
    (RACK, "ICO_triangle_45.obj", 1, control(triangle_45)),
    (RACK, "ICO_boost.obj", 1, control(boost)),
    (RACK, "GRILL_Lead800MK2_696x31.obj", 696 / 31, control(grille_weave(696, 31, cell=8))),
    (RACK, "GRILL_Lead800MK2_696x105.obj", 696 / 105, control(grille_weave(696, 105, cell=8))),
    (RACK, "GRILL_TweedLux_696x31.obj", 696 / 31, control(grille_weave(696, 31, cell=10))),
    (RACK, "GRILL_TweedLux_696x105.obj", 696 / 105, control(grille_weave(696, 105, cell=10))),
    (RACK, "BG_TweedLux_704x39.obj", 704 / 39, control(tweed_weave(704, 39, step=7, dash=8))),
    (RACK, "BG_TweedLux_704x216.obj", 704 / 216, control(tweed_weave(704, 216, step=7, dash=8))),
    (RACK, "KNB_la2a_head.obj", 1, control(la2a_head)),
    (RACK, "KNB_la2a_outer.obj", 1, control(lambda: notched(24, 0.85, 1.0, 0.06))),
    (RACK, "KNB_la2a_reflection.obj", 1, control(la2a_reflection)),
    (RACK, "KNB_la2a_rim.obj", 1, control(lambda: ring(0.8, 0.88, 64))),
    (RACK, "KNB_roundGloss_A.obj", 1, control(lambda: round_gloss("A"))),
    (RACK, "KNB_roundGloss_B.obj", 1, control(lambda: round_gloss("B"))),
    (RACK, "KNB_roundGloss_C.obj", 1, control(lambda: round_gloss("C"))),
    (RACK, "KNB_roundGloss_D.obj", 1, control(lambda: round_gloss("D"))),
    (RACK, "KNB_seven-notches.obj", 1, control(lambda: notched(7, 0.7, 1.0, 0.18))),
    (RACK, "KNB_seven-star.obj", 1, control(lambda: star(7, 0.72, 1.0))),
    (RACK, "SCL_wahs.obj", 1, control(wah_scale)),
    (APP, "power.obj", 1, control(power)),

    (LOGOS, "LOGO_ACboxA_4-73573.obj", 4.73573, logo(plate())),
    (LOGOS, "LOGO_ACboxB_4-73573.obj", 4.73573, logo(word("VE DOR"))),
    (LOGOS, "LOGO_AQ6_circle.obj", 1, logo(circle(0.5, 0.5, 0.4, 0.48), word("AQ6", 0.15, 0.85))),
    (LOGOS, "LOGO_AQ6_word_8-94042.obj", 8.94042, logo(word("AMPORA 6"))),
    (LOGOS, "LOGO_AutoFilter_1-76907.obj", 1.76907, logo(word("AUTO/FILTER"))),
    (LOGOS, "LOGO_VaroRoruded_5-88506.obj", 5.88506, logo(word("VARO RORUDED"))),
    (LOGOS, "LOGO_BassVuz_2-72101.obj", 2.72101, logo(word("BASS/VUZ"))),
    (LOGOS, "LOGO_BigFuzzPsi_1-61951.obj", 1.61951, logo(word("FUZZ/PSI"))),
    (LOGOS, "LOGO_cabMic_13-0413.obj", 13.0413, logo(word("CABINETS + MICS"))),
    (LOGOS, "LOGO_Cat_2-02641.obj", 2.02641, logo(word("CAT"))),
    (LOGOS, "LOGO_Chainsaw_A_4-961.obj", 4.961, logo(piece("RORO|ZIRI", 0))),
    (LOGOS, "LOGO_Chainsaw_B_4-961.obj", 4.961, logo(piece("RORO|ZIRI", 1))),
    (LOGOS, "LOGO_ChicagoA_3-14266.obj", 3.14266, logo(plate())),
    (LOGOS, "LOGO_ChicagoB_3-14266.obj", 3.14266, logo(word("DOVUDED"))),
    (LOGOS, "LOGO_ChorusFlanger_A_2-83632.obj", 2.83632, logo(piece("CHORUS/FLANGER", 0))),
    (LOGOS, "LOGO_ChorusFlanger_B_2-83632.obj", 2.83632, logo(piece("CHORUS/FLANGER", 1))),
    (LOGOS, "LOGO_ZedaziA_3-07908.obj", 3.07908, logo(plate())),
    (LOGOS, "LOGO_ZedaziB_3-07908.obj", 3.07908, logo(word("ZEDAZI"))),
    (LOGOS, "LOGO_Combinator_5-30894.obj", 5.30894, logo(word("COMBINATOR"))),
    (LOGOS, "LOGO_CompPedal_2-28585.obj", 2.28585, logo(word("COMP/PEDAL"))),
    (LOGOS, "LOGO_ControlRoom_10-0682.obj", 10.0682, logo(word("VEZEZAR AZOV"))),
    (LOGOS, "LOGO_ControlRoomCustom8_12-939.obj", 12.939, logo(word("VEZEZAR AZOV 8"))),
    (LOGOS, "LOGO_CoolPlex_A_3-01284.obj", 3.01284, logo(piece("COOL |PLEX", 0))),
    (LOGOS, "LOGO_CoolPlex_B_3-01284.obj", 3.01284, logo(piece("COOL |PLEX", 1))),
    (LOGOS, "LOGO_Crossover_4-45364.obj", 4.45364, logo(word("CROSSOVER"))),
    (LOGOS, "LOGO_Crumbix_3-14545.obj", 3.14545, logo(word("CRUMBIX"))),
    (LOGOS, "LOGO_CryWah_2-74546.obj", 2.74546, logo(word("WAH/CRY"))),
    (LOGOS, "LOGO_Decklane_5-44446.obj", 5.44446, logo(piece("2:DECKLANE/3:", 0))),
    (LOGOS, "LOGO_DecklaneDiraZodeza_5-44446.obj", 5.44446, logo(piece("2:/3:DIRAZODEZA", 1))),
    (LOGOS, "LOGO_DecklaneBeatSlicer_5-44446.obj", 5.44446, logo(piece("2:/3:BEAT SLICER", 1))),
    (LOGOS, "LOGO_DecklaneDelay_5-44446.obj", 5.44446, logo(piece("2:/3:DELAY", 1))),
    (LOGOS, "LOGO_DecklaneDigitalLofi_5-44446.obj", 5.44446, logo(piece("2:/3:DIGITAL LOFI", 1))),
    (LOGOS, "LOGO_DecklaneFormantFilter_5-44446.obj", 5.44446, logo(piece("2:/3:FORMANT FILTER", 1))),
    (LOGOS, "LOGO_DecklaneGater_5-44446.obj", 5.44446, logo(piece("2:/3:GATER", 1))),
    (LOGOS, "LOGO_DecklaneMulhollandDrive_5-44446.obj", 5.44446, logo(piece("2:/3:MULHOLLAND DRIVE", 1))),
    (LOGOS, "LOGO_DecklanePeakFilter_5-44446.obj", 5.44446, logo(piece("2:/3:PEAK FILTER", 1))),
    (LOGOS, "LOGO_DecklaneReverb_5-44446.obj", 5.44446, logo(piece("2:/3:REVERB", 1))),
    (LOGOS, "LOGO_DecklaneReverseGrain_5-44446.obj", 5.44446, logo(piece("2:/3:REVERSE GRAIN", 1))),
    (LOGOS, "LOGO_DecklaneRingMod_5-44446.obj", 5.44446, logo(piece("2:/3:RING MOD", 1))),
    (LOGOS, "LOGO_DecklaneTransposeStretch_5-44446.obj", 5.44446, logo(piece("2:/3:TRANSPOSE STRETCH", 1))),
    (LOGOS, "LOGO_delayMan_1-99683.obj", 1.99683, logo(word("DELAY/MAN"))),
    (LOGOS, "LOGO_Demon_6-12298.obj", 6.12298, logo(word("DEMON"))),
    (LOGOS, "LOGO_Distortion_4-27638.obj", 4.27638, logo(word("DISTORTION"))),
    (LOGOS, "LOGO_DK12_beat-masher_5-75696.obj", 5.75696, logo(word("BEAT MASHER"))),
    (LOGOS, "LOGO_DK12_beat-slicer_5-0585.obj", 5.0585, logo(word("BEAT SLICER"))),
    (LOGOS, "LOGO_DK12_decklane_8-66418.obj", 8.66418, logo(word("DECKLANE"))),
    (LOGOS, "LOGO_DK12_delay_2-59177.obj", 2.59177, logo(word("DELAY"))),
    (LOGOS, "LOGO_DK12_digital-lofi_5-02443.obj", 5.02443, logo(word("DIGITAL LOFI"))),
    (LOGOS, "LOGO_DK12_formant-filter_6-86619.obj", 6.86619, logo(word("FORMANT FILTER"))),
    (LOGOS, "LOGO_DK12_gater_2-57286.obj", 2.57286, logo(word("GATER"))),
    (LOGOS, "LOGO_DK12_mulholland-drive_8-47539.obj", 8.47539, logo(word("MULHOLLAND DRIVE"))),
    (LOGOS, "LOGO_DK12_peak-filter_5-065.obj", 5.065, logo(word("PEAK FILTER"))),
    (LOGOS, "LOGO_DK12_reverb_3-27676.obj", 3.27676, logo(word("REVERB"))),
    (LOGOS, "LOGO_DK12_reverse-grain_6-47539.obj", 6.47539, logo(word("REVERSE GRAIN"))),
    (LOGOS, "LOGO_DK12_ringmod_3-94126.obj", 3.94126, logo(word("RINGMOD"))),
    (LOGOS, "LOGO_DK12_transpose-stretch_8-96643.obj", 8.96643, logo(word("TRANSPOSE STRETCH"))),
    (LOGOS, "LOGO_Doppel_11-5154.obj", 11.5154, logo(word("VEDUDE-DEDAZU", 0.1, 0.9))),
    (LOGOS, "LOGO_Doppel_leftCircle_11-5154.obj", 11.5154, logo(circle(0.045, 0.5, 0.18, 0.36))),
    (LOGOS, "LOGO_Doppel_rightCircle_11-5154.obj", 11.5154, logo(circle(0.955, 0.5, 0.0, 0.36))),
    (LOGOS, "LOGO_DualDelay_4-77851.obj", 4.77851, logo(word("DUAL DELAY"))),
    (LOGOS, "LOGO_Echolane_3-84662.obj", 3.84662, logo(piece("3:ECHOLANE/2:", 0))),
    (LOGOS, "LOGO_EcholaneAQ_3-84662.obj", 3.84662, logo(piece("3:/2:AQ", 1))),
    (LOGOS, "LOGO_EcholaneShimmer_3-84662.obj", 3.84662, logo(piece("3:/2:SHIMMER", 1))),
    (LOGOS, "LOGO_ElectricLady_A_2-53468.obj", 2.53468, logo(piece("ELECTRIC/LADY", 0))),
    (LOGOS, "LOGO_ElectricLady_B_2-53468.obj", 2.53468, logo(piece("ELECTRIC/LADY", 1))),
    (LOGOS, "LOGO_Ensemble_4-28639.obj", 4.28639, logo(word("ENSEMBLE"))),
    (LOGOS, "LOGO_EQ_G_2-84235.obj", 2.84235, logo(word("EQ/GRAPHIC"))),
    (LOGOS, "LOGO_EQ_P_2-84235.obj", 2.84235, logo(word("EQ/PARAMETRIC"))),
    (LOGOS, "LOGO_EQ_S_2-84235.obj", 2.84235, logo(word("EQ/SHELVING"))),
    (LOGOS, "LOGO_fastComp_4-11732.obj", 4.11732, logo(word("FAST COMP"))),
    (LOGOS, "LOGO_FDN28Reverb_3-81155.obj", 3.81155, logo(word("FDN28/REVERB"))),
    (LOGOS, "LOGO_FilterBank_5-85202.obj", 5.85202, logo(word("FILTER BANK"))),
    (LOGOS, "LOGO_Varozazizide_6-04104.obj", 6.04104, logo(word("VARO ZAZIZIDE"))),
    (LOGOS, "LOGO_RaduZerave_12-0276.obj", 12.0276, logo(word("RADU ZERAVE"))),
    (LOGOS, "LOGO_FirmlineBC_11-0164.obj", 11.0164, logo(word("FIRMLINE BUSCOMP"))),
    (LOGOS, "LOGO_FirmlineD_11-3991.obj", 11.3991, logo(word("FIRMLINE DYNAMICS"))),
    (LOGOS, "LOGO_FirmlineEq_6-13234.obj", 6.13234, logo(word("FIRMLINE EQ"))),
    (LOGOS, "LOGO_FuzzAce_3-04414.obj", 3.04414, logo(word("FUZZ"))),
    (LOGOS, "LOGO_GlobalFX_5-75883.obj", 5.75883, logo(word("GLOBAL FX"))),
    (LOGOS, "LOGO_GrainDelay_1-0914.obj", 1.0914, logo(word("GRAIN/DELAY"))),
    (LOGOS, "LOGO_Devavivaz_3-42182.obj", 3.42182, logo(word("DEVAVIVAZ"))),
    (LOGOS, "LOGO_Grindel_6-93742.obj", 6.93742, logo(word("GRINDEL"))),
    (LOGOS, "LOGO_Grittle_1-92186.obj", 1.92186, logo(word("GRIT/TLE"))),
    (LOGOS, "LOGO_HarmonicSynthesiser-A_3-38732.obj", 3.38732, logo(piece("HARMONIC/SYNTHESISER", 0))),
    (LOGOS, "LOGO_HarmonicSynthesiser-B_3-38732.obj", 3.38732, logo(piece("HARMONIC/SYNTHESISER", 1))),
    (LOGOS, "LOGO_HotPlex_A_3-01284.obj", 3.01284, logo(piece("HOT |PLEX", 0))),
    (LOGOS, "LOGO_HotPlex_B_3-01284.obj", 3.01284, logo(piece("HOT |PLEX", 1))),
    (LOGOS, "LOGO_FrostVerb_3-17433.obj", 3.17433, logo(word("FROSTVERB"))),
    (LOGOS, "LOGO_Jazz_4-681.obj", 4.681, logo(word("JAZZ"))),
    (LOGOS, "LOGO_Jump_3-26845.obj", 3.26845, logo(word("JUMP"))),
    (LOGOS, "LOGO_KiloWatt_11.6502.obj", 11.6502, logo(word("KILOWATT"))),
    (LOGOS, "LOGO_Layeron_6-97429.obj", 6.97429, logo(word("LAYERON"))),
    (LOGOS, "LOGO_lead800_6-52487.obj", 6.52487, logo(word("REZU 800"))),
    (LOGOS, "LOGO_Liftra_1-97977.obj", 1.97977, logo(word("LIFTRA"))),
    (LOGOS, "LOGO_Limiter_3-13682.obj", 3.13682, logo(word("LIMITER"))),
    (LOGOS, "LOGO_Macros_4-40712.obj", 4.40712, logo(word("MACROS"))),
    (LOGOS, "LOGO_RurudozAzaruzuRur_15-1323.obj", 15.1323, logo(word("RURUDOZ AZARUZU RUR"))),
    (LOGOS, "LOGO_Metronom_6-45006.obj", 6.45006, logo(word("METRONOM"))),
    (LOGOS, "LOGO_Zeravu_5-06622.obj", 5.06622, logo(word("ZERAVU"))),
    (LOGOS, "LOGO_Mirrovan_8-43103.obj", 8.43103, logo(word("MIRROVAN"))),
    (LOGOS, "LOGO_MirrovanStomp_3-61612.obj", 3.61612, logo(word("LITTLE/MIRROVAN"))),
    (LOGOS, "LOGO_ModifierAnalogSeq_1-90114.obj", 1.90114, logo(word("ANALOG/SEQ"))),
    (LOGOS, "LOGO_ModifierEnvelope_3-80705.obj", 3.80705, logo(word("ENVELOPE"))),
    (LOGOS, "LOGO_ModifierInputLevel_1-04109.obj", 1.04109, logo(word("INPUT/LEVEL"))),
    (LOGOS, "LOGO_ModifierLFO_1-29579.obj", 1.29579, logo(word("LFO"))),
    (LOGOS, "LOGO_ModifierStepSeq_1-89557.obj", 1.89557, logo(word("STEP/SEQ"))),
    (LOGOS, "LOGO_NoiseGate_4-28017.obj", 4.28017, logo(word("NOISE GATE"))),
    (LOGOS, "LOGO_NoiseReduction_1-88445.obj", 1.88445, logo(word("NOISE/REDUCTION"))),
    (LOGOS, "LOGO_Oktaver_6-48843.obj", 6.48843, logo(word("OKTAVER"))),
    (LOGOS, "LOGO_OriginalCabinet_14-383.obj", 14.383, logo(word("ORIGINAL CABINET"))),
    (LOGOS, "LOGO_Phaser9_5-90959.obj", 5.90959, logo(word("PHASER 9"))),
    (LOGOS, "LOGO_PitchPedal-A_2-04429.obj", 2.04429, logo(piece("PITCH/PEDAL", 0))),
    (LOGOS, "LOGO_PitchPedal-B_2-04429.obj", 2.04429, logo(piece("PITCH/PEDAL", 1))),
    (LOGOS, "LOGO_Plex_A_1-54187.obj", 1.54187, logo(plate(0.25))),
    (LOGOS, "LOGO_Plex_B_1-54187.obj", 1.54187, logo(word("PLEX"))),
    (LOGOS, "LOGO_PresetVolume_7-85196.obj", 7.85196, logo(word("PRESET VOLUME"))),
    (LOGOS, "LOGO_pressurion-A_2-9532.obj", 2.9532, logo(word("3:PRESSURION/2:"))),
    (LOGOS, "LOGO_pressurion-B_2-9532.obj", 2.9532, logo(bar(0.3, 0.68, 0.7, 0.76))),
    (LOGOS, "LOGO_pressurionGT-A_4-55291.obj", 4.55291, logo(piece("3:PRESSURION/2:GT", 0))),
    (LOGOS, "LOGO_pressurionGT-B_4-55291.obj", 4.55291, logo(piece("3:PRESSURION/2:GT", 1))),
    (LOGOS, "LOGO_VuzFilter_2-39499.obj", 2.39499, logo(word("VUZ/FILTER"))),
    (LOGOS, "LOGO_PsycheDelayic_A_1-93629.obj", 1.93629, logo(piece("PSYCHE/DELAYIC", 0))),
    (LOGOS, "LOGO_PsycheDelayic_B_1-93629.obj", 1.93629, logo(piece("PSYCHE/DELAYIC", 1))),
    (LOGOS, "LOGO_Punchwell_2-78867.obj", 2.78867, logo(word("PUNCHWELL"))),
    (LOGOS, "LOGO_QV24_3-42662.obj", 3.42662, logo(word("QV 24"))),
    (LOGOS, "LOGO_QV48_3-42662.obj", 3.42662, logo(word("QV 48"))),
    (LOGOS, "LOGO_RealWah_A_3-47708.obj", 3.47708, logo(piece("REAL |WAH", 0))),
    (LOGOS, "LOGO_RealWah_B_3-47708.obj", 3.47708, logo(piece("REAL |WAH", 1))),
    (LOGOS, "LOGO_RectifierRovizaro_A_10-598.obj", 10.598, logo(word("ROVIZARO", 0.0, 0.72))),
    (LOGOS, "LOGO_RectifierRovizaro_B_10-598.obj", 10.598, logo(frame(0.04))),
    (LOGOS, "LOGO_RectifierRovizaro_C_10-598.obj", 10.598, logo(circle(0.85, 0.5, 0.0, 0.3), bar(0.72, 0.46, 0.98, 0.54))),
    (LOGOS, "LOGO_DirArud_A_5-264.obj", 5.264, logo(piece("DIR |ARUD", 0))),
    (LOGOS, "LOGO_DirArud_B_5-264.obj", 5.264, logo(piece("DIR |ARUD", 1))),
    (LOGOS, "LOGO_ResochordA_3-38251.obj", 3.38251, logo(piece("RESO|CHORD", 0))),
    (LOGOS, "LOGO_ResochordB_3-38251.obj", 3.38251, logo(piece("RESO|CHORD", 1))),
    (LOGOS, "LOGO_RingModulator_2-96568.obj", 2.96568, logo(word("RING/MODULATOR"))),
    (LOGOS, "LOGO_Roomora_3-90651.obj", 3.90651, logo(word("ROOMORA"))),
    (LOGOS, "LOGO_Rotator_5-03686.obj", 5.03686, logo(word("ROTATOR"))),
    (LOGOS, "LOGO_SansAmp_6-0695.obj", 6.0695, logo(word("DI PREAMP"))),
    (LOGOS, "LOGO_Scorcher_6-80815.obj", 6.80815, logo(word("SCORCHER"))),
    (LOGOS, "LOGO_DivaraviZorazo_A_3-788.obj", 3.788, logo(piece("DIVARAVI/ZORAZO", 0))),
    (LOGOS, "LOGO_DivaraviZorazo_B_3-788.obj", 3.788, logo(piece("DIVARAVI/ZORAZO", 1))),
    (LOGOS, "LOGO_ZuroruZeduza_2-69638.obj", 2.69638, logo(word("ZURORU/ZEDUZA"))),
    (LOGOS, "LOGO_Rodedor_5-38354.obj", 5.38354, logo(word("RODEDOR"))),
    (LOGOS, "LOGO_SoldanoHotRod_9.22912.obj", 9.22912, logo(word("HOT ROD"))),
    (LOGOS, "LOGO_Split-MS_3-88275.obj", 3.88275, logo(word("SPLIT MS"))),
    (LOGOS, "LOGO_SplitA_0-448573.obj", 0.448573, logo(word("A"))),
    (LOGOS, "LOGO_SplitB_0-41428.obj", 0.41428, logo(word("B"))),
    (LOGOS, "LOGO_SplitHigh_1-76085.obj", 1.76085, logo(word("SPLIT/HIGH"))),
    (LOGOS, "LOGO_SplitLow_1-65742.obj", 1.65742, logo(word("SPLIT/LOW"))),
    (LOGOS, "LOGO_SplitMid_1-39596.obj", 1.39596, logo(word("SPLIT/MID"))),
    (LOGOS, "LOGO_SplitMix_3-98716.obj", 3.98716, logo(word("SPLIT MIX"))),
    (LOGOS, "LOGO_SplitSides_2-15302.obj", 2.15302, logo(word("SPLIT/SIDES"))),
    (LOGOS, "LOGO_SpringReverb_1-36027.obj", 1.36027, logo(word("SPRING/REVERB"))),
    (LOGOS, "LOGO_StereoTouch_1-26993.obj", 1.26993, logo(word("STEREO/TOUCH"))),
    (LOGOS, "LOGO_StonedPhaser_2-07111.obj", 2.07111, logo(word("STONED/PHASER"))),
    (LOGOS, "LOGO_StudioReverb_1-36032.obj", 1.36032, logo(word("STUDIO/REVERB"))),
    (LOGOS, "LOGO_DovovAdud100_14-9948.obj", 14.9948, logo(word("DOVOV ADUD 100"))),
    (LOGOS, "LOGO_Sweepola_4-16449.obj", 4.16449, logo(word("SWEEPOLA"))),
    (LOGOS, "LOGO_Swirlon_3-94384.obj", 3.94384, logo(word("SWIRLON"))),
    (LOGOS, "LOGO_TalkWah_3-45603.obj", 3.45603, logo(word("TALK WAH"))),
    (LOGOS, "LOGO_TapeDeck1_7-28315.obj", 7.28315, logo(word("TAPE DECK 1"))),
    (LOGOS, "LOGO_TapeDeck2_7-758.obj", 7.758, logo(word("TAPE DECK 2"))),
    (LOGOS, "LOGO_TapeEcho_2-03712.obj", 2.03712, logo(word("TAPE/ECHO"))),
    (LOGOS, "LOGO_Tavex_3-38231.obj", 3.38231, logo(word("TAVEX"))),
    (LOGOS, "LOGO_TonarxDelay_4-09224.obj", 4.09224, logo(word("TONARX/DELAY"))),
    (LOGOS, "LOGO_ToneEQ_5-11803.obj", 5.11803, logo(word("TONE EQ"))),
    (LOGOS, "LOGO_TrebleBooster_2-02236.obj", 2.02236, logo(word("TREBLE/BOOSTER"))),
    (LOGOS, "LOGO_Tremolo_5-63926.obj", 5.63926, logo(word("TREMOLO"))),
    (LOGOS, "LOGO_TubeCompressor_2-29897.obj", 2.29897, logo(word("TUBE/COMPRESSOR"))),
    (LOGOS, "LOGO_TunerComp_4-27678.obj", 4.27678, logo(word("TUNER"))),
    (LOGOS, "LOGO_Twang_6-85853.obj", 6.85853, logo(word("TWANG"))),
    (LOGOS, "LOGO_TweedDelight_6-12298.obj", 6.12298, logo(word("TWEED DELIGHT"))),
    (LOGOS, "LOGO_Ravirire_3-99457.obj", 3.99457, logo(word("RAVIRIRE"))),
    (LOGOS, "LOGO_VorovOraro_6-93329.obj", 6.93329, logo(word("VOROVORARO"))),
    (LOGOS, "LOGO_rex51_3-77703.obj", 3.77703, logo(word("REX 51"))),
    (LOGOS, "LOGO_VintageVerb_2-00265.obj", 2.00265, logo(word("VINTAGE/VERB"))),
    (LOGOS, "LOGO_VerudevEruvire_A_2-830.obj", 2.830, logo(piece("VERUDEV/ERUVIRE", 0))),
    (LOGOS, "LOGO_VerudevEruvire_B_2-830.obj", 2.830, logo(piece("VERUDEV/ERUVIRE", 1))),
    (LOGOS, "LOGO_VolumePedal_3-057.obj", 3.057, logo(word("VOLUME/PEDAL"))),
    (LOGOS, "LOGO_WahWah_4-53021.obj", 4.53021, logo(word("WAH WAH"))),
    (LOGOS, "LOGO_Wobblix_2-603.obj", 2.603, logo(word("WOBBLIX"))),
    (LOGOS, "LOGO_ZK2A_3-83299.obj", 3.83299, logo(word("ZK 2A"))),
    (LOGOS, "LOGO_ZK60_4-1953.obj", 4.1953, logo(word("ZK 160"))),
    (LOGOS, "LOGO_ZK76_3-43243.obj", 3.43243, logo(word("ZK 76"))),
]


def check_table():
    """Every row's ratio is the one its logo name carries, and no file is
    written twice."""
    seen = set()
    for folder, name, ratio, _ in TABLE:
        path = folder + "/" + name
        if path in seen:
            raise SystemExit("%s is in the table twice" % path)
        seen.add(path)
        if folder == LOGOS:
            carried = ratio_of(name[len("LOGO_"):-len(".obj")])
            if carried is not None and abs(carried - ratio) > 1e-9:
                raise SystemExit("%s: the ratio %g differs from its name's %g" % (name, ratio, carried))


def placeholder_rows():
    return [folder + "/" + name for folder, name, _, make in TABLE if getattr(make, "placeholder", False)]


def placeholders_text():
    lines = ["# Meshes of tools/meshgen/make_meshes.py drawn as a placeholder (a frame with",
             "# a cross) until their artwork is designed; written by",
             "# make_meshes.py --placeholders PLACEHOLDERS.txt."]
    return "\n".join(lines + placeholder_rows()) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    parser.add_argument("--placeholders")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    check_table()
    if args.placeholders:
        text = placeholders_text()
        if args.check:
            with open(args.placeholders, encoding="utf-8") as existing:
                if existing.read() != text:
                    sys.exit("%s is out of date: run make_meshes.py --placeholders" % args.placeholders)
            return
        with open(args.placeholders, "w", newline="\n", encoding="utf-8") as f:
            f.write(text)
        return
    for folder, name, ratio, make in TABLE:
        path = os.path.join(args.root, folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", newline="\n") as f:
            f.write(make(ratio).text())


if __name__ == "__main__":
    main()
