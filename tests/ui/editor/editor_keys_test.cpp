// The editor's shortcut table and key routing: the plug-in leaves the
// keyboard to its host, the standalone application's shortcuts work, a
// focused text field takes every key (offscreen).

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QQuickItem>

#include "rack/database/feature_switches.h"
#include "support/qt_test_main.h"
#include "tests/ui/editor/editor_fixture.h"
#include "ui/objects/shell/context_help.h"
#include "ui/objects/shell/dimensions.h"
#include "ui/objects/shell/keyboard_handler.h"

namespace {

using ampora_test::EditorM1Test;

// The editor's table without the developer switch.
constexpr const char* kTable[] = {"Show / Hide Info Pane",       "Show / Hide Browser",
                                  "Increase View Size",          "Decrease View Size",
                                  "Increase View Size (shift)",  "Decrease View Size (shift)",
                                  "Increase View Size (keypad)", "Decrease View Size (keypad)"};

// A key press through the editor's filter, as the window's events reach
// it: true when the filter consumed it.
bool press(vl::ampora::gui::AmporaEditor& editor, int key, Qt::KeyboardModifiers modifiers) {
  QKeyEvent event(QEvent::KeyPress, key, modifiers);
  return editor.eventFilter(editor.quickWindow(), &event);
}

TEST_F(EditorM1Test, ThePlugInLeavesEveryKeyToTheHostButNamesTheShortcuts) {
  makeEditor(false);
  open();
  const bool visible = editor->dimensions()->browserVisible();
  EXPECT_FALSE(press(*editor, Qt::Key_B, Qt::ControlModifier));
  EXPECT_EQ(editor->dimensions()->browserVisible(), visible);
  EXPECT_EQ(editor->contextHelp()->toolTip().value(vl::ampora::qt::QContextHelp::BrowserShowHide),
            QStringLiteral("Show / Hide Browser [Ctrl+B]"));
  EXPECT_EQ(editor->keyboardHandler()->shortcutCount(), 8u);
  EXPECT_FALSE(editor->keyboardGrabEnabled());
}

TEST_F(EditorM1Test, StandaloneShortcutsRunAndConsumeTheirKeys) {
  makeEditor(true);
  open();
  vl::ampora::qt::QDimensionsViewModel& dimensions = *editor->dimensions();
  const bool visible = dimensions.browserVisible();
  EXPECT_TRUE(press(*editor, Qt::Key_B, Qt::ControlModifier));
  EXPECT_NE(dimensions.browserVisible(), visible);
  EXPECT_FALSE(press(*editor, Qt::Key_K, Qt::ControlModifier)) << "a key without an entry passes";
  dimensions.setViewScale(100);
  const int scale = dimensions.viewScale();
  EXPECT_TRUE(press(*editor, Qt::Key_Minus, Qt::ControlModifier));
  EXPECT_LT(dimensions.viewScale(), scale);
  EXPECT_TRUE(press(*editor, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier));
  EXPECT_EQ(dimensions.viewScale(), scale);
  EXPECT_TRUE(editor->keyboardGrabEnabled()) << "the standalone window keeps the keyboard";

  // A disabled entry is consumed without running.
  editor->keyboardHandler()->setShortcutEnabled(QKeySequence(Qt::CTRL | Qt::Key_B), false);
  const bool now = dimensions.browserVisible();
  EXPECT_TRUE(press(*editor, Qt::Key_B, Qt::ControlModifier));
  EXPECT_EQ(dimensions.browserVisible(), now);

  // The sound-design shortcut exists only with the developer switch.
  for (const char* name : kTable)
    EXPECT_FALSE(editor->keyboardHandler()->sequenceOf(QString::fromLatin1(name)).isEmpty()) << name;
  EXPECT_TRUE(editor->keyboardHandler()->sequenceOf(QStringLiteral("Toggle Sound Design Mode")).isEmpty());
  EXPECT_FALSE(press(*editor, Qt::Key_F8, Qt::ControlModifier | Qt::ShiftModifier));
  EXPECT_FALSE(editor->soundDesignMode());
}

TEST_F(EditorM1Test, TheDeveloperSwitchAddsTheSoundDesignShortcut) {
  VL::ORA::DB::registerFeatureSwitches();
  VL::GP::setFeatureSwitchOverride([](int index) { return index == 0; });
  makeEditor(false);
  EXPECT_EQ(editor->keyboardHandler()->shortcutCount(), 9u);
  EXPECT_EQ(editor->keyboardHandler()->sequenceOf(QStringLiteral("Toggle Sound Design Mode")),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F8));
  editor.reset();
  makeEditor(true);
  open();
  EXPECT_TRUE(press(*editor, Qt::Key_F8, Qt::ControlModifier | Qt::ShiftModifier));
  EXPECT_TRUE(editor->soundDesignMode());
}

TEST_F(EditorM1Test, AFocusedTextFieldTakesTheKeysAndThePlugInGrabsWhileItHasTheFocus) {
  for (const bool standalone : {true, false}) {
    SCOPED_TRACE(standalone ? "standalone" : "plug-in");
    makeEditor(standalone);
    open();
    QQuickItem* field = place("import QtQuick 2.15\nTextInput { width: 200; height: 30; text: 'name' }");
    QQuickItem* other = place("import QtQuick 2.15\nItem { y: 100; width: 50; height: 50; focus: true }");
    ASSERT_NE(field, nullptr);
    ASSERT_NE(other, nullptr);
    editor->quickWindow()->show();
    field->forceActiveFocus();
    ASSERT_EQ(editor->quickWindow()->activeFocusItem(), field);
    EXPECT_TRUE(editor->keyboardGrabEnabled());
    const bool visible = editor->dimensions()->browserVisible();
    EXPECT_FALSE(press(*editor, Qt::Key_B, Qt::ControlModifier));
    EXPECT_EQ(editor->dimensions()->browserVisible(), visible);
    other->forceActiveFocus();
    EXPECT_EQ(editor->keyboardGrabEnabled(), standalone);
    EXPECT_EQ(press(*editor, Qt::Key_B, Qt::ControlModifier), standalone);
    editor.reset();
  }
}

TEST(EditorKeys, TextInputsAreKnownByTheirClassChain) {
  QQmlEngine engine;
  for (const char* type : {"TextInput", "TextEdit"}) {
    QQmlComponent component(&engine);
    component.setData(QByteArray("import QtQuick 2.15\n") + type + " {}", QUrl::fromLocalFile("/tmp/Text.qml"));
    std::unique_ptr<QObject> object(component.create());
    ASSERT_NE(object, nullptr) << type;
    EXPECT_TRUE(vl::ampora::gui::AmporaEditor::isTextInputItem(object.get())) << type;
  }
  QQuickItem plain;
  EXPECT_FALSE(vl::ampora::gui::AmporaEditor::isTextInputItem(&plain));
  EXPECT_FALSE(vl::ampora::gui::AmporaEditor::isTextInputItem(nullptr));
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests<QApplication>(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                               ampora_test::QuickRendering::Software);
}
