#pragma once

// The editor's keyboard shortcuts (context property "qKeyboardHandler"):
// which key combination runs which action, whether each shortcut is enabled
// now, and the key sequence of each named command.
//
// The editor's event filter hands it every key press of the editor window
// that is not meant for a text input; a press it consumes reaches nobody
// else. It consumes nothing while `enabled` is false (the QML overlays
// switch it off while they are open) and nothing at all once it is passive
// (the plug-in: the keyboard belongs to the host). A registered key whose
// shortcut is disabled is consumed without running anything (the Save key
// while there is nothing to save); a key without an action is left to the
// window.
//
// A key press is one chord: the key code plus every keyboard modifier bit,
// the keypad modifier included, so keypad keys are shortcuts of their own.
// Registering replaces an earlier action of the same key sequence and an
// earlier sequence of the same name; nothing is ever unregistered.
//
// User-interface thread only; no locking.

#include <QKeySequence>
#include <QObject>
#include <QString>

#include <functional>
#include <map>

#include "ui/objects/shell/context_help.h"

class QKeyEvent;

namespace vl::ampora::qt {

class QKeyboardHandler : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

 public:
  using Action = std::function<void()>;

  // `contextHelp` (not owned, may be null) receives the help text of every
  // item registered with a help id.
  explicit QKeyboardHandler(QContextHelp* contextHelp, QObject* parent = nullptr);
  ~QKeyboardHandler() override;

  bool enabled() const { return enabled_; }
  bool passive() const { return passive_; }
  // From now on no key press is consumed (the plug-in).
  void setPassive() { passive_ = true; }

  // The action runs for the item's key sequence, whose shortcut is then
  // enabled; the item's text names that sequence; an item with a help id
  // other than NotUserVisible sets its help text. An item without a key
  // sequence only names and describes (no key can reach it).
  void registerShortcut(const ShortcutItem& item, Action action);
  // The enable flag of a key sequence (set also for one without an action).
  void setShortcutEnabled(const QKeySequence& sequence, bool enabled);
  bool isShortcutEnabled(const QKeySequence& sequence) const;
  // True when the press was consumed (see above). Null consumes nothing.
  bool handleKeyPress(const QKeyEvent* event);

  // The key sequence registered under the name, in the platform's native
  // text ("Ctrl+B"); empty for a name never registered.
  Q_INVOKABLE QString keySequenceString(const QString& name) const;

  // The registered sequences, for inspection.
  size_t shortcutCount() const { return actions_.size(); }
  QKeySequence sequenceOf(const QString& name) const;

 public slots:
  void setEnabled(bool enabled);

 signals:
  void enabledChanged();

 private:
  std::map<QKeySequence, Action> actions_;
  std::map<QKeySequence, bool> enabledFlags_;
  std::map<QString, QKeySequence> names_;
  QContextHelp* contextHelp_;
  bool enabled_ = true;
  bool passive_ = false;
};

}  // namespace vl::ampora::qt
