#include "ui/objects/quick/vertical_lines.h"

#include <QSGFlatColorMaterial>
#include <QSGGeometry>
#include <QSGGeometryNode>

#include <cmath>

namespace vl::ampora::qt {

QVerticalLines::QVerticalLines(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

void QVerticalLines::setXOffsets(const QVector<float>& offsets) {
  if (offsets == xOffsets_) return;
  xOffsets_ = offsets;
  update();
}

void QVerticalLines::setLineWidth(float width) {
  const float half = width * 0.5f;
  if (half == halfWidth_ || std::isnan(half)) return;
  float kept = std::isinf(half) ? halfWidth_ : half;
  if (!(kept > 0.0f)) kept = 0.0f;
  if (kept != halfWidth_) {
    halfWidth_ = kept;
    update();
  }
  emit lineWidthChanged();
}

void QVerticalLines::setLineColor(const QColor& color) {
  if (color == lineColor_) return;
  lineColor_ = color;
  update();
  emit lineColorChanged();
}

QSGNode* QVerticalLines::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
  auto* node = static_cast<QSGGeometryNode*>(oldNode);
  if (!node) {
    auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 0, 0, QSGGeometry::UnsignedShortType);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    node = new QSGGeometryNode;
    node->setGeometry(geometry);
    node->setMaterial(new QSGFlatColorMaterial);
    node->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
  }
  int lines = 0;
  for (float f : xOffsets_) lines += std::isfinite(f) ? 1 : 0;
  QSGGeometry* geometry = node->geometry();
  geometry->allocate(6 * lines);
  QSGGeometry::Point2D* v = geometry->vertexDataAsPoint2D();
  const float h = halfWidth_;
  const float bottom = float(height()) + h;
  for (float f : xOffsets_) {
    if (!std::isfinite(f)) continue;
    (v++)->set(f - h, -h);
    (v++)->set(f - h, bottom);
    (v++)->set(f + h, -h);
    (v++)->set(f - h, bottom);
    (v++)->set(f + h, bottom);
    (v++)->set(f + h, -h);
  }
  auto* material = static_cast<QSGFlatColorMaterial*>(node->material());
  if (material->color() != lineColor_) {
    material->setColor(lineColor_);
    node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
  } else {
    node->markDirty(QSGNode::DirtyGeometry);
  }
  return node;
}

}  // namespace vl::ampora::qt
