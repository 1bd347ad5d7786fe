#pragma once

// Filled shapes of the QML module "VLQuick.Shapes" 0.1 that draw straight
// into the Qt Quick scene graph: `Circle`, `GradientRectangle` and (in
// flat_mesh.h) `FlatMesh`. Each is filled with a flat colour or a linear,
// radial or conical gradient under a blend mode.
//
// Threads: property writes and change handlers run on the GUI thread and
// only record pending flags; updatePaintNode runs in the scene graph's
// synchronisation step while the GUI thread is blocked, so the flags are read
// and cleared there without locks. Materials are replaced only when the
// blend mode, gradient kind or mapping changes (or the scene graph asks for a
// new root); every other change rewrites state values in place.
//
// The geometry lives in the unit square with texture coordinates equal to
// positions; the root transform node scales it to the item's size.

#include <QColor>
#include <QPointF>
#include <QQuickItem>
#include <QSGGeometryNode>
#include <QSGTransformNode>
#include <QString>

namespace vl::quick {

// The geometry node of a shape: owns its material, its opaque material and
// its geometry. A new node carries the flat colour "alpha" pair with
// blending on.
class GradientMaterialNode : public QSGGeometryNode {
 public:
  GradientMaterialNode();

  // Installs a fresh translucent/opaque pair of the flat colour material.
  void setFlatColorMaterial(int blendMode, bool blending);
  // Installs a fresh pair of the gradient kind (1 to 3); other kinds leave
  // the node unchanged.
  void setGradientMaterial(int kind, int mapping, int blendMode, bool blending);
};

class QQuickGradientMaterialItem : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  Q_PROPERTY(QString blendMode READ blendMode WRITE setBlendMode NOTIFY blendModeChanged)
  Q_PROPERTY(QString gradient READ gradient WRITE setGradient NOTIFY gradientChanged)
  Q_PROPERTY(QString gradientMapping READ gradientMapping WRITE setGradientMapping NOTIFY gradientMappingChanged)
  Q_PROPERTY(QColor gradientColor READ gradientColor WRITE setGradientColor NOTIFY gradientColorChanged)
  Q_PROPERTY(float gradientDither READ gradientDither WRITE setGradientDither NOTIFY gradientDitherChanged)
  Q_PROPERTY(QPointF gradientPoint READ gradientPoint WRITE setGradientPoint NOTIFY gradientPointChanged)
  Q_PROPERTY(float gradientAngle READ gradientAngle WRITE setGradientAngle NOTIFY gradientAngleChanged)
  Q_PROPERTY(float gradientScale READ gradientScale WRITE setGradientScale NOTIFY gradientScaleChanged)
  Q_PROPERTY(
      float gradientInnerRadius READ gradientInnerRadius WRITE setGradientInnerRadius NOTIFY gradientInnerRadiusChanged)
  Q_PROPERTY(
      float gradientOuterRadius READ gradientOuterRadius WRITE setGradientOuterRadius NOTIFY gradientOuterRadiusChanged)
  Q_PROPERTY(float gradientCones READ gradientCones WRITE setGradientCones NOTIFY gradientConesChanged)

 public:
  explicit QQuickGradientMaterialItem(QQuickItem* parent = nullptr);

  QColor color() const { return color_; }
  QString blendMode() const { return blendMode_; }
  QString gradient() const { return gradient_; }
  QString gradientMapping() const { return gradientMapping_; }
  QColor gradientColor() const { return gradientColor_; }
  float gradientDither() const { return gradientDither_; }
  QPointF gradientPoint() const { return gradientPoint_; }
  float gradientAngle() const { return gradientAngle_; }
  float gradientScale() const { return gradientScale_; }
  float gradientInnerRadius() const { return gradientInnerRadius_; }
  float gradientOuterRadius() const { return gradientOuterRadius_; }
  float gradientCones() const { return gradientCones_; }

