#include "ui/editor/editor_keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMetaObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstring>

#include "platform/registry.h"
#include "ui/editor/ampora_editor.h"
#include "ui/objects/shell/context_help.h"
#include "ui/objects/shell/dimensions.h"
#include "ui/objects/shell/keyboard_handler.h"

namespace vl::ampora::gui {

using vl::ampora::qt::QContextHelp;
using vl::ampora::qt::ShortcutItem;

void AmporaEditor::setupKeyboardShortcuts() {
  vl::ampora::qt::QKeyboardHandler& keys = *keyboardHandler_;
  if (!standalone_) keys.setPassive();
  auto item = [](int helpId, const char* name, QKeySequence sequence) {
    return ShortcutItem{helpId, QString::fromLatin1(name), std::move(sequence)};
  };
  keys.registerShortcut(
      item(QContextHelp::BrowserShowHideInfoPane, "Show / Hide Info Pane", QKeySequence(Qt::Key_I)), [this] {
        // The browser's info pane comes with the preset browser.
        QObject* browser = nullptr;
        if (engine() != nullptr)
          browser = engine()->rootContext()->contextProperty(QStringLiteral("qBrowserModel")).value<QObject*>();
        if (browser == nullptr) return;
        const bool visible = browser->property("rackPresetInfoVisible").toBool();
        QMetaObject::invokeMethod(browser, "showRackPresetInfo", Q_ARG(bool, !visible));
      });
  keys.registerShortcut(item(QContextHelp::BrowserShowHide, "Show / Hide Browser", QKeySequence(Qt::CTRL | Qt::Key_B)),
                        [this] { dimensions_->setBrowserVisible(!dimensions_->browserVisible()); });
  auto larger = [this] { dimensions_->stepViewScale(true); };
  auto smaller = [this] { dimensions_->stepViewScale(false); };
  keys.registerShortcut(item(0, "Increase View Size", QKeySequence(Qt::CTRL | Qt::Key_Equal)), larger);
  keys.registerShortcut(item(0, "Decrease View Size", QKeySequence(Qt::CTRL | Qt::Key_Minus)), smaller);
  keys.registerShortcut(item(0, "Increase View Size (shift)", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)),
                        larger);
  keys.registerShortcut(item(0, "Decrease View Size (shift)", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Underscore)),
                        smaller);
  keys.registerShortcut(
      item(0, "Increase View Size (keypad)", QKeySequence(Qt::CTRL | Qt::KeypadModifier | Qt::Key_Plus)), larger);
  keys.registerShortcut(
      item(0, "Decrease View Size (keypad)", QKeySequence(Qt::CTRL | Qt::KeypadModifier | Qt::Key_Minus)), smaller);
  if (VL::GP::featureSwitch(kSoundDesignDeveloperSwitch))
    keys.registerShortcut(item(0, "Toggle Sound Design Mode", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F8)),
                          [this] { toggleSoundDesignMode(); });
}

bool AmporaEditor::isTextInputItem(const QObject* item) {
  if (item == nullptr) return false;
  for (const char* name : {"QQuickTextInput", "QQuickTextEdit"})
    for (const QMetaObject* meta = item->metaObject(); meta != nullptr; meta = meta->superClass())
      if (std::strcmp(meta->className(), name) == 0) return true;
  return false;
}

void AmporaEditor::setupKeyRouting() {
  QQuickWindow* window = quickWindow();
  if (window == nullptr) return;
  window->installEventFilter(this);
  if (standalone_) {
    setKeyboardGrabEnabled(true);
    return;
  }
  connect(window, &QQuickWindow::activeFocusItemChanged, this, &AmporaEditor::onFocusItemChanged);
  onFocusItemChanged();
}

void AmporaEditor::onFocusItemChanged() {
  QQuickWindow* window = quickWindow();
  const bool text = window != nullptr && isTextInputItem(window->activeFocusItem());
  if (text != keyboardGrabEnabled()) setKeyboardGrabEnabled(text);
}

bool AmporaEditor::eventFilter(QObject* watched, QEvent* event) {
  QQuickWindow* window = quickWindow();
  if (event != nullptr && event->type() == QEvent::KeyPress && watched == window && window != nullptr &&
      !isTextInputItem(window->activeFocusItem()) && keyboardHandler_ &&
      keyboardHandler_->handleKeyPress(static_cast<QKeyEvent*>(event)))
    return true;
  if (window != nullptr && watched != nullptr) return window->eventFilter(watched, event);
  return EditorQML::eventFilter(watched, event);
}

}  // namespace vl::ampora::gui
