// `SimpleShadow` geometry and the function plotter: vertex layouts, extents,
// colours, the plotter's setting checks and their warnings, and the values
// that must draw nothing.

#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shape_test_support.h"
#include "support/qt_test_main.h"
#include "ui/libs/quick/abstract_plotter.h"
#include "ui/libs/quick/simple_shadow.h"

namespace {

using shape_test::MessageLog;
using vl::quick::QAbstractPlotter;
using vl::quick::QSimpleShadow;
using vl::quick::SimpleShadowGeometry;

template <typename Item>
class Painted : public Item {
 public:
  ~Painted() override { delete node_; }
  QSGGeometryNode* paint() {
    node_ = static_cast<QSGGeometryNode*>(this->updatePaintNode(node_, nullptr));
    return node_;
  }

 private:
  QSGGeometryNode* node_ = nullptr;
};

struct Bounds {
  float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
};

Bounds boundsOf(const QSGGeometry* g) {
  Bounds b;
  const auto* v = g->vertexDataAsColoredPoint2D();
  for (int i = 0; i < g->vertexCount(); ++i) {
    b.left = std::min(b.left, v[i].x);
    b.top = std::min(b.top, v[i].y);
    b.right = std::max(b.right, v[i].x);
    b.bottom = std::max(b.bottom, v[i].y);
  }
  return b;
}

TEST(SimpleShadow, GeometrySpansTheRectangleGrownByHalfTheBlur) {
  struct Row {
    float w, h, radius, blur;
    Bounds expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Row rows[] = {
      {100, 40, 10, 30, {-15, -15, 115, 55}},
      {100, 40, 0, 0, {0, 0, 100, 40}},
      {100, 40, 5, 0, {0, 0, 100, 40}},
      // Half the blur is at most half the smaller side.
      {100, 40, 0, 500, {-20, -20, 120, 60}},
      {100, 40, -3, -7, {0, 0, 100, 40}},
      {100, 40, nan, nan, {0, 0, 100, 40}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.w << "x" << row.h << " radius " << row.radius << " blur " << row.blur);
    Painted<QSimpleShadow> shadow;
    shadow.setSize(QSizeF(row.w, row.h));
    shadow.setRadius(row.radius);
    shadow.setBlurRadius(row.blur);
    shadow.setColor(QColor(10, 20, 30, 100));
    const QSGGeometry* g = shadow.paint()->geometry();
    ASSERT_EQ(g->vertexCount(), 342);
    EXPECT_EQ(g->drawingMode(), uint(QSGGeometry::DrawTriangles));
    EXPECT_EQ(g->sizeOfVertex(), 12);
    const Bounds b = boundsOf(g);
    EXPECT_NEAR(b.left, row.expected.left, 1e-4);
    EXPECT_NEAR(b.top, row.expected.top, 1e-4);
    EXPECT_NEAR(b.right, row.expected.right, 1e-4);
    EXPECT_NEAR(b.bottom, row.expected.bottom, 1e-4);
    // Vertices carry the colour's own components, or the same with alpha 0.
    const auto* v = g->vertexDataAsColoredPoint2D();
    for (int i = 0; i < g->vertexCount(); ++i) {
      ASSERT_EQ(v[i].r, 10);
      ASSERT_EQ(v[i].g, 20);
      ASSERT_EQ(v[i].b, 30);
      ASSERT_TRUE(v[i].a == 100 || v[i].a == 0);
    }
  }

  // radius 10, blur 30 on 100 x 40: ri = 0, so every corner fan is a point
  // and the transparent rim lies at 25 from the corner centres.
  Painted<QSimpleShadow> shadow;
  shadow.setSize(QSizeF(100, 40));
  shadow.setRadius(10);
  shadow.setBlurRadius(30);
  const auto* v = shadow.paint()->geometry()->vertexDataAsColoredPoint2D();
  // First corner triangle: centre (10, 10) and two points at radius 0.
  EXPECT_FLOAT_EQ(v[0].x, 10);
  EXPECT_FLOAT_EQ(v[1].x, 10);
  EXPECT_FLOAT_EQ(v[1].y, 10);
  // Its fade quad: (ri d, colour), (ro d, clear): d points left for the
  // first step of the top-left corner.
  EXPECT_NEAR(v[4].x, 10 - 25, 1e-4);
  EXPECT_NEAR(v[4].y, 10, 1e-4);
  EXPECT_EQ(v[4].a, 0);
  EXPECT_EQ(v[3].a, 255);
}

TEST(SimpleShadow, RebuildsOnlyWhenSomethingChanged) {
  Painted<QSimpleShadow> shadow;
  shadow.setSize(QSizeF(10, 10));
  QSGGeometryNode* node = shadow.paint();
  QSGGeometry* geometry = node->geometry();
  QSignalSpy spy(&shadow, &QSimpleShadow::radiusChanged);
  shadow.setRadius(0.0f);
  shadow.setRadius(std::nanf(""));
  EXPECT_EQ(spy.count(), 0);
  shadow.setRadius(3.0f);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(shadow.paint(), node);
  EXPECT_EQ(node->geometry(), geometry);  // rebuilt in place
  EXPECT_EQ(static_cast<SimpleShadowGeometry*>(geometry)->builtWidth(), 10.0f);
}

TEST(AbstractPlotter, DefaultCurveOnTwoHundredByHundred) {
  Painted<QAbstractPlotter> plotter;
  plotter.setSize(QSizeF(200, 100));
  QSGGeometryNode* node = plotter.paint();
  const QSGGeometry* g = node->geometry();
  ASSERT_EQ(g->vertexCount(), 3202);
  EXPECT_EQ(g->drawingMode(), uint(QSGGeometry::DrawTriangleStrip));
  const auto* v = g->vertexDataAsTexturedPoint2D();
  // At the maxima (x = 0, 0.5, 1) the centre lies 1 pixel below the top.
  for (int i : {0, 800, 1600}) {
    SCOPED_TRACE(i);
    EXPECT_NEAR((v[2 * i].y + v[2 * i + 1].y) / 2, 1.0f, 0.01f);
    EXPECT_NEAR(v[2 * i].tx, float(i) / 1600.0f, 1e-6);
  }
  // Where the cosine is negative both vertices clamp to the bottom edge.
  for (int i : {320, 400, 480, 1120}) {
    EXPECT_FLOAT_EQ(v[2 * i].y, 100.0f);
    EXPECT_FLOAT_EQ(v[2 * i + 1].y, 100.0f);
  }
  // The invalid default colour draws opaque black without blending.
  auto* material = static_cast<QSGFlatColorMaterial*>(node->material());
  EXPECT_EQ(material->color().rgba(), QColor(Qt::black).rgba());
  EXPECT_FALSE(material->flags() & QSGMaterial::Blending);
  plotter.setColor(QColor(255, 0, 0, 128));
  plotter.paint();
  EXPECT_TRUE(material->flags() & QSGMaterial::Blending);
  EXPECT_EQ(node->geometry(), g);  // a colour change keeps the geometry
}

TEST(AbstractPlotter, FailedChecksWarnAndDrawNothing) {
  struct Row {
    const char* name;
    std::function<void(QAbstractPlotter&)> set;
    QStringList warnings;
  };
  const Row rows[] = {
      {"defaults", [](QAbstractPlotter&) {}, {}},
      {"unknown x scale",
       [](QAbstractPlotter& p) { p.setScaleX(QStringLiteral("Log")); },
       {QStringLiteral("scaleX has an unknown value")}},
      {"unknown y scale",
       [](QAbstractPlotter& p) { p.setScaleY(QStringLiteral("exp")); },
       {QStringLiteral("scaleY has an unknown value")}},
      {"log x from 0",
       [](QAbstractPlotter& p) { p.setScaleX(QStringLiteral("log")); },
       {QStringLiteral("scaleX is \"log\", but minX is negative")}},
      {"log y from -1",
       [](QAbstractPlotter& p) {
         p.setScaleY(QStringLiteral("log"));
         p.setMinY(-1);
       },
       {QStringLiteral("scaleY is \"log\", but minY is negative")}},
      {"empty x range", [](QAbstractPlotter& p) { p.setMinX(1); }, {QStringLiteral("minX >= maxX")}},
      {"reversed y range", [](QAbstractPlotter& p) { p.setMaxY(-1); }, {QStringLiteral("minY >= maxY")}},
      {"oversampling 0.05",
       [](QAbstractPlotter& p) { p.setOversampling(0.05f); },
       {QStringLiteral("oversampling < 0.1f")}},
      {"oversampling 0.1", [](QAbstractPlotter& p) { p.setOversampling(0.1f); }, {}},
      {"several at once",
       [](QAbstractPlotter& p) {
         p.setMinX(2);
         p.setOversampling(0);
       },
       {QStringLiteral("minX >= maxX"), QStringLiteral("oversampling < 0.1f")}},
      {"log scales that pass",
       [](QAbstractPlotter& p) {
         p.setScaleX(QStringLiteral("log"));
         p.setMinX(20);
         p.setMaxX(20000);
         p.setScaleY(QStringLiteral("log"));
         p.setMinY(0.01f);
         p.setMaxY(10);
       },
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MessageLog log;
    Painted<QAbstractPlotter> plotter;
    plotter.setSize(QSizeF(200, 100));
    row.set(plotter);
    const int vertices = plotter.paint()->geometry()->vertexCount();
    EXPECT_EQ(log.messages(QtWarningMsg), row.warnings);
    if (row.warnings.isEmpty()) {
      EXPECT_EQ(vertices, 2 * int(std::trunc(200.0 * double(plotter.oversampling()))) + 2);
    } else {
      EXPECT_EQ(vertices, 0);
    }
  }
}

TEST(AbstractPlotter, SampleCountsThatCannotBeDrawn) {
  EXPECT_EQ(QAbstractPlotter::sampleCount(200, 8), 1600);
  EXPECT_EQ(QAbstractPlotter::sampleCount(0.5, 1), 0);
  EXPECT_EQ(QAbstractPlotter::sampleCount(-10, 8), -1);
  EXPECT_EQ(QAbstractPlotter::sampleCount(200, std::numeric_limits<float>::infinity()), -1);
  EXPECT_EQ(QAbstractPlotter::sampleCount(200, std::nanf("")), -1);
  EXPECT_EQ(QAbstractPlotter::sampleCount(1e9, 8), QAbstractPlotter::kMaxSamples);

  // Under one sample: two vertices at the origin, nothing visible.
  Painted<QAbstractPlotter> plotter;
  plotter.setSize(QSizeF(0.5, 100));
  plotter.setOversampling(1);
  const QSGGeometry* g = plotter.paint()->geometry();
  ASSERT_EQ(g->vertexCount(), 2);
  EXPECT_EQ(g->vertexDataAsTexturedPoint2D()[0].x, 0.0f);

  // Oversampling set to infinity passes the checks but draws nothing.
  MessageLog log;
  plotter.setSize(QSizeF(200, 100));
  plotter.setOversampling(std::numeric_limits<float>::infinity());
  EXPECT_EQ(plotter.paint()->geometry()->vertexCount(), 0);
  EXPECT_EQ(log.messages(QtWarningMsg).size(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                 ampora_test::QuickRendering::Default);
}
