#include "ui/libs/quick/abstract_plotter.h"

#include <QSGFlatColorMaterial>
#include <QSGGeometry>
#include <QSGGeometryNode>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace vl::quick {

namespace {

class PloterNode final : public QSGGeometryNode {
 public:
  PloterNode() {
    auto* material = new QSGFlatColorMaterial;
    material->setFlag(QSGMaterial::Blending, true);
    setMaterial(material);
    setGeometry(new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 0));
    geometry()->setDrawingMode(QSGGeometry::DrawTriangleStrip);
    setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
  }
};

bool floatChanges(float current, float value) { return std::isless(value, current) || std::isgreater(value, current); }

// Clamps a coordinate into 0..limit; NaN becomes 0.
float clampCoordinate(float value, float limit) {
  if (!(value >= 0.0f)) return 0.0f;
  return value > limit ? limit : value;
}

}  // namespace

QAbstractPlotter::QAbstractPlotter(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents, true);
  setAntialiasing(true);
  const auto rebuild = [this] {
    geometryRebuildPending_ = true;
    update();
  };
  connect(this, &QQuickItem::widthChanged, this, rebuild);
  connect(this, &QQuickItem::heightChanged, this, rebuild);
  connect(this, &QAbstractPlotter::functionArgumentsChanged, this, rebuild);
  connect(this, &QAbstractPlotter::lineWidthChanged, this, rebuild);
  connect(this, &QAbstractPlotter::minXChanged, this, rebuild);
  connect(this, &QAbstractPlotter::maxXChanged, this, rebuild);
  connect(this, &QAbstractPlotter::minYChanged, this, rebuild);
  connect(this, &QAbstractPlotter::maxYChanged, this, rebuild);
  connect(this, &QAbstractPlotter::oversamplingChanged, this, rebuild);
  connect(this, &QAbstractPlotter::scaleXChanged, this, rebuild);
  connect(this, &QAbstractPlotter::scaleYChanged, this, rebuild);
  connect(this, &QAbstractPlotter::colorChanged, this, [this] {
    colorUpdatePending_ = true;
    update();
  });
}

float QAbstractPlotter::plotFunction(float x) {
  constexpr float kFourPi = float(4.0 * M_PI);
  return std::cos(kFourPi * x);
}

void QAbstractPlotter::setColor(const QColor& value) {
  if (value == color_) return;
  color_ = value;
  emit colorChanged();
}

#define VL_PLOTTER_FLOAT_SETTER(Setter, member, signal) \
  void QAbstractPlotter::Setter(float value) {          \
    if (!floatChanges(member, value)) return;           \
    member = value;                                     \
    emit signal();                                      \
  }
VL_PLOTTER_FLOAT_SETTER(setLineWidth, lineWidth_, lineWidthChanged)
VL_PLOTTER_FLOAT_SETTER(setMinX, minX_, minXChanged)
VL_PLOTTER_FLOAT_SETTER(setMaxX, maxX_, maxXChanged)
VL_PLOTTER_FLOAT_SETTER(setMinY, minY_, minYChanged)
VL_PLOTTER_FLOAT_SETTER(setMaxY, maxY_, maxYChanged)
VL_PLOTTER_FLOAT_SETTER(setOversampling, oversampling_, oversamplingChanged)
#undef VL_PLOTTER_FLOAT_SETTER

void QAbstractPlotter::setScaleX(const QString& value) {
  if (value == scaleX_) return;
  scaleX_ = value;
  emit scaleXChanged();
}

void QAbstractPlotter::setScaleY(const QString& value) {
  if (value == scaleY_) return;
  scaleY_ = value;
  emit scaleYChanged();
}

qint64 QAbstractPlotter::sampleCount(double width, float oversampling) {
  const double product = width * double(oversampling);
  if (!std::isfinite(product) || product < 0.0) return -1;
  return std::min<qint64>(qint64(product), kMaxSamples);
}

