#include "ui/objects/shell/keyboard_handler.h"

#include <QKeyEvent>
#include <QQmlEngine>

namespace vl::ampora::qt {

QKeyboardHandler::QKeyboardHandler(QContextHelp* contextHelp, QObject* parent)
    : QObject(parent), contextHelp_(contextHelp) {
  QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

QKeyboardHandler::~QKeyboardHandler() = default;

void QKeyboardHandler::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  emit enabledChanged();
}

void QKeyboardHandler::registerShortcut(const ShortcutItem& item, Action action) {
  if (!item.keySequence.isEmpty()) {
    actions_[item.keySequence] = std::move(action);
    enabledFlags_[item.keySequence] = true;
  }
  names_[item.text] = item.keySequence;
  if (item.helpId != QContextHelp::NotUserVisible && contextHelp_ != nullptr) contextHelp_->setHelpText(item);
}

void QKeyboardHandler::setShortcutEnabled(const QKeySequence& sequence, bool enabled) {
  enabledFlags_[sequence] = enabled;
}

bool QKeyboardHandler::isShortcutEnabled(const QKeySequence& sequence) const {
  const auto found = enabledFlags_.find(sequence);
  return found != enabledFlags_.end() && found->second;
}

bool QKeyboardHandler::handleKeyPress(const QKeyEvent* event) {
  if (!enabled_ || passive_ || event == nullptr) return false;
  const int key = event->key();
  // Unknown keys have no chord of their own.
  if (key == 0 || key == Qt::Key_unknown) return false;
  const QKeySequence chord(key + int(event->modifiers()));
  const auto found = actions_.find(chord);
  if (found == actions_.end()) return false;
  // A copy: the action may register shortcuts itself.
  const Action action = found->second;
  if (isShortcutEnabled(chord) && action) action();
  return true;
}

QKeySequence QKeyboardHandler::sequenceOf(const QString& name) const {
  const auto found = names_.find(name);
  return found != names_.end() ? found->second : QKeySequence();
}

QString QKeyboardHandler::keySequenceString(const QString& name) const {
  return sequenceOf(name).toString(QKeySequence::NativeText);
}

}  // namespace vl::ampora::qt
