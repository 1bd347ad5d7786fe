// A panel with the control library in a shown window: a knob of the library
// bound to a VE Dor's parameter object and dragged with the mouse, host
// automation reaching the knob at the next poll, and the panel's preset
// menu shown as the editor's widget popup menu, whose items load presets.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QQuickWindow>
#include <QtTest/QTest>

#include <memory>
#include <string>
#include <vector>

#include "host/shell/editor_qml.h"
#include "support/qt_test_main.h"
#include "tests/ui/controls/controls_fixture.h"
#include "tests/ui/objects/panel_fixture.h"
#include "ui/controls/popup_menu.h"

namespace {

using ampora_test::PanelTest;
using controls_test::MessageLog;
using controls_test::Scene;
using vl::ampora::qt::QComponentUI;
using vl::ampora::qt::QFloatParameterUI;
using vl::halvex::audiocomponentscommon::QPopupMenu;

using Lines = std::vector<std::string>;

TEST_F(PanelTest, AKnobDragIsOneUndoStepAndAutomationReachesTheKnobAfterAPoll) {
  VL::ORA::COMP::AC30* amp = addVeDor();
  QComponentUI panel(amp);
  panel.addFloatParameter("Tb");
  panel.updateFromEngine();
  undo().clear();
  MessageLog messages;

  Scene scene(R"(KnobS { objectName: "knob"; x: 40; y: 60; param: panel.parameters["Tb"] })", 200, 150,
              {{QStringLiteral("panel"), QVariant::fromValue<QObject*>(&panel)}});
  ASSERT_TRUE(scene.ok()) << scene.error().toStdString();
  QQuickItem* knob = scene.item(QStringLiteral("knob"));
  ASSERT_NE(knob, nullptr);
  ASSERT_EQ(knob->property("param").value<QObject*>(), object<QFloatParameterUI>(panel, "Tb"));
  const float start = parameter(amp, "Tb").asFloat();
  ASSERT_FLOAT_EQ(start, 0.5f);

  // 20 pixels up, one pixel per move: ten steps of 1/200.
  const QPointF centre = scene.centreOf(knob);
  scene.press(centre);
  EXPECT_TRUE(panel.parameters().value("Tb").value<QObject*>()->property("touched").toBool());
  for (int dy = 1; dy <= 20; ++dy) scene.move(centre - QPointF(0, dy));
  EXPECT_EQ(undo().undoCount(), 0u) << "no step while the knob is held";
  scene.release(centre - QPointF(0, 20));
  EXPECT_NEAR(parameter(amp, "Tb").asFloat() - start, 0.05f, 1e-6f);
  EXPECT_EQ(undo().undoCount(), 1u);
  EXPECT_EQ(undo().undoName(), "Modify Treble");
  EXPECT_NEAR(knob->property("normalizedValue").toDouble(), 0.55, 1e-6);
  ASSERT_TRUE(stepBack());
  EXPECT_FLOAT_EQ(parameter(amp, "Tb").asFloat(), start) << "the one step restores the start";
  panel.updateFromEngine();
  EXPECT_NEAR(knob->property("normalizedValue").toDouble(), 0.5, 1e-6);

  // Host automation writes the engine; the knob shows it after one poll:
  // its position, the indicator's angle and, under the mouse, the text.
  parameter(amp, "Tb").setValue(0.8f, true);
  EXPECT_NEAR(knob->property("normalizedValue").toDouble(), 0.5, 1e-6) << "nothing before the poll";
  panel.updateFromEngine();
  EXPECT_NEAR(knob->property("normalizedValue").toDouble(), 0.8, 1e-6);
  EXPECT_NEAR(scene.find(QStringLiteral("indicator"))->property("rotation").toDouble(), 0.8 * 270 - 135 - 90, 1e-3);
  scene.move(centre);
  EXPECT_EQ(scene.read(QStringLiteral("label"), "text").toString().toStdString(), "8.00");
  EXPECT_EQ(undo().undoCount(), 0u) << "showing an engine change records nothing";
  EXPECT_EQ(messages.problems().toStdString(), "");
}

// An editor with a shown window of its own, without a host.
class TestEditor : public VL::AB::EditorQML {
 public:
  TestEditor() : EditorQML(nullptr) {
    auto* window = new QQuickWindow;
    window->resize(400, 300);
    window->setPosition(100, 80);
    setWindow(window);
    window->show();
    controls_test::spin(50);
  }
};

// A widget menu as lines: "-" for a separator, "[title]" for a submenu with
// its items indented, "*" before a checked item.
Lines linesOf(const QMenu& menu, const std::string& indent = "") {
  Lines out;
  for (QAction* action : menu.actions()) {
    if (action->isSeparator()) {
      out.push_back(indent + "-");
    } else if (action->menu() != nullptr) {
      out.push_back(indent + "[" + action->text().toStdString() + "]");
      for (std::string& line : linesOf(*action->menu(), indent + "  ")) out.push_back(std::move(line));
    } else {
      out.push_back(indent + (action->isChecked() ? "*" : "") + action->text().toStdString());
    }
  }
  return out;
}

QAction* actionNamed(const QMenu& menu, const QString& text) {
  for (QAction* action : menu.actions())
    if (action->text() == text) return action;
  return nullptr;
}

std::vector<QPopupMenu*> popupMenus() {
  std::vector<QPopupMenu*> found;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* menu = qobject_cast<QPopupMenu*>(widget)) found.push_back(menu);
  return found;
}

