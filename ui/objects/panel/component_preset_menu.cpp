#include "ui/objects/panel/component_preset_menu.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QPointer>

#include <algorithm>

#include "host/shell/editor_qml.h"
#include "rack/component/component.h"
#include "rack/database/local_presets_db.h"
#include "ui/controls/popup_menu.h"
#include "ui/objects/panel/component_ui.h"

namespace vl::ampora::qt {

namespace {

// A name as a menu text: an ampersand is shown, not taken as a mnemonic.
QString menuText(const std::string& name) { return QString::fromUtf8(name.c_str()).replace('&', "&&"); }

PresetMenuItem actionItem(PresetMenuItem::Action action, const QString& text) {
  PresetMenuItem item;
  item.action = action;
  item.text = text;
  return item;
}

PresetMenuItem separator() {
  PresetMenuItem item;
  item.kind = PresetMenuItem::kSeparator;
  return item;
}

// Adds `items` to `target`; a chosen action runs the preset menu's trigger
// with its item (unless the preset menu went meanwhile).
void addItems(QMenu& target, const std::vector<PresetMenuItem>& items, const QPointer<QComponentPresetMenu>& menu) {
  for (const PresetMenuItem& item : items) {
    switch (item.kind) {
      case PresetMenuItem::kSeparator:
        target.addSeparator();
        break;
      case PresetMenuItem::kSubmenu:
        addItems(*target.addMenu(item.text), item.children, menu);
        break;
      case PresetMenuItem::kAction: {
        QAction* action = target.addAction(item.text);
        if (item.action == PresetMenuItem::kLoad) {
          action->setCheckable(true);
          action->setChecked(item.checked);
        }
        QObject::connect(action, &QAction::triggered, &target, [menu, item] {
          if (menu) menu->trigger(item);
        });
        break;
      }
    }
  }
}

}  // namespace

QComponentPresetMenu::QComponentPresetMenu(QComponentUI& panel) : panel_(panel), popupFactory_(&widgetPopup) {}

QComponentPresetMenu::~QComponentPresetMenu() = default;

VL::ORA::DB::LocalPresetsDB* QComponentPresetMenu::library() const { return panel_.presetLibrary(); }

void QComponentPresetMenu::clearCache() {
  entries_.clear();
  bankNames_.clear();
}

void QComponentPresetMenu::fillCacheIfEmpty() {
  if (!entries_.empty()) return;
  clearCache();
  VL::ORA::DB::LocalPresetsDB* presets = library();
  VL::ORA::COMP::Component* component = panel_.component();
  if (presets == nullptr || component == nullptr) return;
  const uint32_t typeId = component->typeId();
  presets->ensureRepositories(typeId);
  auto type = presets->repositories().find(typeId);
  if (type == presets->repositories().end()) return;
  // The table's banks are ordered by name byte by byte.
  std::vector<std::string> banks;
  for (const auto& bank : type->second) banks.push_back(bank.first);
  for (const std::string& bank : banks) {
    std::vector<std::string> names;
    presets->listBankPresets(typeId, bank, names);
    // A bank holds its presets in their positions; "INIT" goes first.
    std::stable_partition(names.begin(), names.end(), [](const std::string& n) { return n == "INIT"; });
    for (std::string& name : names) entries_.emplace_back(bank, std::move(name));
    if (!names.empty()) bankNames_.push_back(bank);
  }
}

std::vector<PresetMenuItem> QComponentPresetMenu::buildMenu() {
  fillCacheIfEmpty();
  std::vector<PresetMenuItem> menu;
  VL::ORA::COMP::Component* component = panel_.component();
  if (component != nullptr && component->packId() == VL::ORA::COMP::kPackUser)
    menu.push_back(actionItem(PresetMenuItem::kSave, tr("Save")));
  menu.push_back(actionItem(PresetMenuItem::kSaveAs, tr("Save As")));
  menu.push_back(separator());

  const bool severalBanks = bankNames_.size() > 1;
  const std::string currentBank = component != nullptr ? component->templateBank() : std::string();
  const std::string currentName = panel_.presetName().toUtf8().toStdString();
  std::vector<PresetMenuItem> submenus;
  if (severalBanks) {
    for (const std::string& bank : bankNames_) {
      PresetMenuItem submenu;
      submenu.kind = PresetMenuItem::kSubmenu;
      submenu.text = menuText(bank);
      submenus.push_back(std::move(submenu));
    }
  }
  std::vector<PresetMenuItem> topLevel;
  for (const Entry& entry : entries_) {
    PresetMenuItem item = actionItem(PresetMenuItem::kLoad, menuText(entry.second));
    item.presetName = QString::fromUtf8(entry.second.c_str());
    item.bankName = QString::fromUtf8(entry.first.c_str());
    item.checked = entry.first == currentBank && entry.second == currentName;
    if (severalBanks) {
      const size_t b = size_t(std::find(bankNames_.begin(), bankNames_.end(), entry.first) - bankNames_.begin());
      if (b < submenus.size()) submenus[b].children.push_back(item);
    }
    if (!severalBanks || entry.first == currentBank) topLevel.push_back(std::move(item));
  }
  if (severalBanks) {
    for (PresetMenuItem& submenu : submenus) menu.push_back(std::move(submenu));
    menu.push_back(separator());
  }
  for (PresetMenuItem& item : topLevel) menu.push_back(std::move(item));
  return menu;
}

std::unique_ptr<QObject> QComponentPresetMenu::widgetPopup(QComponentPresetMenu& menu, QObject* editor,
                                                           const std::vector<PresetMenuItem>& items) {
  // Widgets need a widget application; a menu that has no window to open
  // in is not made at all.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
  auto* qmlEditor = qobject_cast<VL::AB::EditorQML*>(editor);
  if (qmlEditor == nullptr || qmlEditor->window() == nullptr) return nullptr;
  auto popup = std::make_unique<vl::halvex::audiocomponentscommon::QPopupMenu>(qmlEditor);
  addItems(*popup, items, QPointer<QComponentPresetMenu>(&menu));
  popup->popup(QCursor::pos());
  return popup;
}

void QComponentPresetMenu::showMenu(QObject* editor) {
  // The popup of the previous showing goes first. The showing may run
  // inside one of that popup's own actions: it is hidden now and deleted
  // from the event loop.
  if (popup_) {
    QObject* old = popup_.release();
    if (auto* widget = qobject_cast<QWidget*>(old)) widget->hide();
    old->deleteLater();
  }
  shownMenu_ = buildMenu();
  if (popupFactory_) popup_ = popupFactory_(*this, editor, shownMenu_);
}

void QComponentPresetMenu::trigger(const PresetMenuItem& item) {
  VL::ORA::DB::LocalPresetsDB* presets = library();
  VL::ORA::COMP::Component* component = panel_.component();
  switch (item.action) {
    case PresetMenuItem::kSave:
      if (presets != nullptr && component != nullptr) {
        component->setSaveBank("User");
        presets->savePreset(*component, false);
      }
      clearCache();
      fillCacheIfEmpty();
      break;
    case PresetMenuItem::kSaveAs:
      panel_.saveComponentPresetAs(QString(), QStringLiteral("User"), false);
      clearCache();
      fillCacheIfEmpty();
      break;
    case PresetMenuItem::kLoad:
      panel_.loadComponentPreset(item.presetName, item.bankName);
      break;
    case PresetMenuItem::kNone:
      break;
  }
}

void QComponentPresetMenu::step(bool forward) {
  fillCacheIfEmpty();
  if (entries_.empty()) return;
  VL::ORA::COMP::Component* component = panel_.component();
  const Entry current(component != nullptr ? component->templateBank() : std::string(),
                      panel_.presetName().toUtf8().toStdString());
  auto it = std::find(entries_.begin(), entries_.end(), current);
  size_t index = 0;
  if (forward)
    index = it == entries_.end() || it + 1 == entries_.end() ? 0 : size_t(it - entries_.begin()) + 1;
  else
    index = it == entries_.end() || it == entries_.begin() ? entries_.size() - 1 : size_t(it - entries_.begin()) - 1;
  const Entry& target = entries_[index];
  panel_.loadComponentPreset(QString::fromUtf8(target.second.c_str()), QString::fromUtf8(target.first.c_str()));
}

}  // namespace vl::ampora::qt
