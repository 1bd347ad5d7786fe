// The shape items' own logic: the circle's vertex count, property writes
// that change nothing, the materials an item installs and the values it
// writes into them, and that value changes never create materials. Nodes
// are built by calling the items' scene-graph step directly (materials need
// no OpenGL context until they are drawn); the update scheduling is watched
// in a real window.

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "shape_test_support.h"
#include "support/qt_test_main.h"
#include "ui/libs/quick/gradient_materials.h"
#include "ui/libs/quick/materials.h"
#include "ui/libs/quick/shape_items.h"

namespace {

namespace m = vl::quick::materials;
using shape_test::MessageLog;
using vl::quick::QQuickCircleItem;
using vl::quick::QQuickGradientMaterialItem;
using vl::quick::QQuickRectangleItem;

// Runs the item's scene-graph step as the renderer's synchronisation does
// and keeps the node tree it returns.
template <typename Item>
class Painted : public Item {
 public:
  ~Painted() override { delete root_; }
  QSGTransformNode* paint() {
    root_ = static_cast<QSGTransformNode*>(this->updatePaintNode(root_, nullptr));
    return root_;
  }
  QSGGeometryNode* node() const { return static_cast<QSGGeometryNode*>(root_->firstChild()); }
  std::atomic<int> paints{0};

 protected:
  QSGNode* updatePaintNode(QSGNode* old, QQuickItem::UpdatePaintNodeData* data) override {
    ++paints;
    return Item::updatePaintNode(old, data);
  }