bool QAbstractPlotter::checkSettings() const {
  const auto isScale = [](const QString& s) { return s == QLatin1String("lin") || s == QLatin1String("log"); };
  bool ok = true;
  if (!isScale(scaleX_)) {
    qWarning("scaleX has an unknown value");
    ok = false;
  }
  if (!isScale(scaleY_)) {
    qWarning("scaleY has an unknown value");
    ok = false;
  }
  if (scaleX_ == QLatin1String("log") && !(minX_ > 0.0f)) {
    qWarning("scaleX is \"log\", but minX is negative");
    ok = false;
  }
  if (scaleY_ == QLatin1String("log") && !(minY_ > 0.0f)) {
    qWarning("scaleY is \"log\", but minY is negative");
    ok = false;
  }
  if (minX_ >= maxX_) {
    qWarning("minX >= maxX");
    ok = false;
  }
  if (minY_ >= maxY_) {
    qWarning("minY >= maxY");
    ok = false;
  }
  if (oversampling_ < 0.1f) {
    qWarning("oversampling < 0.1f");
    ok = false;
  }
  return ok;
}

QSGNode* QAbstractPlotter::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
  auto* node = static_cast<PloterNode*>(oldNode);
  const auto applyColor = [this, &node] {
    if (!colorUpdatePending_) return;
    colorUpdatePending_ = false;
    auto* material = static_cast<QSGFlatColorMaterial*>(node->material());
    material->setColor(color_);
    material->setFlag(QSGMaterial::Blending, color_.alpha() != 255);
    node->markDirty(QSGNode::DirtyMaterial);
  };
  if (!node) {
    node = new PloterNode;
    colorUpdatePending_ = true;
  } else if (!geometryRebuildPending_) {
    applyColor();
    return node;
  }
  geometryRebuildPending_ = false;

  const auto drawNothing = [node] {
    node->setGeometry(new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 0));
    node->geometry()->setDrawingMode(QSGGeometry::DrawTriangleStrip);
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
  };
  if (!checkSettings()) return drawNothing();
  const qint64 n = sampleCount(width(), oversampling_);
  if (n < 0) {
    // Only reachable with a negative size or a non-finite oversampling,
    // which the checks let through.
    qWarning("width * oversampling is negative or not a number: nothing is plotted");
    return drawNothing();
  }

  const int vertexCount = int(2 * n + 2);
  QSGGeometry* geometry = node->geometry();
  if (geometry->vertexCount() != vertexCount) {
    geometry = new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), vertexCount);
    geometry->setDrawingMode(QSGGeometry::DrawTriangleStrip);
    node->setGeometry(geometry);
  }
  QSGGeometry::TexturedPoint2D* v = geometry->vertexDataAsTexturedPoint2D();

  const float W = float(width());
  const float H = float(height());
  const float lw = lineWidth_;
  const bool logX = scaleX_ == QLatin1String("log");
  const bool logY = scaleY_ == QLatin1String("log");
  const float invN = 1.0f / float(n);
  const float xRatio = maxX_ / minX_;
  const float yA = 1.0f / minY_;
  const float yLogMax = std::log(yA * maxY_);
  float previousO = 0.0f;
  float previousA = 0.0f;
  for (qint64 i = 0; i <= n; ++i) {
    const float h = float(i) * invN;
    const float x = logX ? minX_ * std::pow(xRatio, h) : minX_ + (maxX_ - minX_) * h;
    const float value = plotFunction(x);
    const float y = logY ? std::log(yA * value) / yLogMax - 1.0f : (value - minY_) / (maxY_ - minY_) - 1.0f;
    const float o = -y;
    float a = 0.0f;
    if (i != n) a = std::atan((o - (i == 0 ? o : previousO)) * float(n));
    const float t = (a + previousA) / 2.0f;
    const float px = h * W;
    const float py = (1.0f - lw / H) * (o * H) + lw / 2.0f;
    const float dx = std::sin(t) * lw / 2.0f;
    const float dy = std::cos(t) * lw / 2.0f;
    v[2 * i].set(clampCoordinate(px + dx, W), clampCoordinate(py - dy, H), h, o);
    v[2 * i + 1].set(clampCoordinate(px - dx, W), clampCoordinate(py + dy, H), h, o);
    previousO = o;
    previousA = a;
  }
  node->markDirty(QSGNode::DirtyGeometry);
  applyColor();
  return node;
}

}  // namespace vl::quick
