#!/usr/bin/env python3
"""Writes the flat meshes of the control library (our own artwork).

Every mesh is a Wavefront OBJ text of "v x y 0" and "f a b c" lines only, in
the FlatMesh convention: coordinates -1 to 1 fill the item's box and +y points
down the screen. Angles are in degrees, 0 straight up, positive clockwise, as
the knobs' scales count them.

Knob scale meshes are drawn by KnobScale at the knob's size times
2 + scaleOffset / width * 4 (about 2.25 for a 49-pixel knob with offset 3),
so the knob's edge lies near radius 0.44 of the mesh; the scales sit from
radius 0.49 outwards.

Usage: make_meshes.py <output folder>   (the folder "resources" of the
library; knob_meshes/ is written below it). The output is the same on every
run.
"""

import math
import os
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


MESHES = {
    "CMN_buttonFeedbackScatter.obj": feedback_scatter,
    "CMN_buttonPhaseInversion.obj": phase_inversion,
    "CMN_buttonSync.obj": sync,
    "CMN_scaleDelayTime_L.obj": lambda: ticks(21, long_every=5, inner=0.47, outer=0.53, long_outer=0.58),
    "CMN_scaleFeedbackFull_S.obj": lambda: ticks(11, long_every=10),
    "CMN_scaleFeedback_S.obj": lambda: ticks(9, long_every=4, end=90),
    "CMN_scaleLfoDepth_L.obj": lambda: ticks(11, long_every=5, inner=0.47, outer=0.53, long_outer=0.58),
    "CMN_scaleLfoRate_S.obj": lambda: ticks(13, long_every=6),
    "CMN_scaleMixA_L.obj": lambda: arc(-135, 0, 0.47, 0.51),
    "CMN_scaleMixA_S.obj": lambda: arc(-135, 0),
    "CMN_scaleMixB_L.obj": lambda: arc(0, 135, 0.47, 0.51),
    "CMN_scaleMixB_S.obj": lambda: arc(0, 135),
    "CMN_scalePan_S.obj": lambda: ticks(11, long_every=5),
    "CMN_scaleSaturation_S.obj": lambda: ticks(11, long_every=2),
    "CMN_scaleStereo.obj": lambda: ticks(3, long_every=1),
    "CMN_sweetSpot.obj": sweet_spot,
    "knob_meshes/cap.obj": cap,
    "knob_meshes/scale.obj": lambda: ticks(11, long_every=5),
    "knob_meshes/sliderArrows.obj": slider_arrows,
}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    for name, make in MESHES.items():
        path = os.path.join(out, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", newline="\n") as f:
            f.write(make().text())


if __name__ == "__main__":
    main()