 private:
  QSGTransformNode* root_ = nullptr;
};

QSGMaterialType* typeOf(QSGMaterial* created) {
  std::unique_ptr<QSGMaterial> owned(created);
  return owned->type();
}

TEST(CircleItem, VertexCountFollowsTheLargerSideInPowersOfTwo) {
  struct Row {
    double side;
    int factor;
    int vertices;
  };
  const Row rows[] = {{100, 1, 513},  {128, 1, 513},       {129, 1, 1025},
                      {100, 2, 1025}, {100.9, 1, 513},     {1, 1, 5},
                      {0.9, 1, 0},    {0, 1, 0},           {100, 0, 0},
                      {100, -2, 0},   {1e12, 1, 65537},    {100, std::numeric_limits<int>::max(), 65537},
                      {-5, 1, 0},     {std::nan(""), 1, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "side " << row.side << " factor " << row.factor);
    EXPECT_EQ(QQuickCircleItem::circleVertexCount(row.side, row.factor), row.vertices);
  }

  Painted<QQuickCircleItem> circle;
  circle.setSize(QSizeF(50, 100));
  circle.paint();
  QSGGeometry* geometry = circle.node()->geometry();
  ASSERT_EQ(geometry->vertexCount(), 513);
  EXPECT_EQ(geometry->drawingMode(), uint(QSGGeometry::DrawTriangleFan));
  const QSGGeometry::TexturedPoint2D* v = geometry->vertexDataAsTexturedPoint2D();
  EXPECT_FLOAT_EQ(v[0].x, 0.5f);
  EXPECT_FLOAT_EQ(v[0].y, 0.5f);
  EXPECT_FLOAT_EQ(v[1].y, 1.0f);  // theta 0 points down the screen
  EXPECT_EQ(v[512].x, v[1].x);
  EXPECT_EQ(v[512].y, v[1].y);
  for (int i = 0; i < 513; ++i) {
    EXPECT_EQ(v[i].tx, v[i].x);
    EXPECT_EQ(v[i].ty, v[i].y);
  }
  // The root scales the unit square to the item.
  EXPECT_EQ(circle.paint()->matrix().map(QPointF(1, 1)), QPointF(50, 100));

  circle.setOversamplingFactor(0);
  circle.paint();
  EXPECT_EQ(circle.node()->geometry()->vertexCount(), 0);
  circle.setOversamplingFactor(1);
  circle.setSize(QSizeF(0, 0));
  circle.paint();
  EXPECT_EQ(circle.node()->geometry()->vertexCount(), 0);
}

// Each property with a current value, a new one and, for floats, NaN.
struct PropertyCase {
  const char* name;
  QVariant same;
  QVariant other;
  bool hasNaN;
};

TEST(ShapeItems, WritesThatChangeNothingEmitNothing) {
  const PropertyCase cases[] = {
      {"color", QColor(), QColor(Qt::red), false},
      {"blendMode", QStringLiteral("alpha"), QStringLiteral("screen"), false},
      {"gradient", QStringLiteral("none"), QStringLiteral("linear"), false},
      {"gradientMapping", QStringLiteral("linear"), QStringLiteral("sine"), false},
      {"gradientColor", QColor(), QColor(Qt::blue), false},
      {"gradientDither", 0.0f, 0.25f, true},
      {"gradientPoint", QPointF(0.5, 0.5000000000001), QPointF(0.25, 0.5), false},
      {"gradientAngle", 0.0f, 90.0f, true},
      {"gradientScale", 1.0f, 2.0f, true},
      {"gradientInnerRadius", 0.0f, 0.5f, true},
      {"gradientOuterRadius", 1.0f, 0.75f, true},
      {"gradientCones", 1.0f, 3.0f, true},
      {"oversamplingFactor", 1, 2, false},
  };
  for (const PropertyCase& c : cases) {
    SCOPED_TRACE(c.name);
    QQuickCircleItem item;
    const int index = item.metaObject()->indexOfProperty(c.name);
    ASSERT_GE(index, 0);
    const QMetaProperty property = item.metaObject()->property(index);
    QSignalSpy spy(&item, property.notifySignal());
    ASSERT_TRUE(item.setProperty(c.name, c.same));
    EXPECT_EQ(spy.count(), 0);
    if (c.hasNaN) {
      item.setProperty(c.name, std::nanf(""));
      EXPECT_EQ(spy.count(), 0);
      EXPECT_EQ(item.property(c.name), c.same);
    }
    ASSERT_TRUE(item.setProperty(c.name, c.other));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(item.property(c.name), c.other);
  }
  // A point with a NaN coordinate is dropped like a NaN float.
  QQuickRectangleItem rectangle;
  QSignalSpy spy(&rectangle, &QQuickGradientMaterialItem::gradientPointChanged);
  rectangle.setGradientPoint(QPointF(std::nan(""), 0.2));
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(rectangle.gradientPoint(), QPointF(0.5, 0.5));
}

TEST(ShapeItems, MaterialsFollowTheFillAndValuesArriveInTheSameFrame) {
  Painted<QQuickRectangleItem> item;
  item.setSize(QSizeF(40, 20));
  item.paint();
  QSGGeometryNode* node = item.node();
  EXPECT_EQ(node->geometry()->vertexCount(), 4);
  EXPECT_EQ(node->material()->type(), typeOf(m::createFlatColorMaterial(m::Alpha, false)));
  EXPECT_EQ(node->opaqueMaterial()->type(), typeOf(m::createFlatColorMaterial(m::Alpha, true)));
  EXPECT_FALSE(node->material()->flags() & QSGMaterial::Blending);

  // A translucent second colour turns blending on even without a gradient.
  item.setGradientColor(QColor(0, 0, 255, 128));
  item.paint();
  EXPECT_TRUE(node->material()->flags() & QSGMaterial::Blending);
  EXPECT_TRUE(node->opaqueMaterial()->flags() & QSGMaterial::Blending);

  // "none" to "radial": both materials replaced and the values written.
  item.setColor(Qt::red);
  item.setGradient(QStringLiteral("radial"));
  item.setGradientInnerRadius(0.25f);
  item.paint();
  EXPECT_EQ(node->material()->type(), typeOf(m::createRadialGradientMaterial(0, m::Alpha, false)));
  EXPECT_EQ(node->opaqueMaterial()->type(), typeOf(m::createRadialGradientMaterial(0, m::Alpha, true)));
  for (QSGMaterial* material : {node->material(), node->opaqueMaterial()}) {
    const auto& state = static_cast<m::detail::QSGMaterialState<m::detail::RadialGradientState>*>(material)->state();
    EXPECT_EQ(state.color, QColor(Qt::red));
    EXPECT_EQ(state.color2, QColor(0, 0, 255, 128));
    EXPECT_FLOAT_EQ(state.innerRadius, 0.25f);
    EXPECT_FLOAT_EQ(state.pivotX, 0.25f);
    EXPECT_FLOAT_EQ(state.pivotY, 0.25f);
    EXPECT_TRUE(material->flags() & QSGMaterial::Blending);
  }

  // Linear: angle in radians, pivot 2 p - 0.5 with p the halved point.
  item.setGradient(QStringLiteral("linear"));
  item.setGradientAngle(90.0f);
  item.setGradientMapping(QStringLiteral("cubic"));
  item.setBlendMode(QStringLiteral("multiply"));
  item.paint();
  EXPECT_EQ(node->material()->type(), typeOf(m::createLinearGradientMaterial(1, m::Multiply, false)));
  const auto& linear =
      static_cast<m::detail::QSGMaterialState<m::detail::LinearGradientState>*>(node->material())->state();
  EXPECT_NEAR(linear.angle, M_PI / 2, 1e-6);
  EXPECT_FLOAT_EQ(linear.pivotX, 0.0f);
  EXPECT_FLOAT_EQ(linear.pivotY, 0.0f);

  // Unknown names: blend mode and mapping fall back without a message, an
  // unknown gradient writes one and draws the flat colour.
  MessageLog log;
  item.setBlendMode(QStringLiteral("Multiply"));
  item.setGradientMapping(QStringLiteral("Sine"));
  item.paint();
  EXPECT_EQ(node->material()->type(), typeOf(m::createLinearGradientMaterial(0, m::Alpha, false)));
  EXPECT_TRUE(log.messages(QtDebugMsg).isEmpty());
  item.setGradient(QStringLiteral("Linear"));
  item.paint();
  EXPECT_EQ(node->material()->type(), typeOf(m::createFlatColorMaterial(m::Alpha, false)));
  EXPECT_EQ(log.messages(QtDebugMsg), QStringList{QStringLiteral("FlatMesh: unknown gradient: \"Linear\"")});
}

TEST(ShapeItems, AnimatedValuesCreateNoMaterialAfterTheFirstFrame) {
  for (const char* gradient : {"none", "linear", "radial", "conical"}) {
    SCOPED_TRACE(gradient);
    Painted<QQuickCircleItem> item;
    item.setSize(QSizeF(64, 64));
    item.setGradient(QString::fromLatin1(gradient));
    item.paint();
    const uint64_t created = m::createdMaterialCount();
    for (int frame = 0; frame < 100; ++frame) {
      item.setColor(QColor::fromHsv(frame * 3, 200, 200, 100 + frame));
      item.setGradientAngle(float(frame));
      item.setGradientInnerRadius(float(frame) / 200.0f);
      item.setOpacity(frame % 2 ? 1.0 : 0.5);
      item.setSize(QSizeF(64 + frame, 64));
      item.paint();
    }
    EXPECT_EQ(m::createdMaterialCount(), created);
  }
}

TEST(ShapeItems, WritesThatChangeNothingScheduleNoFrame) {
  if (!shape_test::openGlWindowsAvailable()) GTEST_SKIP() << "needs the X server and OpenGL";
  QQuickView view;
  view.resize(100, 100);
  auto* item = new Painted<QQuickCircleItem>;
  item->setParentItem(view.contentItem());
  item->setSize(QSizeF(80, 80));
  item->setColor(Qt::yellow);
  view.show();
  ASSERT_TRUE(shape_test::waitUntil([&] { return item->paints > 0; }));
  shape_test::waitUntil([] { return false; }, 200);
  const int paints = item->paints;

  item->setColor(Qt::yellow);
  item->setGradientDither(std::nanf(""));
  item->setGradientPoint(QPointF(0.5, 0.5));
  item->setBlendMode(QStringLiteral("alpha"));
  item->setOversamplingFactor(1);
  shape_test::waitUntil([] { return false; }, 300);
  EXPECT_EQ(item->paints, paints);

  item->setGradientDither(0.1f);
  EXPECT_TRUE(shape_test::waitUntil([&] { return item->paints > paints; }));
}

}  // namespace

int main(int argc, char** argv) {
  vl::quick::registerShapeItemTypes();
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::X11WhenAvailable,
                                 ampora_test::QuickRendering::Default);
}
