#include "ui/libs/controlsuite/slider.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QTimerEvent>
#include <QWheelEvent>

#include "ui/libs/controlsuite/real_compare.h"

namespace velorine_control_suite {

namespace {

// Whole number nearest to x, halves going upwards.
qreal nearestUp(qreal x) { return std::floor(x + 0.5); }

qreal clamped(qreal x, qreal low, qreal high) { return x < low ? low : (x > high ? high : x); }

}  // namespace

Slider::Slider(QQuickItem* parent) : Control(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAcceptedMouseButtons(Qt::LeftButton);
}

Slider::~Slider() { wheelRemainderTimer_.stop(); }

qreal Slider::visualPosition() const { return orientation_ == Qt::Vertical ? 1 - position_ : position_; }

qreal Slider::implicitHandleWidth() const { return handle_ ? handle_->implicitWidth() : 0; }

qreal Slider::implicitHandleHeight() const { return handle_ ? handle_->implicitHeight() : 0; }

// --- value and position ----------------------------------------------------------

void Slider::applyValue(qreal value, bool updatePositionToo) {
  // Before completion the value stays as written; afterwards it is limited
  // to the range, whichever end is the smaller.
  if (isComponentComplete()) value = clamped(value, std::min(from_, to_), std::max(from_, to_));
  if (!realsDiffer(value, value_)) return;
  value_ = value;
  if (updatePositionToo) updatePosition();
  emit valueChanged();
}

void Slider::setValue(qreal value) { applyValue(value, true); }

void Slider::updatePosition() {
  const qreal range = to_ - from_;
  qreal p = realsDiffer(from_, to_) ? (value_ - from_) / range : 0;
  if (!std::isfinite(p)) p = 0;
  setPosition(p);
}

void Slider::setPosition(qreal position) {
  position = clamped(position, 0, 1);
  if (!realsDiffer(position, position_)) return;
  position_ = position;
  emit positionChanged();
  emit visualPositionChanged();
}

qreal Slider::positionAt(const QPointF& point) const {
  qreal p = 0;
  if (orientation_ == Qt::Horizontal) {
    const qreal extent = availableWidth();
    if (std::abs(extent) > kNegligible) p = (point.x() - leftPadding()) / extent;
  } else {
    const qreal extent = availableHeight();
    if (std::abs(extent) > kNegligible) p = (height() - point.y() - bottomPadding()) / extent;
  }
  return clamped(p, 0, 1);
}

qreal Slider::snapPosition(qreal position) const {
  const qreal range = to_ - from_;
  if (std::abs(stepSize_) <= kNegligible || std::abs(range) <= kNegligible) return position;
  const qreal step = stepSize_ / range;
  if (std::abs(step) <= kNegligible) return position;
  return nearestUp(position / step) * step;
}

qreal Slider::valueAt(qreal position) const {
  const qreal r = (to_ - from_) * position;
  if (std::abs(stepSize_) > kNegligible) return from_ + nearestUp(r / stepSize_) * stepSize_;
  return from_ + r;
}

qreal Slider::step(bool shift) const {
  if (std::abs(stepSize_) > kNegligible) return shift ? stepSize_ * 2 : stepSize_;
  return (to_ - from_) * (shift ? 0.25 : 0.1);
}

void Slider::increase() {
  const qreal s = std::abs(stepSize_) > kNegligible ? stepSize_ : (to_ - from_) * 0.1;
  applyValue(value_ + s, true);
}

void Slider::decrease() {
  const qreal s = std::abs(stepSize_) > kNegligible ? stepSize_ : (to_ - from_) * 0.1;
  applyValue(value_ - s, true);
}

// --- property writes ----------------------------------------------------------------

void Slider::setFrom(qreal from) {
  if (!realsDiffer(from_, from)) return;
  from_ = from;
  emit fromChanged();
  if (isComponentComplete()) {
    applyValue(value_, true);
    updatePosition();
  }
}

void Slider::setTo(qreal to) {
  if (!realsDiffer(to_, to)) return;
  to_ = to;
  emit toChanged();
  if (isComponentComplete()) {
    applyValue(value_, true);
    updatePosition();
  }
}

void Slider::setStepSize(qreal step) {
  if (!realsDiffer(stepSize_, step)) return;
  stepSize_ = step;
  emit stepSizeChanged();
}

void Slider::setSnapMode(SnapMode mode) {
  if (mode == snapMode_) return;
  snapMode_ = mode;
  emit snapModeChanged();
}

void Slider::setPressed(bool pressed) {
  if (pressed == pressed_) return;
  pressed_ = pressed;
  emit pressedChanged();
}

void Slider::setOrientation(Qt::Orientation orientation) {
  if (orientation == orientation_) return;
  orientation_ = orientation;
  emit orientationChanged();
}

void Slider::setLive(bool live) {
  if (live == live_) return;
  live_ = live;
  emit liveChanged();
}

void Slider::setHandle(QQuickItem* handle) {
  if (handle == handle_) return;
  const qreal oldWidth = implicitHandleWidth();
  const qreal oldHeight = implicitHandleHeight();
  // The replaced handle is only disconnected: its owner decides its fate.
  if (QQuickItem* old = handle_) disconnect(old, nullptr, this, nullptr);
  handle_ = handle;
  if (handle) {
    handle->setParentItem(this);
    connect(handle, &QObject::destroyed, this, &Slider::implicitHandleWidthChanged);
    connect(handle, &QObject::destroyed, this, &Slider::implicitHandleHeightChanged);
    connect(handle, &QQuickItem::implicitWidthChanged, this, &Slider::implicitHandleWidthChanged);
    connect(handle, &QQuickItem::implicitHeightChanged, this, &Slider::implicitHandleHeightChanged);
  }
  if (realsDiffer(implicitHandleWidth(), oldWidth)) emit implicitHandleWidthChanged();
  if (realsDiffer(implicitHandleHeight(), oldHeight)) emit implicitHandleHeightChanged();
  emit handleChanged();
}

// --- input --------------------------------------------------------------------------

void Slider::moveTo(const QPointF& point) {
  const qreal oldPosition = position_;
  qreal p = positionAt(point);
  if (snapMode_ == SnapAlways) p = snapPosition(p);
  if (live_) applyValue(valueAt(p), false);
  setPosition(p);
  if (realsDiffer(p, oldPosition)) emit moved();
}

void Slider::handlePress(const QPointF& point) {
  Control::handlePress(point);
  Control::handleMove(point);
  moveTo(point);
  setKeepMouseGrab(true);
  setPressed(true);
}

void Slider::handleMove(const QPointF& point) {
  Control::handleMove(point);
  moveTo(point);
}

void Slider::handleRelease(const QPointF& point) {
  Control::handleRelease(point);
  const qreal oldPosition = position_;
  qreal p = positionAt(point);
  if (snapMode_ != NoSnap) p = snapPosition(p);
  const qreal v = valueAt(p);
  if (realsDiffer(v, value_)) applyValue(v, false);
  setPosition(p);
  if (realsDiffer(p, oldPosition)) emit moved();
  setKeepMouseGrab(false);
  setPressed(false);
}

void Slider::handleUngrab() {
  Control::handleUngrab();
  setPressed(false);
}

void Slider::keyPressEvent(QKeyEvent* event) {
  Control::keyPressEvent(event);
  event->ignore();
  const qreal oldValue = value_;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  int direction = 0;
  if (orientation_ == Qt::Horizontal) {
    if (event->key() == Qt::Key_Left) direction = -1;
    if (event->key() == Qt::Key_Right) direction = 1;
  } else {
    if (event->key() == Qt::Key_Down) direction = -1;
    if (event->key() == Qt::Key_Up) direction = 1;
  }
  if (direction != 0) {
    setPressed(true);
    applyValue(value_ + direction * step(shift), true);
    event->accept();
  }
  if (realsDiffer(value_, oldValue)) emit moved();
}

void Slider::keyReleaseEvent(QKeyEvent* event) {
  Control::keyReleaseEvent(event);
  event->ignore();
  const int key = event->key();
  const bool ours = orientation_ == Qt::Horizontal ? (key == Qt::Key_Left || key == Qt::Key_Right)
                                                   : (key == Qt::Key_Up || key == Qt::Key_Down);
  if (ours) setPressed(false);
}

void Slider::wheelEvent(QWheelEvent* event) {
  Control::wheelEvent(event);
  if (!isWheelEnabled() || event->phase() == Qt::ScrollMomentum) return;
  const qreal oldValue = value_;
  const bool synthesized = event->source() != Qt::MouseEventNotSynthesized;
  // Track pads report pixels, 16 to a step; wheels report notches.
  const qreal unitsPerStep = synthesized ? 16 : 1;
  const QPointF delta = synthesized ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta()) / 120.0;
  qreal d = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
  if (std::abs(d) <= kNegligible) return;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  if (std::abs(stepSize_) > kNegligible) {
    d += wheelRemainder_;
    const qreal n = std::trunc(d / unitsPerStep);
    wheelRemainder_ = n != 0 ? 0 : d;
    applyValue(oldValue + n * step(shift), true);
    if (wheelRemainder_ != 0) wheelRemainderTimer_.start(kAccumulatedWheelTimeout, this);
  } else {
    applyValue(oldValue + step(shift) * d / unitsPerStep, true);
  }
  if (realsDiffer(value_, oldValue)) emit moved();
}

void Slider::timerEvent(QTimerEvent* event) {
  if (event->timerId() != wheelRemainderTimer_.timerId()) {
    Control::timerEvent(event);
    return;
  }
  wheelRemainder_ = 0;
  wheelRemainderTimer_.stop();
}

void Slider::componentComplete() {
  Control::componentComplete();
  applyValue(value_, true);
  updatePosition();
}

}  // namespace velorine_control_suite
