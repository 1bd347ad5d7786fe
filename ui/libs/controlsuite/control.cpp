#include "ui/libs/controlsuite/control.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QStyleHints>

#include "ui/libs/controlsuite/real_compare.h"

namespace velorine_control_suite {

namespace {

bool isKeyFocusReason(Qt::FocusReason reason) {
  return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

qreal sideOf(const QMarginsF& margins, int side) {
  switch (side) {
    case 0:
      return margins.top();
    case 1:
      return margins.left();
    case 2:
      return margins.right();
    default:
      return margins.bottom();
  }
}

}  // namespace

Control::Control(QQuickItem* parent) : QQuickItem(parent) {
  connect(this, &QQuickItem::baselineOffsetChanged, this, [this] { emit baselineOffsetChanged(); });
}

Control::~Control() = default;

QMarginsF Control::effectivePadding() const { return {leftPadding(), topPadding(), rightPadding(), bottomPadding()}; }

qreal Control::availableWidth() const { return std::max<qreal>(0, width() - leftPadding() - rightPadding()); }

qreal Control::availableHeight() const { return std::max<qreal>(0, height() - topPadding() - bottomPadding()); }

qreal Control::horizontalPadding() const { return hasHorizontalPadding_ ? horizontalPadding_ : padding_; }

qreal Control::verticalPadding() const { return hasVerticalPadding_ ? verticalPadding_ : padding_; }

qreal Control::topPadding() const { return hasTopPadding_ ? topPadding_ : verticalPadding(); }

qreal Control::leftPadding() const { return hasLeftPadding_ ? leftPadding_ : horizontalPadding(); }

qreal Control::rightPadding() const { return hasRightPadding_ ? rightPadding_ : horizontalPadding(); }

qreal Control::bottomPadding() const { return hasBottomPadding_ ? bottomPadding_ : verticalPadding(); }

// --- paddings ---------------------------------------------------------------

void Control::setPadding(qreal padding) {
  if (!realsDiffer(padding_, padding)) return;
  const QMarginsF oldMargins = effectivePadding();
  const qreal oldHorizontal = horizontalPadding();
  const qreal oldVertical = verticalPadding();
  padding_ = padding;
  emit paddingChanged();
  const QMarginsF newMargins = effectivePadding();
  paddingChange(newMargins, oldMargins);
  const bool top = realsDiffer(newMargins.top(), oldMargins.top());
  const bool left = realsDiffer(newMargins.left(), oldMargins.left());
  const bool right = realsDiffer(newMargins.right(), oldMargins.right());
  const bool bottom = realsDiffer(newMargins.bottom(), oldMargins.bottom());
  if (top) emit topPaddingChanged();
  if (left) emit leftPaddingChanged();
  if (right) emit rightPaddingChanged();
  if (bottom) emit bottomPaddingChanged();
  if (realsDiffer(horizontalPadding(), oldHorizontal)) emit horizontalPaddingChanged();
  if (realsDiffer(verticalPadding(), oldVertical)) emit verticalPaddingChanged();
  if (top || bottom) emit availableHeightChanged();
  if (left || right) emit availableWidthChanged();
}

void Control::resetPadding() { setPadding(0); }

void Control::setTopPadding(qreal padding) { setSidePadding(Side::Top, padding); }
void Control::resetTopPadding() { resetSidePadding(Side::Top); }
void Control::setLeftPadding(qreal padding) { setSidePadding(Side::Left, padding); }
void Control::resetLeftPadding() { resetSidePadding(Side::Left); }
void Control::setRightPadding(qreal padding) { setSidePadding(Side::Right, padding); }
void Control::resetRightPadding() { resetSidePadding(Side::Right); }
void Control::setBottomPadding(qreal padding) { setSidePadding(Side::Bottom, padding); }
void Control::resetBottomPadding() { resetSidePadding(Side::Bottom); }

void Control::setSidePadding(Side side, qreal value) {
  const QMarginsF oldMargins = effectivePadding();
  switch (side) {
    case Side::Top:
      topPadding_ = value;
      hasTopPadding_ = true;
      break;
    case Side::Left:
      leftPadding_ = value;
      hasLeftPadding_ = true;
      break;
    case Side::Right:
      rightPadding_ = value;
      hasRightPadding_ = true;
      break;
    case Side::Bottom:
      bottomPadding_ = value;
      hasBottomPadding_ = true;
      break;
  }
  // The flag stays set even when the effective value does not change.
  if (!realsDiffer(sideOf(oldMargins, static_cast<int>(side)), value)) return;
  paddingChange(effectivePadding(), oldMargins);
  emitSideSignals(side);
}

void Control::resetSidePadding(Side side) {
  const QMarginsF oldMargins = effectivePadding();
  qreal fallback = 0;
  switch (side) {
    case Side::Top:
      topPadding_ = 0;
      hasTopPadding_ = false;
      fallback = verticalPadding();
      break;
    case Side::Left:
      leftPadding_ = 0;
      hasLeftPadding_ = false;
      fallback = horizontalPadding();
      break;
    case Side::Right:
      rightPadding_ = 0;
      hasRightPadding_ = false;
      fallback = horizontalPadding();
      break;
    case Side::Bottom:
      bottomPadding_ = 0;
      hasBottomPadding_ = false;
      fallback = verticalPadding();
      break;
  }
  if (!realsDiffer(sideOf(oldMargins, static_cast<int>(side)), fallback)) return;
  paddingChange(effectivePadding(), oldMargins);
  emitSideSignals(side);
}

void Control::emitSideSignals(Side side) {
  switch (side) {
    case Side::Top:
      emit topPaddingChanged();
      emit availableHeightChanged();
      break;
    case Side::Left:
      emit leftPaddingChanged();
      emit availableWidthChanged();
      break;
    case Side::Right:
      emit rightPaddingChanged();
      emit availableWidthChanged();
      break;
    case Side::Bottom:
      emit bottomPaddingChanged();
      emit availableHeightChanged();
      break;
  }
}

void Control::setHorizontalPadding(qreal padding) { setAxisPadding(Axis::Horizontal, padding); }
void Control::resetHorizontalPadding() { resetAxisPadding(Axis::Horizontal); }
void Control::setVerticalPadding(qreal padding) { setAxisPadding(Axis::Vertical, padding); }
void Control::resetVerticalPadding() { resetAxisPadding(Axis::Vertical); }

void Control::setAxisPadding(Axis axis, qreal value) {
  const bool horizontal = axis == Axis::Horizontal;
  const qreal oldAxis = horizontal ? horizontalPadding() : verticalPadding();
  const QMarginsF oldMargins = effectivePadding();
  if (horizontal) {
    horizontalPadding_ = value;
    hasHorizontalPadding_ = true;
  } else {
    verticalPadding_ = value;
    hasVerticalPadding_ = true;
  }
  if (!realsDiffer(oldAxis, value)) return;
  finishAxisPadding(axis, oldMargins);
}

void Control::resetAxisPadding(Axis axis) {
  const bool horizontal = axis == Axis::Horizontal;
  const qreal oldAxis = horizontal ? horizontalPadding() : verticalPadding();
  const QMarginsF oldMargins = effectivePadding();
  if (horizontal) {
    horizontalPadding_ = 0;
    hasHorizontalPadding_ = false;
  } else {
    verticalPadding_ = 0;
    hasVerticalPadding_ = false;
  }
  if (!realsDiffer(oldAxis, padding_)) return;
  finishAxisPadding(axis, oldMargins);
}

void Control::finishAxisPadding(Axis axis, const QMarginsF& oldMargins) {
  const QMarginsF newMargins = effectivePadding();
  paddingChange(newMargins, oldMargins);
  if (axis == Axis::Horizontal) {
    if (realsDiffer(newMargins.left(), oldMargins.left())) emit leftPaddingChanged();
    if (realsDiffer(newMargins.right(), oldMargins.right())) emit rightPaddingChanged();
    emit horizontalPaddingChanged();
    emit availableWidthChanged();
  } else {
    if (realsDiffer(newMargins.top(), oldMargins.top())) emit topPaddingChanged();
    if (realsDiffer(newMargins.bottom(), oldMargins.bottom())) emit bottomPaddingChanged();
    emit verticalPaddingChanged();
    emit availableHeightChanged();
  }
}

// --- insets and spacing -------------------------------------------------------

QMarginsF Control::insets() const { return {leftInset_, topInset_, rightInset_, bottomInset_}; }

void Control::setInset(qreal& inset, qreal value, void (Control::*changed)()) {
  if (!realsDiffer(inset, value)) return;
  const QMarginsF oldInsets = insets();
  inset = value;
  insetChange(insets(), oldInsets);
  emit(this->*changed)();
}

void Control::resetInset(qreal& inset, void (Control::*changed)()) {
  if (inset == 0) return;
  const QMarginsF oldInsets = insets();
  inset = 0;
  insetChange(insets(), oldInsets);
  emit(this->*changed)();
}

void Control::setTopInset(qreal inset) { setInset(topInset_, inset, &Control::topInsetChanged); }
void Control::resetTopInset() { resetInset(topInset_, &Control::topInsetChanged); }
void Control::setLeftInset(qreal inset) { setInset(leftInset_, inset, &Control::leftInsetChanged); }
void Control::resetLeftInset() { resetInset(leftInset_, &Control::leftInsetChanged); }
void Control::setRightInset(qreal inset) { setInset(rightInset_, inset, &Control::rightInsetChanged); }
void Control::resetRightInset() { resetInset(rightInset_, &Control::rightInsetChanged); }
void Control::setBottomInset(qreal inset) { setInset(bottomInset_, inset, &Control::bottomInsetChanged); }
void Control::resetBottomInset() { resetInset(bottomInset_, &Control::bottomInsetChanged); }

void Control::setSpacing(qreal spacing) {
  if (!realsDiffer(spacing_, spacing)) return;
  const qreal old = spacing_;
  spacing_ = spacing;
  spacingChange(spacing_, old);
  emit spacingChanged();
}

void Control::resetSpacing() {
  if (spacing_ == 0) return;
  const qreal old = spacing_;
  spacing_ = 0;
  spacingChange(spacing_, old);
  emit spacingChanged();
}

// --- focus, hover, wheel --------------------------------------------------------

Qt::FocusPolicy Control::focusPolicy() const {
  return activeFocusOnTab() ? Qt::FocusPolicy(focusPolicy_ | Qt::TabFocus) : focusPolicy_;
}

void Control::setFocusPolicy(Qt::FocusPolicy policy) {
  if (policy == focusPolicy_) return;
  focusPolicy_ = policy;
  setActiveFocusOnTab((policy & Qt::TabFocus) == Qt::TabFocus);
  emit focusPolicyChanged();
}

void Control::setFocusReason(Qt::FocusReason reason) {
  if (reason == focusReason_) return;
  const Qt::FocusReason old = focusReason_;
  focusReason_ = reason;
  emit focusReasonChanged();
  if (isKeyFocusReason(old) != isKeyFocusReason(reason)) emit visualFocusChanged();
}

bool Control::hasVisualFocus() const { return hasActiveFocus() && isKeyFocusReason(focusReason_); }

void Control::setHoverEnabled(bool enabled) {
  if (enabled == hoverEnabled_) return;
  hoverEnabled_ = enabled;
  setAcceptHoverEvents(enabled);
  emit hoverEnabledChanged();
}

void Control::resetHoverEnabled() { setHoverEnabled(false); }

void Control::setWheelEnabled(bool enabled) {
  if (enabled == wheelEnabled_) return;
  wheelEnabled_ = enabled;
  emit wheelEnabledChanged();
}

void Control::setHovered(bool hovered) {
  if (hovered == hovered_) return;
  hovered_ = hovered;
  hoverChange();
  emit hoveredChanged();
}

// --- background and content -------------------------------------------------------

qreal Control::implicitBackgroundWidth() const { return background_ ? background_->implicitWidth() : 0; }

qreal Control::implicitBackgroundHeight() const { return background_ ? background_->implicitHeight() : 0; }

void Control::setBackground(QQuickItem* background) {
  if (background == background_) return;
  qreal oldWidth = 0;
  qreal oldHeight = 0;
  if (QQuickItem* old = background_) {
    disconnect(old, nullptr, this, nullptr);
    old->deleteLater();
    oldWidth = old->implicitWidth();
    oldHeight = old->implicitHeight();
  }
  background_ = background;
  if (background) {
    connect(background, &QObject::destroyed, this, &Control::backgroundDestroyed);
    background->setParentItem(this);
    if (std::abs(background->z()) <= kNegligible) background->setZ(-1);
    if (isComponentComplete()) resizeBackground();
    connect(background, &QQuickItem::implicitWidthChanged, this, &Control::implicitBackgroundWidthChanged);
    connect(background, &QQuickItem::implicitHeightChanged, this, &Control::implicitBackgroundHeightChanged);
  }
  if (realsDiffer(implicitBackgroundWidth(), oldWidth)) emit implicitBackgroundWidthChanged();
  if (realsDiffer(implicitBackgroundHeight(), oldHeight)) emit implicitBackgroundHeightChanged();
  emit backgroundChanged();
}

void Control::backgroundDestroyed() {
  background_ = nullptr;
  emit implicitBackgroundWidthChanged();
  emit implicitBackgroundHeightChanged();
}

void Control::setContentItem(QQuickItem* item) {
  if (item == contentItem_) return;
  QQuickItem* old = contentItem_;
  if (old) disconnect(old, nullptr, this, nullptr);
  contentItem_ = item;
  contentItemChange(item, old);
  if (old) old->deleteLater();
  if (item) {
    connect(item, &QQuickItem::baselineOffsetChanged, this, &Control::updateBaselineOffset);
    connect(item, &QObject::destroyed, this, &Control::contentItemDestroyed);
    if (!item->parentItem()) item->setParentItem(this);
    if (isComponentComplete()) resizeContent();
    connect(item, &QQuickItem::implicitWidthChanged, this, &Control::updateImplicitContentWidth);
    connect(item, &QQuickItem::implicitHeightChanged, this, &Control::updateImplicitContentHeight);
  }
  updateImplicitContentWidth();
  updateImplicitContentHeight();
  updateBaselineOffset();
  emit contentItemChanged();
}

void Control::contentItemDestroyed() {
  contentItem_ = nullptr;
  updateImplicitContentWidth();
  updateImplicitContentHeight();
}

void Control::updateImplicitContentWidth() {
  const qreal width = contentItem_ ? contentItem_->implicitWidth() : 0;
  if (!realsDiffer(width, implicitContentWidth_)) return;
  implicitContentWidth_ = width;
  emit implicitContentWidthChanged();
}

void Control::updateImplicitContentHeight() {
  const qreal height = contentItem_ ? contentItem_->implicitHeight() : 0;
  if (!realsDiffer(height, implicitContentHeight_)) return;
  implicitContentHeight_ = height;
  emit implicitContentHeightChanged();
}

void Control::setBaselineOffset(qreal offset) {
  hasBaselineOffset_ = true;
  QQuickItem::setBaselineOffset(offset);
}

void Control::resetBaselineOffset() {
  if (!hasBaselineOffset_) return;
  hasBaselineOffset_ = false;
  updateBaselineOffset();
}

void Control::updateBaselineOffset() {
  if (hasBaselineOffset_) return;
  QQuickItem::setBaselineOffset(contentItem_ ? topPadding() + contentItem_->baselineOffset() : 0);
}

void Control::resizeBackground() {
  if (!background_) return;
  background_->setPosition(QPointF(leftInset_, topInset_));
  background_->setSize(QSizeF(width() - leftInset_ - rightInset_, height() - topInset_ - bottomInset_));
}

void Control::resizeContent() {
  if (!contentItem_) return;
  contentItem_->setPosition(QPointF(leftPadding(), topPadding()));
  contentItem_->setSize(QSizeF(availableWidth(), availableHeight()));
}

// --- hooks ------------------------------------------------------------------------

void Control::handlePress(const QPointF&) {
  if ((focusPolicy_ & Qt::ClickFocus) == Qt::ClickFocus && !QGuiApplication::styleHints()->setFocusOnTouchRelease())
    forceActiveFocus(Qt::MouseFocusReason);
}

void Control::handleMove(const QPointF& point) { setHovered(hoverEnabled_ && contains(point)); }

void Control::handleRelease(const QPointF&) {
  if ((focusPolicy_ & Qt::ClickFocus) == Qt::ClickFocus && QGuiApplication::styleHints()->setFocusOnTouchRelease())
    forceActiveFocus(Qt::MouseFocusReason);
  touchId_ = -1;
}

void Control::handleUngrab() { touchId_ = -1; }

bool Control::acceptTouch(const QTouchEvent::TouchPoint& point) {
  if (touchId_ == point.id()) return true;
  if (touchId_ == -1 && point.state() == Qt::TouchPointPressed) {
    touchId_ = point.id();
    return true;
  }
  return false;
}

void Control::contentItemChange(QQuickItem*, QQuickItem*) {}

void Control::enabledChange() {}

void Control::hoverChange() {}

void Control::insetChange(const QMarginsF&, const QMarginsF&) { resizeBackground(); }

void Control::paddingChange(const QMarginsF&, const QMarginsF&) {
  resizeContent();
  updateBaselineOffset();
}

void Control::spacingChange(qreal, qreal) {}

// --- QQuickItem -----------------------------------------------------------------------

void Control::itemChange(ItemChange change, const ItemChangeData& value) {
  switch (change) {
    case ItemVisibleHasChanged:
      if (!value.boolValue) setHovered(false);
      break;
    case ItemEnabledHasChanged:
      enabledChange();
      if (!value.boolValue) setHovered(false);
      break;
    case ItemActiveFocusHasChanged:
      if (isKeyFocusReason(focusReason_)) emit visualFocusChanged();
      break;
    default:
      break;
  }
  QQuickItem::itemChange(change, value);
}

void Control::focusInEvent(QFocusEvent* event) {
  QQuickItem::focusInEvent(event);
  setFocusReason(event->reason());
}

void Control::focusOutEvent(QFocusEvent* event) {
  QQuickItem::focusOutEvent(event);
  setFocusReason(event->reason());
}

void Control::mousePressEvent(QMouseEvent* event) {
  handlePress(event->localPos());
  event->accept();
}

void Control::mouseMoveEvent(QMouseEvent* event) {
  handleMove(event->localPos());
  event->accept();
}

void Control::mouseReleaseEvent(QMouseEvent* event) {
  handleRelease(event->localPos());
  event->accept();
}

void Control::mouseUngrabEvent() { handleUngrab(); }

void Control::touchUngrabEvent() { handleUngrab(); }

void Control::wheelEvent(QWheelEvent* event) {
  if ((focusPolicy_ & Qt::WheelFocus) == Qt::WheelFocus) forceActiveFocus(Qt::MouseFocusReason);
  event->setAccepted(wheelEnabled_);
}

void Control::touchEvent(QTouchEvent* event) {
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      for (const QTouchEvent::TouchPoint& point : event->touchPoints()) {
        if (!acceptTouch(point)) continue;
        switch (point.state()) {
          case Qt::TouchPointPressed:
            event->accept();
            handlePress(point.pos());
            break;
          case Qt::TouchPointMoved:
            event->accept();
            handleMove(point.pos());
            break;
          case Qt::TouchPointReleased:
            event->accept();
            handleRelease(point.pos());
            break;
          default:
            break;
        }
      }
      break;
    case QEvent::TouchCancel:
      handleUngrab();
      break;
    default:
      QQuickItem::touchEvent(event);
      break;
  }
}

void Control::hoverEnterEvent(QHoverEvent* event) {
  setHovered(hoverEnabled_);
  event->setAccepted(hoverEnabled_);
}

void Control::hoverMoveEvent(QHoverEvent* event) {
  // The pointer position taken to the nearest whole pixel.
  setHovered(hoverEnabled_ && contains(QPointF(event->pos())));
  event->setAccepted(hoverEnabled_);
}

void Control::hoverLeaveEvent(QHoverEvent* event) {
  setHovered(false);
  event->setAccepted(hoverEnabled_);
}

void Control::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChanged(newGeometry, oldGeometry);
  resizeBackground();
  resizeContent();
  if (realsDiffer(newGeometry.width(), oldGeometry.width())) emit availableWidthChanged();
  if (realsDiffer(newGeometry.height(), oldGeometry.height())) emit availableHeightChanged();
}

void Control::componentComplete() {
  QQuickItem::componentComplete();
  resizeBackground();
  resizeContent();
  updateBaselineOffset();
  setAcceptHoverEvents(hoverEnabled_);
}

}  // namespace velorine_control_suite
