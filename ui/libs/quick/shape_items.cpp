#include "ui/libs/quick/shape_items.h"

#include <QDebug>
#include <QMatrix4x4>
#include <QSGGeometry>

#include <cmath>

#include "ui/libs/quick/gradient_materials.h"
#include "ui/libs/quick/materials.h"

namespace vl::quick {

namespace {

namespace m = vl::quick::materials;

class CircleNode final : public GradientMaterialNode {};
class RectangleNode final : public GradientMaterialNode {};

// Floats change only when old and new are both ordered and unequal: a NaN
// write, or any write over a stored NaN, is dropped.
bool floatChanges(float current, float value) { return std::isless(value, current) || std::isgreater(value, current); }

}  // namespace

// --- GradientMaterialNode ---------------------------------------------------

GradientMaterialNode::GradientMaterialNode() {
  setFlags(QSGNode::OwnsMaterial | QSGNode::OwnsOpaqueMaterial | QSGNode::OwnsGeometry);
  setFlatColorMaterial(m::Alpha, true);
}

void GradientMaterialNode::setFlatColorMaterial(int blendMode, bool blending) {
  QSGMaterial* material = m::createFlatColorMaterial(blendMode, false);
  material->setFlag(QSGMaterial::Blending, blending);
  setMaterial(material);
  markDirty(QSGNode::DirtyMaterial);
  QSGMaterial* opaque = m::createFlatColorMaterial(blendMode, true);
  opaque->setFlag(QSGMaterial::Blending, blending);
  setOpaqueMaterial(opaque);
  markDirty(QSGNode::DirtyMaterial);
}

void GradientMaterialNode::setGradientMaterial(int kind, int mapping, int blendMode, bool blending) {
  QSGMaterial* (*create)(int, int, bool) = nullptr;
  switch (kind) {
    case m::LinearGradient:
      create = &m::createLinearGradientMaterial;
      break;
    case m::RadialGradient:
      create = &m::createRadialGradientMaterial;
      break;
    case m::ConicalGradient:
      create = &m::createConicalGradientMaterial;
      break;
    default:
      return;
  }
  QSGMaterial* material = create(mapping, blendMode, false);
  material->setFlag(QSGMaterial::Blending, blending);
  setMaterial(material);
  markDirty(QSGNode::DirtyMaterial);
  QSGMaterial* opaque = create(mapping, blendMode, true);
  opaque->setFlag(QSGMaterial::Blending, blending);
  setOpaqueMaterial(opaque);
  markDirty(QSGNode::DirtyMaterial);
}

// --- QQuickGradientMaterialItem ---------------------------------------------

QQuickGradientMaterialItem::QQuickGradientMaterialItem(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents, true);
  setAntialiasing(true);
  // Size: the next update rescales the root transform.
  connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
  connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
  const auto materialChange = [this] {
    materialChangePending_ = true;
    update();
  };
  connect(this, &QQuickGradientMaterialItem::gradientChanged, this, materialChange);
  connect(this, &QQuickGradientMaterialItem::gradientMappingChanged, this, materialChange);
  connect(this, &QQuickGradientMaterialItem::blendModeChanged, this, materialChange);
  connect(this, &QQuickItem::opacityChanged, this, &QQuickGradientMaterialItem::onBlendingInputChanged);
  connect(this, &QQuickGradientMaterialItem::colorChanged, this, &QQuickGradientMaterialItem::onBlendingInputChanged);
  connect(this, &QQuickGradientMaterialItem::gradientColorChanged, this,
          &QQuickGradientMaterialItem::onBlendingInputChanged);
  const auto valueChange = [this] {
    valueRefreshPending_ = true;
    update();
  };
  connect(this, &QQuickGradientMaterialItem::gradientDitherChanged, this, valueChange);
  connect(this, &QQuickGradientMaterialItem::gradientAngleChanged, this, valueChange);
  connect(this, &QQuickGradientMaterialItem::gradientScaleChanged, this, valueChange);
  connect(this, &QQuickGradientMaterialItem::gradientPointChanged, this, valueChange);
  connect(this, &QQuickGradientMaterialItem::gradientInnerRadiusChanged, this, valueChange);
  connect(this, &QQuickGradientMaterialItem::gradientOuterRadiusChanged, this, valueChange);
  connect(this, &QQuickGradientMaterialItem::gradientConesChanged, this, valueChange);
}

void QQuickGradientMaterialItem::setColor(const QColor& value) {
  if (value == color_) return;
  color_ = value;
  emit colorChanged();
}

void QQuickGradientMaterialItem::setBlendMode(const QString& value) {
  if (value == blendMode_) return;
  blendMode_ = value;
  emit blendModeChanged();
}

