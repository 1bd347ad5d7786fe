#include "ui/objects/rack/rack_menu.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMimeData>

#include "app/clipboard.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/database/components_database.h"
#include "rack/database/ui_database.h"
#include "ui/objects/panel/component_ui.h"

namespace vl::ampora::qt {

namespace {

constexpr const char* kHiddenCategory = "Hidden";
constexpr const char* kLegacyCategory = VL::ORA::DB::kLegacyCategoryName;

bool clipboardHoldsComponents() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  const QMimeData* data = clipboard->mimeData();
  return data != nullptr && data->hasFormat(QLatin1String(VL::ORA::APP::ComponentClipBoardFormat::kMimeType));
}

}  // namespace

QRackMenu::QRackMenu(QObject* parent) : QObject(parent) {}

QRackMenu::~QRackMenu() = default;

QAction* QRackMenu::addEntry(const QString& text, const QKeySequence& key, void (QRackMenu::*signal)()) {
  QAction* action = popup_->addAction(text);
  if (standalone_ && !key.isEmpty()) {
    action->setShortcut(key);
    action->setShortcutVisibleInContextMenu(true);
  }
  connect(action, &QAction::triggered, this, [this, signal] { emit(this->*signal)(); });
  return action;
}

void QRackMenu::initialise(VL::AB::EditorQt* editor, bool standalone, const std::map<int32_t, std::string>& categories,
                           const std::vector<ComponentEntry>& components, TextProvider undoText,
                           TextProvider redoText) {
  standalone_ = standalone;
  undoText_ = std::move(undoText);
  redoText_ = std::move(redoText);
  // The old popup owns its submenus and actions; the group is ours.
  delete midiControlsGroup_;
  midiControlsGroup_ = nullptr;
  midiControlsListMenu_ = nullptr;
  legacyMenuAction_ = nullptr;
  categoryMenus_.clear();
  popup_ = std::make_unique<PopupMenu>(editor);

  addComponentMenu_ = popup_->addMenu(QStringLiteral("Add Component"));
  // A category is listed when it offers a component: an empty submenu
  // would promise what the rack cannot add.
  std::map<std::string, bool> used;
  for (const ComponentEntry& entry : components) used[entry.category] = true;
  for (const auto& category : categories) {
    if (category.second == kHiddenCategory || used.count(category.second) == 0) continue;
    if (categoryMenus_.count(category.second) != 0) continue;
    QMenu* menu = addComponentMenu_->addMenu(QString::fromUtf8(category.second.c_str()));
    categoryMenus_[category.second] = menu;
    if (category.second == kLegacyCategory) legacyMenuAction_ = menu->menuAction();
  }
  for (const ComponentEntry& entry : components) {
    const auto it = categoryMenus_.find(entry.category);
    if (it == categoryMenus_.end()) continue;
    QAction* action = it->second->addAction(QString::fromUtf8(entry.name.c_str()));
    const ulong typeId = entry.typeId;
    connect(action, &QAction::triggered, this,
            [this, typeId] { emit appendComponentAction(typeId, referenceComponent_.data()); });
  }

  popup_->addSeparator();
  cutAction_ = addEntry(tr("Cut"), QKeySequence(QKeySequence::Cut), &QRackMenu::cutAction);
  copyAction_ = addEntry(tr("Copy"), QKeySequence(QKeySequence::Copy), &QRackMenu::copyAction);
  pasteAction_ = addEntry(tr("Paste"), QKeySequence(QKeySequence::Paste), &QRackMenu::pasteAction);
  popup_->addSeparator();
  deleteAction_ = addEntry(tr("Delete"), QKeySequence(QKeySequence::Delete), &QRackMenu::deleteAction);
  popup_->addSeparator();
  undoAction_ = addEntry(tr("Undo"), QKeySequence(QKeySequence::Undo), &QRackMenu::undoAction);
  redoAction_ = addEntry(tr("Redo"), QKeySequence(Qt::CTRL | Qt::Key_Y), &QRackMenu::redoAction);
  popup_->addSeparator();
  automationAction_ = popup_->addAction(tr("Enable Automation"));
  connect(automationAction_, &QAction::triggered, this,
          [this] { emit enableDisableAutomationAction(referenceComponent_.data()); });
  cleanupAutomationAction_ = addEntry(tr("Clean up Automation List"), {}, &QRackMenu::cleanupAutomationAction);
  popup_->addSeparator();
  clearPresetMidiAction_ = addEntry(tr("Clear Preset MIDI Controls"), {}, &QRackMenu::clearAllMidiControlsAction);
  clearGlobalMidiAction_ = addEntry(tr("Clear Global MIDI Controls"), {}, &QRackMenu::clearAllGlobalMidiControlsAction);
  popup_->addSeparator();
  saveGlobalMidiAction_ =
      addEntry(tr("Save Global MIDI Controls as Default"), {}, &QRackMenu::saveGlobalControlsAction);
  loadGlobalMidiAction_ = addEntry(tr("Load Default Global MIDI Controls"), {}, &QRackMenu::loadGlobalControlsAction);
}

