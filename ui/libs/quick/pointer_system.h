#pragma once

// The system mouse pointer as the cursor helper of "VLQuick.Support" uses
// it, behind a small interface so that tests can put a fake in its place.
//
// Positions come in two kinds: physical (the system's pointer pixels) and
// logical (the pixels QML sees). By default a system converts between them
// with the pointer scale (pointerScale() below). The Qt implementation knows
// better and overrides that: its physical pixels are the platform cursor's
// native pixels, and it converts with Qt's own high-DPI factor of the screen
// under the pointer, so that logical positions are QML's at every scale,
// fractional per-screen factors included.
//
// Hiding in the Qt implementation is an application override cursor
// (Qt::BlankCursor) driven by a display counter of our own, as the system
// pointer counter works: every hide lowers it by one, every show raises it
// by one, and the pointer is visible while the counter is not negative. A
// host may push, replace or pop override cursors of its own meanwhile:
// showing takes back our blank cursor only, wherever it sits in the stack,
// and leaves the host's cursors in their order; a blank cursor the host
// already took away or replaced is not looked for. The monitor scale is the
// device pixel ratio of the focus window's screen.
//
// GUI thread only.

#include <QPoint>
#include <QPointF>

namespace vl::quick::support {

class PointerSystem {
 public:
  virtual ~PointerSystem() = default;

  // The pointer's position in physical pixels.
  virtual QPoint position() = 0;
  // Moves the pointer to a position in physical pixels.
  virtual void setPosition(const QPoint& physical) = 0;
  // Raises (true) or lowers (false) the display counter; returns the new
  // value. The pointer is visible while it is not negative.
  virtual int showPointer(bool show) = 0;
  // The display scale of the monitor nearest to the focus window in percent
  // (150 for 1.5), or 0 when there is no focus window or no answer.
  virtual int monitorScalePercent() = 0;

  // The pointer's position in logical pixels. By default the physical
  // position times 1 / s (single precision), s being this system's pointer
  // scale.
  virtual QPointF logicalPosition();
  // Moves the pointer to a position in logical pixels. By default to x * s
  // and y * s, each truncated toward zero; a position that does not fit a
  // pixel coordinate is not passed on.
  virtual void setLogicalPosition(const QPointF& logical);
};

// The pointer system in use: the Qt one unless a test installed another.
PointerSystem& pointerSystem();
// Installs `system` (not owned; null restores the Qt one) and returns the one
// installed before (null for the Qt one).
PointerSystem* setPointerSystem(PointerSystem* system);

// The monitor factor of a display scale in percent: 120 -> 1.2, 125 -> 1.25,
// 140, 150, 160, 175, 180, 200, 225, 250, 300, 350, 400, 450, 500 likewise;
// any other value (and 0, no answer) gives 1.
float monitorScaleFactor(int percent);

// The factor s between physical pointer pixels and the logical pixels QML
// sees for the pointer system in use, determined afresh on every call (the
// default conversions of a pointer system apply the same rule to its own
// monitor scale):
// 1. "QT_AUTO_SCREEN_SCALE_FACTOR" reading as a decimal integer other than 0
//    skips to step 3;
// 2. "QT_SCALE_FACTOR" reading as a finite number above 0 gives s,
//    unrounded;
// 3. otherwise the monitor factor rounded to the nearest integer (halves
//    away from zero).
float pointerScale();

}  // namespace vl::quick::support
