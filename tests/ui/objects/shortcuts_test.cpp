// The overlay switch, the keyboard shortcut table and the context help:
// which writes announce, which key presses are consumed and what runs, and
// the help texts the shortcuts leave.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QSignalSpy>

#include <functional>
#include <string>
#include <vector>

#include "support/qt_test_main.h"
#include "ui/objects/shell/context_help.h"
#include "ui/objects/shell/keyboard_handler.h"
#include "ui/objects/shell/visible_overlay.h"

namespace {

using vl::ampora::qt::QContextHelp;
using vl::ampora::qt::QKeyboardHandler;
using vl::ampora::qt::QVisibleOverlay;
using vl::ampora::qt::ShortcutItem;

TEST(VisibleOverlay, OnlyAChangedValueOfTheEnumerationIsStoredAndAnnounced) {
  QVisibleOverlay overlay;
  QSignalSpy application(&overlay, &QVisibleOverlay::applicationOverlayChanged);
  QSignalSpy dialog(&overlay, &QVisibleOverlay::dialogOverlayChanged);
  QSignalSpy status(&overlay, &QVisibleOverlay::statusOverlayChanged);
  QSignalSpy confirmation(&overlay, &QVisibleOverlay::confirmationOverlayChanged);

  // The current value (0) written again announces nothing.
  overlay.setApplicationOverlay(QVisibleOverlay::ApplicationOverlay::NoApplicationOverlay);
  overlay.setDialogOverlay(QVisibleOverlay::DialogOverlay::NoDialogOverlay);
  overlay.setStatusOverlay(QVisibleOverlay::StatusOverlay::NoStatusOverlay);
  overlay.setConfirmationOverlay(QVisibleOverlay::ConfirmationOverlay::NoConfirmationOverlay);
  EXPECT_EQ(application.count() + dialog.count() + status.count() + confirmation.count(), 0);

  for (int i = 0; i < 2; ++i) {
    overlay.setDialogOverlay(QVisibleOverlay::DialogOverlay::PreferencesScreen);
    overlay.setConfirmationOverlay(QVisibleOverlay::ConfirmationOverlay::MessageBoxOverlay);
  }
  EXPECT_EQ(dialog.count(), 1);
  EXPECT_EQ(confirmation.count(), 1);
  EXPECT_EQ(overlay.dialogOverlay(), QVisibleOverlay::DialogOverlay::PreferencesScreen);

  // Plain numbers outside the enumerations, as QML may write them.
  EXPECT_TRUE(overlay.setProperty("dialogOverlay", 9));
  EXPECT_TRUE(overlay.setProperty("statusOverlay", -1));
  overlay.setApplicationOverlay(QVisibleOverlay::ApplicationOverlay(2));
  EXPECT_EQ(overlay.dialogOverlay(), QVisibleOverlay::DialogOverlay::PreferencesScreen);
  EXPECT_EQ(overlay.statusOverlay(), QVisibleOverlay::StatusOverlay::NoStatusOverlay);
  EXPECT_EQ(overlay.applicationOverlay(), QVisibleOverlay::ApplicationOverlay::NoApplicationOverlay);
  EXPECT_EQ(dialog.count(), 1);
  EXPECT_EQ(status.count() + application.count(), 0);
  // A number inside is taken.
  EXPECT_TRUE(overlay.setProperty("statusOverlay", 3));
  EXPECT_EQ(overlay.statusOverlay(), QVisibleOverlay::StatusOverlay::BrowserScanningStatusCompleteOverlay);
}

TEST(ContextHelp, ThirtyOneEntriesOfWhichTheRackHeaderSetsFour) {
  QContextHelp help;
  const QStringList texts = help.toolTip();
  ASSERT_EQ(texts.size(), 31);
  for (int i = 0; i < texts.size(); ++i) {
    switch (i) {
      case QContextHelp::RackHeaderPrevPreset:
        EXPECT_EQ(texts[i], "Previous Preset");
        break;
      case QContextHelp::RackHeaderNextPreset:
        EXPECT_EQ(texts[i], "Next Preset");
        break;
      case QContextHelp::RackHeaderRandomPreset:
        EXPECT_EQ(texts[i], "Random Preset");
        break;
      case QContextHelp::RackHeaderClearRack:
        EXPECT_EQ(texts[i], "Clear Rack");
        break;
      default:
        EXPECT_TRUE(texts[i].isEmpty()) << i;
    }
  }
  EXPECT_EQ(int(QContextHelp::MenuOpenManual), 15) << "there is no value 14";
  EXPECT_EQ(int(QContextHelp::NumberOfComponents), 31);
  // Ids outside the list are ignored.
  help.setHelpText({31, "Beyond", QKeySequence()});
  help.setHelpText({-1, "Before", QKeySequence()});
  EXPECT_EQ(help.toolTip(), texts);
}

class KeyboardTest : public ::testing::Test {
 protected:
  // Registers `name` under `keys` with an action that records the name.
  void add(const QString& name, const QKeySequence& keys, int helpId = 0) {
    handler.registerShortcut({helpId, name, keys}, [this, name] { ran.push_back(name.toStdString()); });
  }
  static bool press(QKeyboardHandler& h, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    return h.handleKeyPress(&event);
  }

