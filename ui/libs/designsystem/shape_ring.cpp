#include "ui/libs/designsystem/shape_ring.h"

#include <QOpenGLShaderProgram>
#include <QSGGeometry>
#include <QSGGeometryNode>
#include <QtMath>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

#include "ui/libs/quick/materials.h"

namespace glimmar {

namespace {

namespace materials = vl::quick::materials;

constexpr int kSegments = 20;
constexpr int kVertexCount = 2 * (kSegments + 1);
constexpr int kIndexCount = 3 * 2 * kSegments;
// 2 pi / 20 and pi / 180 as 32-bit floats.
constexpr float kSegmentAngle = 0.31415927f;
constexpr float kRadiansPerDegree = 0.017453292f;
// Room on both sides of the band for the shader's soft edges.
constexpr float kGeometryMargin = 2.0f;

// The material's whole state.
struct RingState {
  QColor color;
  QColor endColor;
  float startAngle = 0;
  float angle = 0;
  float centerX = 0;
  float centerY = 0;
  float radius = 0;
  float thickness = 0;
};

// Rings are compared by identity: each material owns its record, so two
// rings never share a batch.
int compareState(const RingState& a, const RingState& b) {
  const std::less<const RingState*> before;
  return before(&a, &b) ? -1 : (before(&b, &a) ? 1 : 0);
}

// The fragment shader: cuts the band and the arc out of the geometry, with a
// soft edge of 1 pixel across the band and of 0.02 radian at the arc's ends
// (none on a full circle). Texture coordinates are item pixels.
const char* const kFragmentShader =
    "uniform lowp float qt_Opacity;\n"
    "uniform highp vec4 color;\n"
    "uniform highp vec4 endColor;\n"
    "uniform highp float startAngle;\n"
    "uniform highp float angle;\n"
    "uniform highp float centerX;\n"
    "uniform highp float centerY;\n"
    "uniform highp float radius;\n"
    "uniform highp float thickness;\n"
    "varying highp vec2 texCoord;\n"
    "const highp float twoPi = 6.28318530718;\n"
    "const highp float edge = 1.0;\n"
    "const highp float angularEdge = 0.02;\n"
    "void main() {\n"
    // A sweep of 0 or less has no colour proportion: nothing to draw.
    "    if (angle <= 0.0) discard;\n"
    "    highp vec2 v = texCoord - vec2(centerX, centerY);\n"
    "    highp float d = length(v);\n"
    "    if (d < radius - edge || d > radius + thickness + edge) discard;\n"
    "    highp float a = 0.0;\n"
    "    if (d > 0.0) {\n"
    "        highp vec2 n = v / d;\n"
    "        a = atan(n.y, n.x);\n"
    "        if (n.y < 0.0) a += twoPi;\n"
    "    }\n"
    "    highp float k = a < startAngle ? twoPi - startAngle + a : a - startAngle;\n"
    "    if (k > angle + angularEdge && k < twoPi - angularEdge) discard;\n"
    "    highp float c = 1.0;\n"
    "    highp float p = clamp(k / angle, 0.0, 1.0);\n"
    "    if (angle < twoPi - 2.0 * angularEdge) {\n"
    "        if (k > angle && k <= angle + angularEdge) {\n"
    "            c = 1.0 - smoothstep(angle, angle + angularEdge, k);\n"
    "            p = 1.0;\n"
    "        } else if (k > twoPi - angularEdge) {\n"
    "            c = smoothstep(twoPi - angularEdge, twoPi, k);\n"
    "            p = 0.0;\n"
    "        }\n"
    "    }\n"
    "    highp vec4 m = mix(color, endColor, p);\n"
    "    if (d < radius) c *= smoothstep(radius - edge, radius, d);\n"
    "    if (d > radius + thickness) c *= 1.0 - smoothstep(radius + thickness, radius + thickness + edge, d);\n"
    "    gl_FragColor = vec4(m.rgb * c, c) * qt_Opacity;\n"
    "}\n";

// Tag of the ring's shader base, apart from the shape library's.
constexpr int kRingShaderTag = 1;

class RingShader : public vl::quick::utility::QSimpleTaggedMaterialShader<RingState, 0, kRingShaderTag> {
 public:
  static QSGMaterialShader* create() { return new RingShader; }

  const char* vertexShader() const override { return materials::shapeVertexShader(); }
  const char* fragmentShader() const override { return kFragmentShader; }
  QList<QByteArray> attributes() const override { return materials::shapeAttributes(); }

  void resolveUniforms() override {
    static const char* const names[8] = {"color",   "endColor", "startAngle", "angle",
                                         "centerX", "centerY",  "radius",     "thickness"};
    for (int i = 0; i < 8; ++i) locations_[i] = program()->uniformLocation(names[i]);
  }

  void updateState(const RingState* s, const RingState*) override {
    QOpenGLShaderProgram* p = program();
    p->setUniformValue(locations_[0], s->color);
    p->setUniformValue(locations_[1], s->endColor);
    p->setUniformValue(locations_[2], s->startAngle);
    p->setUniformValue(locations_[3], s->angle);
    p->setUniformValue(locations_[4], s->centerX);
    p->setUniformValue(locations_[5], s->centerY);
    p->setUniformValue(locations_[6], s->radius);
    p->setUniformValue(locations_[7], s->thickness);
  }

