#pragma once

// The control library's slider (private QML `VCTSSlider`): a control that
// maps a pointer position inside its padded area to a position between 0
// and 1 and to a value between `from` and `to` (an inverted range works),
// with optional stepping and snapping, keyboard and wheel input, and a
// handle item. The library's public `VCTSSlider` document derives from it.
//
// Once the component is complete the value is kept within the range; values
// written before stay as written until completion. Reals change only outside
// a relative 10^-12, so NaN writes change nothing. User-interface thread
// only.

#include <QBasicTimer>
#include <QPointer>

#include "ui/libs/controlsuite/control.h"

namespace velorine_control_suite {

class Slider : public Control {
  Q_OBJECT
  Q_PROPERTY(qreal from READ from WRITE setFrom NOTIFY fromChanged FINAL)
  Q_PROPERTY(qreal to READ to WRITE setTo NOTIFY toChanged FINAL)
  Q_PROPERTY(qreal value READ value WRITE setValue NOTIFY valueChanged FINAL)
  Q_PROPERTY(qreal position READ position NOTIFY positionChanged FINAL)
  Q_PROPERTY(qreal visualPosition READ visualPosition NOTIFY visualPositionChanged FINAL)
  Q_PROPERTY(qreal stepSize READ stepSize WRITE setStepSize NOTIFY stepSizeChanged FINAL)
  Q_PROPERTY(SnapMode snapMode READ snapMode WRITE setSnapMode NOTIFY snapModeChanged FINAL)
  Q_PROPERTY(bool pressed READ isPressed WRITE setPressed NOTIFY pressedChanged FINAL)
  Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation NOTIFY orientationChanged FINAL)
  Q_PROPERTY(QQuickItem* handle READ handle WRITE setHandle NOTIFY handleChanged FINAL)
  Q_PROPERTY(bool live READ live WRITE setLive NOTIFY liveChanged FINAL)
  Q_PROPERTY(bool horizontal READ isHorizontal NOTIFY orientationChanged FINAL)
  Q_PROPERTY(bool vertical READ isVertical NOTIFY orientationChanged FINAL)
  Q_PROPERTY(qreal implicitHandleWidth READ implicitHandleWidth NOTIFY implicitHandleWidthChanged FINAL)
  Q_PROPERTY(qreal implicitHandleHeight READ implicitHandleHeight NOTIFY implicitHandleHeightChanged FINAL)
  Q_PROPERTY(int accumulatedWheelTimeout READ accumulatedWheelTimeout CONSTANT FINAL)

 public:
  enum SnapMode { NoSnap = 0, SnapAlways = 1, SnapOnRelease = 2 };
  Q_ENUM(SnapMode)

  // Milliseconds a wheel remainder (delta not yet worth a step) lives.
  static constexpr int kAccumulatedWheelTimeout = 250;

  explicit Slider(QQuickItem* parent = nullptr);
  ~Slider() override;

  qreal from() const { return from_; }
  void setFrom(qreal from);
  qreal to() const { return to_; }
  void setTo(qreal to);
  qreal value() const { return value_; }
  void setValue(qreal value);
  qreal position() const { return position_; }
  // 1 - position for a vertical slider (its top is the end), else position.
  qreal visualPosition() const;
  qreal stepSize() const { return stepSize_; }
  void setStepSize(qreal step);
  SnapMode snapMode() const { return snapMode_; }
  void setSnapMode(SnapMode mode);
  bool isPressed() const { return pressed_; }
  void setPressed(bool pressed);
  Qt::Orientation orientation() const { return orientation_; }
  void setOrientation(Qt::Orientation orientation);
  QQuickItem* handle() const { return handle_; }
  void setHandle(QQuickItem* handle);
  bool live() const { return live_; }
  void setLive(bool live);
  bool isHorizontal() const { return orientation_ == Qt::Horizontal; }
  bool isVertical() const { return orientation_ == Qt::Vertical; }
  qreal implicitHandleWidth() const;
  qreal implicitHandleHeight() const;
  int accumulatedWheelTimeout() const { return kAccumulatedWheelTimeout; }

  // The value at `position` (0..1), on a whole step when there is a step.
  Q_INVOKABLE qreal valueAt(qreal position) const;

 public slots:
  // By `stepSize`, or a tenth of the range without one; neither emits
  // `moved` nor touches `pressed`.
  void increase();
  void decrease();

 signals:
  void fromChanged();
  void toChanged();
  void valueChanged();
  void positionChanged();
  void visualPositionChanged();
  void stepSizeChanged();
  void snapModeChanged();
  void pressedChanged();
  void orientationChanged();
  void handleChanged();
  // The user moved the slider (pointer, keys or wheel).
  void moved();
  void liveChanged();
  void implicitHandleWidthChanged();
  void implicitHandleHeightChanged();

 protected:
  void handlePress(const QPointF& point) override;
  void handleMove(const QPointF& point) override;
  void handleRelease(const QPointF& point) override;
  void handleUngrab() override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void componentComplete() override;

 private:
  void applyValue(qreal value, bool updatePosition);
  void updatePosition();
  void setPosition(qreal position);
  qreal positionAt(const QPointF& point) const;
  qreal snapPosition(qreal position) const;
  qreal step(bool shift) const;
  void moveTo(const QPointF& point);

  qreal from_ = 0;
  qreal to_ = 1;
  qreal value_ = 0;
  qreal position_ = 0;
  qreal stepSize_ = 0;
  qreal wheelRemainder_ = 0;
  QBasicTimer wheelRemainderTimer_;
  bool live_ = true;
  bool pressed_ = false;
  Qt::Orientation orientation_ = Qt::Horizontal;
  SnapMode snapMode_ = NoSnap;
  QPointer<QQuickItem> handle_;
};

}  // namespace velorine_control_suite
