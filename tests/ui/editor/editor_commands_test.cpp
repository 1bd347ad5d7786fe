// The editor's reactions to its menus, dialogs and the document's notices,
// over the M1 rack (offscreen).

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QUrl>

#include <string>
#include <vector>

#include "rack/component/component_audio_base.h"
#include "rack/component/parameter.h"
#include "rack/database/sound_database.h"
#include "rack/database/ui_database.h"
#include "support/qt_test_main.h"
#include "tests/ui/editor/editor_fixture.h"
#include "ui/editor/editor_commands.h"
#include "ui/objects/rack/rack_header.h"
#include "ui/objects/shell/app_info.h"
#include "ui/objects/shell/application_menu.h"
#include "ui/objects/shell/message_box.h"
#include "ui/objects/shell/preferences.h"
#include "ui/objects/shell/title_bar.h"
#include "ui/objects/shell/visible_overlay.h"

namespace {

using ampora_test::EditorM1Test;
using vl::ampora::qt::QMessageBoxViewModel;
using vl::ampora::qt::QVisibleOverlay;

QStringList buttonTexts(const QMessageBoxViewModel& box) {
  QStringList out;
  for (const auto& button : box.buttonList()) out << button.text();
  return out;
}

// Presses the box's button with the text.
void press(const QMessageBoxViewModel& box, const QString& text) {
  for (const auto& button : box.buttonList())
    if (button.text() == text) button.triggerAction();
}

TEST_F(EditorM1Test, AConflictingAssignmentRunsOnlyAfterYes) {
  makeEditor();
  VL::ORA::COMP::ParameterBase* volume = amp->audio()->findParameter("Vol");
  VL::ORA::COMP::ParameterBase* treble = amp->audio()->findParameter("Tb");
  QMessageBoxViewModel& box = *editor->messageBoxViewModel();
  QSignalSpy shown(&box, &QMessageBoxViewModel::updated);

  // No conflict: at once, no question.
  editor->assignControllerChecked(int(cc(20)), volume, 8);
  EXPECT_NE(controls().findMidiAssignmentForParameter(volume), nullptr);
  EXPECT_EQ(shown.count(), 0);

  // CC 20 is taken: the database's question, "NO" then "YES".
  editor->assignControllerChecked(int(cc(20)), treble, 8);
  ASSERT_EQ(shown.count(), 1);
  EXPECT_TRUE(box.text().startsWith(QStringLiteral("CC # 20 already assigned to "))) << box.text().toStdString();
  EXPECT_TRUE(box.text().endsWith(QStringLiteral(".\nChange assignment?")));
  EXPECT_EQ(buttonTexts(box), QStringList({QStringLiteral("NO"), QStringLiteral("YES")}));
  EXPECT_EQ(editor->visibleOverlay()->confirmationOverlay(), QVisibleOverlay::ConfirmationOverlay::MessageBoxOverlay);
  press(box, QStringLiteral("NO"));
  EXPECT_EQ(controls().findMidiAssignmentForParameter(treble), nullptr);
  press(box, QStringLiteral("YES"));
  ASSERT_NE(controls().findMidiAssignmentForParameter(treble), nullptr);
  EXPECT_EQ(controls().findMidiAssignmentForParameter(treble)->control()->eventCode(), int32_t(cc(20)));

  // A parameter assignment without a parameter asks nothing and assigns
  // nothing; a YES for a parameter that went assigns nothing.
  const int boxes = shown.count();
  editor->assignControllerChecked(int(cc(30)), nullptr, 8);
  EXPECT_EQ(shown.count(), boxes);
  std::unique_ptr<VL::ORA::COMP::Component> loose =
      database()->componentsDatabase()->createComponent(VL::ORA::COMP::AC30::kTypeId);
  editor->assignControllerChecked(int(cc(20)), loose->audio()->findParameter("Vol"), 8);
  ASSERT_EQ(shown.count(), boxes + 1);
  press(box, QStringLiteral("YES"));
  EXPECT_EQ(controls().findMidiAssignmentForParameter(treble)->control()->eventCode(), int32_t(cc(20)));
}

TEST_F(EditorM1Test, SavingAFactoryPresetAsksOnlyInSoundDesignMode) {
  makeEditor();
  int saves = 0;
  editor->setCurrentPresetSaver([&] { ++saves; });
  QMessageBoxViewModel& box = *editor->messageBoxViewModel();
  QSignalSpy shown(&box, &QMessageBoxViewModel::updated);
  editor->rackHeader()->updatePresetInfo({QStringLiteral("Factory Crunch"), true});

  emit editor->rackHeader()->saveCurrentPreset();
  EXPECT_EQ(saves, 1) << "outside sound design mode: at once";
  EXPECT_EQ(shown.count(), 0);

  editor->toggleSoundDesignMode();
  emit editor->rackHeader()->saveCurrentPreset();
  ASSERT_EQ(shown.count(), 1);
  EXPECT_EQ(box.text(), QStringLiteral("\tWARNING!\nThis will overwrite the existing factory preset!\n\tProceed?"));
  EXPECT_TRUE(box.title().isEmpty());
  press(box, QStringLiteral("NO"));
  EXPECT_EQ(saves, 1);
  press(box, QStringLiteral("YES"));
  EXPECT_EQ(saves, 2);

  // A user preset in sound design mode: at once.
  editor->rackHeader()->updatePresetInfo({QStringLiteral("Mine"), false});
  editor->saveCurrentPresetChecked();
  EXPECT_EQ(saves, 3);
  // The application menu's Save saves at once.
  emit editor->applicationMenu()->saveAction();
  EXPECT_EQ(saves, 4);
}

TEST_F(EditorM1Test, SoundDesignModeToggledTwiceRestoresEveryFlag) {
  makeEditor();
  QSignalSpy factory(editor->preferences(), &vl::ampora::qt::QPreferences::autoSaveAsFactoryPresetChanged);
  QSignalSpy design(editor->appInfo(), &vl::ampora::qt::QAppInfoViewModel::isSoundDesignModeChanged);
  editor->toggleSoundDesignMode();
  EXPECT_TRUE(editor->soundDesignMode());
  EXPECT_TRUE(editor->preferences()->shouldAutoSavePresetsAsFactory());
  EXPECT_TRUE(editor->appInfo()->isSoundDesignMode());
  EXPECT_EQ(editor->statusText(), QStringLiteral("Sound design mode enabled"));
  EXPECT_EQ(editor->visibleOverlay()->statusOverlay(), QVisibleOverlay::StatusOverlay::StatusOverlay);
  editor->toggleSoundDesignMode();
  EXPECT_FALSE(editor->soundDesignMode());
  EXPECT_FALSE(editor->preferences()->shouldAutoSavePresetsAsFactory());
  EXPECT_FALSE(editor->appInfo()->isSoundDesignMode());
  EXPECT_EQ(editor->statusText(), QStringLiteral("Sound design mode disabled"));
  EXPECT_EQ(factory.count(), 2);
  EXPECT_EQ(design.count(), 2);
}

TEST_F(EditorM1Test, ThePowerButtonSwitchesByTheRackState) {
  makeEditor();
  VL::ORA::DB::SoundDatabase& s = *sound();
  struct Case {
    int32_t before;
    int32_t after;
  };
  for (const Case c : {Case{1, 0}, Case{0, 1}, Case{2, 1}}) {
    SCOPED_TRACE(c.before);
    s.setRunState(c.before);
    ASSERT_EQ(s.state(), c.before);
    emit editor->titleBar()->powerButtonClicked();
    EXPECT_EQ(s.state(), c.after);
  }
  // No rack processing (3): nothing changes.
  s.setRunState(3);
  const int32_t before = s.state();
  editor->onPowerButtonClicked();
  EXPECT_EQ(s.state(), before);
}

TEST_F(EditorM1Test, NewClearsTheRackBeforeTheSaveAsOverlayOpens) {
  makeEditor();
  ASSERT_GT(rack().userComponentCount(), 0);
  int32_t componentsWhenOpened = -1;
  QObject::connect(editor->visibleOverlay(), &QVisibleOverlay::dialogOverlayChanged, editor.get(),
                   [&] { componentsWhenOpened = rack().userComponentCount(); });
  emit editor->applicationMenu()->newAction();
  EXPECT_EQ(componentsWhenOpened, 0);
  EXPECT_EQ(editor->visibleOverlay()->dialogOverlay(), QVisibleOverlay::DialogOverlay::RackPresetSaveNewAs);
  // One step: undoing it brings the rack back.
  EXPECT_EQ(editor->undoCommandName(), "Clear Rack");
  editor->undoLastCommand();
  EXPECT_GT(rack().userComponentCount(), 0);
}

TEST_F(EditorM1Test, ImportProgressIsPublishedInSteps) {
  makeEditor();
  QSignalSpy progress(editor.get(), &vl::ampora::gui::AmporaEditor::importProgressChanged);
  editor->onImportProgress(0, 0.4999f);
  EXPECT_FLOAT_EQ(editor->importProgress(), 0.5f);
  EXPECT_EQ(editor->statusText(), QStringLiteral("Importing rack presets ..."));
  EXPECT_EQ(editor->visibleOverlay()->statusOverlay(), QVisibleOverlay::StatusOverlay::BrowserScanningStatusOverlay);
  EXPECT_EQ(progress.count(), 1);
  editor->onImportProgress(1, 0.5001f);
  EXPECT_EQ(progress.count(), 1) << "an equal value emits nothing";
  EXPECT_EQ(editor->statusText(), QStringLiteral("Importing component presets ..."));
  editor->onImportProgress(2, 1.0f);
  EXPECT_FLOAT_EQ(editor->importProgress(), 1.0f);
  EXPECT_EQ(editor->statusText(), QStringLiteral("Import complete"));
  EXPECT_EQ(editor->visibleOverlay()->statusOverlay(),
            QVisibleOverlay::StatusOverlay::BrowserScanningStatusCompleteOverlay);
  // Bad values change nothing they should not.
  editor->onImportProgress(7, std::nanf(""));
  EXPECT_FLOAT_EQ(editor->importProgress(), 1.0f);
  editor->onImportProgress(2, 5.0f);
  EXPECT_FLOAT_EQ(editor->importProgress(), 1.0f);
}

TEST_F(EditorM1Test, MessagesNoticesAndHelpPages) {
  makeEditor();
  QMessageBoxViewModel& box = *editor->messageBoxViewModel();
  QSignalSpy shown(&box, &QMessageBoxViewModel::updated);
  QSignalSpy overlay(editor->visibleOverlay(), &QVisibleOverlay::confirmationOverlayChanged);

  editor->showMessage(QString());
  EXPECT_EQ(shown.count(), 0) << "an empty text shows nothing";
  editor->showMessage(QStringLiteral("First"));
  editor->showMessage(QStringLiteral("Second"));
  EXPECT_EQ(shown.count(), 2);
  EXPECT_EQ(box.text(), QStringLiteral("Second"));
  EXPECT_EQ(buttonTexts(box), QStringList({QStringLiteral("OK")}));
  EXPECT_EQ(overlay.count(), 1) << "the overlay opens once while a box is shown";

  // The document's messages come with their titles.
  database()->uiDatabase()->postMessage("The file is damaged.", "Loading");
  EXPECT_EQ(box.title(), QStringLiteral("Loading"));
  EXPECT_EQ(box.text(), QStringLiteral("The file is damaged."));

  // The library reset and the global controls' confirmation.
  emit editor->preferences()->resetLibraryTriggered();
  EXPECT_EQ(box.text(), QStringLiteral("You need to restart Ampora now to complete resetting the library."));
  editor->confirmLoadGlobalControls();
  EXPECT_EQ(box.text(),
            QStringLiteral("This will replace all MIDI controls and Macro assignments.\nDo you wish to continue?"));
  EXPECT_EQ(buttonTexts(box), QStringList({QStringLiteral("NO"), QStringLiteral("YES")}));

  // Help pages: a configured address opens, none is reported.
  std::vector<QUrl> opened;
  editor->setUrlOpener([&](const QUrl& url) {
    opened.push_back(url);
    return true;
  });
  emit editor->applicationMenu()->openManual();
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(box.text(), QStringLiteral("No web address is configured."));
  ASSERT_TRUE(VL::GP::registryWriteString(vl::ampora::gui::kManualUrlValue, "https://example.org/manual"));
  emit editor->applicationMenu()->openManual();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.org/manual")));
  ASSERT_TRUE(VL::GP::registryWriteString(vl::ampora::gui::kProductPageUrlValue, "not a url at all::"));
  emit editor->applicationMenu()->openWebPage();
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(EditorM1Test, UndoWaitsForOpenGesturesAndTheClipboardCommandsEdit) {
  makeEditor();
  open();
  vl::ampora::qt::QApplicationMenu& menu = *editor->applicationMenu();
  const int32_t before = rack().userComponentCount();
  emit menu.selectAllAction();
  emit menu.copyAction();
  emit menu.pasteAction();
  EXPECT_EQ(rack().userComponentCount(), before * 2);
  EXPECT_EQ(editor->undoCommandName(), "Paste Components");

  // While a knob is held, undo and redo do nothing.
  QObject* volume = panelOf(amp)->parameters().value(QStringLiteral("Vol")).value<QObject*>();
  ASSERT_TRUE(volume->setProperty("touched", true));
  emit menu.undoAction();
  EXPECT_EQ(rack().userComponentCount(), before * 2);
  ASSERT_TRUE(volume->setProperty("touched", false));
  emit menu.undoAction();
  EXPECT_EQ(rack().userComponentCount(), before);
  emit menu.redoAction();
  EXPECT_EQ(rack().userComponentCount(), before * 2);

  emit menu.selectAllAction();
  emit menu.deleteAction();
  EXPECT_EQ(rack().userComponentCount(), 0);
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests<QApplication>(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                               ampora_test::QuickRendering::Software);
}
