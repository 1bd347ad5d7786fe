#pragma once

// The MIDI-learn menu of a rack command, opened by a right click on the
// rack header's previous-preset (command kind 3) and next-preset (kind 2)
// buttons: "Learn MIDI Control" arms MIDI learn for the command, "Clear MIDI
// Control" removes its assignment (one undo step "Clear MIDI Control"), and a
// disabled line shows the current assignment ("MIDI: <controller>") or "No
// MIDI Control". These texts are fixed and not translated.
//
// The commands' MIDI assignments are reached through CommandMidiTarget, which
// the rack document implements; the menu is given the target each time it
// is shown (none: learn and clear do nothing, the menu shows no assignment).
//
// Built once on the editor's widget popup menu; it opens only when it has an
// editor window.
//
// User-interface thread only.

#include <QAction>
#include <QObject>
#include <QPoint>

#include <memory>
#include <string>

#include "ui/controls/popup_menu.h"

namespace VL::AB {
class EditorQt;
}

namespace vl::ampora::qt {

// The MIDI assignments of the rack's commands.
class CommandMidiTarget {
 public:
  virtual ~CommandMidiTarget() = default;
  // The next incoming MIDI controller is assigned to the command.
  virtual void learnCommandMidiControl(int commandKind) = 0;
  // "MIDI: " and the controller's name; empty without an assignment.
  virtual std::string commandMidiControlText(int commandKind) const = 0;
  // Removes the command's assignment as the undo step "Clear MIDI Control".
  virtual void clearCommandMidiControl(int commandKind) = 0;
};

class QCommandMenu : public QObject {
  Q_OBJECT

 public:
  using PopupMenu = vl::halvex::audiocomponentscommon::QPopupMenu;
  static constexpr int kNextPresetCommand = 2;
  static constexpr int kPreviousPresetCommand = 3;

  // `editor` may be null (a menu without a window).
  explicit QCommandMenu(VL::AB::EditorQt* editor);
  ~QCommandMenu() override;

  // Takes the command and its target, refreshes the items and opens the
  // menu at `position` (global coordinates).
  void showMenu(int commandKind, CommandMidiTarget* target, const QPoint& position);

  PopupMenu* menu() const { return menu_.get(); }
  QAction* learnItem() const { return learnItem_; }
  QAction* clearItem() const { return clearItem_; }
  QAction* assignmentItem() const { return assignmentItem_; }
  int commandKind() const { return commandKind_; }

 private:
  std::unique_ptr<PopupMenu> menu_;
  QAction* learnItem_ = nullptr;
  QAction* clearItem_ = nullptr;
  QAction* assignmentItem_ = nullptr;
  CommandMidiTarget* target_ = nullptr;
  int commandKind_ = 8;
};

}  // namespace vl::ampora::qt
