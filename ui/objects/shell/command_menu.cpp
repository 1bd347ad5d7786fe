#include "ui/objects/shell/command_menu.h"

namespace vl::ampora::qt {

QCommandMenu::QCommandMenu(VL::AB::EditorQt* editor) : menu_(std::make_unique<PopupMenu>(editor)) {
  learnItem_ = menu_->addAction(QStringLiteral("Learn MIDI Control"));
  connect(learnItem_, &QAction::triggered, this, [this] {
    if (target_ != nullptr) target_->learnCommandMidiControl(commandKind_);
  });
  menu_->addSeparator();
  clearItem_ = menu_->addAction(QStringLiteral("Clear MIDI Control"));
  connect(clearItem_, &QAction::triggered, this, [this] {
    if (target_ != nullptr) target_->clearCommandMidiControl(commandKind_);
  });
  menu_->addSeparator();
  assignmentItem_ = menu_->addAction(QString());
  assignmentItem_->setCheckable(false);
  assignmentItem_->setEnabled(false);
}

QCommandMenu::~QCommandMenu() = default;

void QCommandMenu::showMenu(int commandKind, CommandMidiTarget* target, const QPoint& position) {
  target_ = target;
  commandKind_ = commandKind;
  const std::string text = target != nullptr ? target->commandMidiControlText(commandKind) : std::string();
  clearItem_->setEnabled(!text.empty());
  assignmentItem_->setText(text.empty() ? QStringLiteral("No MIDI Control") : QString::fromUtf8(text.c_str()));
  if (menu_->editorWindow() != nullptr) menu_->popup(position);
}

}  // namespace vl::ampora::qt
