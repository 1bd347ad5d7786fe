#include "ui/objects/shell/application_menu.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>

#include "app/clipboard.h"
#include "ui/objects/shell/keyboard_handler.h"

namespace vl::ampora::qt {

namespace {

// Whether the system clipboard holds rack components.
bool clipboardHoldsComponents() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  const QMimeData* data = clipboard->mimeData();
  return data != nullptr && data->hasFormat(QLatin1String(VL::ORA::APP::ComponentClipBoardFormat::kMimeType));
}

// A text-form shortcut in the platform's native notation.
QKeySequence literalKey(const char* text) {
  return QKeySequence::fromString(QLatin1String(text), QKeySequence::NativeText);
}

}  // namespace

QApplicationMenu::QApplicationMenu(QKeyboardHandler* keyboardHandler, PopupMenu* menu, Description undoDescription,
                                   Description redoDescription, SelectionTest hasSelection, bool standalone)
    : keyboardHandler_(keyboardHandler),
      menu_(menu != nullptr ? menu : new PopupMenu(nullptr)),
      standalone_(standalone),
      undoDescription_(std::move(undoDescription)),
      redoDescription_(std::move(redoDescription)),
      hasSelection_(std::move(hasSelection)) {
  buildMenus();
}

QApplicationMenu::~QApplicationMenu() = default;

QAction* QApplicationMenu::addMenuItem(QMenu* submenu, const ShortcutItem& item, void (QApplicationMenu::*signal)()) {
  QAction* action = submenu->addAction(item.text);
  if (!item.keySequence.isEmpty()) action->setShortcut(standalone_ ? item.keySequence : QKeySequence());
  action->setShortcutVisibleInContextMenu(standalone_);
  auto emitter = [this, signal] { emit(this->*signal)(); };
  connect(action, &QAction::triggered, this, emitter);
  if (!item.keySequence.isEmpty() && standalone_ && keyboardHandler_ != nullptr)
    keyboardHandler_->registerShortcut(item, emitter);
  return action;
}

void QApplicationMenu::buildMenus() {
  using H = QContextHelp;
  QMenu* file = menu_->addMenu(tr("File"));
  addMenuItem(file, {H::MenuNew, tr("New..."), QKeySequence(QKeySequence::New)}, &QApplicationMenu::newAction);
  addMenuItem(file, {H::MenuImport, tr("Import..."), QKeySequence()}, &QApplicationMenu::importAction);
  file->addSeparator();
  save_ = addMenuItem(file, {H::MenuSave, tr("Save"), QKeySequence(QKeySequence::Save)}, &QApplicationMenu::saveAction);
  addMenuItem(file, {H::MenuSaveAs, tr("Save As..."), literalKey("Ctrl+Shift+S")}, &QApplicationMenu::saveAsAction);
  file->addSeparator();
  addMenuItem(file, {H::MenuPreferences, tr("Preferences..."), literalKey("Ctrl+,")},
              &QApplicationMenu::showPreferences);

  QMenu* edit = menu_->addMenu(tr("Edit"));
  undo_ = addMenuItem(edit, {H::MenuUndo, tr("Undo"), QKeySequence(QKeySequence::Undo)}, &QApplicationMenu::undoAction);
  redo_ = addMenuItem(edit, {H::MenuRedo, tr("Redo"), literalKey("Ctrl+Y")}, &QApplicationMenu::redoAction);
  edit->addSeparator();
  cut_ = addMenuItem(edit, {H::MenuCut, tr("Cut"), QKeySequence(QKeySequence::Cut)}, &QApplicationMenu::cutAction);
  copy_ = addMenuItem(edit, {H::MenuCopy, tr("Copy"), QKeySequence(QKeySequence::Copy)}, &QApplicationMenu::copyAction);
  paste_ =
      addMenuItem(edit, {H::MenuPaste, tr("Paste"), QKeySequence(QKeySequence::Paste)}, &QApplicationMenu::pasteAction);
  edit->addSeparator();
  delete_ = addMenuItem(edit, {H::MenuDelete, tr("Delete"), QKeySequence(QKeySequence::Delete)},
                        &QApplicationMenu::deleteAction);
  edit->addSeparator();
  addMenuItem(edit, {H::MenuSelectAll, tr("Select All"), QKeySequence(QKeySequence::SelectAll)},
              &QApplicationMenu::selectAllAction);

  QMenu* help = menu_->addMenu(tr("Help"));
  addMenuItem(help, {H::MenuOpenManual, tr("Online Ampora Documentation"), QKeySequence()},
              &QApplicationMenu::openManual);
  addMenuItem(help, {H::MenuVisitKnowledgeBase, tr("Visit Online Knowledge Base"), QKeySequence()},
              &QApplicationMenu::openKnowledgeBase);
  help->addSeparator();
  addMenuItem(help, {H::MenuOpenWebsite, tr("Visit Ampora on the Web"), QKeySequence()},
              &QApplicationMenu::openWebPage);

  setSaveEnabled(false);
}

void QApplicationMenu::setSaveEnabled(bool enabled) {
  if (standalone_ && keyboardHandler_ != nullptr)
    keyboardHandler_->setShortcutEnabled(QKeySequence(QKeySequence::Save), enabled);
  save_->setEnabled(enabled);
}

void QApplicationMenu::refreshEditItems() {
  paste_->setEnabled(clipboardHoldsComponents());
  const bool selection = hasSelection_ && hasSelection_();
  cut_->setEnabled(selection);
  copy_->setEnabled(selection);
  delete_->setEnabled(selection);

  const std::string undoName = undoDescription_ ? undoDescription_() : std::string();
  if (!undoName.empty()) {
    undo_->setText(tr("Undo \"%1\"").arg(QString::fromUtf8(undoName.c_str())));
    undo_->setEnabled(true);
  } else {
    undo_->setText(tr("Undo"));
    undo_->setEnabled(false);
  }
  const std::string redoName = redoDescription_ ? redoDescription_() : std::string();
  if (!redoName.empty()) {
    redo_->setText(tr("Redo \"%1\"").arg(QString::fromUtf8(redoName.c_str())));
    redo_->setEnabled(true);
  } else {
    redo_->setText(tr("Redo"));
    redo_->setEnabled(false);
  }
}

void QApplicationMenu::showMenu() {
  refreshEditItems();
  // A menu without an editor window has no place to open.
  if (menu_->editorWindow() != nullptr) menu_->popup(QCursor::pos());
}

}  // namespace vl::ampora::qt
