#include "app/input_codes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include <QGuiApplication>
#include <QKeyEvent>

#include "app/app_module.h"
#include "platform/resource_registry.h"
#include "support/qt_test_main.h"

using namespace VL::UIA;

namespace {

struct KeyCase {
  int qtKey;
  Qt::KeyboardModifiers modifiers;
  uint32_t expected;
};

TEST(InputCodes, KeyTranslationTable) {
  const KeyCase cases[] = {
      {Qt::Key_Escape, Qt::NoModifier, 1},
      {Qt::Key_Backspace, Qt::NoModifier, 2},
      {Qt::Key_Tab, Qt::NoModifier, 3},
      {Qt::Key_CapsLock, Qt::NoModifier, 4},
      {Qt::Key_Return, Qt::NoModifier, 5},
      {Qt::Key_Insert, Qt::NoModifier, 8},
      {Qt::Key_Delete, Qt::NoModifier, 9},
      {Qt::Key_Home, Qt::NoModifier, 10},
      {Qt::Key_End, Qt::NoModifier, 11},
      {Qt::Key_PageUp, Qt::NoModifier, 12},
      {Qt::Key_PageDown, Qt::NoModifier, 13},
      {Qt::Key_Up, Qt::NoModifier, 14},
      {Qt::Key_Down, Qt::NoModifier, 15},
      {Qt::Key_Left, Qt::NoModifier, 16},
      {Qt::Key_Right, Qt::NoModifier, 17},
      {Qt::Key_NumLock, Qt::NoModifier, 18},
      {Qt::Key_F1, Qt::NoModifier, 0x10001},
      {Qt::Key_F5, Qt::NoModifier, 65541},
      {Qt::Key_F12, Qt::NoModifier, 0x1000C},
      {Qt::Key_F13, Qt::NoModifier, 0},
      {Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier, 65 | kModifierShift | kModifierControl},
      {Qt::Key_Space, Qt::NoModifier, 32},
      {Qt::Key_QuoteDbl, Qt::NoModifier, 34},
      {Qt::Key_Asterisk, Qt::NoModifier, 42},
      {Qt::Key_9, Qt::KeypadModifier, 57 | kModifierKeypad},
      {Qt::Key_Semicolon, Qt::NoModifier, 59},
      {Qt::Key_Equal, Qt::NoModifier, 61},
      {Qt::Key_BracketRight, Qt::NoModifier, 93},
      {Qt::Key_AsciiTilde, Qt::NoModifier, 126},
      // Keys without a UI-layer number give 0 as key part.
      {Qt::Key_Colon, Qt::NoModifier, 0},
      {Qt::Key_Underscore, Qt::NoModifier, 0},
      {Qt::Key_Agrave, Qt::NoModifier, 0},
      {Qt::Key_Enter, Qt::KeypadModifier, kModifierKeypad},
      {Qt::Key_Backtab, Qt::ShiftModifier, kModifierShift},
  };
  for (const KeyCase& c : cases) {
    QKeyEvent event(QEvent::KeyPress, c.qtKey, c.modifiers);
    EXPECT_EQ(translateKey(event), c.expected) << "Qt key 0x" << std::hex << c.qtKey;
  }
  // Modifier keys (a QKeyEvent flips the modifier of its own key, so the
  // key part is checked alone).
  EXPECT_EQ(translateQtKey(Qt::Key_Shift), 6u);
  EXPECT_EQ(translateQtKey(Qt::Key_Control), 7u);
  EXPECT_EQ(translateQtKey(Qt::Key_Alt), 0u);
  EXPECT_EQ(translateQtKey(Qt::Key_Meta), 0u);
}

TEST(InputCodes, ModifierBits) {
  EXPECT_EQ(translateModifiers(Qt::KeypadModifier), 0x00800000u);
  EXPECT_EQ(translateModifiers(Qt::GroupSwitchModifier), 0u);
  EXPECT_EQ(translateModifiers(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier),
            0x10000000u | 0x20000000u | 0x40000000u | 0x01000000u);
}

TEST(InputCodes, Buttons) {
  EXPECT_EQ(translateButtons(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton | Qt::BackButton), 7);
  EXPECT_EQ(translateButtons(Qt::ForwardButton), 0);
  EXPECT_EQ(primaryButton(Qt::LeftButton | Qt::RightButton), 1);
  EXPECT_EQ(primaryButton(Qt::RightButton | Qt::MiddleButton), 2);
  EXPECT_EQ(primaryButton(Qt::MiddleButton), 4);
  EXPECT_EQ(primaryButton(Qt::BackButton), 0);
}

TEST(StockCursors, TableLifecycle) {
  EXPECT_EQ(stockCursor(0), nullptr);
  createStockCursors();
  const QCursor* first = stockCursor(kCursorSizeAll);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->shape(), Qt::SizeAllCursor);
  EXPECT_EQ(stockCursor(16)->shape(), Qt::DragLinkCursor);
  EXPECT_EQ(stockCursor(12)->shape(), Qt::BlankCursor);
  EXPECT_EQ(stockCursor(17), nullptr);
  EXPECT_EQ(stockCursor(-1), nullptr);
  createStockCursors();  // a second creation keeps the table
  EXPECT_EQ(stockCursor(kCursorSizeAll), first);
  destroyStockCursors();
  EXPECT_EQ(stockCursor(0), nullptr);
}

TEST(StockCursors, LiveWhileTheUiFrameworkRuns) {
  ASSERT_TRUE(startUiFramework());
  ASSERT_NE(stockCursor(kCursorPointingHand), nullptr);
  EXPECT_EQ(stockCursor(kCursorPointingHand)->shape(), Qt::PointingHandCursor);
  stopUiFramework();
  EXPECT_EQ(stockCursor(kCursorPointingHand), nullptr);
}

TEST(StockCursors, OverrideCursorIsReplacedNotStacked) {
  const QCursor cross(Qt::CrossCursor);
  const QCursor wait(Qt::WaitCursor);
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  setOverrideCursor(&cross);
  setOverrideCursor(&wait);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  setOverrideCursor(nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(ResourceIcon, FromEmbeddedFile) {
  EXPECT_TRUE(loadResourceIcon(4711).isNull());

  std::ifstream in(AMPORA_TEST_DATA_DIR "/rgb.png", std::ios::binary);
  ASSERT_TRUE(in.good());
  const std::vector<char> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  VL::GP::registerEmbeddedFileCopy("ICON/4711", png.data(), png.size());
  EXPECT_FALSE(loadResourceIcon(4711).isNull());

  const char notAnImage[] = "no image";
  VL::GP::registerEmbeddedFileCopy("ICON/4712", notAnImage, sizeof notAnImage);
  EXPECT_TRUE(loadResourceIcon(4712).isNull());
  VL::GP::unregisterEmbeddedFile("ICON/4711");
  VL::GP::unregisterEmbeddedFile("ICON/4712");
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::OffscreenUnlessSet,
                                 ampora_test::QuickRendering::Default);
}