  QContextHelp help;
  QKeyboardHandler handler{&help};
  std::vector<std::string> ran;
};

TEST_F(KeyboardTest, ConsumesRegisteredKeysOnlyWhileEnabledAndActive) {
  struct Case {
    const char* what;
    bool enabled;
    bool passive;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool consumed;
    const char* runs;  // nullptr: nothing runs
  };
  const Case cases[] = {
      {"registered", true, false, Qt::Key_B, Qt::ControlModifier, true, "Show / Hide Browser"},
      {"unregistered", true, false, Qt::Key_C, Qt::ControlModifier, false, nullptr},
      {"other modifiers", true, false, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, false, nullptr},
      {"keypad", true, false, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, true,
       "Increase View Size (keypad)"},
      {"main keyboard plus", true, false, Qt::Key_Plus, Qt::ControlModifier, false, nullptr},
      {"unknown key", true, false, 0, Qt::NoModifier, false, nullptr},
      {"disabled handler", false, false, Qt::Key_B, Qt::ControlModifier, false, nullptr},
      {"passive handler", true, true, Qt::Key_B, Qt::ControlModifier, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QContextHelp h;
    QKeyboardHandler local(&h);
    local.registerShortcut({0, "Show / Hide Browser", QKeySequence(Qt::CTRL + Qt::Key_B)},
                           [this] { ran.push_back("Show / Hide Browser"); });
    local.registerShortcut(
        {0, "Increase View Size (keypad)", QKeySequence(Qt::CTRL + Qt::KeypadModifier + Qt::Key_Plus)},
        [this] { ran.push_back("Increase View Size (keypad)"); });
    local.setEnabled(c.enabled);
    if (c.passive) local.setPassive();
    ran.clear();
    EXPECT_EQ(press(local, c.key, c.modifiers), c.consumed);
    EXPECT_EQ(ran, c.runs != nullptr ? std::vector<std::string>{c.runs} : std::vector<std::string>{});
  }
  EXPECT_FALSE(handler.handleKeyPress(nullptr));
}

TEST_F(KeyboardTest, LaterRegistrationsWinAndADisabledKeyIsSwallowed) {
  const QKeySequence ctrlS(Qt::CTRL + Qt::Key_S);
  add("First", ctrlS);
  add("Second", ctrlS);
  EXPECT_TRUE(press(handler, Qt::Key_S, Qt::ControlModifier));
  EXPECT_EQ(ran, std::vector<std::string>{"Second"}) << "the second action of a sequence replaces the first";
  EXPECT_EQ(handler.keySequenceString("First"), "Ctrl+S") << "both texts name the sequence";
  EXPECT_EQ(handler.keySequenceString("Second"), "Ctrl+S");

  // The same text with another sequence: the name follows, the first
  // sequence keeps its action.
  add("Second", QKeySequence(Qt::CTRL + Qt::Key_T));
  EXPECT_EQ(handler.keySequenceString("Second"), "Ctrl+T");
  ran.clear();
  EXPECT_TRUE(press(handler, Qt::Key_S, Qt::ControlModifier));
  EXPECT_EQ(ran, std::vector<std::string>{"Second"});

  // A disabled shortcut is consumed without running.
  QSignalSpy enabledChanged(&handler, &QKeyboardHandler::enabledChanged);
  handler.setShortcutEnabled(ctrlS, false);
  ran.clear();
  EXPECT_TRUE(press(handler, Qt::Key_S, Qt::ControlModifier));
  EXPECT_TRUE(ran.empty());
  // An action that registers another shortcut while it runs.
  handler.registerShortcut({0, "Grow", QKeySequence(Qt::CTRL + Qt::Key_G)},
                           [this] { add("Grown", QKeySequence(Qt::CTRL + Qt::Key_H)); });
  EXPECT_TRUE(press(handler, Qt::Key_G, Qt::ControlModifier));
  EXPECT_EQ(handler.keySequenceString("Grown"), "Ctrl+H");

  handler.setEnabled(true);
  handler.setEnabled(false);
  handler.setEnabled(false);
  EXPECT_EQ(enabledChanged.count(), 1);
  EXPECT_EQ(handler.keySequenceString("unknown"), "");
}

TEST_F(KeyboardTest, RegisteredItemsWithAHelpIdLeaveTheirHelpText) {
  add("Show / Hide Browser", QKeySequence(Qt::CTRL + Qt::Key_B), QContextHelp::BrowserShowHide);
  add("Show / Hide Info Pane", QKeySequence(Qt::Key_I), QContextHelp::BrowserShowHideInfoPane);
  add("Import...", QKeySequence(), QContextHelp::MenuImport);
  add("Increase View Size", QKeySequence(Qt::CTRL + Qt::Key_Equal));
  const QStringList texts = help.toolTip();
  EXPECT_EQ(texts[QContextHelp::BrowserShowHide],
            "Show / Hide Browser [" + QKeySequence(Qt::CTRL + Qt::Key_B).toString(QKeySequence::NativeText) + "]");
  EXPECT_EQ(texts[QContextHelp::BrowserShowHide], "Show / Hide Browser [Ctrl+B]");
  EXPECT_EQ(texts[QContextHelp::BrowserShowHideInfoPane], "Show / Hide Info Pane [I]");
  EXPECT_EQ(texts[QContextHelp::MenuImport], "Import...") << "no shortcut, no brackets";
  EXPECT_EQ(texts.count(QString()), 31 - 4 - 3) << "help id 0 sets no entry";
  // An item without a key sequence names nothing a key could reach.
  EXPECT_EQ(handler.shortcutCount(), 3u);
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                 ampora_test::QuickRendering::Software);
}