TEST_F(PanelTest, ThePresetMenuIsTheEditorsPopupMenuAndItsItemsLoadPresets) {
  VL::ORA::COMP::AC30* amp = addVeDor();
  QComponentUI panel(amp);
  ASSERT_EQ(panel.saveComponentPresetAs("Warm", "User"), QComponentUI::SaveComponentPresetError::NoError);
  parameter(amp, "Tb").setValue(0.9f);
  ASSERT_EQ(panel.saveComponentPresetAs("Rock & Roll", "User"), QComponentUI::SaveComponentPresetError::NoError);
  parameter(amp, "Tb").setValue(0.2f);
  ASSERT_EQ(panel.saveComponentPresetAs("Lead", "Stage & Studio"), QComponentUI::SaveComponentPresetError::NoError);
  MessageLog messages;
  TestEditor editor;

  const QPoint cursor = QCursor::pos();
  panel.showMenu(&editor);
  QPointer<QPopupMenu> first = qobject_cast<QPopupMenu*>(panel.presetMenu().popup());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->editorWindow(), editor.window());
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(first->geometry().adjusted(-2, -2, 2, 2).contains(cursor)) << "opened at the mouse cursor";
  EXPECT_EQ(linesOf(*first), (Lines{"Save", "Save As", "-", "[Stage && Studio]", "  *Lead", "[User]", "  Warm",
                                    "  Rock && Roll", "-", "*Lead"}));
  QDir().mkpath(QStringLiteral(AMPORA_BINARY_DIR "/test-output"));
  first->grab().save(QStringLiteral(AMPORA_BINARY_DIR "/test-output/preset_menu.png"));

  // The ampersands are shown, not taken as mnemonics.
  QMenu* user = actionNamed(*first, "User")->menu();
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(actionNamed(*user, "Rock && Roll")->iconText().toStdString(), "Rock & Roll");
  EXPECT_EQ(actionNamed(*first, "Stage && Studio")->iconText().toStdString(), "Stage & Studio");

  // A preset of a submenu loads.
  actionNamed(*user, "Warm")->trigger();
  EXPECT_EQ(panel.presetName().toStdString(), "Warm");
  EXPECT_EQ(panel.presetBankName().toStdString(), "User");
  EXPECT_FLOAT_EQ(parameter(amp, "Tb").asFloat(), 0.5f);

  // The next showing replaces the popup, with the current bank at the top,
  // and a click on an item loads it.
  panel.showMenu(&editor);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  ASSERT_EQ(popupMenus().size(), 1u);
  QPopupMenu* second = popupMenus().front();
  EXPECT_EQ(second, panel.presetMenu().popup());
  EXPECT_EQ(linesOf(*second), (Lines{"Save", "Save As", "-", "[Stage && Studio]", "  Lead", "[User]", "  *Warm",
                                     "  Rock && Roll", "-", "*Warm", "Rock && Roll"}));
  const auto& shown = panel.presetMenu().shownMenu();
  ASSERT_EQ(shown.size(), 8u);
  EXPECT_EQ(shown.back().presetName.toStdString(), "Rock & Roll");
  ASSERT_TRUE(second->isVisible());
  QAction* rock = second->actions().back();
  QTest::mouseClick(second, Qt::LeftButton, Qt::NoModifier, second->actionGeometry(rock).center());
  EXPECT_EQ(panel.presetName().toStdString(), "Rock & Roll");
  EXPECT_FLOAT_EQ(parameter(amp, "Tb").asFloat(), 0.9f);
  EXPECT_FALSE(second->isVisible()) << "the menu closes on a choice";

  // "Save As" asks QML for its overlay.
  QSignalSpy overlay(&panel, &QComponentUI::showComponentPresetSaveAsOverlay);
  actionNamed(*second, "Save As")->trigger();
  EXPECT_EQ(overlay.count(), 1);
  EXPECT_EQ(messages.problems().toStdString(), "");
}

TEST_F(PanelTest, ThePresetMenuMakesNoPopupWithoutAnEditorWindow) {
  VL::ORA::COMP::AC30* amp = addVeDor();
  QComponentUI panel(amp);
  QObject notAnEditor;
  struct Windowless : VL::AB::EditorQML {
    Windowless() : EditorQML(nullptr) {}
  } windowless;
  for (QObject* editor : {static_cast<QObject*>(nullptr), &notAnEditor, static_cast<QObject*>(&windowless)}) {
    panel.showMenu(editor);
    EXPECT_EQ(panel.presetMenu().popup(), nullptr);
    EXPECT_FALSE(panel.presetMenu().shownMenu().empty()) << "the content is still built";
  }
  EXPECT_TRUE(popupMenus().empty());
}

}  // namespace

int main(int argc, char** argv) {
  controls_test::registerControlLibrary();
  return ampora_test::runQtTests<QApplication>(argc, argv, ampora_test::QtTestScreen::X11WhenAvailable,
                                               ampora_test::QuickRendering::Default);
}