void QQuickGradientMaterialItem::setGradient(const QString& value) {
  if (value == gradient_) return;
  gradient_ = value;
  emit gradientChanged();
}

void QQuickGradientMaterialItem::setGradientMapping(const QString& value) {
  if (value == gradientMapping_) return;
  gradientMapping_ = value;
  emit gradientMappingChanged();
}

void QQuickGradientMaterialItem::setGradientColor(const QColor& value) {
  if (value == gradientColor_) return;
  gradientColor_ = value;
  emit gradientColorChanged();
}

void QQuickGradientMaterialItem::setGradientDither(float value) {
  if (!floatChanges(gradientDither_, value)) return;
  gradientDither_ = value;
  emit gradientDitherChanged();
}

void QQuickGradientMaterialItem::setGradientPoint(const QPointF& value) {
  if (std::isnan(value.x()) || std::isnan(value.y()) || value == gradientPoint_) return;
  gradientPoint_ = value;
  emit gradientPointChanged();
}

void QQuickGradientMaterialItem::setGradientAngle(float value) {
  if (!floatChanges(gradientAngle_, value)) return;
  gradientAngle_ = value;
  emit gradientAngleChanged();
}

void QQuickGradientMaterialItem::setGradientScale(float value) {
  if (!floatChanges(gradientScale_, value)) return;
  gradientScale_ = value;
  emit gradientScaleChanged();
}

void QQuickGradientMaterialItem::setGradientInnerRadius(float value) {
  if (!floatChanges(gradientInnerRadius_, value)) return;
  gradientInnerRadius_ = value;
  emit gradientInnerRadiusChanged();
}

void QQuickGradientMaterialItem::setGradientOuterRadius(float value) {
  if (!floatChanges(gradientOuterRadius_, value)) return;
  gradientOuterRadius_ = value;
  emit gradientOuterRadiusChanged();
}

void QQuickGradientMaterialItem::setGradientCones(float value) {
  if (!floatChanges(gradientCones_, value)) return;
  gradientCones_ = value;
  emit gradientConesChanged();
}

bool QQuickGradientMaterialItem::needsBlending() const {
  // An invalid colour has alpha 255; the second colour counts even without
  // a gradient.
  return opacity() != 1.0 || color_.alpha() != 255 || gradientColor_.alpha() != 255;
}

void QQuickGradientMaterialItem::onBlendingInputChanged() {
  if (needsBlending() != blending_) blendingChangePending_ = true;
  valueRefreshPending_ = true;
  update();
}

GradientMaterialNode* QQuickGradientMaterialItem::nodeOf(QSGNode* oldRoot) {
  if (!oldRoot) return nullptr;
  return static_cast<GradientMaterialNode*>(oldRoot->firstChild());
}

void QQuickGradientMaterialItem::writeValues(QSGMaterial* material) const {
  if (!material) return;
  constexpr float kDegreesToRadians = 0.017453294f;
  const QPointF halfPoint(float(gradientPoint_.x() * 0.5), float(gradientPoint_.y() * 0.5));
  switch (gradientKind_) {
    case m::LinearGradient:
      m::setLinearGradientState(material, color_, gradientColor_, gradientDither_, gradientAngle_ * kDegreesToRadians,
                                gradientScale_, halfPoint);
      break;
    case m::RadialGradient:
      m::setRadialGradientState(material, color_, gradientColor_, gradientDither_, gradientInnerRadius_,
                                gradientOuterRadius_, halfPoint);
      break;
    case m::ConicalGradient:
      m::setConicalGradientState(material, color_, gradientColor_, gradientDither_, gradientAngle_ * kDegreesToRadians,
                                 gradientScale_, gradientCones_);
      break;
    default:
      m::setFlatColorState(material, color_);
      break;
  }
}

