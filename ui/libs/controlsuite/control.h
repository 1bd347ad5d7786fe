#pragma once

// The control library's base item (QML `VCTSControl`): an optional
// background item and an optional content item laid out by insets and
// paddings, a focus policy with the reason of the last focus change, hover
// tracking, and the decision whether wheel events stop at the control. The
// library's slider and text area derive from it, and so do the documents of
// the library and the design system that build controls on it.
//
// Paddings: every side falls back to its axis padding (horizontal, vertical)
// and then to `padding`; readers, layout and signals use these effective
// values. Reals change only outside a relative 10^-12 (real_compare.h).
// Sizes and positions are in item pixels. User-interface thread only.

#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QTouchEvent>

namespace velorine_control_suite {

class Control : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(qreal availableWidth READ availableWidth NOTIFY availableWidthChanged FINAL)
  Q_PROPERTY(qreal availableHeight READ availableHeight NOTIFY availableHeightChanged FINAL)
  Q_PROPERTY(qreal padding READ padding WRITE setPadding RESET resetPadding NOTIFY paddingChanged FINAL)
  Q_PROPERTY(qreal topPadding READ topPadding WRITE setTopPadding RESET resetTopPadding NOTIFY topPaddingChanged FINAL)
  Q_PROPERTY(
      qreal leftPadding READ leftPadding WRITE setLeftPadding RESET resetLeftPadding NOTIFY leftPaddingChanged FINAL)
  Q_PROPERTY(qreal rightPadding READ rightPadding WRITE setRightPadding RESET resetRightPadding NOTIFY
                 rightPaddingChanged FINAL)
  Q_PROPERTY(qreal bottomPadding READ bottomPadding WRITE setBottomPadding RESET resetBottomPadding NOTIFY
                 bottomPaddingChanged FINAL)
  Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing RESET resetSpacing NOTIFY spacingChanged FINAL)
  Q_PROPERTY(Qt::FocusPolicy focusPolicy READ focusPolicy WRITE setFocusPolicy NOTIFY focusPolicyChanged FINAL)
  Q_PROPERTY(Qt::FocusReason focusReason READ focusReason WRITE setFocusReason NOTIFY focusReasonChanged FINAL)
  Q_PROPERTY(bool visualFocus READ hasVisualFocus NOTIFY visualFocusChanged FINAL)
  Q_PROPERTY(bool hovered READ isHovered NOTIFY hoveredChanged FINAL)
  Q_PROPERTY(bool hoverEnabled READ isHoverEnabled WRITE setHoverEnabled RESET resetHoverEnabled NOTIFY
                 hoverEnabledChanged FINAL)
  Q_PROPERTY(bool wheelEnabled READ isWheelEnabled WRITE setWheelEnabled NOTIFY wheelEnabledChanged FINAL)
  Q_PROPERTY(QQuickItem* background READ background WRITE setBackground NOTIFY backgroundChanged FINAL)
  Q_PROPERTY(QQuickItem* contentItem READ contentItem WRITE setContentItem NOTIFY contentItemChanged FINAL)
  Q_PROPERTY(qreal baselineOffset READ baselineOffset WRITE setBaselineOffset RESET resetBaselineOffset NOTIFY
                 baselineOffsetChanged FINAL)
  Q_PROPERTY(qreal horizontalPadding READ horizontalPadding WRITE setHorizontalPadding RESET resetHorizontalPadding
                 NOTIFY horizontalPaddingChanged FINAL)
  Q_PROPERTY(qreal verticalPadding READ verticalPadding WRITE setVerticalPadding RESET resetVerticalPadding NOTIFY
                 verticalPaddingChanged FINAL)
  Q_PROPERTY(qreal implicitContentWidth READ implicitContentWidth NOTIFY implicitContentWidthChanged FINAL)
  Q_PROPERTY(qreal implicitContentHeight READ implicitContentHeight NOTIFY implicitContentHeightChanged FINAL)
  Q_PROPERTY(qreal implicitBackgroundWidth READ implicitBackgroundWidth NOTIFY implicitBackgroundWidthChanged FINAL)
  Q_PROPERTY(qreal implicitBackgroundHeight READ implicitBackgroundHeight NOTIFY implicitBackgroundHeightChanged FINAL)
  Q_PROPERTY(qreal topInset READ topInset WRITE setTopInset RESET resetTopInset NOTIFY topInsetChanged FINAL)
  Q_PROPERTY(qreal leftInset READ leftInset WRITE setLeftInset RESET resetLeftInset NOTIFY leftInsetChanged FINAL)
  Q_PROPERTY(qreal rightInset READ rightInset WRITE setRightInset RESET resetRightInset NOTIFY rightInsetChanged FINAL)
  Q_PROPERTY(
      qreal bottomInset READ bottomInset WRITE setBottomInset RESET resetBottomInset NOTIFY bottomInsetChanged FINAL)

 public:
  explicit Control(QQuickItem* parent = nullptr);
  ~Control() override;

  qreal availableWidth() const;
  qreal availableHeight() const;

  qreal padding() const { return padding_; }
  void setPadding(qreal padding);
  void resetPadding();

  qreal topPadding() const;
  void setTopPadding(qreal padding);
  void resetTopPadding();
  qreal leftPadding() const;
  void setLeftPadding(qreal padding);
  void resetLeftPadding();
  qreal rightPadding() const;
  void setRightPadding(qreal padding);
  void resetRightPadding();
  qreal bottomPadding() const;
  void setBottomPadding(qreal padding);
  void resetBottomPadding();

  qreal horizontalPadding() const;
  void setHorizontalPadding(qreal padding);
  void resetHorizontalPadding();
  qreal verticalPadding() const;
  void setVerticalPadding(qreal padding);
  void resetVerticalPadding();

  qreal spacing() const { return spacing_; }
  void setSpacing(qreal spacing);
  void resetSpacing();

  // The stored policy, with Qt::TabFocus added while the item's
  // active-focus-on-tab flag is set.
  Qt::FocusPolicy focusPolicy() const;
  void setFocusPolicy(Qt::FocusPolicy policy);
  Qt::FocusReason focusReason() const { return focusReason_; }
  void setFocusReason(Qt::FocusReason reason);
  // Active focus gained by the keyboard (tab, back-tab or shortcut).
  bool hasVisualFocus() const;

  bool isHovered() const { return hovered_; }
  bool isHoverEnabled() const { return hoverEnabled_; }
  void setHoverEnabled(bool enabled);
  void resetHoverEnabled();
  bool isWheelEnabled() const { return wheelEnabled_; }
  void setWheelEnabled(bool enabled);

  QQuickItem* background() const { return background_; }
  void setBackground(QQuickItem* background);
  QQuickItem* contentItem() const { return contentItem_; }
  void setContentItem(QQuickItem* item);

  // Hides QQuickItem's setter: an explicit baseline offset stays until reset.
  void setBaselineOffset(qreal offset);
  void resetBaselineOffset();

  qreal implicitContentWidth() const { return implicitContentWidth_; }
  qreal implicitContentHeight() const { return implicitContentHeight_; }
  qreal implicitBackgroundWidth() const;
  qreal implicitBackgroundHeight() const;

  qreal topInset() const { return topInset_; }
  void setTopInset(qreal inset);
  void resetTopInset();
  qreal leftInset() const { return leftInset_; }
  void setLeftInset(qreal inset);
  void resetLeftInset();
  qreal rightInset() const { return rightInset_; }
  void setRightInset(qreal inset);
  void resetRightInset();
  qreal bottomInset() const { return bottomInset_; }
  void setBottomInset(qreal inset);
  void resetBottomInset();

  // The effective paddings, in the order left, top, right, bottom.
  QMarginsF effectivePadding() const;

 signals:
  void availableWidthChanged();
  void availableHeightChanged();
  void paddingChanged();
  void topPaddingChanged();
  void leftPaddingChanged();
  void rightPaddingChanged();
  void bottomPaddingChanged();
  void spacingChanged();
  void focusPolicyChanged();
  void focusReasonChanged();
  void visualFocusChanged();
  void hoveredChanged();
  void hoverEnabledChanged();
  void wheelEnabledChanged();
  void backgroundChanged();
  void contentItemChanged();
  // Forwards the item's own baseline-offset notification.
  void baselineOffsetChanged();
  void horizontalPaddingChanged();
  void verticalPaddingChanged();
  void implicitContentWidthChanged();
  void implicitContentHeightChanged();
  void implicitBackgroundWidthChanged();
  void implicitBackgroundHeightChanged();
  void topInsetChanged();
  void leftInsetChanged();
  void rightInsetChanged();
  void bottomInsetChanged();

 protected:
  // Pointer input in item coordinates, from mouse or the followed touch
  // point. Only derived classes that accept mouse buttons or touch get them.
  virtual void handlePress(const QPointF& point);
  virtual void handleMove(const QPointF& point);
  virtual void handleRelease(const QPointF& point);
  // The mouse or touch grab was lost or cancelled.
  virtual void handleUngrab();
  // Whether this touch point is the one the control follows (the first
  // pressed one, until it is released or the touch is cancelled).
  virtual bool acceptTouch(const QTouchEvent::TouchPoint& point);
  virtual void contentItemChange(QQuickItem* newItem, QQuickItem* oldItem);
  virtual void enabledChange();
  virtual void hoverChange();
  // Insets and paddings as margins in the order left, top, right, bottom.
  virtual void insetChange(const QMarginsF& newInset, const QMarginsF& oldInset);
  virtual void paddingChange(const QMarginsF& newPadding, const QMarginsF& oldPadding);
  virtual void spacingChange(qreal newSpacing, qreal oldSpacing);

  void resizeBackground();
  void resizeContent();
  void updateImplicitContentWidth();
  void updateImplicitContentHeight();
  void updateBaselineOffset();

  void itemChange(ItemChange change, const ItemChangeData& value) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseUngrabEvent() override;
  void touchUngrabEvent() override;
  void wheelEvent(QWheelEvent* event) override;
  void touchEvent(QTouchEvent* event) override;
  void hoverEnterEvent(QHoverEvent* event) override;
  void hoverMoveEvent(QHoverEvent* event) override;
  void hoverLeaveEvent(QHoverEvent* event) override;
  void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void componentComplete() override;

  // The stored policy, without the active-focus-on-tab addition.
  Qt::FocusPolicy storedFocusPolicy() const { return focusPolicy_; }
  int touchId() const { return touchId_; }

 private:
  enum class Side { Top, Left, Right, Bottom };
  enum class Axis { Horizontal, Vertical };

  void setSidePadding(Side side, qreal value);
  void resetSidePadding(Side side);
  void emitSideSignals(Side side);
  void setAxisPadding(Axis axis, qreal value);
  void resetAxisPadding(Axis axis);
  void finishAxisPadding(Axis axis, const QMarginsF& oldMargins);
  void setInset(qreal& inset, qreal value, void (Control::*changed)());
  void resetInset(qreal& inset, void (Control::*changed)());
  QMarginsF insets() const;
  void setHovered(bool hovered);
  void backgroundDestroyed();
  void contentItemDestroyed();

  qreal padding_ = 0;
  qreal topPadding_ = 0;
  qreal leftPadding_ = 0;
  qreal rightPadding_ = 0;
  qreal bottomPadding_ = 0;
  qreal spacing_ = 0;
  Qt::FocusPolicy focusPolicy_ = Qt::NoFocus;
  Qt::FocusReason focusReason_ = Qt::OtherFocusReason;
  bool hovered_ = false;
  bool hoverEnabled_ = false;
  bool wheelEnabled_ = false;
  QPointer<QQuickItem> background_;
  QPointer<QQuickItem> contentItem_;
  qreal horizontalPadding_ = 0;
  qreal verticalPadding_ = 0;
  qreal implicitContentWidth_ = 0;
  qreal implicitContentHeight_ = 0;
  qreal topInset_ = 0;
  qreal leftInset_ = 0;
  qreal rightInset_ = 0;
  qreal bottomInset_ = 0;
  int touchId_ = -1;
  bool hasTopPadding_ = false;
  bool hasLeftPadding_ = false;
  bool hasRightPadding_ = false;
  bool hasBottomPadding_ = false;
  bool hasHorizontalPadding_ = false;
  bool hasVerticalPadding_ = false;
  bool hasBaselineOffset_ = false;
};

}  // namespace velorine_control_suite
