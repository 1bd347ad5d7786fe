#pragma once

// `ControlMenu` of the QML module "AudioComponentsCommon" 1.0: the value menu
// of a panel control. It lists one item per integer value of its parameter
// (from "minimumValue" to "maximumValue"), marks the current "value" when it
// opens and writes the chosen value back with QObject::setProperty. The
// parameter is any object with those properties (a parameter UI object or a
// plain QML object) and, optionally, an invokable
// "convertValueToString(int)" (or a QML function of that name) that names a
// value. `menuStrings` name the values from 0 up before the converter does;
// a value whose text is empty gets no item.
//
// Each item keeps its value, so the item marked is the one of the
// parameter's value wherever it sits in the menu (after values without a
// text, or above a minimum other than 0).
//
// The menu exists only while both the parameter and an editor with a window
// are set; the parameter and the editor are guarded pointers, so a
// destroyed one reads as unset and is never used. Ranges of more than
// kMaxMenuItems values build an empty menu (no one picks from a list that
// long, and a bad range must not make millions of actions).
//
// User-interface thread only.

#include <QActionGroup>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace VL::AB {
class EditorQML;
}

namespace vl::halvex::audiocomponentscommon {

class QPopupMenu;

class QControlMenu : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariant parameter READ parameter WRITE setParameter NOTIFY parameterChanged)
  Q_PROPERTY(QObject* pluginEditor READ pluginEditor WRITE setPluginEditor NOTIFY editorChanged)
  Q_PROPERTY(QStringList menuStrings READ menuStrings WRITE setMenuStrings NOTIFY menuStringsChanged)

 public:
  static constexpr int kMaxMenuItems = 4096;

  explicit QControlMenu(QObject* parent = nullptr);
  ~QControlMenu() override;

  // The parameter as an object pointer; null when unset or destroyed.
  QVariant parameter() const;
  QObject* parameterObject() const { return parameter_.data(); }
  // Anything that is not an object pointer counts as null. Stores, rebuilds
  // and signals only when the object differs.
  void setParameter(const QVariant& parameter);

  // The editor; null when unset, destroyed, or not a QML editor.
  QObject* pluginEditor() const;
  void setPluginEditor(QObject* editor);

  QStringList menuStrings() const { return menuStrings_; }
  // Rebuilds and signals only when the list is not element-wise equal.
  void setMenuStrings(const QStringList& strings);

  // The menu; null while the parameter or the editor (or its window) is
  // missing.
  QPopupMenu* menu() const { return menu_.get(); }
  QActionGroup* actionGroup() const { return actionGroup_; }

  // Rebuilds the menu from the parameter's range and texts.
  Q_INVOKABLE void resetMenu();

 public slots:
  // Marks the item of the parameter's current value and opens the menu at
  // (x, y) of the editor window; nothing without a menu. A value that no
  // item holds logs "QControlMenu::parameter value invalid \n" and marks
  // nothing.
  void popupAtWidgetPos(int x, int y);

 signals:
  void parameterChanged();
  void editorChanged();
  void menuStringsChanged();

 private:
  // The text of `value`: its menu string, else the parameter's converter,
  // else empty.
  QString textFor(int value) const;
  void releaseMenu();

  QPointer<QObject> parameter_;
  QPointer<VL::AB::EditorQML> pluginEditor_;
  std::unique_ptr<QPopupMenu> menu_;
  QActionGroup* actionGroup_ = nullptr;
  QStringList menuStrings_;
};

// Reads `value` as an integer: an int-like value, or a finite real with no
// fraction within the int range. False for anything else (null, text,
// NaN, 2.5).
bool controlMenuIntegerOf(const QVariant& value, int& out);

}  // namespace vl::halvex::audiocomponentscommon
