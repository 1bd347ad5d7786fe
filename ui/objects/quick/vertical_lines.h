#pragma once

// `VerticalLines` of "com.velorine.ampora.Types" 1.0: vertical lines at the
// horizontal offsets `xOffsets`, `lineWidth` wide, reaching half a line width
// beyond the item's top and bottom; all lines in one geometry of two
// triangles each.
//
// `lineWidth` reads twice the stored half width (2 at first). Writing it:
// the same value changes and emits nothing, nor does NaN; an infinite value
// keeps the width and still emits; a value of 0 or less stores 0 and emits.
// An offset that is not finite draws no line.

#include <QColor>
#include <QQuickItem>
#include <QVector>

namespace vl::ampora::qt {

class QVerticalLines : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(QVector<float> xOffsets READ xOffsets WRITE setXOffsets)
  Q_PROPERTY(float lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)
  Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor NOTIFY lineColorChanged)

 public:
  explicit QVerticalLines(QQuickItem* parent = nullptr);

  QVector<float> xOffsets() const { return xOffsets_; }
  void setXOffsets(const QVector<float>& offsets);
  float lineWidth() const { return halfWidth_ * 2.0f; }
  void setLineWidth(float width);
  QColor lineColor() const { return lineColor_; }
  void setLineColor(const QColor& color);

 signals:
  void lineWidthChanged();
  void lineColorChanged();

 protected:
  QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

 private:
  QVector<float> xOffsets_;
  float halfWidth_ = 1.0f;
  QColor lineColor_ = QColor(255, 0, 0);
};

}  // namespace vl::ampora::qt
