// The line items and the item slot of "com.velorine.ampora.Types": the
// geometry the two line items build, the width rule of the vertical lines,
// bad points and offsets that must not reach a vertex, the types and
// meta-types as QML documents use them, and the slot swapping items in a
// document.

#include <gtest/gtest.h>

#include <QMetaType>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSGGeometryNode>
#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "support/qt_test_main.h"
#include "tests/ui/libs/shape_test_support.h"
#include "ui/objects/quick/drawing_qml.h"
#include "ui/objects/quick/smooth_line_path.h"
#include "ui/objects/quick/vertical_lines.h"

namespace {

using shape_test::MessageLog;
using vl::ampora::qt::QSmoothLinePath;
using vl::ampora::qt::QVerticalLines;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

template <typename Item>
class Painted : public Item {
 public:
  QSGNode* paint(QSGNode* old) { return Item::updatePaintNode(old, nullptr); }
};

std::vector<QPointF> vertices(QSGNode* node) {
  const QSGGeometry* geometry = static_cast<QSGGeometryNode*>(node)->geometry();
  std::vector<QPointF> out;
  const QSGGeometry::Point2D* v = geometry->vertexDataAsPoint2D();
  for (int i = 0; i < geometry->vertexCount(); ++i) out.emplace_back(v[i].x, v[i].y);
  return out;
}

bool allFinite(const std::vector<QPointF>& points) {
  for (const QPointF& p : points) {
    if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return false;
  }
  return true;
}

TEST(SmoothLinePath, ThreePointsGiveTwoQuadsAtHalfTheWidthAlongTheNormals) {
  Painted<QSmoothLinePath> path;
  EXPECT_TRUE(path.flags() & QQuickItem::ItemHasContents);
  EXPECT_FALSE(path.color().isValid());
  EXPECT_EQ(path.lineWidth(), 1.0f);
  path.setLineWidth(4);
  const QVector<QPointF> points = {{0, 0}, {10, 0}, {10, 10}};
  path.setPoints(points);
  EXPECT_EQ(path.points(), points);
  EXPECT_EQ(path.path().size(), 5);
  std::unique_ptr<QSGNode> node(path.paint(nullptr));
  const std::vector<QPointF> v = vertices(node.get());
  // The normal is (dy', dx) / length with dy' the negated y step: (0, 1)
  // for segment 0 (to the right), (-1, 0) for segment 1 (downwards).
  const std::vector<QPointF> expected = {{0, 2}, {0, -2}, {10, 2}, {10, -2}, {8, 0}, {12, 0}, {8, 10}, {12, 10}};
  EXPECT_EQ(v, expected);
  EXPECT_EQ(static_cast<QSGGeometryNode*>(node.get())->geometry()->drawingMode(), QSGGeometry::DrawTriangleStrip);
}

TEST(SmoothLinePath, FewOrBadPointsNeverMakeANaNVertex) {
  struct Case {
    const char* name;
    QVector<QPointF> points;
    float width;
    QVector<QPointF> kept;
    int vertices;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      {"none", {}, 1, {}, 0},
      {"one point", {{3, 4}}, 1, {{3, 4}}, 0},
      {"repeated point", {{0, 0}, {0, 0}, {5, 0}}, 2, {{0, 0}, {0, 0}, {5, 0}}, 8},
      {"NaN point", {{0, 0}, {nan, 1}, {5, 0}}, 2, {{0, 0}, {5, 0}}, 4},
      {"infinite point", {{0, 0}, {2, inf}, {5, 0}}, 2, {{0, 0}, {5, 0}}, 4},
      {"infinite width", {{0, 0}, {5, 0}, {5, 5}}, kInf, {{0, 0}, {5, 0}, {5, 5}}, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Painted<QSmoothLinePath> path;
    path.setLineWidth(c.width);
    path.setPoints(c.points);
    EXPECT_EQ(path.points(), c.kept);
    std::unique_ptr<QSGNode> node(path.paint(nullptr));
    const std::vector<QPointF> v = vertices(node.get());
    EXPECT_EQ(int(v.size()), c.vertices);
    EXPECT_TRUE(allFinite(v));
  }
}

TEST(SmoothLinePath, WritesEmitOnlyForChanges) {
  QSmoothLinePath path;
  QSignalSpy widths(&path, &QSmoothLinePath::lineWidthChanged);
  QSignalSpy colours(&path, &QSmoothLinePath::colorChanged);
  path.setLineWidth(3);
  path.setLineWidth(3);
  path.setLineWidth(kNaN);
  EXPECT_EQ(path.lineWidth(), 3.0f);
  path.setColor(Qt::blue);
  path.setColor(Qt::blue);
  EXPECT_EQ(widths.count(), 1);
  EXPECT_EQ(colours.count(), 1);
}

TEST(VerticalLines, DefaultsAndTwoLines) {
  Painted<QVerticalLines> lines;
  EXPECT_TRUE(lines.flags() & QQuickItem::ItemHasContents);
  EXPECT_EQ(lines.lineWidth(), 2.0f);
  EXPECT_EQ(lines.lineColor(), QColor(255, 0, 0, 255));
  lines.setHeight(50);
  lines.setXOffsets({10, 30});
  std::unique_ptr<QSGNode> node(lines.paint(nullptr));
  EXPECT_EQ(static_cast<QSGGeometryNode*>(node.get())->geometry()->drawingMode(), QSGGeometry::DrawTriangles);
  const std::vector<QPointF> expected = {{9, -1},  {9, 51},  {11, -1}, {9, 51},  {11, 51}, {11, -1},
                                         {29, -1}, {29, 51}, {31, -1}, {29, 51}, {31, 51}, {31, -1}};
  EXPECT_EQ(vertices(node.get()), expected);
  EXPECT_EQ(static_cast<QSGGeometryNode*>(node.get())->geometry()->vertexCount(), 12);

  // An offset that is not finite draws no line.
  lines.setXOffsets({kNaN, 5, kInf});
  ASSERT_EQ(lines.paint(node.get()), node.get());
  const std::vector<QPointF> one = vertices(node.get());
  EXPECT_EQ(one.size(), 6u);
  EXPECT_TRUE(allFinite(one));
}

TEST(VerticalLines, LineWidthRule) {
  struct Case {
    float write;
    float reads;
    int emits;
  };
  // From the default width 2.
  const Case cases[] = {{3, 3, 1}, {2, 2, 0}, {-3, 0, 1}, {0, 0, 1}, {kNaN, 2, 0}, {kInf, 2, 1}, {-kInf, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.write);
    QVerticalLines lines;
    QSignalSpy spy(&lines, &QVerticalLines::lineWidthChanged);
    lines.setLineWidth(c.write);
    EXPECT_EQ(lines.lineWidth(), c.reads);
    EXPECT_EQ(spy.count(), c.emits);
  }
}

class DrawingDocuments : public ::testing::Test {
 protected:
  std::unique_ptr<QObject> create(const char* qml) {
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/Drawing.qml")));
    std::unique_ptr<QObject> root(component.create());
    if (!root) ADD_FAILURE() << component.errorString().toStdString();
    return root;
  }

  QQmlEngine engine;
};

TEST_F(DrawingDocuments, TypesAndListPropertiesFromQml) {
  EXPECT_NE(QMetaType::type("QVector<QPointF>"), QMetaType::UnknownType);
  EXPECT_NE(QMetaType::type("QVector<float>"), QMetaType::UnknownType);
  vl::ampora::qt::registerDrawingQmlTypes();  // again: nothing changes
  MessageLog log;
  std::unique_ptr<QObject> root = create(R"(
import QtQuick 2.12
import Ampora.QComponents 1.0
import com.velorine.ampora.Types 1.0
Item {
    property alias path: path
    property alias lines: lines
    // The lists have no change signal: read once, not bound.
    property int pointCount
    property real secondX
    property real lastOffset
    Component.onCompleted: {
        pointCount = path.points.length
        secondX = path.points[1].x
        lastOffset = lines.xOffsets[1]
    }
    HorizontalMeter { id: meter; value: 0.5 }
    SmoothLinePath { id: path; points: [Qt.point(0, 0), Qt.point(10, 0), Qt.point(10, 10)] }
    VerticalLines { id: lines; xOffsets: [1.5, 2.5] }
    AQItemSlot { }
}
)");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->property("pointCount").toInt(), 3);
  EXPECT_EQ(root->property("secondX").toDouble(), 10.0);
  EXPECT_EQ(root->property("lastOffset").toDouble(), 2.5);
  auto* lines = qobject_cast<QVerticalLines*>(root->property("lines").value<QObject*>());
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->xOffsets(), (QVector<float>{1.5f, 2.5f}));
  EXPECT_TRUE(log.messages(QtWarningMsg).isEmpty()) << log.messages(QtWarningMsg).join('\n').toStdString();
}

TEST_F(DrawingDocuments, ItemSlotSwapsItemsAndReturnsThemHome) {
  std::unique_ptr<QObject> root = create(R"(
import QtQuick 2.12
import com.velorine.ampora.Types 1.0
Item {
    Item { objectName: "home"; Item { objectName: "x" } }
    Item { objectName: "otherHome"; Item { objectName: "y" } }
    Column {
        objectName: "place"
        Item { objectName: "before" }
        AQItemSlot { objectName: "slot" }
        Item { objectName: "after" }
    }
}
)");
  ASSERT_TRUE(root);
  auto find = [&](const char* name) { return root->findChild<QQuickItem*>(QLatin1String(name)); };
  QQuickItem* slot = find("slot");
  QQuickItem* place = find("place");
  QQuickItem* x = find("x");
  QQuickItem* y = find("y");
  QQuickItem* before = find("before");
  QQuickItem* after = find("after");
  QSignalSpy changed(slot, SIGNAL(itemChanged()));
  const auto order = [&] { return place->childItems(); };

  slot->setProperty("item", QVariant::fromValue(x));
  EXPECT_EQ(x->parentItem(), place);
  EXPECT_EQ(slot->parentItem(), nullptr);
  EXPECT_EQ(order(), (QList<QQuickItem*>{before, x, after}));

  slot->setProperty("item", QVariant::fromValue(y));
  EXPECT_EQ(x->parentItem(), find("home"));
  EXPECT_EQ(order(), (QList<QQuickItem*>{before, y, after}));

  slot->setProperty("item", QVariant::fromValue<QQuickItem*>(nullptr));
  EXPECT_EQ(y->parentItem(), find("otherHome"));
  EXPECT_EQ(order(), (QList<QQuickItem*>{before, slot, after}));
  EXPECT_EQ(slot->property("item").value<QQuickItem*>(), slot);

  // Null while nothing is hosted changes nothing.
  slot->setProperty("item", QVariant::fromValue<QQuickItem*>(nullptr));
  EXPECT_EQ(changed.count(), 3);

  // An item destroyed while hosted gives the place back to the slot.
  slot->setProperty("item", QVariant::fromValue(x));
  delete x;
  EXPECT_EQ(slot->property("item").value<QQuickItem*>(), slot);
  EXPECT_EQ(slot->parentItem(), place);
  slot->setProperty("item", QVariant::fromValue(y));
  EXPECT_EQ(y->parentItem(), place);
  EXPECT_EQ(slot->parentItem(), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  vl::ampora::qt::registerDrawingQmlTypes();
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                 ampora_test::QuickRendering::Software);
}
