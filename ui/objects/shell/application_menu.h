#pragma once

// The editor's main menu, opened from the title bar: File, Edit and Help.
// Every item emits one signal, which the editor connects to its commands
// (new rack, import, save, save as, preferences, undo, redo, the clipboard
// commands, select all, the manual, the knowledge base, the web page).
//
// In the standalone application the items carry keyboard shortcuts (the
// platform's standard keys, and "Ctrl+Shift+S" for Save As, "Ctrl+Y" for
// Redo and "Ctrl+," for Preferences); they are registered with the keyboard
// handler, so they work anywhere in the window, and their help entries get
// the shortcut in square brackets. In the plug-in the keyboard belongs to
// the host: no item shows a shortcut and none is registered.
//
// The items are built once. Showing the menu refreshes the Edit items: Paste
// is enabled only while the clipboard holds rack components
// ("application/x-aq6-rack-clipboard"), Cut, Copy and Delete only while a
// component is selected, and Undo and Redo name the step they would take
// ('Undo "Move Component"') or are disabled. Save is disabled at first; the
// editor enables it (and its shortcut) for a modified user preset.
//
// Built on the editor's widget popup menu, which it owns; the menu opens at
// the mouse only when it has an editor window.
//
// User-interface thread only.

#include <QAction>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>

#include "ui/controls/popup_menu.h"
#include "ui/objects/shell/context_help.h"

class QMenu;

namespace vl::ampora::qt {

class QKeyboardHandler;

class QApplicationMenu : public QObject {
  Q_OBJECT

 public:
  using PopupMenu = vl::halvex::audiocomponentscommon::QPopupMenu;
  // Names of the step Undo (Redo) would take, UTF-8; empty when none.
  using Description = std::function<std::string()>;
  // Whether a rack component is selected.
  using SelectionTest = std::function<bool()>;

  // `keyboardHandler` is not owned (may be null: nothing is registered);
  // `menu` is owned from now on (null: a menu without an editor window).
  QApplicationMenu(QKeyboardHandler* keyboardHandler, PopupMenu* menu, Description undoDescription,
                   Description redoDescription, SelectionTest hasSelection, bool standalone);
  ~QApplicationMenu() override;

  // Enables or disables Save and, in the standalone application, its
  // shortcut.
  void setSaveEnabled(bool enabled);
  // The Edit items as showMenu leaves them, without showing anything.
  void refreshEditItems();

  PopupMenu* menu() const { return menu_.get(); }
  bool standalone() const { return standalone_; }
  QAction* saveItem() const { return save_; }
  QAction* undoItem() const { return undo_; }
  QAction* redoItem() const { return redo_; }
  QAction* cutItem() const { return cut_; }
  QAction* copyItem() const { return copy_; }
  QAction* pasteItem() const { return paste_; }
  QAction* deleteItem() const { return delete_; }

 public slots:
  // Refreshes the Edit items and opens the menu at the mouse.
  void showMenu();

 signals:
  void showPreferences();
  void newAction();
  void importAction();
  void saveAction();
  void saveAsAction();
  void undoAction();
  void redoAction();
  void cutAction();
  void copyAction();
  void pasteAction();
  void deleteAction();
  void selectAllAction();
  void openManual();
  void openKnowledgeBase();
  void openWebPage();

 private:
  void buildMenus();
  // Adds the item to the submenu; its trigger (and in the standalone
  // application its shortcut) runs `emitter`.
  QAction* addMenuItem(QMenu* submenu, const ShortcutItem& item, void (QApplicationMenu::*signal)());

  QKeyboardHandler* keyboardHandler_;
  std::unique_ptr<PopupMenu> menu_;
  bool standalone_;
  Description undoDescription_;
  Description redoDescription_;
  SelectionTest hasSelection_;
  QAction* cut_ = nullptr;
  QAction* copy_ = nullptr;
  QAction* paste_ = nullptr;
  QAction* delete_ = nullptr;
  QAction* redo_ = nullptr;
  QAction* undo_ = nullptr;
  QAction* save_ = nullptr;
};

}  // namespace vl::ampora::qt
