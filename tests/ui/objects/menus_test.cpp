// The application menu and the command menu: the items and their shortcuts
// in the plug-in and in the standalone application, Save and its key, the
// Edit items after the clipboard, the selection and the undo history of a
// real rack document, and the MIDI-learn menu of a rack command.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>

#include <memory>
#include <string>
#include <vector>

#include "app/clipboard.h"
#include "rack/component/undo.h"
#include "support/qt_test_main.h"
#include "tests/rack/database/document_fixture.h"
#include "ui/objects/shell/application_menu.h"
#include "ui/objects/shell/command_menu.h"
#include "ui/objects/shell/keyboard_handler.h"

namespace {

using vl::ampora::qt::CommandMidiTarget;
using vl::ampora::qt::QApplicationMenu;
using vl::ampora::qt::QCommandMenu;
using vl::ampora::qt::QContextHelp;
using vl::ampora::qt::QKeyboardHandler;

// Every item of the menu as "<submenu>/<text>" ("-" for a separator), with
// its shortcut's portable text.
std::vector<std::pair<QString, QString>> items(QMenu& menu) {
  std::vector<std::pair<QString, QString>> found;
  for (QAction* top : menu.actions()) {
    QMenu* sub = top->menu();
    if (sub == nullptr) continue;
    for (QAction* item : sub->actions())
      found.emplace_back(sub->title() + "/" + (item->isSeparator() ? QStringLiteral("-") : item->text()),
                         item->shortcut().toString());
  }
  return found;
}

bool press(QKeyboardHandler& handler, const QKeySequence& keys) {
  const int chord = keys[0];
  QKeyEvent event(QEvent::KeyPress, chord & ~Qt::KeyboardModifierMask,
                  Qt::KeyboardModifiers(chord & Qt::KeyboardModifierMask));
  return handler.handleKeyPress(&event);
}

class MenuTest : public ampora_test::DocumentTest {
 protected:
  std::unique_ptr<QApplicationMenu> makeMenu(bool standalone) {
    return std::make_unique<QApplicationMenu>(
        &handler, nullptr, [this] { return undo().undoName(); }, [this] { return undo().redoName(); },
        [this] { return selected; }, standalone);
  }