  void setColor(const QColor& value);
  void setBlendMode(const QString& value);
  void setGradient(const QString& value);
  void setGradientMapping(const QString& value);
  void setGradientColor(const QColor& value);
  void setGradientDither(float value);
  // A point with a coordinate that is not a number is dropped, as NaN floats
  // are.
  void setGradientPoint(const QPointF& value);
  void setGradientAngle(float value);
  void setGradientScale(float value);
  void setGradientInnerRadius(float value);
  void setGradientOuterRadius(float value);
  void setGradientCones(float value);

 signals:
  void sourceChanged();
  void colorChanged();
  void blendModeChanged();
  void gradientChanged();
  void gradientMappingChanged();
  void gradientColorChanged();
  void gradientPointChanged();
  void gradientDitherChanged();
  void gradientAngleChanged();
  void gradientScaleChanged();
  void gradientInnerRadiusChanged();
  void gradientOuterRadiusChanged();
  void gradientConesChanged();

 protected:
  // The common end of every shape's updatePaintNode: creates the root
  // transform when `root` is null, scales it to the item's size, installs
  // materials and writes their values as the pending flags say. Returns the
  // root.
  QSGTransformNode* updateMaterialNode(QSGTransformNode* root, GradientMaterialNode* node);
  // Makes the next updateMaterialNode install new materials (a new node).
  void requestMaterialChange() { materialChangePending_ = true; }
  // The first child of an old root, or null.
  static GradientMaterialNode* nodeOf(QSGNode* oldRoot);

 private:
  bool needsBlending() const;
  void onBlendingInputChanged();
  void writeValues(QSGMaterial* material) const;

  QColor color_;
  QString blendMode_ = QStringLiteral("alpha");
  QString gradient_ = QStringLiteral("none");
  QString gradientMapping_ = QStringLiteral("linear");
  float gradientDither_ = 0.0f;
  QColor gradientColor_;
  QPointF gradientPoint_{0.5, 0.5};
  float gradientAngle_ = 0.0f;
  float gradientScale_ = 1.0f;
  float gradientInnerRadius_ = 0.0f;
  float gradientOuterRadius_ = 1.0f;
  float gradientCones_ = 1.0f;
  bool materialChangePending_ = false;
  bool valueRefreshPending_ = false;
  bool blendingChangePending_ = false;
  bool blending_ = false;
  int gradientKind_ = 4;
};

// `Circle`: a triangle fan whose vertex count follows the item's larger side
// in powers of two.
class QQuickCircleItem : public QQuickGradientMaterialItem {
  Q_OBJECT
  Q_PROPERTY(
      int oversamplingFactor READ oversamplingFactor WRITE setOversamplingFactor NOTIFY oversamplingFactorChanged)

 public:
  explicit QQuickCircleItem(QQuickItem* parent = nullptr);

  int oversamplingFactor() const { return oversamplingFactor_; }
  void setOversamplingFactor(int value);

  // The fan's vertex count for a larger side and factor: P + 1, P being the
  // smallest power of two not below floor(side) x factor x 4; 0 when that
  // product is below 1 (nothing is drawn) and at most kMaxCircleVertices.
  static int circleVertexCount(double largerSide, int oversamplingFactor);
  static constexpr int kMaxCircleVertices = 65536 + 1;

 signals:
  void oversamplingFactorChanged();

 protected:
  QSGNode* updatePaintNode(QSGNode* oldRoot, UpdatePaintNodeData* data) override;

 private:
  int oversamplingFactor_ = 1;
};

// `GradientRectangle`: the unit square as a four-vertex triangle strip.
class QQuickRectangleItem : public QQuickGradientMaterialItem {
  Q_OBJECT

 public:
  explicit QQuickRectangleItem(QQuickItem* parent = nullptr);

 protected:
  QSGNode* updatePaintNode(QSGNode* oldRoot, UpdatePaintNodeData* data) override;
};

}  // namespace vl::quick
