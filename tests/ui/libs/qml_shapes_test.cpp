// The shape library as QML documents use it: Qt Quick Test cases (the
// tst_*.qml files in data/qml) run in windows on the X server with the
// OpenGL scene graph. The documents import "VLQuick.Shapes", "VLQuick.Support"
// and the plotter, which the user-interface layer registers in the product
// and this program registers itself.

#include <QtQuickTest/quicktest.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/qt_test_main.h"
#include "ui/libs/quick/abstract_plotter.h"
#include "ui/libs/quick_shapes.h"

namespace {

TEST(QmlShapes, QuickTestCasesPass) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs the X server";
  std::vector<std::string> args = {"qml_shapes", "-input", AMPORA_TEST_DATA_DIR "/qml"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int failures = quick_test_main(int(args.size()), argv.data(), "qml_shapes", nullptr);
  EXPECT_EQ(failures, 0);
}

}  // namespace

int main(int argc, char** argv) {
  vl::quick::registerShapeItemTypes();
  vl::quick::registerMouseCursorHelper();
  qmlRegisterType<vl::quick::QAbstractPlotter>("VLQuick.QAbstractPlotter", 0, 1, "QAbstractPlotter");
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::X11WhenAvailable,
                                 ampora_test::QuickRendering::Default);
}