  QContextHelp help;
  QKeyboardHandler handler{&help};
  bool selected = false;
};

TEST_F(MenuTest, ThePlugInShowsAndRegistersNoShortcutTheStandaloneItsOwnAndTheStandardKeys) {
  const auto plugin = makeMenu(false);
  const auto pluginItems = items(*plugin->menu());
  for (const auto& item : pluginItems) {
    EXPECT_TRUE(item.second.isEmpty()) << item.first.toStdString();
  }
  for (QAction* top : plugin->menu()->actions()) {
    for (QAction* item : top->menu()->actions()) {
      if (!item->isSeparator()) {
        EXPECT_FALSE(item->isShortcutVisibleInContextMenu());
      }
    }
  }
  EXPECT_EQ(handler.shortcutCount(), 0u);
  EXPECT_EQ(help.toolTip()[QContextHelp::MenuSave], "") << "nothing registered, no help text";

  const auto standalone = makeMenu(true);
  const auto standaloneItems = items(*standalone->menu());
  const QString ctrlComma = QKeySequence::fromString("Ctrl+,", QKeySequence::NativeText).toString();
  const std::vector<std::pair<QString, QString>> expected = {
      {"File/New...", QKeySequence(QKeySequence::New).toString()},
      {"File/Import...", ""},
      {"File/-", ""},
      {"File/Save", QKeySequence(QKeySequence::Save).toString()},
      {"File/Save As...", "Ctrl+Shift+S"},
      {"File/-", ""},
      {"File/Preferences...", ctrlComma},
      {"Edit/Undo", QKeySequence(QKeySequence::Undo).toString()},
      {"Edit/Redo", "Ctrl+Y"},
      {"Edit/-", ""},
      {"Edit/Cut", QKeySequence(QKeySequence::Cut).toString()},
      {"Edit/Copy", QKeySequence(QKeySequence::Copy).toString()},
      {"Edit/Paste", QKeySequence(QKeySequence::Paste).toString()},
      {"Edit/-", ""},
      {"Edit/Delete", QKeySequence(QKeySequence::Delete).toString()},
      {"Edit/-", ""},
      {"Edit/Select All", QKeySequence(QKeySequence::SelectAll).toString()},
      {"Help/Online Ampora Documentation", ""},
      {"Help/Visit Online Knowledge Base", ""},
      {"Help/-", ""},
      {"Help/Visit Ampora on the Web", ""},
  };
  EXPECT_EQ(standaloneItems, expected);
  ASSERT_EQ(pluginItems.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(pluginItems[i].first, expected[i].first) << "same items";
  }

  // Eleven items carry keys; each is registered and described.
  EXPECT_EQ(handler.shortcutCount(), 11u);
  EXPECT_EQ(handler.keySequenceString("Save As..."), "Ctrl+Shift+S");
  EXPECT_EQ(handler.keySequenceString("Redo"), "Ctrl+Y");
  EXPECT_EQ(help.toolTip()[QContextHelp::MenuRedo], "Redo [Ctrl+Y]");
  EXPECT_EQ(help.toolTip()[QContextHelp::MenuImport], "") << "an item without a key is not registered";

  // A key emits what its item emits.
  QSignalSpy redo(standalone.get(), &QApplicationMenu::redoAction);
  QSignalSpy preferences(standalone.get(), &QApplicationMenu::showPreferences);
  EXPECT_TRUE(press(handler, QKeySequence("Ctrl+Y")));
  EXPECT_TRUE(press(handler, QKeySequence::fromString("Ctrl+,", QKeySequence::NativeText)));
  EXPECT_EQ(redo.count(), 1);
  EXPECT_EQ(preferences.count(), 1);
  for (QAction* top : standalone->menu()->actions())
    if (top->menu()->title() == "File") top->menu()->actions().last()->trigger();
  EXPECT_EQ(preferences.count(), 2) << "the Preferences item emits showPreferences";
}

TEST_F(MenuTest, SaveStartsDisabledAndItsKeyIsSwallowedUntilEnabled) {
  const auto menu = makeMenu(true);
  QSignalSpy save(menu.get(), &QApplicationMenu::saveAction);
  const QKeySequence saveKey(QKeySequence::Save);
  EXPECT_FALSE(menu->saveItem()->isEnabled());
  EXPECT_TRUE(press(handler, saveKey)) << "consumed";
  EXPECT_EQ(save.count(), 0) << "but nothing runs";

  menu->setSaveEnabled(true);
  EXPECT_TRUE(menu->saveItem()->isEnabled());
  EXPECT_TRUE(press(handler, saveKey));
  EXPECT_EQ(save.count(), 1);
  menu->setSaveEnabled(false);
  EXPECT_TRUE(press(handler, saveKey));
  EXPECT_EQ(save.count(), 1);

  // In the plug-in the handler holds no Save key to switch.
  QContextHelp otherHelp;
  QKeyboardHandler other(&otherHelp);
  QApplicationMenu plugin(&other, nullptr, {}, {}, {}, false);
  plugin.setSaveEnabled(true);
  EXPECT_TRUE(plugin.saveItem()->isEnabled());
  EXPECT_FALSE(other.isShortcutEnabled(saveKey));
}

TEST_F(MenuTest, TheEditItemsFollowTheClipboardTheSelectionAndTheHistory) {
  const auto menu = makeMenu(false);
  QClipboard* clipboard = QApplication::clipboard();
  ASSERT_NE(clipboard, nullptr);
  struct Clip {
    const char* what;
    std::function<void()> put;
    bool paste;
  };
  const Clip clips[] = {
      {"empty", [clipboard] { clipboard->clear(); }, false},
      {"text", [clipboard] { clipboard->setText("some text"); }, false},
      {"another application's data",
       [clipboard] {
         auto* data = new QMimeData;
         data->setData("application/x-other", "bytes");
         clipboard->setMimeData(data);
       },
       false},
      {"rack components",
       [clipboard] {
         auto* data = new QMimeData;
         data->setData(VL::ORA::APP::ComponentClipBoardFormat::kMimeType, QByteArray(16, '\0'));
         clipboard->setMimeData(data);
       },
       true},
  };
  for (const Clip& c : clips) {
    SCOPED_TRACE(c.what);
    c.put();
    menu->refreshEditItems();
    EXPECT_EQ(menu->pasteItem()->isEnabled(), c.paste);
  }
  clipboard->clear();

  for (bool selection : {false, true}) {
    selected = selection;
    menu->refreshEditItems();
    EXPECT_EQ(menu->cutItem()->isEnabled(), selection);
    EXPECT_EQ(menu->copyItem()->isEnabled(), selection);
    EXPECT_EQ(menu->deleteItem()->isEnabled(), selection);
  }

  undo().clear();
  menu->showMenu();  // no editor window: refreshes without opening
  EXPECT_FALSE(menu->menu()->isVisible());
  EXPECT_EQ(menu->undoItem()->text(), "Undo");
  EXPECT_FALSE(menu->undoItem()->isEnabled());
  EXPECT_EQ(menu->redoItem()->text(), "Redo");
  EXPECT_FALSE(menu->redoItem()->isEnabled());

  ampora_test::GainProbe* first = append();
  ampora_test::GainProbe* second = append();
  undo().clear();
  {
    VL::PM::ScopedUndoTransaction step(db.get(), "Move Component");
    rack().moveComponent(second, first, true);
  }
  menu->showMenu();
  EXPECT_EQ(menu->undoItem()->text(), "Undo \"Move Component\"");
  EXPECT_TRUE(menu->undoItem()->isEnabled());
  ASSERT_TRUE(stepBack());
  menu->showMenu();
  EXPECT_EQ(menu->redoItem()->text(), "Redo \"Move Component\"");
  EXPECT_TRUE(menu->redoItem()->isEnabled());
  EXPECT_EQ(menu->undoItem()->text(), "Undo");
}

class FakeCommands : public CommandMidiTarget {
 public:
  void learnCommandMidiControl(int kind) override { calls.push_back("learn " + std::to_string(kind)); }
  std::string commandMidiControlText(int kind) const override { return kind == 2 ? "MIDI: CC # 7" : ""; }
  void clearCommandMidiControl(int kind) override { calls.push_back("clear " + std::to_string(kind)); }
  std::vector<std::string> calls;
};

TEST(CommandMenu, ShowsTheAssignmentAndActsOnTheCommandItWasOpenedFor) {
  QCommandMenu menu(nullptr);
  FakeCommands commands;
  QStringList texts;
  for (QAction* item : menu.menu()->actions()) texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
  EXPECT_EQ(texts, (QStringList{"Learn MIDI Control", "-", "Clear MIDI Control", "-", ""}));

  menu.showMenu(QCommandMenu::kPreviousPresetCommand, &commands, QPoint(10, 10));
  EXPECT_FALSE(menu.clearItem()->isEnabled()) << "a command without assignment";
  EXPECT_EQ(menu.assignmentItem()->text(), "No MIDI Control");
  EXPECT_FALSE(menu.assignmentItem()->isEnabled());
  EXPECT_FALSE(menu.assignmentItem()->isCheckable());
  menu.learnItem()->trigger();

  menu.showMenu(QCommandMenu::kNextPresetCommand, &commands, QPoint(10, 10));
  EXPECT_TRUE(menu.clearItem()->isEnabled());
  EXPECT_EQ(menu.assignmentItem()->text(), "MIDI: CC # 7");
  menu.clearItem()->trigger();
  EXPECT_EQ(commands.calls, (std::vector<std::string>{"learn 3", "clear 2"}));

  // Without a target the menu shows nothing and does nothing.
  menu.showMenu(QCommandMenu::kNextPresetCommand, nullptr, QPoint(10, 10));
  EXPECT_EQ(menu.assignmentItem()->text(), "No MIDI Control");
  menu.learnItem()->trigger();
  EXPECT_EQ(commands.calls.size(), 2u);
  EXPECT_FALSE(menu.menu()->isVisible()) << "no editor window, no popup";
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests<QApplication>(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                               ampora_test::QuickRendering::Software);
}