void QRackMenu::update(bool componentsSelected, bool hasMacroMidiControl, bool hasMacroGlobalMidiControl,
                       QComponentUI* referenceComponent, const std::vector<std::string>& midiControlStrings) {
  if (!popup_) return;
  referenceComponent_ = referenceComponent;

  if (legacyMenuAction_ != nullptr) {
    addComponentMenu_->removeAction(legacyMenuAction_);
    if (VL::ORA::DB::readShowLegacyComponentsSetting()) addComponentMenu_->addAction(legacyMenuAction_);
  }

  cutAction_->setEnabled(componentsSelected);
  copyAction_->setEnabled(componentsSelected);
  deleteAction_->setEnabled(componentsSelected);
  pasteAction_->setEnabled(clipboardHoldsComponents());

  const VL::ORA::COMP::Component* component = referenceComponent != nullptr ? referenceComponent->component() : nullptr;
  const VL::ORA::COMP::ComponentAudioBase* audio = component != nullptr ? component->audio() : nullptr;
  automationAction_->setEnabled(component != nullptr && component->typeId() != kMacrosType);
  automationAction_->setText(
      tr("%1 Automation").arg(audio != nullptr && audio->automationEnabled() ? tr("Disable") : tr("Enable")));

  clearPresetMidiAction_->setEnabled(hasMacroMidiControl);
  clearGlobalMidiAction_->setEnabled(hasMacroGlobalMidiControl);
  saveGlobalMidiAction_->setEnabled(hasMacroGlobalMidiControl);
  cleanupAutomationAction_->setEnabled(true);
  loadGlobalMidiAction_->setEnabled(true);

  // The list is rebuilt at every showing; its entries only inform.
  delete midiControlsGroup_;
  midiControlsGroup_ = nullptr;
  if (midiControlsListMenu_ != nullptr) {
    popup_->removeAction(midiControlsListMenu_->menuAction());
    delete midiControlsListMenu_;
    midiControlsListMenu_ = nullptr;
  }
  if (hasMacroMidiControl || hasMacroGlobalMidiControl) {
    midiControlsListMenu_ = popup_->addMenu(QStringLiteral("MIDI Controls List"));
    midiControlsGroup_ = new QActionGroup(this);
    for (const std::string& text : midiControlStrings) {
      QAction* entry = midiControlsListMenu_->addAction(QString::fromUtf8(text.c_str()));
      entry->setCheckable(false);
      entry->setEnabled(false);
      midiControlsGroup_->addAction(entry);
    }
  }

  const std::string undoName = undoText_ ? undoText_() : std::string();
  undoAction_->setText(undoName.empty() ? tr("Undo") : tr("Undo \"%1\"").arg(QString::fromUtf8(undoName.c_str())));
  undoAction_->setEnabled(!undoName.empty());
  const std::string redoName = redoText_ ? redoText_() : std::string();
  redoAction_->setText(redoName.empty() ? tr("Redo") : tr("Redo \"%1\"").arg(QString::fromUtf8(redoName.c_str())));
  redoAction_->setEnabled(!redoName.empty());
}

void QRackMenu::showMenu(bool componentsSelected, bool hasMacroMidiControl, bool hasMacroGlobalMidiControl,
                         QComponentUI* referenceComponent, const std::vector<std::string>& midiControlStrings) {
  if (!popup_) return;
  update(componentsSelected, hasMacroMidiControl, hasMacroGlobalMidiControl, referenceComponent, midiControlStrings);
  if (popup_->editorWindow() != nullptr) popup_->popup(QCursor::pos());
}

}  // namespace vl::ampora::qt
