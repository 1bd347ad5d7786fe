#pragma once

// `HorizontalMeter` of "Ampora.QComponents" 1.0: a level bar drawn with its
// own scene-graph nodes. The whole rectangle is filled with `color`; over it
// lies a black layer that is transparent left of `value` (the lit part) and
// 80 % opaque right of it, so the unlit part shows the colour at a fifth of
// its brightness. No segments, scale or peak hold.
//
// A level change costs one float written into the overlay's two material
// states and one uniform upload; the four-vertex geometry is built once and
// scaled by the root transform, so a resize only changes a matrix. A colour
// change rebuilds the node tree.
//
// Threads: properties, the change flags and update() on the GUI thread;
// updatePaintNode on the render thread while the GUI thread waits at the
// synchronisation point, so the flags need no lock.

#include <QColor>
#include <QList>
#include <QQuickItem>
#include <QSGGeometryNode>

#include "ui/libs/quick/materials.h"

namespace vl::ampora::qt {

// The overlay material's whole state: the lit fraction of the width.
struct HorizontalMeterMaterialState {
  float value = 0.0f;
};
inline int compareState(const HorizontalMeterMaterialState& a, const HorizontalMeterMaterialState& b) {
  return vl::quick::materials::detail::compareFields(a.value, b.value);
}

// The overlay's shader: variant 0 multiplies by the inherited opacity,
// variant 1 is the opaque one the renderer picks at opacity 1.
template <int N>
class HorizontalMeterMaterialShader
    : public vl::quick::utility::QSimpleTaggedMaterialShader<HorizontalMeterMaterialState, N, 0> {
 public:
  static QSGMaterialShader* create() { return new HorizontalMeterMaterialShader; }

  const char* vertexShader() const override;
  const char* fragmentShader() const override;
  QList<QByteArray> attributes() const override;
  void resolveUniforms() override;
  void updateState(const HorizontalMeterMaterialState* newState, const HorizontalMeterMaterialState*) override;

 private:
  int valueLocation_ = -1;
};

// The dimming layer over the colour quad; owns its geometry and materials.
class HorizontalMeterNode : public QSGGeometryNode {
 public:
  HorizontalMeterNode();

  // Writes `value` into both materials' states and marks the material dirty.
  void setValue(float value);
  float value() const;
};

class QHorizontalMeter : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(float value READ value WRITE setValue NOTIFY valueChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

 public:
  explicit QHorizontalMeter(QQuickItem* parent = nullptr);

  float value() const { return value_; }
  // Not clamped: below 0 nothing is lit, from 1 on everything is. A NaN is
  // ignored.
  void setValue(float value);
  QColor color() const { return color_; }
  void setColor(const QColor& color);

 signals:
  void valueChanged();
  void colorChanged();

 protected:
  QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

 private:
  float value_ = 0.0f;
  QColor color_ = QColor(Qt::magenta);
  bool colorDirty_ = false;
  bool sizeDirty_ = false;
  bool valueDirty_ = false;
};

}  // namespace vl::ampora::qt
