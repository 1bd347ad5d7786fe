#include "ui/libs/quick/simple_shadow.h"

#include <QSGVertexColorMaterial>

#include <algorithm>
#include <array>
#include <cmath>

namespace vl::quick {

namespace {

struct Direction {
  float x;
  float y;
};

// 32 unit directions 11.25 degrees apart, y growing downwards: index 0 points
// right, 8 down, 16 left, 24 up. Built once, so a rebuild needs no
// trigonometry.
const std::array<Direction, 32>& directions() {
  static const std::array<Direction, 32> table = [] {
    std::array<Direction, 32> t{};
    for (int k = 0; k < 32; ++k) {
      const double a = double(k) * (2.0 * M_PI / 32.0);
      t[size_t(k)] = {float(std::cos(a)), float(std::sin(a))};
    }
    return t;
  }();
  return table;
}

struct Point {
  float x;
  float y;
};

class Writer {
 public:
  Writer(QSGGeometry::ColoredPoint2D* out, const QColor& color, const QColor& transparent)
      : out_(out), full_(color), clear_(transparent) {}

  void vertex(Point p, bool transparent) {
    const QColor& c = transparent ? clear_ : full_;
    (out_++)->set(p.x, p.y, uchar(c.red()), uchar(c.green()), uchar(c.blue()), uchar(c.alpha()));
  }
  void triangle(Point a, bool ta, Point b, bool tb, Point c, bool tc) {
    vertex(a, ta);
    vertex(b, tb);
    vertex(c, tc);
  }
  // (p0, p1, p2) and (p2, p3, p0).
  void quad(Point p0, bool t0, Point p1, bool t1, Point p2, bool t2, Point p3, bool t3) {
    triangle(p0, t0, p1, t1, p2, t2);
    triangle(p2, t2, p3, t3, p0, t0);
  }
  int written(const QSGGeometry::ColoredPoint2D* start) const { return int(out_ - start); }

 private:
  QSGGeometry::ColoredPoint2D* out_;
  QColor full_;
  QColor clear_;
};

Point along(Point c, Direction d, float distance) { return {c.x + d.x * distance, c.y + d.y * distance}; }

bool floatChanges(float current, float value) { return std::isless(value, current) || std::isgreater(value, current); }

}  // namespace

// --- SimpleShadowGeometry ------------------------------------------------------

SimpleShadowGeometry::SimpleShadowGeometry()
    : QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), kVertexCount) {
  setDrawingMode(QSGGeometry::DrawTriangles);
  QSGGeometry::ColoredPoint2D* v = vertexDataAsColoredPoint2D();
  for (int i = 0; i < kVertexCount; ++i) v[i].set(0, 0, 0, 0, 0, 0);
}

void SimpleShadowGeometry::build(float w, float h, float radius, float blurRadius, const QColor& color) {
  width_ = w;
  height_ = h;
  radius_ = radius;
  blurRadius_ = blurRadius;
  color_ = color;
  transparent_ = color;
  transparent_.setAlpha(0);

  const float b = blurRadius > 0.0f ? blurRadius : 0.0f;
  const float R = radius > 0.0f ? radius : 0.0f;
  const float m = std::min(w, h);
  const float f = std::min(m, b) / 2.0f;
  const float r = std::min(R, m / 2.0f);
  const float ri = std::max(r - f, 0.0f);
  const float ro = r + f;

  const Point centres[4] = {{r, r}, {w - r, r}, {w - r, h - r}, {r, h - r}};
  // First direction of each corner's sweep: top-left from left (16) to up
  // (24), top-right from up to right, bottom-right from right to down,
  // bottom-left from down to left.
  const int firstDirection[4] = {16, 24, 0, 8};
  const auto& dirs = directions();

  QSGGeometry::ColoredPoint2D* start = vertexDataAsColoredPoint2D();
  Writer out(start, color_, transparent_);
  for (int corner = 0; corner < 4; ++corner) {
    const Point c = centres[corner];
    for (int step = 0; step < 8; ++step) {
      const Direction d = dirs[size_t((firstDirection[corner] + step) % 32)];
      const Direction d2 = dirs[size_t((firstDirection[corner] + step + 1) % 32)];
      out.triangle(c, false, along(c, d, ri), false, along(c, d2, ri), false);
      out.quad(along(c, d, ri), false, along(c, d, ro), true, along(c, d2, ro), true, along(c, d2, ri), false);
    }
  }
  // Sides: top (top-left to top-right, normal up), right, bottom, left.
  const Direction normals[4] = {dirs[24], dirs[0], dirs[8], dirs[16]};
  for (int side = 0; side < 4; ++side) {
    const Point c1 = centres[side];
    const Point c2 = centres[(side + 1) % 4];
    const Direction n = normals[side];
    out.quad(c1, false, along(c1, n, ri), false, along(c2, n, ri), false, c2, false);
    out.quad(along(c1, n, ri), false, along(c1, n, ro), true, along(c2, n, ro), true, along(c2, n, ri), false);
  }
  out.quad(centres[0], false, centres[1], false, centres[2], false, centres[3], false);
  Q_ASSERT(out.written(start) == kVertexCount);
}

// --- QSimpleShadow -----------------------------------------------------------

QSimpleShadow::QSimpleShadow(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents, true);
  const auto rebuild = [this] {
    rebuildPending_ = true;
    update();
  };
  connect(this, &QQuickItem::widthChanged, this, rebuild);
  connect(this, &QQuickItem::heightChanged, this, rebuild);
  connect(this, &QSimpleShadow::radiusChanged, this, rebuild);
  connect(this, &QSimpleShadow::blurRadiusChanged, this, rebuild);
  connect(this, &QSimpleShadow::colorChanged, this, rebuild);
}

void QSimpleShadow::setRadius(float value) {
  if (!floatChanges(radius_, value)) return;
  radius_ = value;
  emit radiusChanged();
}

void QSimpleShadow::setBlurRadius(float value) {
  if (!floatChanges(blurRadius_, value)) return;
  blurRadius_ = value;
  emit blurRadiusChanged();
}

void QSimpleShadow::setColor(const QColor& value) {
  if (value == color_) return;
  color_ = value;
  emit colorChanged();
}

QSGNode* QSimpleShadow::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
  if (oldNode && !rebuildPending_) return oldNode;
  if (!oldNode) {
    node_ = new QSGGeometryNode;
    node_->setGeometry(new SimpleShadowGeometry);
    node_->setMaterial(new QSGVertexColorMaterial);
    node_->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
    rebuildPending_ = true;
  } else {
    node_ = static_cast<QSGGeometryNode*>(oldNode);
  }
  static_cast<SimpleShadowGeometry*>(node_->geometry())
      ->build(float(width()), float(height()), radius_, blurRadius_, color_);
  node_->markDirty(QSGNode::DirtyGeometry);
  rebuildPending_ = false;
  return node_;
}

// --- QArc --------------------------------------------------------------------

void QArc::setSegmentCount(const QVariant& v) {
  std::optional<int> value;
  bool ok = false;
  const int n = v.isNull() ? 0 : v.toInt(&ok);
  if (ok) value = n;
  if (value == segmentCount_) return;
  segmentCount_ = value;
  update();
}

}  // namespace vl::quick
