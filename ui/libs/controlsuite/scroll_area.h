#pragma once

// An invisible item (QML `VCTSScrollArea`) that turns the wheel and
// track-pad events arriving over its area into QML signals, so that a
// document can do its own scrolling or value changes. Every signal carries
// the area's one `WheelEvent` object (QML `VCTSWheelEvent`, not creatable),
// overwritten by each event: handlers copy what they keep. A handler
// decides whether the event stops at the area by setting the object's
// `accepted`; by default it stops when a handler for its kind is connected.
// No allocation per event. User-interface thread only.

#include <memory>

#include <QObject>
#include <QPoint>
#include <QQuickItem>

class QWheelEvent;

namespace velorine_control_suite {

class WheelEvent : public QObject {
  Q_OBJECT
  // Event position in the area's coordinates.
  Q_PROPERTY(qreal x READ x CONSTANT FINAL)
  Q_PROPERTY(qreal y READ y CONSTANT FINAL)
  // Eighths of a degree; 120 per standard notch.
  Q_PROPERTY(QPoint angleDelta READ angleDelta CONSTANT FINAL)
  // Null for plain wheels.
  Q_PROPERTY(QPoint pixelDelta READ pixelDelta CONSTANT FINAL)
  // Qt::MouseButtons bits.
  Q_PROPERTY(int buttons READ buttons CONSTANT FINAL)
  // Qt::KeyboardModifiers bits.
  Q_PROPERTY(int modifiers READ modifiers CONSTANT FINAL)
  Q_PROPERTY(bool inverted READ inverted CONSTANT FINAL)
  // Qt::MouseEventSource: 0 not synthesized, 1 by the system, 2 by Qt, 3 by
  // the application.
  Q_PROPERTY(int source READ source CONSTANT FINAL)
  // Whether the event stops at the area.
  Q_PROPERTY(bool accepted READ isAccepted WRITE setAccepted FINAL)

 public:
  explicit WheelEvent(QObject* parent = nullptr);

  qreal x() const { return x_; }
  qreal y() const { return y_; }
  QPoint angleDelta() const { return angleDelta_; }
  QPoint pixelDelta() const { return pixelDelta_; }
  int buttons() const { return buttons_; }
  int modifiers() const { return modifiers_; }
  bool inverted() const { return inverted_; }
  int source() const { return source_; }
  bool isAccepted() const { return accepted_; }
  void setAccepted(bool accepted) { accepted_ = accepted; }

 private:
  friend class ScrollArea;

  // Copies every field but `accepted` from `event`.
  void assign(const QWheelEvent& event);

  qreal x_ = 0;
  qreal y_ = 0;
  QPoint angleDelta_;
  QPoint pixelDelta_;
  int buttons_ = 0;
  int modifiers_ = 0;
  bool inverted_ = false;
  int source_ = 0;
  bool accepted_ = false;
};

class ScrollArea : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(bool momentumEnabled READ isMomentumEnabled WRITE setMomentumEnabled NOTIFY momentumEnabledChanged FINAL)

 public:
  explicit ScrollArea(QQuickItem* parent = nullptr);
  ~ScrollArea() override;

  // Whether momentum-phase events (the coasting after a track-pad flick)
  // produce signals.
  bool isMomentumEnabled() const { return momentumEnabled_; }
  void setMomentumEnabled(bool enabled);

  // The event object every signal carries.
  WheelEvent* event() const { return event_.get(); }

 signals:
  void momentumEnabledChanged();
  // A wheel event from a real wheel.
  void wheel(velorine_control_suite::WheelEvent* event);
  // A wheel event synthesized from a gesture (track pad).
  void gesture(velorine_control_suite::WheelEvent* event);
  // Every delivered event, after `wheel` or `gesture`.
  void scroll(velorine_control_suite::WheelEvent* event);

 protected:
  void wheelEvent(QWheelEvent* event) override;

 private:
  bool momentumEnabled_ = true;
  std::unique_ptr<WheelEvent> event_;
};

}  // namespace velorine_control_suite
