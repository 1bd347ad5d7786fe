// The design system's controls under Qt Quick Test: every tst_*.qml of
// data/glimmar runs in a window on the X server with the OpenGL scene graph
// (the documents grab what they draw, and the busy spinner's ring is a
// material of its own), in an engine that imports the product's modules
// from the resources (see quick_test_runner.h).

#include <gtest/gtest.h>

#include <string>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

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

class GlimmarSearchBarTest : public ampora_test::QmlEngineFixture {};

// Input-method composition, which the Quick Test documents cannot send: the
// clear button shows while text is being composed, before any is committed.
TEST_F(GlimmarSearchBarTest, ClearButtonShowsWhileComposing) {
  auto bar = create<QQuickItem>(
      "import QtQuick 2.12\n"
      "import com.velorine.Glimmar 1.0\n"
      "GlimmarSearchBar { width: 200 }\n");
  ASSERT_NE(bar, nullptr);
  QQuickWindow window;
  window.resize(300, 100);
  bar->setParentItem(window.contentItem());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  bar->forceActiveFocus();
  auto* clear = bar->findChild<QQuickItem*>(QStringLiteral("ClearButton"));
  ASSERT_NE(clear, nullptr);
  EXPECT_FALSE(clear->property("visible").toBool()) << "empty";

  QInputMethodEvent composing(QStringLiteral("ab"), {});
  QCoreApplication::sendEvent(bar.get(), &composing);
  EXPECT_EQ(bar->property("preeditText").toString(), QStringLiteral("ab"));
  EXPECT_EQ(bar->property("text").toString(), QString());
  EXPECT_TRUE(clear->property("visible").toBool()) << "composing";

  QInputMethodEvent cancelled(QString(), {});
  QCoreApplication::sendEvent(bar.get(), &cancelled);
  EXPECT_FALSE(clear->property("visible").toBool()) << "composition given up";

  QInputMethodEvent committed;
  committed.setCommitString(QStringLiteral("ab"));
  QCoreApplication::sendEvent(bar.get(), &committed);
  EXPECT_EQ(bar->property("text").toString(), QStringLiteral("ab"));
  EXPECT_TRUE(clear->property("visible").toBool()) << "text";
  bar.reset();
  ampora_test::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  ampora_test::registerLibraryQmlModules();
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::X11WhenAvailable,
                                 ampora_test::QuickRendering::Default);
}
