#include "ui/libs/controlsuite/scroll_area.h"

#include <QMetaMethod>
#include <QQmlEngine>
#include <QWheelEvent>

namespace velorine_control_suite {

WheelEvent::WheelEvent(QObject* parent) : QObject(parent) {}

void WheelEvent::assign(const QWheelEvent& event) {
  x_ = event.position().x();
  y_ = event.position().y();
  angleDelta_ = event.angleDelta();
  pixelDelta_ = event.pixelDelta();
  buttons_ = int(event.buttons());
  modifiers_ = int(event.modifiers());
  inverted_ = event.inverted();
  source_ = int(event.source());
}

ScrollArea::ScrollArea(QQuickItem* parent) : QQuickItem(parent), event_(std::make_unique<WheelEvent>()) {
  // Handed to QML in signals without a parent: the area keeps it.
  QQmlEngine::setObjectOwnership(event_.get(), QQmlEngine::CppOwnership);
}

ScrollArea::~ScrollArea() = default;

void ScrollArea::setMomentumEnabled(bool enabled) {
  if (enabled == momentumEnabled_) return;
  momentumEnabled_ = enabled;
  emit momentumEnabledChanged();
}

void ScrollArea::wheelEvent(QWheelEvent* event) {
  if (!isEnabled() || !isVisible()) {
    event->ignore();
    return;
  }
  static const QMetaMethod wheelSignal = QMetaMethod::fromSignal(&ScrollArea::wheel);
  static const QMetaMethod gestureSignal = QMetaMethod::fromSignal(&ScrollArea::gesture);
  static const QMetaMethod scrollSignal = QMetaMethod::fromSignal(&ScrollArea::scroll);

  WheelEvent* e = event_.get();
  e->assign(*event);
  const bool synthesized = event->source() != Qt::MouseEventNotSynthesized;
  if (!synthesized && isSignalConnected(wheelSignal))
    e->accepted_ = true;
  else if (synthesized && isSignalConnected(gestureSignal))
    e->accepted_ = true;
  else
    e->accepted_ = isSignalConnected(scrollSignal);

  if (!(event->phase() == Qt::ScrollMomentum && !momentumEnabled_)) {
    if (synthesized)
      emit gesture(e);
    else
      emit wheel(e);
    emit scroll(e);
  }
  event->setAccepted(e->accepted_);
}

}  // namespace velorine_control_suite
