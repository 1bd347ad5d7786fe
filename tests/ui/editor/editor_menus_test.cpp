// The rack's context menu, a control's context menu and the lookup of the
// control under the mouse, over the M1 rack in the editor (offscreen).

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QStringList>
#include <QThread>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/clipboard.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/parameter.h"
#include "rack/database/components_database.h"
#include "support/qt_test_main.h"
#include "tests/ui/editor/editor_fixture.h"
#include "ui/editor/control_lookup.h"
#include "ui/editor/editor_trace.h"
#include "ui/objects/panel/parameter_control_menu.h"
#include "ui/objects/rack/rack_connector.h"
#include "ui/objects/rack/rack_menu.h"
#include "ui/objects/rack/rack_model.h"

namespace {

using ampora_test::EditorM1Test;
using vl::ampora::qt::QRackMenu;

QStringList texts(const QMenu* menu) {
  QStringList out;
  for (const QAction* action : menu->actions())
    if (!action->isSeparator()) out << action->text();
  return out;
}

// "Category/Component" for every entry of "Add Component".
QStringList addComponentEntries(const QRackMenu& menu) {
  QStringList out;
  for (const QAction* category : menu.addComponentMenu()->actions())
    if (category->menu() != nullptr)
      for (const QAction* entry : category->menu()->actions()) out << category->text() + "/" + entry->text();
  return out;
}

QObject* parameterObject(vl::ampora::qt::QComponentUI* panel, const char* id) {
  return panel->parameters().value(QString::fromLatin1(id)).value<QObject*>();
}

// A point that no control covers (the main document's empty rack area).
const QPointF kEmptySpot(900, 650);

TEST_F(EditorM1Test, RackMenuEntriesFollowSelectionClipboardHistoryAndReference) {
  makeEditor();
  open();
  QRackMenu& menu = *editor->rackMenu();
  vl::ampora::qt::QComponentUI* ampPanel = panelOf(amp);
  ASSERT_NE(ampPanel, nullptr);
  ASSERT_TRUE(amp->audio()->automationEnabled());

  struct Case {
    const char* what;
    bool selected;
    bool clipboard;
    vl::ampora::qt::QComponentUI* reference;
    bool editEnabled, pasteEnabled;
    const char* automationText;
    bool automationEnabled;
  };
  const Case cases[] = {
      {"empty rack, nothing selected", false, false, nullptr, false, false, "Enable Automation", false},
      // The macros component's automation is on: the entry names it, but a
      // fixed component's automation is not switched from the rack menu.
      {"the macros panel", false, false, editor->rackModel()->macrosQComponentUI(), false, false, "Disable Automation",
       false},
      {"the amplifier, selected", true, false, ampPanel, true, false, "Disable Automation", true},
      {"components on the clipboard", false, true, nullptr, false, true, "Enable Automation", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.clipboard) {
      auto* data = new QMimeData;
      data->setData(QLatin1String(VL::ORA::APP::ComponentClipBoardFormat::kMimeType), QByteArray("x"));
      QApplication::clipboard()->setMimeData(data);
    } else {
      QApplication::clipboard()->clear();
    }
    EXPECT_FALSE(editor->showContextMenuAt(kEmptySpot, c.selected, c.reference, false));
    EXPECT_EQ(menu.cutItem()->isEnabled(), c.editEnabled);
    EXPECT_EQ(menu.copyItem()->isEnabled(), c.editEnabled);
    EXPECT_EQ(menu.deleteItem()->isEnabled(), c.editEnabled);
    EXPECT_EQ(menu.pasteItem()->isEnabled(), c.pasteEnabled);
    EXPECT_EQ(menu.automationItem()->text(), QString::fromLatin1(c.automationText));
    EXPECT_EQ(menu.automationItem()->isEnabled(), c.automationEnabled);
    EXPECT_EQ(menu.undoItem()->text(), QStringLiteral("Undo"));
    EXPECT_FALSE(menu.undoItem()->isEnabled());
    EXPECT_EQ(menu.midiControlsListMenu(), nullptr);
    EXPECT_TRUE(menu.cleanupAutomationItem()->isEnabled());
    EXPECT_TRUE(menu.loadGlobalMidiItem()->isEnabled());
  }

  // The history names its steps; the amplifier entry inserts through the
  // connector.
  QAction* veDor = nullptr;
  for (QAction* category : menu.addComponentMenu()->actions())
    if (category->menu() != nullptr)
      for (QAction* entry : category->menu()->actions())
        if (entry->text() == QStringLiteral("VE Dor")) veDor = entry;
  ASSERT_NE(veDor, nullptr);
  editor->showContextMenuAt(kEmptySpot, false, nullptr, false);
  veDor->trigger();
  EXPECT_EQ(rack().findNthOfType(VL::ORA::COMP::AC30::kTypeId, 2) != nullptr, true);
  editor->showContextMenuAt(kEmptySpot, false, nullptr, false);
  EXPECT_EQ(menu.undoItem()->text(), QStringLiteral("Undo \"Insert Component\""));
  EXPECT_TRUE(menu.undoItem()->isEnabled());
  menu.undoItem()->trigger();
  EXPECT_EQ(rack().findNthOfType(VL::ORA::COMP::AC30::kTypeId, 2), nullptr);
  editor->showContextMenuAt(kEmptySpot, false, nullptr, false);
  EXPECT_EQ(menu.redoItem()->text(), QStringLiteral("Redo \"Insert Component\""));
  EXPECT_FALSE(menu.undoItem()->isEnabled());
}

TEST_F(EditorM1Test, AddComponentOffersOnlyTypesWithSoundAndPanelAndKeysOnlyStandalone) {
  makeEditor();
  EXPECT_EQ(addComponentEntries(*editor->rackMenu()),
            QStringList({QStringLiteral("Amplifiers/VE Dor"), QStringLiteral("Cabinets/Rurudoz Azaruzu Rur")}));
  EXPECT_TRUE(editor->rackMenu()->redoItem()->shortcut().isEmpty());
  EXPECT_TRUE(editor->rackMenu()->cutItem()->shortcut().isEmpty());
  editor.reset();
  makeEditor(true);
  EXPECT_EQ(editor->rackMenu()->redoItem()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Y")));
  EXPECT_EQ(editor->rackMenu()->cutItem()->shortcut(), QKeySequence(QKeySequence::Cut));
  EXPECT_TRUE(editor->rackMenu()->automationItem()->shortcut().isEmpty());
}

// "Hidden" never, "Legacy" last and only while the setting is on, categories
// without an entry left out.
TEST(RackMenu, LegacyComesLastOnlyWithTheSettingAndHiddenNever) {
  QTemporaryDir dir;
  VL::GP::setRegistryHiveFolders(dir.filePath(QStringLiteral("user")).toStdString(),
                                 dir.filePath(QStringLiteral("machine")).toStdString());
  VL::GP::registryInit("Ampora 6");
  QRackMenu menu;
  menu.initialise(nullptr, false, {{1, "Amplifiers"}, {2, "Legacy"}, {3, "Cabinets"}, {4, "Hidden"}, {5, "Empty"}},
                  {{10, "Old Amp", "Legacy"},
                   {11, "New Amp", "Amplifiers"},
                   {12, "Cab", "Cabinets"},
                   {13, "Secret", "Hidden"},
                   {14, "Stray", "Unknown"}},
                  {}, {});
  auto categories = [&] {
    QStringList out;
    for (const QAction* a : menu.addComponentMenu()->actions()) out << a->text();
    return out;
  };
  menu.update(false, false, false, nullptr, {});
  EXPECT_EQ(categories(), QStringList({QStringLiteral("Amplifiers"), QStringLiteral("Cabinets")}));
  ASSERT_TRUE(VL::GP::registryWriteBool("ShowLegacyComponents", true));
  menu.update(false, false, false, nullptr, {});
  EXPECT_EQ(categories(),
            QStringList({QStringLiteral("Amplifiers"), QStringLiteral("Cabinets"), QStringLiteral("Legacy")}));
  QSignalSpy append(&menu, &QRackMenu::appendComponentAction);
  menu.addComponentMenu()->actions().last()->menu()->actions().first()->trigger();
  ASSERT_EQ(append.count(), 1);
  EXPECT_EQ(append.first().first().value<ulong>(), 10ul);
  // Showing without a window opens nothing and changes nothing else.
  menu.showMenu(false, false, false, nullptr, {});
  EXPECT_FALSE(menu.popup()->isVisible());
  VL::GP::registryShutdown();
  VL::GP::setRegistryHiveFolders({}, {});
}

TEST_F(EditorM1Test, MidiControlsListListsEveryAssignmentDisabled) {
  makeEditor();
  open();
  VL::ORA::COMP::ParameterBase* volume = amp->audio()->findParameter("Vol");
  VL::ORA::COMP::ParameterBase* treble = amp->audio()->findParameter("Tb");
  ASSERT_TRUE(controls().addMidiControl(int32_t(cc(20)), volume, 8));
  ASSERT_TRUE(controls().addMidiControl(int32_t(cc(21)), treble, 8));
  editor->showContextMenuAt(kEmptySpot, false, nullptr, false);
  QMenu* list = editor->rackMenu()->midiControlsListMenu();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->title(), QStringLiteral("MIDI Controls List"));
  ASSERT_EQ(list->actions().size(), 2);
  for (const QAction* entry : list->actions()) {
    EXPECT_FALSE(entry->isEnabled());
    EXPECT_TRUE(entry->text().contains(QStringLiteral("MIDI: CC # 2"))) << entry->text().toStdString();
  }
  EXPECT_TRUE(editor->rackMenu()->clearPresetMidiItem()->isEnabled());
  // The list is rebuilt, never appended to.
  editor->showContextMenuAt(kEmptySpot, false, nullptr, false);
  EXPECT_EQ(editor->rackMenu()->midiControlsListMenu()->actions().size(), 2);
  editor->rackMenu()->clearPresetMidiItem()->trigger();
  editor->showContextMenuAt(kEmptySpot, false, nullptr, false);
  EXPECT_EQ(editor->rackMenu()->midiControlsListMenu(), nullptr);
}

// A knob of the amplifier tagged with both properties: its control menu;
// learning takes the next controller that arrives.
TEST_F(EditorM1Test, ControlMenuShowsAutomationAndMidiAndLearnsTheNextController) {
  makeEditor();
  open();
  QObject* volume = parameterObject(panelOf(amp), "Vol");
  ASSERT_NE(volume, nullptr);
  QQuickItem* knob = place(
      "import QtQuick 2.15\nItem { x: 100; y: 200; width: 40; height: 40;"
      " property QtObject param: volumeObject; property int automationParameter: 0 }",
      {{QStringLiteral("volumeObject"), volume}});
  ASSERT_NE(knob, nullptr);
  vl::ampora::qt::QControlMenu& menu = *editor->controlMenu();

  ASSERT_TRUE(editor->showContextMenuAt(QPointF(120, 220), false, nullptr, false));
  EXPECT_EQ(menu.parameter(), amp->audio()->findParameter("Vol"));
  EXPECT_EQ(menu.automationLine()->text(), QStringLiteral("Host Automation ID: 1"));
  EXPECT_EQ(menu.midiLine()->text(), QStringLiteral("No MIDI Control"));
  EXPECT_FALSE(menu.clearMidiItem()->isEnabled());
  EXPECT_EQ(menu.holdModeItem(), nullptr);
  EXPECT_EQ(texts(menu.popupMenu()),
            QStringList({QStringLiteral("Learn MIDI Control"), QStringLiteral("Clear MIDI Control"),
                         QStringLiteral("Clear Modifiers"), QStringLiteral("Host Automation ID: 1"),
                         QStringLiteral("No MIDI Control")}));

  // Learn, then CC 20 into the instrument's MIDI input: the controllers'
  // timer reports it and the editor assigns it (no conflict).
  menu.learnItem()->trigger();
  ampora_test::HostBuffers b(4, 2, 128);
  const VL::AB::HostMidiMessage cc20[] = {{0, 0xB0, 20, 100}};
  run(b, cc20, 1);
  for (int i = 0; i < 50 && controls().findMidiAssignmentForParameter(menu.parameter()) == nullptr; ++i) {
    QThread::msleep(25);
    editor->tick();
  }
  ASSERT_NE(controls().findMidiAssignmentForParameter(menu.parameter()), nullptr);
  editor->showContextMenuAt(QPointF(120, 220), false, nullptr, false);
  EXPECT_EQ(menu.midiLine()->text(), QStringLiteral("MIDI: CC # 20"));
  EXPECT_TRUE(menu.clearMidiItem()->isEnabled());

  // Clearing is one step of its own.
  const size_t steps = undo().undoCount();
  menu.clearMidiItem()->trigger();
  EXPECT_EQ(undo().undoCount(), steps + 1);
  EXPECT_EQ(undo().undoName(), "Clear MIDI Control");
  editor->showContextMenuAt(QPointF(120, 220), false, nullptr, false);
  EXPECT_EQ(menu.midiLine()->text(), QStringLiteral("No MIDI Control"));

  // A panel that goes while the menu holds its parameter: the items do
  // nothing.
  std::unique_ptr<VL::ORA::COMP::Component> loose =
      database()->componentsDatabase()->createComponent(VL::ORA::COMP::AC30::kTypeId);
  ASSERT_NE(loose, nullptr);
  auto* loosePanel = dynamic_cast<vl::ampora::qt::QComponentUI*>(loose->panel());
  ASSERT_NE(loosePanel, nullptr);
  menu.fillForParameter(5, parameterObject(loosePanel, "Vol"));
  EXPECT_NE(menu.parameter(), nullptr);
  loose.reset();
  EXPECT_EQ(menu.parameter(), nullptr);
  menu.learnItem()->trigger();
  menu.clearMidiItem()->trigger();
  menu.clearModifiersItem()->trigger();
  EXPECT_EQ(undo().undoCount(), steps + 1);
}

// The lookup over test documents.
TEST_F(EditorM1Test, LookupFindsTheTopmostVisibleTaggedControl) {
  makeEditor();
  open();
  QObject* volume = parameterObject(panelOf(amp), "Vol");
  QObject* treble = parameterObject(panelOf(amp), "Tb");
  ASSERT_NE(volume, nullptr);
  ASSERT_NE(treble, nullptr);
  place(
      "import QtQuick 2.15\n"
      "Item { width: 1000; height: 700\n"
      // Two overlapping siblings: the later one is on top.
      "  Item { objectName: 'under'; x: 0; y: 0; width: 100; height: 100;"
      "    property QtObject param: volumeObject; property int automationParameter: 3 }\n"
      "  Item { objectName: 'over'; x: 50; y: 50; width: 100; height: 100;"
      "    property QtObject param: trebleObject; property int automationParameter: 7 }\n"
      // Only 'param': the rack menu.
      "  Item { x: 300; y: 0; width: 50; height: 50; property QtObject param: volumeObject }\n"
      // Inside an invisible panel: never found (over the browser column,
      // where the main window has no tagged controls).
      "  Item { visible: false; x: 200; y: 300; width: 100; height: 100\n"
      "    Item { width: 100; height: 100; property QtObject param: volumeObject;"
      "      property int automationParameter: 1 } }\n"
      // A 'param' holding another kind of object hides the control below.
      "  Item { x: 600; y: 0; width: 100; height: 100; property QtObject param: volumeObject;"
      "    property int automationParameter: 2 }\n"
      "  Item { x: 600; y: 0; width: 100; height: 100; property QtObject param: QtObject {}\n"
      "    property var automationParameter: 'two' }\n"
      "}",
      {{QStringLiteral("volumeObject"), volume}, {QStringLiteral("trebleObject"), treble}});
  VL::ORA::COMP::ParameterBase* vol = amp->audio()->findParameter("Vol");
  VL::ORA::COMP::ParameterBase* tb = amp->audio()->findParameter("Tb");

  struct Case {
    const char* what;
    QPointF point;
    VL::ORA::COMP::ParameterBase* parameter;
    int automation;
    bool controlMenu;
  };
  const Case cases[] = {
      {"the lower sibling alone", {20, 20}, vol, 3, true},
      {"the overlap: the later sibling", {75, 75}, tb, 7, true},
      {"param without automationParameter", {320, 20}, vol, -1, false},
      {"inside an invisible panel", {250, 350}, nullptr, -1, false},
      {"another object over a control", {650, 50}, nullptr, -1, false},
      {"nothing", {900, 650}, nullptr, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(editor->engineParameterAt(c.point), c.parameter);
    EXPECT_EQ(editor->automationParameterAt(c.point), c.automation);
    EXPECT_EQ(editor->showContextMenuAt(c.point, false, nullptr, false), c.controlMenu);
  }
  // The control menu was filled for each value of the top sibling.
  editor->showContextMenuAt(QPointF(75, 75), false, nullptr, false);
  EXPECT_EQ(editor->controlMenu()->parameter(), tb);
  EXPECT_EQ(editor->controlMenu()->automationLine()->text(), QStringLiteral("Host Automation ID: 8"));
}

// The trace: a snapshot once per tick after a change, with the rows, the
// tagged controls and the open menu's entries; nothing without the
// variable.
TEST_F(EditorM1Test, TheTraceWritesASnapshotPerChange) {
  ::unsetenv(vl::ampora::gui::EditorTrace::kVariable);
  EXPECT_EQ(vl::ampora::gui::EditorTrace::fromEnvironment(), nullptr);
  const QString path = dir.filePath(QStringLiteral("trace.txt"));
  ::setenv(vl::ampora::gui::EditorTrace::kVariable, path.toUtf8().constData(), 1);
  makeEditor();
  ::unsetenv(vl::ampora::gui::EditorTrace::kVariable);
  open();
  auto snapshots = [&] {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QStringList();
    QStringList blocks;
    for (const QString& block : QString::fromUtf8(file.readAll()).split(QStringLiteral("snapshot\t")))
      if (!block.isEmpty()) blocks << block;
    return blocks;
  };
  ASSERT_EQ(snapshots().size(), 1);
  EXPECT_TRUE(snapshots()[0].contains(QStringLiteral("row\t0\tAC30\t")));
  EXPECT_TRUE(snapshots()[0].contains(QStringLiteral("row\t1\tRurudozAzaruzuRur\t")));
  editor->tick();
  editor->tick();
  EXPECT_EQ(snapshots().size(), 1) << "nothing changed";

  place(
      "import QtQuick 2.15\nItem { x: 100; y: 200; width: 40; height: 40;"
      " property QtObject param: volumeObject; property int automationParameter: 4 }",
      {{QStringLiteral("volumeObject"), parameterObject(panelOf(amp), "Vol")}});
  editor->tick();
  ASSERT_EQ(snapshots().size(), 2);
  EXPECT_TRUE(snapshots()[1].contains(QStringLiteral("control\tAC30\tVol\t4\t120\t220\n")))
      << snapshots()[1].toStdString();

  editor->showContextMenuAt(kEmptySpot, false, nullptr, true);
  ASSERT_TRUE(editor->rackMenu()->popup()->isVisible());
  editor->tick();
  ASSERT_EQ(snapshots().size(), 3);
  EXPECT_TRUE(snapshots()[2].contains(QStringLiteral("entry\tAdd Component\t1\t0\t")));
  EXPECT_TRUE(snapshots()[2].contains(QStringLiteral("entry\tCut\t0\t0\t")));
  editor->rackMenu()->popup()->hide();
}

// Bad values: a non-numeric or fractional automation index, null roots and
// property names that no item has.
TEST(ControlLookup, BadValuesGiveNothing) {
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(
      "import QtQuick 2.15\nItem { width: 300; height: 100\n"
      "  Item { width: 100; height: 100; property var automationParameter: 'abc' }\n"
      "  Item { x: 100; width: 100; height: 100; property var automationParameter: 2.5 }\n"
      "  Item { x: 200; width: 100; height: 100; property var automationParameter: 4.0 }\n"
      "}",
      QUrl::fromLocalFile(QDir::temp().filePath(QStringLiteral("Bad.qml"))));
  std::unique_ptr<QObject> root(component.create());
  auto* item = qobject_cast<QQuickItem*>(root.get());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(vl::ampora::gui::automationParameterIn(item, {50, 50}), -1);
  EXPECT_EQ(vl::ampora::gui::automationParameterIn(item, {150, 50}), -1);
  EXPECT_EQ(vl::ampora::gui::automationParameterIn(item, {250, 50}), 4);
  EXPECT_EQ(vl::ampora::gui::automationParameterIn(nullptr, {50, 50}), -1);
  EXPECT_EQ(vl::ampora::gui::parameterObjectIn(item, {50, 50}), nullptr);
  EXPECT_EQ(vl::ampora::qt::engineParameterOf(nullptr), nullptr);
  EXPECT_EQ(vl::ampora::qt::engineParameterOf(item), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests<QApplication>(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                               ampora_test::QuickRendering::Software);
}
