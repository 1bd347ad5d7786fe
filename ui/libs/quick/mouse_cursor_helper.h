#pragma once

// `MouseCursorHelper`, the singleton of "VLQuick.Support" 0.1, for relative
// dragging: on a knob or slider press the control freezes and hides the
// pointer, on every move it asks for the pointer's offset from the frozen
// point (and the pointer is put back there), and the release of the mouse
// area shows the pointer again. A process-wide switch, set by the editor
// core from its touch-screen mode, turns freezing and hiding off.
//
// A pointer this object hid is always shown again: on the mouse area's
// release or destruction whatever the switch says, and when the object
// itself is destroyed (its engine goes away mid-drag). One instance per QML
// engine; GUI thread only.

#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>

namespace vl::quick::support {

// Turns freezing and hiding on (the default) or off.
void setMouseCursorHidingEnabled(bool enabled);
bool mouseCursorHidingEnabled();

class QMouseCursorHelper : public QObject {
  Q_OBJECT

 public:
  explicit QMouseCursorHelper(QObject* parent = nullptr);
  ~QMouseCursorHelper() override;

  // Freezes the pointer at its current position and hides it until the
  // mouse area's `pressed` turns false. False, with nothing hidden, when the
  // switch is off or `mouseArea` is not an item with a pressedChanged()
  // signal (nothing would report its release).
  Q_INVOKABLE bool freezeAndHideMousePointerWhilePressed(const QVariant& mouseArea);
  // The offset (frozen - current) in logical pixels, putting the pointer
  // back at the frozen position: positive y when it moved up, positive x
  // when it moved left. (0, 0) with the switch off. The argument is unused.
  Q_INVOKABLE QPointF returnMousePointerToFrozenPosition(const QVariant& mouseArea);
  // Logical pointer position and moves; these and the two below ignore the
  // switch.
  Q_INVOKABLE QPointF getMouseCursorPosition();
  Q_INVOKABLE void setMouseCursorPosition(const QPointF& point);
  Q_INVOKABLE void hideCursor();
  Q_INVOKABLE void showCursor();

  // True while a pointer hidden by a freeze has not been shown again.
  bool pointerHiddenByFreeze() const { return hiddenByFreeze_; }

 signals:
  void frozenAndHiddenChanged();

 public slots:
  // Called on every pressedChanged of the frozen mouse area.
  void unhideMousePointerOnRelease();

 private:
  void endDrag();

  QPointer<QQuickItem> mouseArea_;
  QMetaObject::Connection pressedConnection_;
  QMetaObject::Connection destroyedConnection_;
  QPointF frozenPosition_;
  bool hiddenByFreeze_ = false;
};

}  // namespace vl::quick::support
