#include "ui/objects/quick/smooth_line_path.h"

#include <QSGFlatColorMaterial>
#include <QSGGeometry>
#include <QSGGeometryNode>

#include <cmath>

namespace vl::ampora::qt {

QSmoothLinePath::QSmoothLinePath(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

void QSmoothLinePath::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  emit colorChanged();
}

void QSmoothLinePath::setLineWidth(float width) {
  if (std::isnan(width) || width == lineWidth_) return;
  lineWidth_ = width;
  emit lineWidthChanged();
}

QVector<QPointF> QSmoothLinePath::points() const {
  QVector<QPointF> out;
  out.reserve((path_.size() + 1) / 2);
  for (int i = 0; i < path_.size(); i += 2) out.append(path_[i]);
  return out;
}

void QSmoothLinePath::setPoints(const QVector<QPointF>& points) {
  path_.clear();
  path_.reserve(points.size() * 2);
  for (const QPointF& c : points) {
    if (!std::isfinite(c.x()) || !std::isfinite(c.y())) continue;
    if (!path_.isEmpty()) {
      const QPointF& p = path_.last();
      // The segment's direction turned by 90 degrees, scaled to length 1.
      const double dx = c.x() - p.x();
      const double dy = -(c.y() - p.y());
      const float length = float(std::sqrt(dy * dy + dx * dx));
      const float inverse = 1.0f / length;
      if (length > 0.0f && std::isfinite(inverse)) {
        path_.append(QPointF(dy * inverse, dx * inverse));
      } else {
        path_.append(QPointF(0.0, 0.0));
      }
    }
    path_.append(c);
  }
  update();
}

QSGNode* QSmoothLinePath::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
  auto* node = static_cast<QSGGeometryNode*>(oldNode);
  if (!node) {
    auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 0, 0, QSGGeometry::UnsignedShortType);
    geometry->setDrawingMode(QSGGeometry::DrawTriangleStrip);
    node = new QSGGeometryNode;
    node->setGeometry(geometry);
    node->setMaterial(new QSGFlatColorMaterial);
    node->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
  }
  const int segments = path_.size() / 2;
  QSGGeometry* geometry = node->geometry();
  geometry->allocate(4 * segments);
  QSGGeometry::Point2D* v = geometry->vertexDataAsPoint2D();
  // An infinite width would turn a zero normal component into NaN.
  const double half = std::isfinite(lineWidth_) ? double(lineWidth_) * 0.5 : 0.0;
  for (int i = 0; i < segments; ++i) {
    const QPointF& from = path_[2 * i];
    const QPointF offset = path_[2 * i + 1] * half;
    const QPointF& to = path_[2 * i + 2];
    const QPointF corners[4] = {from + offset, from - offset, to + offset, to - offset};
    for (const QPointF& corner : corners) (v++)->set(float(corner.x()), float(corner.y()));
  }
  auto* material = static_cast<QSGFlatColorMaterial*>(node->material());
  if (material->color() != color_) {
    material->setColor(color_);
    node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
  } else {
    node->markDirty(QSGNode::DirtyGeometry);
  }
  return node;
}

}  // namespace vl::ampora::qt
