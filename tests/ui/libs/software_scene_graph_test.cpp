// The shapes under Qt Quick's software scene graph (no OpenGL): their
// materials cannot be drawn there, so they draw nothing, and neither
// building their nodes nor rendering frames ever crashes.

#include <gtest/gtest.h>

#include "shape_test_support.h"
#include "support/qt_test_main.h"
#include "ui/libs/quick/abstract_plotter.h"

namespace {

TEST(SoftwareSceneGraph, ShapesDrawNothingAndNeverCrash) {
  ASSERT_EQ(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
  shape_test::Scene s(QByteArray("import QtQuick 2.15\nimport VLQuick.Shapes 0.1\n"
                                 "import VLQuick.QAbstractPlotter 0.1\nItem {\n"
                                 "  Circle { width: 40; height: 40; color: \"red\"; gradient: \"radial\" }\n"
                                 "  GradientRectangle { x: 40; width: 40; height: 40; color: \"red\" }\n"
                                 "  FlatMesh { x: 80; width: 40; height: 40; color: \"red\";"
                                 " source: \"file:///nowhere.obj\" }\n"
                                 "  SimpleShadow { x: 120; width: 40; height: 40; color: \"red\"; blurRadius: 8 }\n"
                                 "  QAbstractPlotter { y: 40; width: 160; height: 40; color: \"red\" }\n"
                                 "}\n"),
                      160, 80);
  ASSERT_NE(s.root(), nullptr) << s.error().toStdString();
  ASSERT_TRUE(s.ok());
  int frames = 0;
  QObject::connect(&s.view(), &QQuickWindow::afterRendering, [&] { ++frames; });
  for (int frame = 1; frame <= 3; ++frame) {
    s.root()->childItems().at(0)->setProperty("gradientAngle", frame * 10);
    s.root()->childItems().at(4)->setProperty("lineWidth", frame);
    ASSERT_TRUE(shape_test::waitUntil([&] { return frames >= frame; }));
  }
  // Where the window can be read back, the shapes left it empty.
  const QImage image = s.grab();
  if (!image.isNull()) {
    EXPECT_NE(image.pixelColor(20, 20), QColor(255, 0, 0));
  }
}

}  // namespace

int main(int argc, char** argv) {
  vl::quick::registerShapeItemTypes();
  qmlRegisterType<vl::quick::QAbstractPlotter>("VLQuick.QAbstractPlotter", 0, 1, "QAbstractPlotter");
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                 ampora_test::QuickRendering::Software);
}
