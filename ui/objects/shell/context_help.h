#pragma once

// The help texts of the user-visible controls of the application shell (menu
// items, rack-header buttons, browser buttons), one per value of
// QContextHelp::Component (context property "qContextHelp"). A control's help
// text is its display name, followed by its shortcut in square brackets when
// it has one ("Show / Hide Browser [Ctrl+B]").
//
// The list is published as a constant: everything it shows is set before
// the QML documents load (the constructor sets the four rack-header texts;
// the keyboard handler sets the entry of every shortcut it registers with a
// help id). There is no value 14, so its entry stays empty.
//
// ShortcutItem is the record both the keyboard handler and the application
// menu describe a command with.
//
// User-interface thread only.

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <QStringList>

namespace vl::ampora::qt {

// A command with its help entry, display text (also the name its shortcut is
// looked up by) and key sequence (may be empty).
struct ShortcutItem {
  int helpId = 0;
  QString text;
  QKeySequence keySequence;
};

class QContextHelp : public QObject {
  Q_OBJECT
  Q_PROPERTY(QStringList toolTip READ toolTip CONSTANT)

 public:
  enum Component {
    NotUserVisible = 0,
    MenuNew = 1,
    MenuImport = 2,
    MenuSave = 3,
    MenuSaveAs = 4,
    MenuPreferences = 5,
    MenuUndo = 6,
    MenuRedo = 7,
    MenuCut = 8,
    MenuCopy = 9,
    MenuPaste = 10,
    MenuDelete = 11,
    MenuSelectAll = 12,
    MenuViewSizeSaveDefault = 13,
    MenuOpenManual = 15,
    MenuVisitKnowledgeBase = 16,
    MenuOpenWebsite = 17,
    RackHeaderPrevPreset = 18,
    RackHeaderNextPreset = 19,
    RackHeaderRandomPreset = 20,
    RackHeaderMacros = 21,
    RackHeaderTapeDeckPre = 22,
    RackHeaderTuner = 23,
    RackHeaderMetronome = 24,
    RackHeaderPresetVolume = 25,
    RackHeaderTapeDeckPost = 26,
    RackHeaderMasterFX = 27,
    RackHeaderClearRack = 28,
    BrowserShowHideInfoPane = 29,
    BrowserShowHide = 30,
    NumberOfComponents = 31,
  };
  Q_ENUM(Component)

  // 31 entries, empty but for 18 "Previous Preset", 19 "Next Preset",
  // 20 "Random Preset" and 28 "Clear Rack".
  explicit QContextHelp(QObject* parent = nullptr);
  ~QContextHelp() override;

  QStringList toolTip() const { return toolTip_; }
  // The entry of the item's help id becomes its text, with "[<key sequence
  // in native text>]" after a blank when it has a key sequence. An id
  // outside the list is ignored.
  void setHelpText(const ShortcutItem& item);

 private:
  QStringList toolTip_;
};

}  // namespace vl::ampora::qt
