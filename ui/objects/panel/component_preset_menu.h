#pragma once

// The preset menu of a component panel: the component presets of the
// panel's component type, grouped by bank, offered as a popup menu at the
// panel's preset display ("Save", "Save As", one item per preset) and
// stepped through with previous and next.
//
// The list is cached: filled on demand (at a showing or a step) from the
// rack document's component presets (LocalPresetsDB), ordered by bank name
// byte by byte and within a bank as the bank holds them, with a preset
// named exactly "INIT" first. A save as of the panel and a change of the
// preset library (the rack model's business) empty it.
//
// A showing builds the menu's content as a PresetMenuItem tree (texts with
// every "&" doubled so that names show their ampersands, submenus per bank
// when there is more than one, the current preset checked) and hands it to
// the popup factory, which makes the popup object that shows it. The menu
// owns that object; the next showing hides it and deletes it once control
// is back in the event loop (the showing may come from one of its own
// items), so a panel never keeps more than one popup. Choosing an item runs
// `trigger` with it.
//
// The factory every menu starts with is `widgetPopup`: the editor's widget
// popup menu (QPopupMenu of the control library), opened at the mouse
// cursor without blocking. It makes nothing when the editor passed in is
// not a QML editor with a window (the menu could not be placed) or when the
// process runs no widget application.
//
// Threads: the user-interface thread.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace VL::ORA::DB {
class LocalPresetsDB;
}

namespace vl::ampora::qt {

class QComponentUI;

struct PresetMenuItem {
  enum Kind { kAction, kSeparator, kSubmenu };
  enum Action { kNone, kSave, kSaveAs, kLoad };

  Kind kind = kAction;
  Action action = kNone;
  // As shown ("&" written "&&").
  QString text;
  // The preset an item loads (kLoad), as stored.
  QString presetName;
  QString bankName;
  bool checked = false;
  std::vector<PresetMenuItem> children;
};

class QComponentPresetMenu : public QObject {
  Q_OBJECT

 public:
  // A cached entry: bank name and preset name, as stored (UTF-8).
  using Entry = std::pair<std::string, std::string>;
  // Makes the popup that shows `items` for the editor passed to showMenu
  // (null for no popup); choosing an item of it calls `menu.trigger`.
  using PopupFactory = std::function<std::unique_ptr<QObject>(QComponentPresetMenu& menu, QObject* editor,
                                                              const std::vector<PresetMenuItem>& items)>;
  // The default factory: a QPopupMenu of the editor's window, with one
  // action per item (checkable for presets, the current one checked), a
  // submenu per submenu item and the separators, opened at the cursor.
  static std::unique_ptr<QObject> widgetPopup(QComponentPresetMenu& menu, QObject* editor,
                                              const std::vector<PresetMenuItem>& items);

  explicit QComponentPresetMenu(QComponentUI& panel);
  ~QComponentPresetMenu() override;

  // The cache (filled by the first showing or step after it was emptied).
  const std::vector<Entry>& entries() const { return entries_; }
  const std::vector<std::string>& bankNames() const { return bankNames_; }
  void clearCache();
  void fillCacheIfEmpty();

  // The menu's content as the next showing builds it.
  std::vector<PresetMenuItem> buildMenu();
  // The content of the menu last shown (empty before the first showing).
  const std::vector<PresetMenuItem>& shownMenu() const { return shownMenu_; }
  QObject* popup() const { return popup_.get(); }
  void setPopupFactory(PopupFactory factory) { popupFactory_ = std::move(factory); }
  // Runs an item's action.
  void trigger(const PresetMenuItem& item);

 public slots:
  void selectPrevious() { step(false); }
  void selectNext() { step(true); }
  void showMenu(QObject* editor);

 signals:
  void saveComponentPreset();
  void saveComponentPresetAs(QString name);
  void selectPreset(QString name, QString bankName);

 private:
  VL::ORA::DB::LocalPresetsDB* library() const;
  void step(bool forward);

  QComponentUI& panel_;
  std::vector<Entry> entries_;
  std::vector<std::string> bankNames_;
  std::vector<PresetMenuItem> shownMenu_;
  std::unique_ptr<QObject> popup_;
  PopupFactory popupFactory_;
};

}  // namespace vl::ampora::qt
