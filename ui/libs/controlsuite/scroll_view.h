#pragma once

// The control library's scrolling engine (private QML `VCTSScrollView`): an
// item that shows a Qt Quick Flickable (its first Flickable child, or an
// implicit one holding its other children), scrolls it by mouse wheel and
// track-pad input, continuously or in fixed steps with thresholds,
// accumulation and a speed limit, mirrors the flickable's content geometry
// in its own properties and couples up to two scroll bars to the content
// position. The flickable itself is made non-interactive: only the wheel,
// the scroll bars and writes to the content position move the content.
//
// A scroll bar is any item with a real "position" (with the signal
// positionChanged()), a real "size" and an "orientation".
//
// Units: content positions and sizes, step sizes, `wheelLineHeight` and the
// three thresholds in pixels of content (the thresholds measure accumulated
// wheel delta converted to pixels); `movementTimeout` in milliseconds;
// `maximumStepVelocity` in steps per wheel event. Reals change only outside
// a relative 10^-12. The wheel handler allocates nothing. User-interface
// thread only.

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>

class QQuickFlickable;

namespace velorine_control_suite {

class ScrollView : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(qreal contentHeight READ contentHeight WRITE setContentHeight NOTIFY contentHeightChanged FINAL)
  Q_PROPERTY(qreal contentWidth READ contentWidth WRITE setContentWidth NOTIFY contentWidthChanged FINAL)
  Q_PROPERTY(qreal contentX READ contentX WRITE setContentX NOTIFY contentXChanged FINAL)
  Q_PROPERTY(qreal contentY READ contentY WRITE setContentY NOTIFY contentYChanged FINAL)
  Q_PROPERTY(qreal gestureStepThreshold READ gestureStepThreshold WRITE setGestureStepThreshold RESET
                 resetGestureStepThreshold NOTIFY gestureStepThresholdChanged FINAL)
  Q_PROPERTY(QQuickItem* horizontalScrollBar READ horizontalScrollBar WRITE setHorizontalScrollBar NOTIFY
                 horizontalScrollBarChanged FINAL)
  Q_PROPERTY(bool interactive READ isInteractive WRITE setInteractive NOTIFY interactiveChanged FINAL)
  Q_PROPERTY(int maximumStepVelocity READ maximumStepVelocity WRITE setMaximumStepVelocity RESET
                 resetMaximumStepVelocity NOTIFY maximumStepVelocityChanged FINAL)
  Q_PROPERTY(bool momentumEnabled READ isMomentumEnabled WRITE setMomentumEnabled NOTIFY momentumEnabledChanged FINAL)
  Q_PROPERTY(int movementTimeout READ movementTimeout WRITE setMovementTimeout RESET resetMovementTimeout NOTIFY
                 movementTimeoutChanged FINAL)
  Q_PROPERTY(bool movingHorizontally READ isMovingHorizontally NOTIFY movingHorizontallyChanged FINAL)
  Q_PROPERTY(bool movingVertically READ isMovingVertically NOTIFY movingVerticallyChanged FINAL)
  Q_PROPERTY(bool moving READ isMoving NOTIFY movingChanged FINAL)
  Q_PROPERTY(ScrollBarPosition scrollBarPosition READ scrollBarPosition WRITE setScrollBarPosition RESET
                 resetScrollBarPosition NOTIFY scrollBarPositionChanged FINAL)
  Q_PROPERTY(qreal stepSizeX READ stepSizeX WRITE setStepSizeX RESET resetStepSizeX NOTIFY stepSizeXChanged FINAL)
  Q_PROPERTY(qreal stepSizeY READ stepSizeY WRITE setStepSizeY RESET resetStepSizeY NOTIFY stepSizeYChanged FINAL)
  Q_PROPERTY(QQuickItem* verticalScrollBar READ verticalScrollBar WRITE setVerticalScrollBar NOTIFY
                 verticalScrollBarChanged FINAL)
  Q_PROPERTY(int wheelLineHeight READ wheelLineHeight WRITE setWheelLineHeight RESET resetWheelLineHeight NOTIFY
                 wheelLineHeightChanged FINAL)
  Q_PROPERTY(int wheelLineStepThreshold READ wheelLineStepThreshold WRITE setWheelLineStepThreshold RESET
                 resetWheelLineStepThreshold NOTIFY wheelLineStepThresholdChanged FINAL)
  Q_PROPERTY(qreal wheelPixelStepThreshold READ wheelPixelStepThreshold WRITE setWheelPixelStepThreshold RESET
                 resetWheelPixelStepThreshold NOTIFY wheelPixelStepThresholdChanged FINAL)

