#pragma once

// `SimpleShadow` of "VLQuick.Shapes" 0.1: the soft shadow of a rectangle
// with circular corners, one colour fading to transparent over the blur
// width, drawn as one fixed triangle list with per-vertex colours (Qt's
// vertex-colour material). Also the arc item's property set, which nothing
// draws or registers.
//
// Threads: property writes on the GUI thread; updatePaintNode and the
// geometry build in the scene graph's synchronisation step (GUI thread
// blocked).

#include <QColor>
#include <QQuickItem>
#include <QSGGeometry>
#include <QSGGeometryNode>
#include <QVariant>

#include <optional>

namespace vl::quick {

// 114 triangles (342 vertices) of Qt's coloured-point layout; the count never
// changes, so a rebuild never reallocates.
class SimpleShadowGeometry : public QSGGeometry {
 public:
  static constexpr int kVertexCount = 342;

  SimpleShadowGeometry();

  // Records the values and rewrites every vertex. The shadow covers the
  // rectangle (0, 0, w, h) grown by half the blur (at most half the smaller
  // side) on every side; negative or NaN radius and blur count as 0.
  void build(float width, float height, float radius, float blurRadius, const QColor& color);

  float builtWidth() const { return width_; }
  float builtHeight() const { return height_; }

 private:
  float width_ = 0.0f;
  float height_ = 0.0f;
  float radius_ = 0.0f;
  float blurRadius_ = 0.0f;
  QColor color_;
  QColor transparent_;
};

class QSimpleShadow : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(float radius READ radius WRITE setRadius NOTIFY radiusChanged)
  Q_PROPERTY(float blurRadius READ blurRadius WRITE setBlurRadius NOTIFY blurRadiusChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

 public:
  explicit QSimpleShadow(QQuickItem* parent = nullptr);

  float radius() const { return radius_; }
  float blurRadius() const { return blurRadius_; }
  QColor color() const { return color_; }
  void setRadius(float value);
  void setBlurRadius(float value);
  void setColor(const QColor& value);

 signals:
  void radiusChanged();
  void blurRadiusChanged();
  void colorChanged();

 protected:
  QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

 private:
  bool rebuildPending_ = false;
  float radius_ = 0.0f;
  float blurRadius_ = 0.0f;
  QColor color_{Qt::black};
  // The node the scene graph owns; a reference only.
  QSGGeometryNode* node_ = nullptr;
};

// An arc's properties only: writes store the value and schedule an update
// without signalling. Not drawn, not registered.
class QArc : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(float originX READ originX WRITE setOriginX NOTIFY originXChanged)
  Q_PROPERTY(float originY READ originY WRITE setOriginY NOTIFY originYChanged)
  Q_PROPERTY(float startAngle READ startAngle WRITE setStartAngle NOTIFY startAngleChanged)
  Q_PROPERTY(float endAngle READ endAngle WRITE setEndAngle NOTIFY endAngleChanged)
  Q_PROPERTY(float startInnerRadius READ startInnerRadius WRITE setStartInnerRadius NOTIFY startInnerRadiusChanged)
  Q_PROPERTY(float endInnerRadius READ endInnerRadius WRITE setEndInnerRadius NOTIFY endInnerRadiusChanged)
  Q_PROPERTY(float startOuterRadius READ startOuterRadius WRITE setStartOuterRadius NOTIFY startOuterRadiusChanged)
  Q_PROPERTY(float endOuterRadius READ endOuterRadius WRITE setEndOuterRadius NOTIFY endOuterRadiusChanged)
  Q_PROPERTY(QColor innerColor READ innerColor WRITE setInnerColor NOTIFY innerColorChanged)
  Q_PROPERTY(QColor outerColor READ outerColor WRITE setOuterColor NOTIFY outerColorChanged)
  Q_PROPERTY(QVariant segmentCount READ segmentCount WRITE setSegmentCount NOTIFY segmentCountChanged)

 public:
  explicit QArc(QQuickItem* parent = nullptr) : QQuickItem(parent) {}

  float originX() const { return originX_; }
  float originY() const { return originY_; }
  float startAngle() const { return startAngle_; }
  float endAngle() const { return endAngle_; }
  float startInnerRadius() const { return startInnerRadius_; }
  float endInnerRadius() const { return endInnerRadius_; }
  float startOuterRadius() const { return startOuterRadius_; }
  float endOuterRadius() const { return endOuterRadius_; }
  QColor innerColor() const { return innerColor_; }
  QColor outerColor() const { return outerColor_; }
  QVariant segmentCount() const { return segmentCount_ ? QVariant(*segmentCount_) : QVariant(); }

  void setOriginX(float v) { store(originX_, v); }
  void setOriginY(float v) { store(originY_, v); }
  void setStartAngle(float v) { store(startAngle_, v); }
  void setEndAngle(float v) { store(endAngle_, v); }
  void setStartInnerRadius(float v) { store(startInnerRadius_, v); }
  void setEndInnerRadius(float v) { store(endInnerRadius_, v); }
  void setStartOuterRadius(float v) { store(startOuterRadius_, v); }
  void setEndOuterRadius(float v) { store(endOuterRadius_, v); }
  void setInnerColor(const QColor& v) { store(innerColor_, v); }
  void setOuterColor(const QColor& v) { store(outerColor_, v); }
  void setSegmentCount(const QVariant& v);

 signals:
  void originXChanged();
  void originYChanged();
  void startAngleChanged();
  void endAngleChanged();
  void startInnerRadiusChanged();
  void endInnerRadiusChanged();
  void startOuterRadiusChanged();
  void endOuterRadiusChanged();
  void innerColorChanged();
  void outerColorChanged();
  void segmentCountChanged();

 private:
  template <typename T>
  void store(T& member, const T& value) {
    if (member == value) return;
    member = value;
    update();
  }

  float originX_ = 0.0f;
  float originY_ = 0.0f;
  float startAngle_ = 0.0f;
  float endAngle_ = 0.0f;
  float startInnerRadius_ = 0.0f;
  float endInnerRadius_ = 0.0f;
  float startOuterRadius_ = 0.0f;
  float endOuterRadius_ = 0.0f;
  QColor innerColor_;
  QColor outerColor_;
  std::optional<int> segmentCount_;
};

}  // namespace vl::quick
