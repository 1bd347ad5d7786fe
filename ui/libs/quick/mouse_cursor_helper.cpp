#include "ui/libs/quick/mouse_cursor_helper.h"

#include "ui/libs/quick/pointer_system.h"

namespace vl::quick::support {

namespace {

// Written by the editor core on the GUI thread; read there only.
bool g_hidingEnabled = true;

QObject* objectOf(const QVariant& value) {
  if (value.canConvert<QObject*>()) return value.value<QObject*>();
  return nullptr;
}

}  // namespace

void setMouseCursorHidingEnabled(bool enabled) { g_hidingEnabled = enabled; }

bool mouseCursorHidingEnabled() { return g_hidingEnabled; }

QMouseCursorHelper::QMouseCursorHelper(QObject* parent) : QObject(parent) {}

QMouseCursorHelper::~QMouseCursorHelper() {
  disconnect(pressedConnection_);
  disconnect(destroyedConnection_);
  if (hiddenByFreeze_) pointerSystem().showPointer(true);
}

bool QMouseCursorHelper::freezeAndHideMousePointerWhilePressed(const QVariant& mouseArea) {
  if (!g_hidingEnabled) return false;
  auto* item = qobject_cast<QQuickItem*>(objectOf(mouseArea));
  if (!item || item->metaObject()->indexOfSignal("pressedChanged()") < 0) {
    // Nothing would ever report the release: hiding now would leave the
    // pointer hidden for good.
    qDebug("MouseCursorHelper: freezeAndHideMousePointerWhilePressed needs an item with a pressed state");
    return false;
  }
  // A new freeze replaces the drag still recorded; the pointer is hidden
  // once per drag, so one release always shows it again.
  disconnect(pressedConnection_);
  disconnect(destroyedConnection_);
  mouseArea_ = item;
  frozenPosition_ = pointerSystem().logicalPosition();
  if (!hiddenByFreeze_) {
    pointerSystem().showPointer(false);
    hiddenByFreeze_ = true;
  }
  pressedConnection_ = connect(item, SIGNAL(pressedChanged()), this, SLOT(unhideMousePointerOnRelease()));
  // A mouse area deleted mid-drag sends no release.
  destroyedConnection_ = connect(item, &QObject::destroyed, this, [this] { endDrag(); });
  return true;
}

QPointF QMouseCursorHelper::returnMousePointerToFrozenPosition(const QVariant&) {
  if (!g_hidingEnabled) return QPointF(0, 0);
  const QPointF current = pointerSystem().logicalPosition();
  const QPointF offset = frozenPosition_ - current;
  setMouseCursorPosition(frozenPosition_);
  return offset;
}

QPointF QMouseCursorHelper::getMouseCursorPosition() { return pointerSystem().logicalPosition(); }

void QMouseCursorHelper::setMouseCursorPosition(const QPointF& point) { pointerSystem().setLogicalPosition(point); }

void QMouseCursorHelper::hideCursor() { pointerSystem().showPointer(false); }

void QMouseCursorHelper::showCursor() { pointerSystem().showPointer(true); }

void QMouseCursorHelper::unhideMousePointerOnRelease() {
  // Whatever the switch: a pointer hidden by a freeze must come back.
  if (!mouseArea_) return;
  if (mouseArea_->property("pressed").toBool()) return;
  endDrag();
}

void QMouseCursorHelper::endDrag() {
  disconnect(pressedConnection_);
  disconnect(destroyedConnection_);
  mouseArea_ = nullptr;
  if (hiddenByFreeze_) {
    pointerSystem().showPointer(true);
    hiddenByFreeze_ = false;
  }
}

}  // namespace vl::quick::support