 public:
  enum ScrollBarPosition { ScrollBarOverlay = 0, ScrollBarInside = 1, ScrollBarOutside = 2 };
  Q_ENUM(ScrollBarPosition)

  explicit ScrollView(QQuickItem* parent = nullptr);
  ~ScrollView() override;

  // The flickable being scrolled; null before completion.
  QQuickFlickable* flickable() const;

  qreal contentHeight() const { return contentHeight_; }
  void setContentHeight(qreal height);
  qreal contentWidth() const { return contentWidth_; }
  void setContentWidth(qreal width);
  // -1 until written or adopted from the flickable.
  qreal contentX() const { return contentX_; }
  void setContentX(qreal x);
  qreal contentY() const { return contentY_; }
  void setContentY(qreal y);

  qreal gestureStepThreshold() const { return gestureStepThreshold_; }
  void setGestureStepThreshold(qreal threshold);
  void resetGestureStepThreshold();
  QQuickItem* horizontalScrollBar() const { return horizontalBar_; }
  void setHorizontalScrollBar(QQuickItem* bar);
  bool isInteractive() const { return interactive_; }
  void setInteractive(bool interactive);
  int maximumStepVelocity() const { return maximumStepVelocity_; }
  void setMaximumStepVelocity(int velocity);
  void resetMaximumStepVelocity();
  bool isMomentumEnabled() const { return momentumEnabled_; }
  void setMomentumEnabled(bool enabled);
  int movementTimeout() const { return movementTimeout_; }
  void setMovementTimeout(int milliseconds);
  void resetMovementTimeout();
  bool isMovingHorizontally() const { return movingHorizontally_; }
  bool isMovingVertically() const { return movingVertically_; }
  bool isMoving() const { return movingHorizontally_ || movingVertically_; }
  ScrollBarPosition scrollBarPosition() const { return scrollBarPosition_; }
  void setScrollBarPosition(ScrollBarPosition position);
  void resetScrollBarPosition();
  qreal stepSizeX() const { return stepSizeX_; }
  void setStepSizeX(qreal step);
  void resetStepSizeX();
  qreal stepSizeY() const { return stepSizeY_; }
  void setStepSizeY(qreal step);
  void resetStepSizeY();
  QQuickItem* verticalScrollBar() const { return verticalBar_; }
  void setVerticalScrollBar(QQuickItem* bar);
  int wheelLineHeight() const { return wheelLineHeight_; }
  void setWheelLineHeight(int height);
  void resetWheelLineHeight();
  // Lines per wheel notch x `wheelLineHeight` unless written explicitly.
  int wheelLineStepThreshold() const;
  void setWheelLineStepThreshold(int threshold);
  void resetWheelLineStepThreshold();
  qreal wheelPixelStepThreshold() const { return wheelPixelStepThreshold_; }
  void setWheelPixelStepThreshold(qreal threshold);
  void resetWheelPixelStepThreshold();

 signals:
  void contentHeightChanged();
  void contentWidthChanged();
  void contentXChanged();
  void contentYChanged();
  void gestureStepThresholdChanged();
  void horizontalScrollBarChanged();
  void interactiveChanged();
  void maximumStepVelocityChanged();
  void momentumEnabledChanged();
  void movementTimeoutChanged();
  void movingHorizontallyChanged();
  void movingVerticallyChanged();
  void movingChanged();
  void scrollBarPositionChanged();
  void stepSizeXChanged();
  void stepSizeYChanged();
  void verticalScrollBarChanged();
  void wheelLineHeightChanged();
  void wheelLineStepThresholdChanged();
  void wheelPixelStepThresholdChanged();

