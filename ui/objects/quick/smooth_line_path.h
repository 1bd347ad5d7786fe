#pragma once

// `SmoothLinePath` of "com.velorine.ampora.Types" 1.0: a poly-line of
// `lineWidth` through `points`, drawn as one triangle strip of four vertices
// per segment (each end of a segment offset by half the width along the
// segment's normal). The strip's joining triangles close the outer side of
// each corner, so joints need no geometry of their own.
//
// Writing `points` computes the segment normals once; a repaint only scales
// them by the half width. `color` and `lineWidth` request no repaint: they
// are drawn at the next one (the next `points` write or any other).
//
// Bad input draws nothing wrong: a point with a coordinate that is not
// finite is dropped, and a segment of length 0 (two equal points in a row)
// draws nothing, so no vertex is ever NaN.

#include <QColor>
#include <QPointF>
#include <QQuickItem>
#include <QVector>

namespace vl::ampora::qt {

class QSmoothLinePath : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  Q_PROPERTY(float lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)
  Q_PROPERTY(QVector<QPointF> points READ points WRITE setPoints)

 public:
  explicit QSmoothLinePath(QQuickItem* parent = nullptr);

  QColor color() const { return color_; }
  void setColor(const QColor& color);
  float lineWidth() const { return lineWidth_; }
  // A NaN is never a change.
  void setLineWidth(float width);
  // The points as given (those kept), without the normals.
  QVector<QPointF> points() const;
  void setPoints(const QVector<QPointF>& points);

  // Point 0, the unit normal of segment 0, point 1, ... (2N - 1 entries for
  // N points); a segment of length 0 has the normal (0, 0).
  const QVector<QPointF>& path() const { return path_; }

 signals:
  void colorChanged();
  void lineWidthChanged();

 protected:
  QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

 private:
  QColor color_;
  float lineWidth_ = 1.0f;
  QVector<QPointF> path_;
};

}  // namespace vl::ampora::qt