 private:
  int locations_[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

class RingMaterial final : public materials::detail::QSGTaggedMaterial<RingState, RingShader> {
 public:
  RingMaterial() { setFlag(Blending, true); }
};

// Owns its geometry and material. The indices never change: triangles over
// the strip of alternating inner and outer vertices.
class RingNode final : public QSGGeometryNode {
 public:
  RingNode()
      : geometry_(new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), kVertexCount, kIndexCount,
                                  QSGGeometry::UnsignedShortType)),
        material_(new RingMaterial) {
    geometry_->setDrawingMode(QSGGeometry::DrawTriangles);
    geometry_->setVertexDataPattern(QSGGeometry::StaticPattern);
    geometry_->setIndexDataPattern(QSGGeometry::StaticPattern);
    quint16* indices = geometry_->indexDataAsUShort();
    for (int t = 0; t < 2 * kSegments; ++t) {
      const bool even = t % 2 == 0;
      *indices++ = quint16(even ? t : t + 1);
      *indices++ = quint16(t + 2);
      *indices++ = quint16(even ? t + 1 : t);
    }
    setGeometry(geometry_);
    setMaterial(material_);
    setFlags(OwnsGeometry | OwnsMaterial);
  }

  RingState& state() { return material_->state(); }

  // Inner vertices on max(radius - 2, 0), outer ones on radius + thickness +
  // 2, around (width / 2, height / 2); each texture coordinate is its
  // position.
  void setBand(float width, float height, float radius, float thickness) {
    const float cx = width / 2, cy = height / 2;
    const float inner = std::max(radius - kGeometryMargin, 0.0f);
    const float outer = radius + thickness + kGeometryMargin;
    QSGGeometry::TexturedPoint2D* v = geometry_->vertexDataAsTexturedPoint2D();
    for (int i = 0; i <= kSegments; ++i) {
      const float a = float(i) * kSegmentAngle;
      const float c = float(qFastCos(a)), s = float(qFastSin(a));
      const float ix = cx + inner * c, iy = cy + inner * s;
      const float ox = cx + outer * c, oy = cy + outer * s;
      v[2 * i].set(ix, iy, ix, iy);
      v[2 * i + 1].set(ox, oy, ox, oy);
    }
    geometry_->markVertexDataDirty();
    markDirty(DirtyGeometry);
  }

 private:
  QSGGeometry* geometry_;
  RingMaterial* material_;
};

}  // namespace

ShapeRing::ShapeRing(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents, true);
  connect(this, &QQuickItem::widthChanged, this, [this] { changed(true); });
  connect(this, &QQuickItem::heightChanged, this, [this] { changed(true); });
}

void ShapeRing::changed(bool geometry) {
  materialDirty_ = true;
  if (geometry) geometryDirty_ = true;
  update();
}

void ShapeRing::setAngle(qreal angle) {
  if (!std::isfinite(angle) || angle == angle_) return;
  angle_ = angle;
  emit angleChanged();
  changed(false);
}

void ShapeRing::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  emit colorChanged();
  changed(false);
}

void ShapeRing::setEndColor(const QColor& color) {
  if (color == endColor_) return;
  endColor_ = color;
  endColorGiven_ = true;
  emit endColorChanged();
  changed(false);
}

void ShapeRing::setRadius(qreal radius) {
  if (!std::isfinite(radius) || radius == radius_) return;
  radius_ = radius;
  emit radiusChanged();
  changed(true);
}

void ShapeRing::setStartAngle(qreal angle) {
  if (!std::isfinite(angle) || angle == startAngle_) return;
  startAngle_ = angle;
  emit startAngleChanged();
  changed(false);
}

void ShapeRing::setThickness(qreal thickness) {
  if (!std::isfinite(thickness)) return;
  const int whole = int(std::clamp(std::trunc(thickness), qreal(INT_MIN), qreal(INT_MAX)));
  if (whole == thickness_) return;
  thickness_ = whole;
  emit thicknessChanged();
  changed(true);
}

ShapeRing::Uniforms ShapeRing::uniforms() const {
  Uniforms u;
  // An invalid colour has black channels.
  u.color = color_;
  u.endColor = endColorGiven_ ? endColor_ : color_;
  // Any start angle into [0, 360).
  double start = std::fmod(startAngle_, 360.0);
  if (start < 0) start += 360.0;
  if (start >= 360.0) start = 0;
  u.startAngle = float(start) * kRadiansPerDegree;
  u.angle = float(std::min(angle_, qreal(360))) * kRadiansPerDegree;
  u.centerX = float(width() / 2);
  u.centerY = float(height() / 2);
  u.radius = float(radius_);
  u.thickness = float(thickness_);
  return u;
}

QSGNode* ShapeRing::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  auto* node = static_cast<RingNode*>(old);
  if (!node) {
    node = new RingNode;
    materialDirty_ = geometryDirty_ = true;
  }
  if (geometryDirty_) {
    node->setBand(float(width()), float(height()), float(radius_), float(thickness_));
    geometryDirty_ = false;
  }
  if (materialDirty_) {
    const Uniforms u = uniforms();
    RingState& s = node->state();
    s.color = u.color;
    s.endColor = u.endColor;
    s.startAngle = u.startAngle;
    s.angle = u.angle;
    s.centerX = u.centerX;
    s.centerY = u.centerY;
    s.radius = u.radius;
    s.thickness = u.thickness;
    node->markDirty(QSGNode::DirtyMaterial);
    materialDirty_ = false;
  }
  return node;
}

}  // namespace glimmar