 protected:
  void componentComplete() override;
  void wheelEvent(QWheelEvent* event) override;
  void updatePolish() override;
  void timerEvent(QTimerEvent* event) override;

 private slots:
  void horizontalMovementTimeout();
  void verticalMovementTimeout();
  void implicitContentHeightChanged();
  void implicitContentWidthChanged();
  void flickableContentChildrenChanged();
  void flickableContentXChanged();
  void flickableContentYChanged();
  void flickableContentHeightChanged();
  void flickableContentWidthChanged();
  void visibleAreaHeightRatioChanged(qreal heightRatio);
  void visibleAreaWidthRatioChanged(qreal widthRatio);
  void visibleAreaXPositionChanged(qreal xPosition);
  void visibleAreaYPositionChanged(qreal yPosition);
  void horizontalScrollBarMoved();
  void verticalScrollBarMoved();

 private:
  void setFlickable(QQuickFlickable* flickable);
  void layoutScrollBars();
  void setScrollBar(QPointer<QQuickItem>& slot, QQuickItem* bar, Qt::Orientation orientation);
  void writeBarPosition(QQuickItem* bar, qreal position, bool& writing);
  void movedOnAxis(bool horizontal);
  void endMovement(bool horizontal);
  // Whole steps for `delta` on one axis, with the remainder carried between
  // events; the count is limited while it is still a real.
  qreal takeSteps(qreal delta, qreal& remainder, qint64& remainderTime, qreal threshold) const;
  void setStepSize(qreal& step, bool& fractional, qreal value, void (ScrollView::*changed)());

  QPointer<QQuickFlickable> flickable_;
  QPointer<QQuickItem> trackedContent_;
  qreal horizontalRemainder_ = 0;
  qreal verticalRemainder_ = 0;
  bool contentWidthExplicit_ = false;
  bool contentHeightExplicit_ = false;
  bool heightFromFlickable_ = false;
  bool widthFromFlickable_ = false;
  qreal contentHeight_ = -1;
  qreal contentWidth_ = -1;
  qreal contentX_ = -1;
  qreal contentY_ = -1;
  qreal gestureStepThreshold_ = 16;
  QPointer<QQuickItem> horizontalBar_;
  bool interactive_ = true;
  int maximumStepVelocity_ = 0;
  bool momentumEnabled_ = true;
  int movementTimeout_ = 250;
  bool movingHorizontally_ = false;
  bool movingVertically_ = false;
  ScrollBarPosition scrollBarPosition_ = ScrollBarOverlay;
  qreal stepSizeX_ = 0;
  qreal stepSizeY_ = 0;
  QPointer<QQuickItem> verticalBar_;
  int wheelLineHeight_ = 0;
  int wheelLineStepThreshold_ = -1;
  qreal wheelPixelStepThreshold_ = 2;
  bool stepSizeXFractional_ = false;
  bool stepSizeYFractional_ = false;
  bool wheelLineStepThresholdSet_ = false;

  // Movement timers: each runs while its axis moves and expires
  // `movementTimeout` ms after the axis's last content change. A change only
  // records its time (no timer is registered again while one runs), so the
  // wheel handler's content moves allocate nothing.
  QBasicTimer horizontalTimer_;
  QBasicTimer verticalTimer_;
  QElapsedTimer clock_;
  qint64 lastHorizontalMove_ = 0;
  qint64 lastVerticalMove_ = 0;
  // When each remainder was last kept: a remainder older than
  // `movementTimeout` is dropped at the next wheel event.
  qint64 horizontalRemainderTime_ = 0;
  qint64 verticalRemainderTime_ = 0;
  // Set while the view itself writes a bar's position, so that the bar's
  // positionChanged does not move the content again.
  bool writingHorizontalBar_ = false;
  bool writingVerticalBar_ = false;
};

}  // namespace velorine_control_suite
