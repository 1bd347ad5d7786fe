#pragma once

// vl::ampora::qt::QControlMenu: the context menu of one parameter control
// (not the control library's value menu of the same class name). It learns
// or clears a MIDI controller for the parameter, removes the modulation
// sources that drive it and shows two information lines, the host
// automation number and the MIDI assignment:
//
//   [Toggle Knob/Button Mode |]  [<Enable|Disable> Hold Mode |]
//   Learn MIDI Control | Clear MIDI Control, [Clear Modifiers] |
//   Host Automation ID: <index + 1>, MIDI: <controller> / No MIDI Control
//
// The editor keeps one built with the standard set (no mode toggle, with
// "Clear Modifiers", no hold item); the macro controls build theirs with
// the other flags. The fixed technical texts are not translated.
//
// The parameter is given as its parameter object (a float, bool or int
// parameter object of a panel) and held through a guarded pointer: when
// the object or its engine parameter goes while the menu is open, the
// entries do nothing. The MIDI assignments are the rack document's
// controller database's; the modulation connections its modulation
// database's.
//
// User-interface thread only.

#include <QAction>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <memory>

#include "ui/controls/popup_menu.h"

namespace VL::AB {
class EditorQt;
}

namespace VL::ORA::COMP {
class ParameterBase;
}

namespace VL::ORA::DB {
class MacroControl;
class MacroControlDatabase;
}  // namespace VL::ORA::DB

namespace vl::ampora::qt {

// The engine parameter behind a parameter object: a QFloatParameterUI, a
// QBoolParameterUI or a QIntParameterUI (tried in this order). Null for
// any other object, for null, and once the engine parameter is gone.
VL::ORA::COMP::ParameterBase* engineParameterOf(QObject* parameterObject);

// The rack document's controller database that holds the parameter's MIDI
// assignments; null without a document.
VL::ORA::DB::MacroControlDatabase* controllerDatabaseOf(const VL::ORA::COMP::ParameterBase& parameter);

// The rack's macro control of a macro parameter: its identifier holds
// "MCR" followed by the control's number from 1. Null for other
// parameters and for a number without a control.
VL::ORA::DB::MacroControl* macroControlOf(const VL::ORA::COMP::ParameterBase& parameter);

class QControlMenu : public QObject {
  Q_OBJECT

 public:
  using PopupMenu = vl::halvex::audiocomponentscommon::QPopupMenu;

  // Without an editor: every member stays null until buildMenu.
  QControlMenu();
  // Builds the standard menu for the editor's window.
  explicit QControlMenu(VL::AB::EditorQt* editor);
  ~QControlMenu() override;

  // Builds the items (the previous popup is deleted).
  void buildMenu(VL::AB::EditorQt* editor, bool withModeToggle, bool withClearModifiers, bool withHoldItem);

  // Fills the items for the parameter object without opening the menu.
  void fillForParameter(int automationIndex, QObject* parameterObject);
  // fillForParameter, then opens the menu at `position` (screen
  // coordinates) when there is an editor window. Nothing before buildMenu.
  void updateForParameter(int automationIndex, QObject* parameterObject, const QPoint& position);

  // The parameter of the last showing; null once it went.
  VL::ORA::COMP::ParameterBase* parameter() const;
  PopupMenu* popupMenu() const { return popupMenu_.get(); }
  QAction* learnItem() const { return learnAction_; }
  QAction* clearMidiItem() const { return clearMidiAction_; }
  QAction* clearModifiersItem() const { return clearModifiersAction_; }
  QAction* holdModeItem() const { return holdModeAction_; }
  QAction* automationLine() const { return automationLine_; }
  QAction* midiLine() const { return midiLine_; }

 signals:
  void toggleMacroControlMode();
  void macroControlHoldModeChanged();

 private:
  void learn();
  void clearMidi();
  void clearModifiers();
  void toggleHoldMode();

  std::unique_ptr<PopupMenu> popupMenu_;
  QAction* holdModeAction_ = nullptr;
  QAction* learnAction_ = nullptr;
  QAction* clearMidiAction_ = nullptr;
  QAction* clearModifiersAction_ = nullptr;
  QAction* automationLine_ = nullptr;
  QAction* midiLine_ = nullptr;
  QPointer<QObject> parameterObject_;
};

}  // namespace vl::ampora::qt
