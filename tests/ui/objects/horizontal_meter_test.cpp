// The horizontal meter: its node tree (what a colour change, a resize and a
// level change touch), its properties, and its look in a real window (the X
// server and the OpenGL scene graph under Xvfb, grabbed to PNG under the
// build folder's "test-output").

#include <gtest/gtest.h>

#include <QSGGeometryNode>
#include <QSGTransformNode>
#include <QSignalSpy>
#include <QtQml>

#include <cmath>
#include <limits>
#include <memory>

#include "support/alloc_counter.h"
#include "support/qt_test_main.h"
#include "tests/ui/libs/shape_test_support.h"
#include "ui/libs/quick/materials.h"
#include "ui/objects/quick/drawing_qml.h"
#include "ui/objects/quick/horizontal_meter.h"

namespace {

namespace m = vl::quick::materials;
using shape_test::colorDistance;
using shape_test::MessageLog;
using shape_test::Scene;
using vl::ampora::qt::HorizontalMeterNode;
using vl::ampora::qt::QHorizontalMeter;

// A meter whose paint-node update the test can call, counting the calls the
// scene graph makes.
class ProbeMeter : public QHorizontalMeter {
  Q_OBJECT

 public:
  QSGNode* paint(QSGNode* old) { return QHorizontalMeter::updatePaintNode(old, nullptr); }
  int paints = 0;

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override {
    ++paints;
    return QHorizontalMeter::updatePaintNode(old, data);
  }
};

QColor quadColor(QSGNode* root) {
  auto* quad = static_cast<QSGGeometryNode*>(root->firstChild());
  return static_cast<m::detail::QSGMaterialState<m::detail::FlatColorState>*>(quad->material())->state().color;
}

HorizontalMeterNode* overlay(QSGNode* root) { return dynamic_cast<HorizontalMeterNode*>(root->lastChild()); }

QSizeF matrixScale(QSGNode* root) {
  const QMatrix4x4 matrix = static_cast<QSGTransformNode*>(root)->matrix();
  return QSizeF(matrix(0, 0), matrix(1, 1));
}

TEST(HorizontalMeterNodes, FirstTreeIsAScaledUnitSquareInMagentaUnderTheOverlay) {
  ProbeMeter meter;
  EXPECT_TRUE(meter.flags() & QQuickItem::ItemHasContents);
  meter.setSize(QSizeF(200, 10));
  std::unique_ptr<QSGNode> root(meter.paint(nullptr));
  ASSERT_EQ(root->type(), QSGNode::TransformNodeType);
  ASSERT_EQ(root->childCount(), 2);
  EXPECT_EQ(matrixScale(root.get()), QSizeF(200, 10));

  auto* quad = static_cast<QSGGeometryNode*>(root->firstChild());
  EXPECT_EQ(quad->flags() &
                (QSGNode::OwnedByParent | QSGNode::OwnsGeometry | QSGNode::OwnsMaterial | QSGNode::OwnsOpaqueMaterial),
            QSGNode::OwnedByParent | QSGNode::OwnsGeometry | QSGNode::OwnsMaterial | QSGNode::OwnsOpaqueMaterial);
  EXPECT_EQ(quadColor(root.get()), QColor(255, 0, 255));
  EXPECT_NE(quad->opaqueMaterial(), nullptr);

  HorizontalMeterNode* node = overlay(root.get());
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->value(), 0.0f);
  EXPECT_TRUE(node->material()->flags() & QSGMaterial::Blending);
  EXPECT_TRUE(node->opaqueMaterial()->flags() & QSGMaterial::Blending);
  EXPECT_NE(node->material()->type(), node->opaqueMaterial()->type());
  const QSGGeometry* geometry = node->geometry();
  ASSERT_EQ(geometry->vertexCount(), 4);
  EXPECT_EQ(geometry->drawingMode(), QSGGeometry::DrawTriangleStrip);
  const QSGGeometry::TexturedPoint2D* v = geometry->vertexDataAsTexturedPoint2D();
  const float expected[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[i].x, expected[i][0]);
    EXPECT_EQ(v[i].y, expected[i][1]);
    EXPECT_EQ(v[i].tx, expected[i][0]);
    EXPECT_EQ(v[i].ty, expected[i][1]);
  }
}

TEST(HorizontalMeterNodes, ResizeKeepsTheTreeAndColourRebuildsItWithTheCurrentValue) {
  ProbeMeter meter;
  meter.setSize(QSizeF(100, 8));
  QSGNode* root = meter.paint(nullptr);
  QSGNode* quad = root->firstChild();
  HorizontalMeterNode* node = overlay(root);

  meter.setValue(0.75f);
  meter.setSize(QSizeF(300, 12));
  ASSERT_EQ(meter.paint(root), root);
  EXPECT_EQ(root->firstChild(), quad);
  EXPECT_EQ(root->lastChild(), node);
  EXPECT_EQ(matrixScale(root), QSizeF(300, 12));
  EXPECT_EQ(node->value(), 0.75f);

  meter.setColor(QColor(QStringLiteral("#336699")));
  std::unique_ptr<QSGNode> rebuilt(meter.paint(root));
  delete root;  // as the scene graph does with a replaced root
  ASSERT_NE(rebuilt.get(), nullptr);
  EXPECT_EQ(quadColor(rebuilt.get()), QColor(QStringLiteral("#336699")));
  EXPECT_EQ(overlay(rebuilt.get())->value(), 0.75f);
  EXPECT_EQ(matrixScale(rebuilt.get()), QSizeF(300, 12));
}

