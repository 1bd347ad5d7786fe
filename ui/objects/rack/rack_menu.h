#pragma once

// QRackMenu: the rack's context menu, opened by a right click on the empty
// rack or on a panel when no automatable control lies under the mouse. It
// carries out nothing itself: every entry emits a signal that the editor
// connects to the rack connector, the clipboard, undo and MIDI commands.
//
// The popup is built once by `initialise` (again: the old popup is deleted)
// and refreshed at every `showMenu`:
//
//   Add Component ▸ <category> ▸ <component>   (the types the editor offers)
//   Cut, Copy, Paste | Delete | Undo, Redo
//   Enable/Disable Automation, Clean up Automation List
//   Clear Preset MIDI Controls, Clear Global MIDI Controls
//   Save Global MIDI Controls as Default, Load Default Global MIDI Controls
//   MIDI Controls List ▸ (only while there are MIDI controls; information)
//
// Categories appear in the order of their keys, each only when it offers a
// component; "Hidden" never; "Legacy" last and only while the setting
// "ShowLegacyComponents" is on. In the standalone application the edit
// entries show their keys; in the plug-in none (the keyboard is the host's).
//
// The panel a showing refers to is held through a guarded pointer: a panel
// destroyed while the menu is open is never used (its entries then act as
// on the empty rack).
//
// User-interface thread only.

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/controls/popup_menu.h"
#include "ui/objects/panel/component_ui.h"

namespace VL::AB {
class EditorQt;
}

namespace vl::ampora::qt {

class QComponentUI;

class QRackMenu : public QObject {
  Q_OBJECT

 public:
  using PopupMenu = vl::halvex::audiocomponentscommon::QPopupMenu;
  // The name of the step Undo would revert (Redo repeat), UTF-8; empty
  // when there is none.
  using TextProvider = std::function<std::string()>;
  // The macros component's type: it has no automation switch of its own.
  static constexpr uint32_t kMacrosType = 153000;

  // One component type offered under "Add Component".
  struct ComponentEntry {
    uint32_t typeId = 0;
    std::string name;
    std::string category;
  };

  explicit QRackMenu(QObject* parent = nullptr);
  ~QRackMenu() override;

  // Builds the popup for the editor's window (`editor` may be null: a menu
  // that cannot open). `categories` in key order; `components` in the
  // registry's order, each filed under its category (one whose category
  // is not listed, or is "Hidden", is left out).
  void initialise(VL::AB::EditorQt* editor, bool standalone, const std::map<int32_t, std::string>& categories,
                  const std::vector<ComponentEntry>& components, TextProvider undoText, TextProvider redoText);

  // Refreshes the entries for a showing without opening the popup.
  void update(bool componentsSelected, bool hasMacroMidiControl, bool hasMacroGlobalMidiControl,
              vl::ampora::qt::QComponentUI* referenceComponent, const std::vector<std::string>& midiControlStrings);

  PopupMenu* popup() const { return popup_.get(); }
  QMenu* addComponentMenu() const { return addComponentMenu_; }
  QMenu* midiControlsListMenu() const { return midiControlsListMenu_; }
  QComponentUI* referenceComponent() const { return referenceComponent_.data(); }
  QAction* cutItem() const { return cutAction_; }
  QAction* copyItem() const { return copyAction_; }
  QAction* pasteItem() const { return pasteAction_; }
  QAction* deleteItem() const { return deleteAction_; }
  QAction* undoItem() const { return undoAction_; }
  QAction* redoItem() const { return redoAction_; }
  QAction* automationItem() const { return automationAction_; }
  QAction* cleanupAutomationItem() const { return cleanupAutomationAction_; }
  QAction* clearPresetMidiItem() const { return clearPresetMidiAction_; }
  QAction* clearGlobalMidiItem() const { return clearGlobalMidiAction_; }
  QAction* saveGlobalMidiItem() const { return saveGlobalMidiAction_; }
  QAction* loadGlobalMidiItem() const { return loadGlobalMidiAction_; }

 public slots:
  // update, then opens the popup at the mouse (non-modal). Nothing opens
  // before `initialise` or without an editor window.
  void showMenu(bool componentsSelected, bool hasMacroMidiControl, bool hasMacroGlobalMidiControl,
                vl::ampora::qt::QComponentUI* referenceComponent, const std::vector<std::string>& midiControlStrings);

 signals:
  void appendComponentAction(ulong componentId, vl::ampora::qt::QComponentUI* reference);
  void cutAction();
  void copyAction();
  void pasteAction();
  void deleteAction();
  void clearAllMidiControlsAction();
  void clearAllGlobalMidiControlsAction();
  void enableDisableAutomationAction(vl::ampora::qt::QComponentUI* reference);
  void cleanupAutomationAction();
  void saveGlobalControlsAction();
  void loadGlobalControlsAction();
  void undoAction();
  void redoAction();

 private:
  QAction* addEntry(const QString& text, const QKeySequence& key, void (QRackMenu::*signal)());

  std::unique_ptr<PopupMenu> popup_;
  QPointer<QComponentUI> referenceComponent_;
  QMenu* addComponentMenu_ = nullptr;
  QAction* legacyMenuAction_ = nullptr;
  std::map<std::string, QMenu*> categoryMenus_;
  QAction* cutAction_ = nullptr;
  QAction* copyAction_ = nullptr;
  QAction* pasteAction_ = nullptr;
  QAction* deleteAction_ = nullptr;
  QAction* undoAction_ = nullptr;
  QAction* redoAction_ = nullptr;
  QAction* automationAction_ = nullptr;
  QAction* cleanupAutomationAction_ = nullptr;
  QAction* clearPresetMidiAction_ = nullptr;
  QAction* clearGlobalMidiAction_ = nullptr;
  QAction* saveGlobalMidiAction_ = nullptr;
  QAction* loadGlobalMidiAction_ = nullptr;
  QMenu* midiControlsListMenu_ = nullptr;
  QActionGroup* midiControlsGroup_ = nullptr;
  TextProvider undoText_;
  TextProvider redoText_;
  bool standalone_ = false;
};

}  // namespace vl::ampora::qt
