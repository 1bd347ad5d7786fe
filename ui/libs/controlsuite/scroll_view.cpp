#include "ui/libs/controlsuite/scroll_view.h"

#include <cmath>
#include <limits>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QStyleHints>
#include <QTimerEvent>
#include <QWheelEvent>
#include <private/qquickanchors_p.h>
#include <private/qquickanchors_p_p.h>
#include <private/qquickflickable_p.h>
#include <private/qquickitem_p.h>

#include "ui/libs/controlsuite/real_compare.h"

namespace velorine_control_suite {

namespace {

int defaultLineHeight() { return QFontMetrics(QGuiApplication::font()).lineSpacing(); }

int linesPerNotch() { return QGuiApplication::styleHints()->wheelScrollLines(); }

// Scroll range of the flickable along one axis, from its own geometry and
// the view's content size.
struct Range {
  qreal minimum;
  qreal maximum;
  qreal normalised;  // the position measured from the start of the range
  qreal extent;      // the content size with both margins
};

Range horizontalRange(const QQuickFlickable& f, qreal contentWidth, qreal contentX) {
  const qreal minimum = f.originX() - f.leftMargin();
  const qreal maximum = f.originX() + contentWidth + f.rightMargin() - f.width();
  return {minimum, maximum, contentX - f.originX() + f.leftMargin(), maximum - minimum + f.width()};
}

Range verticalRange(const QQuickFlickable& f, qreal contentHeight, qreal contentY) {
  const qreal minimum = f.originY() - f.topMargin();
  const qreal maximum = f.originY() + contentHeight + f.bottomMargin() - f.height();
  return {minimum, maximum, contentY - f.originY() + f.topMargin(), maximum - minimum + f.height()};
}

// Whole number nearest to x, halves away from zero.
qreal nearest(qreal x) { return std::round(x); }

// The target of a wheel move along one axis, limited to the scroll range.
qreal wheelTarget(const Range& range, qreal position, qreal delta, qreal step, bool fractional) {
  qreal target = fractional ? range.minimum + nearest((range.normalised - delta) / step) * step : position - delta;
  if (target > range.maximum)
    target = range.maximum;
  else if (target < range.minimum)
    target = range.minimum;
  return target;
}

// A real property of a scroll bar (or of the flickable's visible area);
// NaN when the object has none.
qreal readBarProperty(const QObject* bar, const char* name) {
  const int index = bar->metaObject()->indexOfProperty(name);
  if (index < 0) return std::numeric_limits<qreal>::quiet_NaN();
  bool ok = false;
  const qreal value = bar->metaObject()->property(index).read(bar).toReal(&ok);
  return ok ? value : std::numeric_limits<qreal>::quiet_NaN();
}

// Writes a property the bar declares; a bar without it is left alone (no
// dynamic property is added to an object of someone else's).
void writeBarProperty(QObject* bar, const char* name, const QVariant& value) {
  const int index = bar->metaObject()->indexOfProperty(name);
  if (index >= 0) bar->metaObject()->property(index).write(bar, value);
}

bool hasPositionSignal(const QObject* bar) { return bar->metaObject()->indexOfSignal("positionChanged()") >= 0; }

QQuickAnchors* anchorsOf(QQuickItem* item) { return QQuickItemPrivate::get(item)->anchors(); }

}  // namespace

ScrollView::ScrollView(QQuickItem* parent) : QQuickItem(parent), wheelLineHeight_(defaultLineHeight()) {
  setFlag(ItemIsFocusScope);
  setAcceptTouchEvents(false);
  clock_.start();
}

ScrollView::~ScrollView() {
  horizontalTimer_.stop();
  verticalTimer_.stop();
}

QQuickFlickable* ScrollView::flickable() const { return flickable_; }

// --- attaching the flickable ----------------------------------------------------

void ScrollView::componentComplete() {
  QQuickItem::componentComplete();
  for (QQuickItem* child : childItems()) {
    if (auto* flickable = qobject_cast<QQuickFlickable*>(child)) {
      setFlickable(flickable);
      return;
    }
  }
  auto* flickable = new QQuickFlickable(this);
  flickable->setParentItem(this);
  flickable->setObjectName(QStringLiteral("ImplicitFlickable"));
  flickable->setBoundsBehavior(QQuickFlickable::StopAtBounds);
  setFlickable(flickable);
  const QList<QQuickItem*> children = childItems();
  for (QQuickItem* child : children) {
    if (child == flickable || child == horizontalBar_ || child == verticalBar_) continue;
    child->setParentItem(flickable->contentItem());
  }
  connect(flickable->contentItem(), &QQuickItem::childrenChanged, this, &ScrollView::flickableContentChildrenChanged);
  flickableContentChildrenChanged();
}

void ScrollView::setFlickable(QQuickFlickable* f) {
  flickable_ = f;
  f->setInteractive(false);
  layoutScrollBars();

  connect(f, &QQuickFlickable::contentXChanged, this, &ScrollView::flickableContentXChanged);
  connect(f, &QQuickFlickable::contentYChanged, this, &ScrollView::flickableContentYChanged);
  connect(f, &QQuickFlickable::contentHeightChanged, this, &ScrollView::flickableContentHeightChanged);
  connect(f, &QQuickFlickable::contentWidthChanged, this, &ScrollView::flickableContentWidthChanged);
  // The visible area's class is not exported by Qt Quick: it is reached
  // through its meta-object (the accessor is protected; the property
  // creates the object on first read like the accessor does).
  QObject* area = qvariant_cast<QObject*>(f->property("visibleArea"));
  if (area) {
    connect(area, SIGNAL(heightRatioChanged(qreal)), this, SLOT(visibleAreaHeightRatioChanged(qreal)));
    connect(area, SIGNAL(widthRatioChanged(qreal)), this, SLOT(visibleAreaWidthRatioChanged(qreal)));
    connect(area, SIGNAL(xPositionChanged(qreal)), this, SLOT(visibleAreaXPositionChanged(qreal)));
    connect(area, SIGNAL(yPositionChanged(qreal)), this, SLOT(visibleAreaYPositionChanged(qreal)));
  }

  if (contentHeightExplicit_) {
    f->setContentHeight(contentHeight_);
  } else if (realsDiffer(f->contentHeight(), contentHeight_)) {
    polish();
    heightFromFlickable_ = true;
    contentHeight_ = f->contentHeight();
    emit contentHeightChanged();
  }
  if (contentWidthExplicit_) {
    f->setContentWidth(contentWidth_);
  } else if (realsDiffer(f->contentWidth(), contentWidth_)) {
    polish();
    widthFromFlickable_ = true;
    contentWidth_ = f->contentWidth();
    emit contentWidthChanged();
  }

  // -1 means never written: the flickable's position is adopted.
  if (realsDiffer(contentX_, -1)) {
    f->setContentX(contentX_);
  } else if (realsDiffer(f->contentX(), contentX_)) {
    contentX_ = f->contentX();
    emit contentXChanged();
  }
  if (realsDiffer(contentY_, -1)) {
    f->setContentY(contentY_);
  } else if (realsDiffer(f->contentY(), contentY_)) {
    contentY_ = f->contentY();
    emit contentYChanged();
  }

  if (!area) return;
  if (horizontalBar_) writeBarPosition(horizontalBar_, readBarProperty(area, "xPosition"), writingHorizontalBar_);
  if (verticalBar_) writeBarPosition(verticalBar_, readBarProperty(area, "yPosition"), writingVerticalBar_);
  if (verticalBar_) writeBarProperty(verticalBar_, "size", readBarProperty(area, "heightRatio"));
  if (horizontalBar_) writeBarProperty(horizontalBar_, "size", readBarProperty(area, "widthRatio"));
}

void ScrollView::flickableContentChildrenChanged() {
  QQuickFlickable* f = flickable_;
  if (!f) return;
  const QList<QQuickItem*> children = f->contentItem()->childItems();
  QQuickItem* candidate = children.isEmpty() ? nullptr : children.first();
  if (candidate == trackedContent_) return;
  if (QQuickItem* old = trackedContent_) {
    disconnect(old, &QQuickItem::implicitHeightChanged, this, &ScrollView::implicitContentHeightChanged);
    disconnect(old, &QQuickItem::implicitWidthChanged, this, &ScrollView::implicitContentWidthChanged);
  }
  trackedContent_ = candidate;
  if (!candidate) return;
  if (!contentHeightExplicit_) {
    connect(candidate, &QQuickItem::implicitHeightChanged, this, &ScrollView::implicitContentHeightChanged);
    implicitContentHeightChanged();
  }
  if (!contentWidthExplicit_) {
    connect(candidate, &QQuickItem::implicitWidthChanged, this, &ScrollView::implicitContentWidthChanged);
    implicitContentWidthChanged();
  }
}

void ScrollView::implicitContentHeightChanged() {
  QQuickItem* tracked = trackedContent_;
  QQuickFlickable* f = flickable_;
  if (!tracked || !f || contentHeightExplicit_ || !(tracked->implicitHeight() > 0)) return;
  contentHeight_ = tracked->implicitHeight();
  f->setContentHeight(contentHeight_);
  emit contentHeightChanged();
}

void ScrollView::implicitContentWidthChanged() {
  QQuickItem* tracked = trackedContent_;
  QQuickFlickable* f = flickable_;
  if (!tracked || !f || contentWidthExplicit_ || !(tracked->implicitWidth() > 0)) return;
  contentWidth_ = tracked->implicitWidth();
  f->setContentWidth(contentWidth_);
  emit contentWidthChanged();
}

// --- scroll bars --------------------------------------------------------------------

void ScrollView::layoutScrollBars() {
  QQuickFlickable* f = flickable_;
  if (!f) return;
  QQuickAnchors* anchors = anchorsOf(f);
  anchors->setFill(this);
  QQuickItem* horizontal = horizontalBar_;
  QQuickItem* vertical = verticalBar_;
  if (scrollBarPosition_ != ScrollBarInside) {
    anchors->resetBottomMargin();
    anchors->resetRightMargin();
    return;
  }
  // The margins are the bar sizes at this moment, not bindings.
  if (horizontal)
    anchors->setBottomMargin(horizontal->height());
  else
    anchors->resetBottomMargin();
  if (vertical)
    anchors->setRightMargin(vertical->width());
  else
    anchors->resetRightMargin();
  if (horizontal && vertical) {
    anchorsOf(vertical)->setBottom(QQuickAnchorLine(horizontal, QQuickAnchors::TopAnchor));
    anchorsOf(vertical)->setTop(QQuickAnchorLine(f, QQuickAnchors::TopAnchor));
    anchorsOf(horizontal)->setRight(QQuickAnchorLine(vertical, QQuickAnchors::LeftAnchor));
    anchorsOf(horizontal)->setLeft(QQuickAnchorLine(f, QQuickAnchors::LeftAnchor));
  }
}

void ScrollView::setHorizontalScrollBar(QQuickItem* bar) {
  setScrollBar(horizontalBar_, bar, Qt::Horizontal);
  emit horizontalScrollBarChanged();
}

void ScrollView::setVerticalScrollBar(QQuickItem* bar) {
  setScrollBar(verticalBar_, bar, Qt::Vertical);
  emit verticalScrollBarChanged();
}

void ScrollView::setScrollBar(QPointer<QQuickItem>& slot, QQuickItem* bar, Qt::Orientation orientation) {
  const bool horizontal = orientation == Qt::Horizontal;
  const char* movedSlot = horizontal ? SLOT(horizontalScrollBarMoved()) : SLOT(verticalScrollBarMoved());
  if (QQuickItem* old = slot) {
    if (hasPositionSignal(old)) disconnect(old, SIGNAL(positionChanged()), this, movedSlot);
    // A bar the view adopted is the view's to delete; one owned elsewhere
    // is only disconnected.
    if (old->parentItem() == this) {
      old->setParentItem(nullptr);
      old->deleteLater();
    }
  }
  slot = bar;
  if (bar) {
    if (!bar->parentItem()) {
      bar->setParentItem(this);
      bar->setZ(std::numeric_limits<qreal>::max());
    }
    writeBarProperty(bar, "orientation", int(orientation));
    if (hasPositionSignal(bar)) connect(bar, SIGNAL(positionChanged()), this, movedSlot);
    if (QQuickFlickable* f = flickable_) {
      const qreal position = readBarProperty(bar, "position");
      if (std::isfinite(position)) {
        if (horizontal) {
          const Range range = horizontalRange(*f, contentWidth_, contentX_);
          f->setContentX(range.minimum + position * range.extent);
        } else {
          const Range range = verticalRange(*f, contentHeight_, contentY_);
          f->setContentY(range.minimum + position * range.extent);
        }
      }
    }
  }
  layoutScrollBars();
}

void ScrollView::writeBarPosition(QQuickItem* bar, qreal position, bool& writing) {
  writing = true;
  writeBarProperty(bar, "position", position);
  writing = false;
}

void ScrollView::horizontalScrollBarMoved() {
  QQuickFlickable* f = flickable_;
  QQuickItem* bar = horizontalBar_;
  if (writingHorizontalBar_ || !f || !bar) return;
  const qreal position = readBarProperty(bar, "position");
  if (!std::isfinite(position)) return;
  const Range range = horizontalRange(*f, contentWidth_, contentX_);
  f->setContentX(range.minimum + position * range.extent);
}

void ScrollView::verticalScrollBarMoved() {
  QQuickFlickable* f = flickable_;
  QQuickItem* bar = verticalBar_;
  if (writingVerticalBar_ || !f || !bar) return;
  const qreal position = readBarProperty(bar, "position");
  if (!std::isfinite(position)) return;
  const Range range = verticalRange(*f, contentHeight_, contentY_);
  f->setContentY(range.minimum + position * range.extent);
}

void ScrollView::visibleAreaXPositionChanged(qreal xPosition) {
  if (QQuickItem* bar = horizontalBar_) writeBarPosition(bar, xPosition, writingHorizontalBar_);
}

void ScrollView::visibleAreaYPositionChanged(qreal yPosition) {
  if (QQuickItem* bar = verticalBar_) writeBarPosition(bar, yPosition, writingVerticalBar_);
}

void ScrollView::visibleAreaWidthRatioChanged(qreal widthRatio) {
  if (QQuickItem* bar = horizontalBar_) writeBarProperty(bar, "size", widthRatio);
}

void ScrollView::visibleAreaHeightRatioChanged(qreal heightRatio) {
  if (QQuickItem* bar = verticalBar_) writeBarProperty(bar, "size", heightRatio);
}

// --- content geometry mirrored from the flickable -------------------------------------

void ScrollView::movedOnAxis(bool horizontal) {
  QBasicTimer& timer = horizontal ? horizontalTimer_ : verticalTimer_;
  (horizontal ? lastHorizontalMove_ : lastVerticalMove_) = clock_.elapsed();
  if (!timer.isActive()) timer.start(movementTimeout_, this);
}

void ScrollView::flickableContentXChanged() {
  QQuickFlickable* f = flickable_;
  if (!f) return;
  movedOnAxis(true);
  // The flickable already holds the value it reports: it is stored, not
  // written back (a write would cut short the flickable's own animations).
  if (realsDiffer(f->contentX(), contentX_)) {
    contentX_ = f->contentX();
    emit contentXChanged();
  }
  if (!movingHorizontally_) {
    movingHorizontally_ = true;
    emit movingHorizontallyChanged();
    if (!movingVertically_) emit movingChanged();
  }
}

void ScrollView::flickableContentYChanged() {
  QQuickFlickable* f = flickable_;
  if (!f) return;
  movedOnAxis(false);
  if (realsDiffer(f->contentY(), contentY_)) {
    contentY_ = f->contentY();
    emit contentYChanged();
  }
  if (!movingVertically_) {
    movingVertically_ = true;
    emit movingVerticallyChanged();
    if (!movingHorizontally_) emit movingChanged();
  }
}

void ScrollView::flickableContentHeightChanged() {
  QQuickFlickable* f = flickable_;
  if (!f || !realsDiffer(f->contentHeight(), contentHeight_)) return;
  polish();
  contentHeight_ = f->contentHeight();
  heightFromFlickable_ = true;
  emit contentHeightChanged();
}

void ScrollView::flickableContentWidthChanged() {
  QQuickFlickable* f = flickable_;
  if (!f || !realsDiffer(f->contentWidth(), contentWidth_)) return;
  polish();
  contentWidth_ = f->contentWidth();
  widthFromFlickable_ = true;
  emit contentWidthChanged();
}

void ScrollView::endMovement(bool horizontal) {
  if (horizontal) {
    movingHorizontally_ = false;
    horizontalRemainder_ = 0;
    emit movingHorizontallyChanged();
    if (!movingVertically_) emit movingChanged();
    horizontalTimer_.stop();
  } else {
    movingVertically_ = false;
    verticalRemainder_ = 0;
    emit movingVerticallyChanged();
    if (!movingHorizontally_) emit movingChanged();
    verticalTimer_.stop();
  }
}

void ScrollView::horizontalMovementTimeout() { endMovement(true); }

void ScrollView::verticalMovementTimeout() { endMovement(false); }

void ScrollView::timerEvent(QTimerEvent* event) {
  const bool horizontal = event->timerId() == horizontalTimer_.timerId();
  if (!horizontal && event->timerId() != verticalTimer_.timerId()) {
    QQuickItem::timerEvent(event);
    return;
  }
  // The axis moved again since the timer started: wait for the rest.
  const qint64 idle = clock_.elapsed() - (horizontal ? lastHorizontalMove_ : lastVerticalMove_);
  if (idle < movementTimeout_) {
    (horizontal ? horizontalTimer_ : verticalTimer_).start(int(movementTimeout_ - idle), this);
    return;
  }
  endMovement(horizontal);
}

// --- property writes ----------------------------------------------------------------

void ScrollView::setContentHeight(qreal height) {
  contentHeightExplicit_ = true;
  if (!realsDiffer(contentHeight_, height)) return;
  contentHeight_ = height;
  if (QQuickFlickable* f = flickable_; f && !heightFromFlickable_) f->setContentHeight(height);
  emit contentHeightChanged();
}

void ScrollView::setContentWidth(qreal width) {
  contentWidthExplicit_ = true;
  if (!realsDiffer(contentWidth_, width)) return;
  contentWidth_ = width;
  if (QQuickFlickable* f = flickable_; f && !widthFromFlickable_) f->setContentWidth(width);
  emit contentWidthChanged();
}

void ScrollView::setContentX(qreal x) {
  if (!realsDiffer(contentX_, x) || !std::isfinite(x)) return;
  contentX_ = x;
  if (QQuickFlickable* f = flickable_) f->setContentX(x);
  emit contentXChanged();
}

void ScrollView::setContentY(qreal y) {
  if (!realsDiffer(contentY_, y) || !std::isfinite(y)) return;
  contentY_ = y;
  if (QQuickFlickable* f = flickable_) f->setContentY(y);
  emit contentYChanged();
}

void ScrollView::setGestureStepThreshold(qreal threshold) {
  if (!realsDiffer(gestureStepThreshold_, threshold)) return;
  gestureStepThreshold_ = threshold;
  emit gestureStepThresholdChanged();
}

void ScrollView::resetGestureStepThreshold() { setGestureStepThreshold(16); }

void ScrollView::setInteractive(bool interactive) {
  if (interactive == interactive_) return;
  interactive_ = interactive;
  emit interactiveChanged();
}

void ScrollView::setMaximumStepVelocity(int velocity) {
  if (velocity == maximumStepVelocity_) return;
  maximumStepVelocity_ = velocity;
  emit maximumStepVelocityChanged();
}

void ScrollView::resetMaximumStepVelocity() { setMaximumStepVelocity(0); }

void ScrollView::setMomentumEnabled(bool enabled) {
  if (enabled == momentumEnabled_) return;
  momentumEnabled_ = enabled;
  emit momentumEnabledChanged();
}

void ScrollView::setMovementTimeout(int milliseconds) {
  if (milliseconds == movementTimeout_) return;
  movementTimeout_ = milliseconds;
  emit movementTimeoutChanged();
}

void ScrollView::resetMovementTimeout() { setMovementTimeout(250); }

void ScrollView::setScrollBarPosition(ScrollBarPosition position) {
  if (position == scrollBarPosition_) return;
  scrollBarPosition_ = position;
  layoutScrollBars();
  emit scrollBarPositionChanged();
}

void ScrollView::resetScrollBarPosition() { setScrollBarPosition(ScrollBarOverlay); }

void ScrollView::setStepSize(qreal& step, bool& fractional, qreal value, void (ScrollView::*changed)()) {
  if (!realsDiffer(step, value)) return;
  step = value;
  // A step of a whole number of thousandths lands on whole positions by
  // plain subtraction; any other is rounded to whole steps when moving.
  const qreal thousandths = value * 1000;
  fractional = std::abs(thousandths - std::trunc(thousandths)) > kNegligible;
  polish();
  emit(this->*changed)();
}

void ScrollView::setStepSizeX(qreal step) {
  setStepSize(stepSizeX_, stepSizeXFractional_, step, &ScrollView::stepSizeXChanged);
}

void ScrollView::resetStepSizeX() { setStepSizeX(0); }

void ScrollView::setStepSizeY(qreal step) {
  setStepSize(stepSizeY_, stepSizeYFractional_, step, &ScrollView::stepSizeYChanged);
}

void ScrollView::resetStepSizeY() { setStepSizeY(0); }

void ScrollView::setWheelLineHeight(int height) {
  if (height == wheelLineHeight_) return;
  wheelLineHeight_ = height;
  emit wheelLineHeightChanged();
}

void ScrollView::resetWheelLineHeight() { setWheelLineHeight(defaultLineHeight()); }

int ScrollView::wheelLineStepThreshold() const {
  return wheelLineStepThresholdSet_ ? wheelLineStepThreshold_ : linesPerNotch() * wheelLineHeight_;
}

void ScrollView::setWheelLineStepThreshold(int threshold) {
  if (threshold == wheelLineStepThreshold_) return;
  wheelLineStepThreshold_ = threshold;
  wheelLineStepThresholdSet_ = true;
  emit wheelLineStepThresholdChanged();
}

void ScrollView::resetWheelLineStepThreshold() {
  wheelLineStepThresholdSet_ = false;
  wheelLineStepThreshold_ = -1;
  emit wheelLineStepThresholdChanged();
}

void ScrollView::setWheelPixelStepThreshold(qreal threshold) {
  if (!realsDiffer(wheelPixelStepThreshold_, threshold)) return;
  wheelPixelStepThreshold_ = threshold;
  emit wheelPixelStepThresholdChanged();
}

void ScrollView::resetWheelPixelStepThreshold() { setWheelPixelStepThreshold(2); }

// --- polish and wheel -------------------------------------------------------------------

void ScrollView::updatePolish() {
  QQuickItem::updatePolish();
  QQuickFlickable* f = flickable_;
  if (!f) return;
  if (std::abs(stepSizeX_) > kNegligible) {
    const Range range = horizontalRange(*f, contentWidth_, contentX_);
    const qreal target = range.minimum + nearest(range.normalised / stepSizeX_) * stepSizeX_;
    if (std::isfinite(target)) setContentX(target);
  }
  if (std::abs(stepSizeY_) > kNegligible) {
    const Range range = verticalRange(*f, contentHeight_, contentY_);
    const qreal target = range.minimum + nearest(range.normalised / stepSizeY_) * stepSizeY_;
    if (std::isfinite(target)) setContentY(target);
  }
}

qreal ScrollView::takeSteps(qreal delta, qreal& remainder, qint64& remainderTime, qreal threshold) const {
  const qint64 now = clock_.elapsed();
  if (remainder != 0 && now - remainderTime >= movementTimeout_) remainder = 0;
  delta += remainder;
  qreal steps = std::trunc(delta / threshold);
  if (steps == 0) {
    remainder = delta;
    remainderTime = now;
  } else {
    remainder = 0;
  }
  // Limited while still a real, so a huge delta cannot overflow a count.
  const qreal limit = maximumStepVelocity_ > 0 ? qreal(maximumStepVelocity_) : qreal(std::numeric_limits<int>::max());
  if (steps > limit)
    steps = limit;
  else if (steps < -limit)
    steps = -limit;
  return steps;
}

void ScrollView::wheelEvent(QWheelEvent* event) {
  if (!interactive_) {
    event->ignore();
    return;
  }
  if (event->phase() == Qt::ScrollMomentum && !momentumEnabled_) {
    event->accept();
    return;
  }
  QQuickFlickable* f = flickable_;
  if (!f) {
    event->ignore();
    return;
  }

  const bool pixels = !event->pixelDelta().isNull();
  qreal threshold = event->source() != Qt::MouseEventNotSynthesized ? gestureStepThreshold_
                    : pixels                                        ? wheelPixelStepThreshold_
                                                                    : qreal(wheelLineStepThreshold());
  // A threshold of 0 or less (or NaN) would divide by zero: it counts as
  // one pixel.
  if (!(threshold > 0)) threshold = 1;

  qreal dx = 0;
  qreal dy = 0;
  if (pixels) {
    dx = event->pixelDelta().x();
    dy = event->pixelDelta().y();
  } else {
    // Whole numbers (in 64 bits, so a large line height cannot overflow),
    // then 1/120: one standard notch gives lines per notch x line height.
    const qint64 perNotch = qint64(wheelLineHeight_) * linesPerNotch();
    dx = qreal(event->angleDelta().x() * perNotch) * (1.0 / 120);
    dy = qreal(event->angleDelta().y() * perNotch) * (1.0 / 120);
  }

  const QQuickFlickable::FlickableDirection direction = f->flickableDirection();
  if (direction == QQuickFlickable::HorizontalFlick) {
    dx = std::abs(dx) > std::abs(dy) ? dx : dy;
    dy = 0;
  }

  const bool canX = std::abs(dx) > kNegligible && !(f->isAtXBeginning() && dx > 0) && !(f->isAtXEnd() && dx < 0);
  const bool canY = std::abs(dy) > kNegligible && !(f->isAtYBeginning() && dy > 0) && !(f->isAtYEnd() && dy < 0);
  if (!canX && !canY) {
    // Nothing to scroll here: the parent may (nested views at their ends).
    event->ignore();
    return;
  }
  event->accept();

  if (std::abs(stepSizeX_) > kNegligible)
    dx = takeSteps(dx, horizontalRemainder_, horizontalRemainderTime_, threshold) * stepSizeX_;
  if (std::abs(stepSizeY_) > kNegligible)
    dy = takeSteps(dy, verticalRemainder_, verticalRemainderTime_, threshold) * stepSizeY_;

  if (direction != QQuickFlickable::VerticalFlick && f->width() < contentWidth_) {
    const Range range = horizontalRange(*f, contentWidth_, contentX_);
    const qreal target = wheelTarget(range, contentX_, dx, stepSizeX_, stepSizeXFractional_);
    if (std::isfinite(target)) f->setContentX(target);
  }
  if (direction == QQuickFlickable::HorizontalFlick) return;
  if (f->height() < contentHeight_) {
    const Range range = verticalRange(*f, contentHeight_, contentY_);
    const qreal target = wheelTarget(range, contentY_, dy, stepSizeY_, stepSizeYFractional_);
    if (std::isfinite(target)) f->setContentY(target);
  }
}

}  // namespace velorine_control_suite