TEST(HorizontalMeterNodes, LevelChangeAllocatesNothing) {
  ProbeMeter meter;
  meter.setSize(QSizeF(100, 8));
  std::unique_ptr<QSGNode> root(meter.paint(nullptr));
  for (float value : {0.1f, 0.9f, 0.5f}) {
    meter.setValue(value);
    uint64_t allocations = 0;
    {
      ampora::test::ScopedAllocationCounter counter;
      ASSERT_EQ(meter.paint(root.get()), root.get());
      allocations = counter.allocations();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(overlay(root.get())->value(), value);
  }
}

TEST(HorizontalMeterProperties, ValueAndColourWrites) {
  struct Case {
    float write;
    float stored;
    int emits;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // From 0.5: values are not clamped; the same value and NaN change nothing.
  const Case cases[] = {{0.25f, 0.25f, 1}, {0.5f, 0.5f, 0}, {-1.0f, -1.0f, 1}, {2.0f, 2.0f, 1}, {nan, 0.5f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.write);
    QHorizontalMeter meter;
    meter.setValue(0.5f);
    QSignalSpy spy(&meter, &QHorizontalMeter::valueChanged);
    meter.setValue(c.write);
    meter.setValue(c.write);
    EXPECT_EQ(meter.value(), c.stored);
    EXPECT_EQ(spy.count(), c.emits);
  }
  QHorizontalMeter meter;
  QSignalSpy colours(&meter, &QHorizontalMeter::colorChanged);
  meter.setColor(QColor(255, 0, 255));
  EXPECT_EQ(colours.count(), 0);
  meter.setColor(Qt::green);
  meter.setColor(Qt::green);
  EXPECT_EQ(colours.count(), 1);
}

class MeterRender : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!shape_test::openGlWindowsAvailable()) GTEST_SKIP() << "needs the X server and the OpenGL scene graph";
  }
};

QByteArray meters(const char* body) {
  return QByteArray("import QtQuick 2.12\nimport Ampora.QComponents 1.0\nimport DrawingTest 1.0\nItem {\n") + body +
         "\n}\n";
}

TEST_F(MeterRender, LitHalfInTheColourUnlitHalfAtAFifth) {
  MessageLog log;
  Scene scene(meters("HorizontalMeter { x: 0; y: 0; width: 200; height: 20; color: \"#336699\"; value: 0.5 }\n"
                     "HorizontalMeter { x: 0; y: 30; width: 200; height: 20; value: 0.5 }\n"
                     "HorizontalMeter { x: 0; y: 60; width: 0; height: 20; value: 0.5; color: \"white\" }\n"
                     "HorizontalMeter { x: 0; y: 90; width: 200; height: 20; value: 0.3; color: \"#e9a602\" }"),
              200, 120);
  ASSERT_TRUE(scene.ok()) << scene.error().toStdString();
  const QImage image = scene.grab(QStringLiteral("horizontal_meter"));
  const auto near = [](QColor actual, QColor expected) {
    return colorDistance(actual, expected) <= 1 ? ::testing::AssertionSuccess()
                                                : ::testing::AssertionFailure() << actual.name().toStdString();
  };
  EXPECT_TRUE(near(image.pixelColor(50, 10), QColor(0x33, 0x66, 0x99)));
  EXPECT_TRUE(near(image.pixelColor(150, 10), QColor(10, 20, 31)));
  // A meter never coloured is magenta.
  EXPECT_TRUE(near(image.pixelColor(50, 40), QColor(255, 0, 255)));
  EXPECT_TRUE(near(image.pixelColor(150, 40), QColor(51, 0, 51)));
  // Width 0 draws nothing.
  EXPECT_TRUE(near(image.pixelColor(1, 70), QColor(0, 0, 0)));
  EXPECT_TRUE(log.messages(QtWarningMsg).isEmpty()) << log.messages(QtWarningMsg).join('\n').toStdString();
  EXPECT_TRUE(log.messages(QtCriticalMsg).isEmpty()) << log.messages(QtCriticalMsg).join('\n').toStdString();
}

TEST_F(MeterRender, TheSameValueTwiceRepaintsOnce) {
  Scene scene(meters("ProbeMeter { objectName: \"meter\"; width: 100; height: 10; color: \"#336699\" }"), 100, 10);
  ASSERT_TRUE(scene.ok()) << scene.error().toStdString();
  auto* meter = scene.find<ProbeMeter>(QStringLiteral("meter"));
  ASSERT_NE(meter, nullptr);
  scene.grab();
  const int before = meter->paints;
  ASSERT_GT(before, 0);
  QSignalSpy spy(meter, &QHorizontalMeter::valueChanged);
  meter->setValue(0.6f);
  meter->setValue(0.6f);
  const QImage lit = scene.grab();
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(meter->paints, before + 1);
  EXPECT_LE(colorDistance(lit.pixelColor(55, 5), QColor(0x33, 0x66, 0x99)), 1);
  meter->setValue(0.6f);
  scene.grab();
  EXPECT_EQ(meter->paints, before + 1);
}

}  // namespace

int main(int argc, char** argv) {
  vl::ampora::qt::registerDrawingQmlTypes();
  qmlRegisterType<ProbeMeter>("DrawingTest", 1, 0, "ProbeMeter");
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::X11WhenAvailable,
                                 ampora_test::QuickRendering::Default);
}

#include "horizontal_meter_test.moc"
