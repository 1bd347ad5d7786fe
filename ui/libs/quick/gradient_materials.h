#pragma once

// Gradient materials of the shape library: linear, radial and conical
// two-colour gradients, each in four mapping curves, the blend modes of the
// material framework and a translucent and an opaque variant (40 material
// types per kind). Items create a pair (translucent as the node's material,
// opaque as its opaque material) and write the same state into both.
// Threads as in materials.h.

#include <QColor>
#include <QPointF>
#include <QSGMaterial>
#include <QString>

#include "ui/libs/quick/materials.h"

namespace vl::quick::materials {

enum GradientKind : int {
  NoGradient = 0,  // "none": the flat colour material
  LinearGradient = 1,
  RadialGradient = 2,
  ConicalGradient = 3,
  OtherGradient = 4,  // any other text: owners draw the flat colour
};

enum GradientMapping : int {
  LinearMapping = 0,
  CubicMapping = 1,
  SineMapping = 2,
  SmoothstepMapping = 3,
  OtherMapping = 4,  // any other text: owners use the linear mapping
};

// Exact, case-sensitive names: "none", "linear", "radial", "conical" and
// "linear", "cubic", "sine", "smoothstep"; 4 for any other text.
int parseGradientKind(const QString& name);
int parseGradientMapping(const QString& name);

namespace detail {

// Colours are straight (not premultiplied); angles in radians.
struct LinearGradientState {
  QColor color;
  QColor color2;
  float dither = 0.0f;
  float angle = 0.0f;
  float scale = 1.0f;
  float pivotX = 0.0f;
  float pivotY = 0.0f;
};

struct RadialGradientState {
  QColor color;
  QColor color2;
  float dither = 0.0f;
  float innerRadius = 0.0f;
  float outerRadius = 1.0f;
  float pivotX = 0.0f;
  float pivotY = 0.0f;
};

struct ConicalGradientState {
  QColor color;
  QColor color2;
  float dither = 0.0f;
  float angle = 0.0f;
  float curve = 1.0f;
  float numberOfCones = 1.0f;
};

inline int compareState(const LinearGradientState& a, const LinearGradientState& b) {
  return compareFields(a.color, b.color, a.color2, b.color2, a.dither, b.dither, a.angle, b.angle, a.scale, b.scale,
                       a.pivotX, b.pivotX, a.pivotY, b.pivotY);
}
inline int compareState(const RadialGradientState& a, const RadialGradientState& b) {
  return compareFields(a.color, b.color, a.color2, b.color2, a.dither, b.dither, a.innerRadius, b.innerRadius,
                       a.outerRadius, b.outerRadius, a.pivotX, b.pivotX, a.pivotY, b.pivotY);
}
inline int compareState(const ConicalGradientState& a, const ConicalGradientState& b) {
  return compareFields(a.color, b.color, a.color2, b.color2, a.dither, b.dither, a.angle, b.angle, a.curve, b.curve,
                       a.numberOfCones, b.numberOfCones);
}

}  // namespace detail

// New gradient materials, owned by the caller. A mapping of 0, 1 or 2
// selects that curve and any other value smoothstep; a blend mode of 1, 3, 4
// or 5 selects that mode and any other value 6.
QSGMaterial* createLinearGradientMaterial(int mapping, int blendMode, bool opaque);
QSGMaterial* createRadialGradientMaterial(int mapping, int blendMode, bool opaque);
QSGMaterial* createConicalGradientMaterial(int mapping, int blendMode, bool opaque);

// State setters for materials of the matching kind. The linear setter stores
// the pivot as (2 p.x - 0.5, 2 p.y - 0.5), the radial one p unchanged.
void setLinearGradientState(QSGMaterial* material, const QColor& color, const QColor& color2, float dither, float angle,
                            float scale, QPointF p);
void setRadialGradientState(QSGMaterial* material, const QColor& color, const QColor& color2, float dither,
                            float innerRadius, float outerRadius, QPointF p);
void setConicalGradientState(QSGMaterial* material, const QColor& color, const QColor& color2, float dither,
                             float angle, float curve, float numberOfCones);

}  // namespace vl::quick::materials