QSGTransformNode* QQuickGradientMaterialItem::updateMaterialNode(QSGTransformNode* root, GradientMaterialNode* node) {
  if (!root) root = new QSGTransformNode;
  if (node->parent() != root) {
    root->removeAllChildNodes();
    node->setFlag(QSGNode::OwnedByParent, true);
    root->appendChildNode(node);
  }
  QMatrix4x4 scale;
  scale.scale(float(width()), float(height()));
  root->setMatrix(scale);

  if (materialChangePending_) {
    blending_ = needsBlending();
    int blendMode = m::parseBlendMode(blendMode_);
    if (blendMode == m::OtherBlendMode) blendMode = m::Alpha;
    gradientKind_ = m::parseGradientKind(gradient_);
    int mapping = m::parseGradientMapping(gradientMapping_);
    if (mapping == m::OtherMapping) mapping = m::LinearMapping;
    switch (gradientKind_) {
      case m::NoGradient:
        node->setFlatColorMaterial(blendMode, blending_);
        break;
      case m::LinearGradient:
      case m::RadialGradient:
      case m::ConicalGradient:
        node->setGradientMaterial(gradientKind_, mapping, blendMode, blending_);
        break;
      default:
        qDebug() << "FlatMesh: unknown gradient:" << gradient_;
        node->setFlatColorMaterial(blendMode, blending_);
        break;
    }
    materialChangePending_ = false;
    valueRefreshPending_ = true;
  }

  if (valueRefreshPending_) {
    writeValues(node->material());
    writeValues(node->opaqueMaterial());
    node->markDirty(QSGNode::DirtyMaterial);
    valueRefreshPending_ = false;
  }

  if (blendingChangePending_) {
    blending_ = needsBlending();
    if (node->material()) node->material()->setFlag(QSGMaterial::Blending, blending_);
    if (node->opaqueMaterial()) node->opaqueMaterial()->setFlag(QSGMaterial::Blending, blending_);
    node->markDirty(QSGNode::DirtyMaterial);
    blendingChangePending_ = false;
  }
  return root;
}

// --- QQuickCircleItem ---------------------------------------------------------

QQuickCircleItem::QQuickCircleItem(QQuickItem* parent) : QQuickGradientMaterialItem(parent) {
  connect(this, &QQuickCircleItem::oversamplingFactorChanged, this, [this] { update(); });
}

void QQuickCircleItem::setOversamplingFactor(int value) {
  if (value == oversamplingFactor_) return;
  oversamplingFactor_ = value;
  emit oversamplingFactorChanged();
}

int QQuickCircleItem::circleVertexCount(double largerSide, int oversamplingFactor) {
  // In double precision, so that no size or factor overflows an integer; a
  // NaN side fails the test below.
  const double n = std::floor(largerSide) * double(oversamplingFactor) * 4.0;
  if (!(n >= 1.0)) return 0;
  int p = 1;
  while (p < n && p + 1 < kMaxCircleVertices) p *= 2;
  return p + 1;
}

QSGNode* QQuickCircleItem::updatePaintNode(QSGNode* oldRoot, UpdatePaintNodeData*) {
  GradientMaterialNode* node = nodeOf(oldRoot);
  if (!node) {
    node = new CircleNode;
    node->setGeometry(new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 0));
    node->markDirty(QSGNode::DirtyGeometry);
    requestMaterialChange();
  }
  const int count = circleVertexCount(std::max(width(), height()), oversamplingFactor_);
  QSGGeometry* geometry = node->geometry();
  if (geometry->vertexCount() != count) {
    geometry->allocate(count);
    geometry->setDrawingMode(QSGGeometry::DrawTriangleFan);
    if (count > 0) {
      const int p = count - 1;
      QSGGeometry::TexturedPoint2D* v = geometry->vertexDataAsTexturedPoint2D();
      v[0].set(0.5f, 0.5f, 0.5f, 0.5f);
      const float step = float(2.0 * M_PI) / float(p - 1);
      for (int k = 0; k <= p - 2; ++k) {
        const float theta = float(k) * step;
        const float x = 0.5f + 0.5f * std::sin(theta);
        const float y = 0.5f + 0.5f * std::cos(theta);
        v[k + 1].set(x, y, x, y);
      }
      v[p] = v[1];
    }
    node->markDirty(QSGNode::DirtyGeometry);
  }
  return updateMaterialNode(static_cast<QSGTransformNode*>(oldRoot), node);
}

// --- QQuickRectangleItem ------------------------------------------------------

QQuickRectangleItem::QQuickRectangleItem(QQuickItem* parent) : QQuickGradientMaterialItem(parent) {}

QSGNode* QQuickRectangleItem::updatePaintNode(QSGNode* oldRoot, UpdatePaintNodeData*) {
  GradientMaterialNode* node = nodeOf(oldRoot);
  if (!node) {
    node = new RectangleNode;
    auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 4);
    geometry->setDrawingMode(QSGGeometry::DrawTriangleStrip);
    QSGGeometry::TexturedPoint2D* v = geometry->vertexDataAsTexturedPoint2D();
    v[0].set(0, 0, 0, 0);
    v[1].set(0, 1, 0, 1);
    v[2].set(1, 0, 1, 0);
    v[3].set(1, 1, 1, 1);
    node->setGeometry(geometry);
    node->markDirty(QSGNode::DirtyGeometry);
    requestMaterialChange();
  }
  return updateMaterialNode(static_cast<QSGTransformNode*>(oldRoot), node);
}

}  // namespace vl::quick
