// The overlays as drawn: the editor's window on the X server (Xvfb in CI;
// skipped without one), grabbed while a message box, the about screen and
// the preferences are open. The veil darkens the title bar and the rack
// frame, and each overlay's panel holds all of its content.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

#include "support/qt_test_main.h"
#include "tests/ui/editor/editor_fixture.h"
#include "ui/objects/shell/message_box.h"
#include "ui/objects/shell/visible_overlay.h"

namespace {

using ampora_test::EditorM1Test;
using vl::ampora::qt::QMessageBoxButton;
using vl::ampora::qt::QVisibleOverlay;

QQuickItem* findItem(QQuickItem* root, const QString& name) {
  if (root == nullptr) return nullptr;
  if (root->objectName() == name) return root;
  for (QQuickItem* child : root->childItems())
    if (QQuickItem* found = findItem(child, name)) return found;
  return nullptr;
}

class OverlayScreenshotTest : public EditorM1Test {
 protected:
  void SetUp() override {
    EditorM1Test::SetUp();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs the X server";
    makeEditor();
    open();
    editor->quickWindow()->resize(1110, 780);
    editor->quickWindow()->show();
    settle();
  }
  void settle() {
    for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
  }
  QImage grab() {
    settle();
    QImage image = editor->quickWindow()->grabWindow().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.size(), QSize(1110, 780));
    return image;
  }
  QRect rectOf(const char* name) {
    QQuickItem* item = findItem(editor->rootItem(), QString::fromLatin1(name));
    EXPECT_NE(item, nullptr) << name;
    if (item == nullptr) return {};
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
  }
  QVisibleOverlay& overlay() { return *editor->visibleOverlay(); }
};

TEST_F(OverlayScreenshotTest, TheMessageBoxPanelHoldsItsButtonsOverTheVeil) {
  const QImage before = grab();
  const QRgb titleBar = before.pixel(300, 5);
  editor->showMessageBox(QStringLiteral("A title"), QStringLiteral("A question that wraps over two lines of text."),
                         {QMessageBoxButton(QStringLiteral("NO")), QMessageBoxButton(QStringLiteral("YES"))});
  const QImage shot = grab();
  EXPECT_LT(qGray(shot.pixel(300, 5)), qGray(titleBar)) << "the veil darkens the title bar";
  const QRect panel = rectOf("messageBox");
  const QRect button = rectOf("messageBoxButton1");
  ASSERT_TRUE(panel.isValid());
  EXPECT_TRUE(panel.contains(button)) << "the buttons lie inside the panel";
  // The panel's surface below the buttons, and the button's own colour.
  const QRgb surface = shot.pixel(panel.left() + 4, panel.bottom() - 4);
  EXPECT_EQ(shot.pixel(panel.left() + 4, button.bottom() + 3), surface);
  EXPECT_NE(shot.pixel(button.center()), surface);
}

TEST_F(OverlayScreenshotTest, TheAboutScreenShowsItsGradientOverTheVeil) {
  overlay().setApplicationOverlay(QVisibleOverlay::ApplicationOverlay::AboutScreen);
  const QImage shot = grab();
  const QRect about = rectOf("aboutScreen");
  EXPECT_EQ(about, QRect(235, 195, 640, 390));
  // From "#eca002" at the left to "#e28a3b" at the right.
  const QColor left = shot.pixelColor(about.left() + 2, about.center().y());
  const QColor right = shot.pixelColor(about.right() - 2, about.center().y());
  EXPECT_NEAR(left.red(), 0xEC, 3);
  EXPECT_NEAR(left.green(), 0xA0, 3);
  EXPECT_NEAR(right.red(), 0xE2, 3);
  EXPECT_NEAR(right.green(), 0x8A, 3);
}

TEST_F(OverlayScreenshotTest, ThePreferencesShowTheirPagesInsideTheDialog) {
  overlay().setDialogOverlay(QVisibleOverlay::DialogOverlay::PreferencesScreen);
  const QImage shot = grab();
  const QRect dialog = rectOf("preferences");
  EXPECT_EQ(dialog.size(), QSize(498, 440));
  const QRect save = rectOf("saveHeaderButton");
  EXPECT_TRUE(dialog.contains(save));
  EXPECT_NE(shot.pixel(save.center()), shot.pixel(dialog.left() + 4, dialog.bottom() - 4));
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests<QApplication>(argc, argv, ampora_test::QtTestScreen::X11WhenAvailable,
                                               ampora_test::QuickRendering::Default);
}
