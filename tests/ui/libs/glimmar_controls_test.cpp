// The design system's controls under Qt Quick Test: every tst_*.qml of
// data/glimmar runs in a window on the X server with the OpenGL scene graph
// (the documents grab what they draw, and the busy spinner's ring is a
// material of its own), in an engine that imports the product's modules
// from the resources (see quick_test_runner.h).

#include <gtest/gtest.h>

#include <string>

#include <QGuiApplication>

#include "qml_fixture.h"
#include "quick_test_runner.h"
#include "support/qt_test_main.h"

namespace {

TEST(GlimmarControls, PassTheirQuickTests) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs the X server";
  const int failures =
      ampora_test::runQuickTestDocuments("glimmar_controls", std::string(AMPORA_TEST_DATA_DIR) + "/glimmar");
  EXPECT_EQ(failures, 0) << "see the Qt Quick Test report above";
}

}  // namespace

int main(int argc, char** argv) {
  ampora_test::registerLibraryQmlModules();
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::X11WhenAvailable,
                                 ampora_test::QuickRendering::Default);
}
