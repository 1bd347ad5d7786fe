#pragma once

// The panel object of one rack component: what the component's QML document
// sees of it. It
//
// 1. publishes the component's parameters as parameter objects in
//    `parameters` (key: the parameter's id), made by the seven factories
//    (add...Parameter) the panel classes call once per id; the panel owns
//    them in creation order and polls them at every refresh tick
//    (`updateFromEngine`). A component with an on/off switch gets "Pwr"
//    first. A second object for an id replaces the first in `parameters`;
//    both stay owned and polled;
// 2. reflects the component's view mode, selection, visibility, container
//    and split nesting, preset name, bank and kind;
// 3. loads and saves component presets of its component, suggests names for
//    new ones and offers its preset menu (component_preset_menu.h);
// 4. answers the rack view's questions about dropping components next to a
//    fixed one and about its parent container's panel.
//
// The component owns its panel (Component::panel creates it through
// createPanel on first request); the panel never changes its component.
// A panel without a component (a base made by itself, or detached)
// answers every component question with "no" and stores what is written.
// Objects handed to QML keep the program's ownership.
//
// Destruction: the component deletes its panel before its audio half when
// it is destroyed on the panel's thread. Destroyed on another thread (a
// dropped undo entry, a state load on a host thread), it detaches the
// panel instead: the parameter objects give their change bits back and
// forget their parameters at once, the panel forgets the component (and
// from then on answers as a panel without one), and the panel is deleted
// later on its own thread (deleteLater). Deleting a QObject off its thread
// is unsafe, and nothing may touch the engine once the component is gone.
//
// Component presets come from the rack document's preset library
// (LocalPresetsDB, through the component's database); without a document
// there is none: `numberOfPresets` 0, loads do nothing, saves give
// UnknownError and `suggestedPresetName` "New Preset".
//
// Threads: the user-interface thread.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rack/component/component.h"
#include "ui/objects/panel/bool_int_parameter_ui.h"
#include "ui/objects/panel/component_preset_menu.h"
#include "ui/objects/panel/float_parameter_ui.h"
#include "ui/objects/panel/parameter_bridge_qt.h"
#include "ui/objects/shell/message_box.h"

namespace VL::ORA::DB {
class LocalPresetsDB;
class SoundDatabase;
}  // namespace VL::ORA::DB

namespace vl::ampora::qt {

class QComponentUI : public QObject, public VL::ORA::COMP::ComponentPanel {
  Q_OBJECT
  Q_PROPERTY(QVariantMap parameters READ parameters NOTIFY parametersChanged)
  Q_PROPERTY(bool transitionsEnabled READ transitionsEnabled NOTIFY transitionsEnabledChanged)
  Q_PROPERTY(bool hasBigUI READ hasBigUI CONSTANT)
  Q_PROPERTY(bool hasMidUI READ hasMidUI CONSTANT)
  Q_PROPERTY(bool hasSmallUI READ hasSmallUI CONSTANT)
  Q_PROPERTY(bool hasOnOffSwitch READ hasOnOffSwitch CONSTANT)
  Q_PROPERTY(int numberOfPresets READ numberOfPresets CONSTANT)
  Q_PROPERTY(QString qmlPath READ qmlPath CONSTANT)
  Q_PROPERTY(QString name READ name CONSTANT)
  Q_PROPERTY(QString displayName READ displayName CONSTANT)
  Q_PROPERTY(
      vl::ampora::qt::QMessageBoxViewModel* messageBoxViewModel READ messageBoxViewModel WRITE setMessageBoxViewModel)
  Q_PROPERTY(QString presetName READ presetName WRITE setPresetName NOTIFY presetNameChanged)
  Q_PROPERTY(int viewMode READ viewMode WRITE setViewMode NOTIFY viewModeChanged)
  Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged)
  Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
  Q_PROPERTY(bool isFix READ isFix CONSTANT)
  Q_PROPERTY(bool canBeDragged READ canBeDragged CONSTANT)
  Q_PROPERTY(bool isContainer READ isContainer CONSTANT)
  Q_PROPERTY(bool isStereoSwitchable READ isStereoSwitchable CONSTANT)
  Q_PROPERTY(bool isFactoryPreset READ isFactoryPreset NOTIFY isFactoryPresetChanged)
  Q_PROPERTY(QString presetBankName READ presetBankName NOTIFY presetBankNameChanged)
  Q_PROPERTY(QString stereoParameterID READ stereoParameterID CONSTANT)
  Q_PROPERTY(bool isInsideContainerComponent READ isInsideContainerComponent NOTIFY isInsideContainerComponentChanged)
  Q_PROPERTY(bool isInsideGlobalFx READ isInsideGlobalFx NOTIFY isInsideGlobalFxChanged)
  Q_PROPERTY(bool isSplitComponent READ isSplitComponent CONSTANT)
  Q_PROPERTY(int splitBaseDepth READ splitBaseDepth NOTIFY splitBaseDepthChanged)

 public:
  // Scoped, so that documents name the values both as
  // QComponentUI.<value> and QComponentUI.<enumeration>.<value>.
  enum class AcceptsInsertedComponents {
    AcceptsNone = 0,
    AcceptsInsertedComponentsBeforeAndAfter = 1,
    AcceptsInsertedComponentsBefore = 2,
    AcceptsInsertedComponentsAfter = 3,
  };
  Q_ENUM(AcceptsInsertedComponents)
  enum class ViewMode { Small = 0, Mid = 1, Big = 2, Live = 3, Invalid = 4 };
  Q_ENUM(ViewMode)
  enum class SaveComponentPresetError { NoError = 0, PresetExists = 1, UnknownError = 2 };
  Q_ENUM(SaveComponentPresetError)

  // Binds "Pwr" when the component has an on/off switch, settles the
  // component's view (an unchosen one is chosen) and takes its preset name.
  explicit QComponentUI(VL::ORA::COMP::Component* component = nullptr, QObject* parent = nullptr);
  // Deletes the parameter objects (each gives its change bit back), then
  // the preset menu.
  ~QComponentUI() override;

  VL::ORA::COMP::Component* component() const { return component_; }
  // The component is going: see the destruction rule above.
  bool componentDestroyed() override;
  // Lets go of the component at once: every parameter object gives its
  // change bit back and forgets its parameter, the panel forgets the
  // component. The parameter objects stay owned until the panel goes.
  void detachFromComponent();

  // --- Parameter factories ------------------------------------------------------
  //
  // Each binds the component's parameter of the id: creates the object,
  // owns it, stores it in `parameters` and emits parametersChanged. An id
  // the component lacks is logged ("<panel name>: no parameter <id>") and
  // binds nothing; so is a parameter of the wrong type for the int
  // objects and the float latch.
  void addFloatParameter(const std::string& id);
  void addBoolParameter(const std::string& id);
  void addIntParameter(const std::string& id);
  void addBoolFloatParameter(const std::string& id);
  void addFloatReadOnlyParameter(const std::string& id);
  void addFloatLatchParameter(const std::string& id);
  void addIntLatchParameter(const std::string& id);
  // The owned objects in creation order.
  const std::vector<std::unique_ptr<ParameterBridgeQt>>& parameterObjects() const { return owned_; }

  // --- Properties ---------------------------------------------------------------

  QVariantMap parameters() const { return parameters_; }
  bool transitionsEnabled() const { return transitionsEnabled_; }
  bool hasBigUI() const;
  bool hasMidUI() const;
  bool hasSmallUI() const;
  bool hasOnOffSwitch() const;
  int numberOfPresets() const;
  // The panel document: "qrc:///Ampora/rack/components/<name>.qml"; a
  // generated panel names its template instead.
  virtual QString qmlPath() const;
  // The base name of the panel's QML document; every panel class answers
  // its own.
  virtual QString name() const { return QStringLiteral("Overload this function"); }
  QString displayName() const;
  QMessageBoxViewModel* messageBoxViewModel() const { return messageBoxViewModel_.data(); }
  QString presetName() const { return presetName_; }
  void setPresetName(const QString& name);
  int viewMode() const { return viewMode_; }
  // A mid or big view the component lacks becomes small; modes outside
  // Small..Live are ignored.
  void setViewMode(int mode);
  bool selected() const { return selected_; }
  // Emits also when the value is unchanged.
  void setSelected(bool selected);
  bool visible() const;
  void setVisible(bool visible);
  bool isFix() const;
  bool canBeDragged() const;
  bool isContainer() const;
  bool isStereoSwitchable() const;
  // True unless the current preset's pack is 'user' (also without one).
  bool isFactoryPreset() const;
  QString presetBankName() const;
  QString stereoParameterID() const;
  bool isInsideContainerComponent() const;
  bool isInsideGlobalFx() const;
  virtual bool isSplitComponent() const { return false; }
  int splitBaseDepth() const { return splitBaseDepth_; }

  // --- Invokables ----------------------------------------------------------------

  // Empty name: asks QML for the save-as overlay (NoError, nothing saved).
  // Otherwise saves the component's settings as a new preset of that name
  // in the bank: PresetExists when the bank holds one of that name ('/' and
  // '\' count as '_', and are stored so), UnknownError without a preset
  // library or when the save fails (the component's preset names then
  // stay as they were).
  Q_INVOKABLE vl::ampora::qt::QComponentUI::SaveComponentPresetError saveComponentPresetAs(const QString& presetName,
                                                                                           const QString& bankName,
                                                                                           bool saveAsFactory);
  Q_INVOKABLE vl::ampora::qt::QComponentUI::SaveComponentPresetError saveComponentPresetAs(const QString& presetName,
                                                                                           const QString& bankName) {
    return saveComponentPresetAs(presetName, bankName, false);
  }
  Q_INVOKABLE vl::ampora::qt::QComponentUI::SaveComponentPresetError saveComponentPresetAs(const QString& presetName) {
    return saveComponentPresetAs(presetName, QStringLiteral("User"), false);
  }
  Q_INVOKABLE void selectPreviousPreset() { presetMenu_->selectPrevious(); }
  Q_INVOKABLE void selectNextPreset() { presetMenu_->selectNext(); }
  Q_INVOKABLE void restoreMidBigViewMode();
  Q_INVOKABLE void showMenu(QObject* editor) { presetMenu_->showMenu(editor); }
  // The panel of the container component the component lies in; null in
  // the rack's own list.
  Q_INVOKABLE vl::ampora::qt::QComponentUI* getParentQComponentUI() const;
  Q_INVOKABLE vl::ampora::qt::QComponentUI::AcceptsInsertedComponents acceptsInsertedComponents() const;
  // Emits also when transitions were enabled already.
  Q_INVOKABLE void enableTransitions();
  // The preset name when the bank "User" could take it as a new preset;
  // else the name made unique there by counting up its trailing number
  // (decimal text of any length) or appending " 1".
  Q_INVOKABLE QString suggestedPresetName() const;

  QComponentPresetMenu& presetMenu() { return *presetMenu_; }
  // The component's preset library; null without a rack document.
  VL::ORA::DB::LocalPresetsDB* presetLibrary() const;

  // The component's view changed from outside (a state was read).
  void viewModeChanged(int32_t mode) override;

 public slots:
  void loadComponentPreset(const QString& presetName, const QString& bankName);
  // The refresh tick: every parameter object polls its parameter, in
  // creation order. Panels with more state extend it (base first).
  virtual void updateFromEngine();
  // Recomputes the split nesting depth (the rack model calls it whenever
  // it rebuilds its rows).
  virtual void updateContainerNesting();
  // The editor's message box, for the panel's questions (the panel view
  // sets it; not owned, null until set and once the editor is gone).
  virtual void setMessageBoxViewModel(vl::ampora::qt::QMessageBoxViewModel* model) { messageBoxViewModel_ = model; }
  // Just before a component preset is applied.
  virtual void prepareForPresetLoad() {}
  // After a component preset was applied.
  virtual void presetStateChanged() { emit isFactoryPresetChanged(); }

 signals:
  void parametersChanged();
  void viewScaleFactorChanged();
  void transitionsEnabledChanged();
  void viewModeChanged();
  void selectedChanged();
  void visibleChanged();
  void presetNameChanged();
  void isInsideContainerComponentChanged();
  void isInsideGlobalFxChanged();
  void showComponentPresetSaveAsOverlay(vl::ampora::qt::QComponentUI* panel);
  void splitBaseDepthChanged();
  void isFactoryPresetChanged();
  void presetBankNameChanged();

 private:
  QPointer<QMessageBoxViewModel> messageBoxViewModel_;

 private:
  VL::ORA::COMP::ParameterBase* findParameter(const std::string& id) const;
  void refuse(const char* what, const std::string& id) const;
  template <class Object, class Param>
  void bind(Object* object, Param& parameter);

  VL::ORA::COMP::Component* component_;
  QVariantMap parameters_;
  QString presetName_;
  bool transitionsEnabled_ = false;
  bool selected_ = false;
  int32_t splitBaseDepth_ = 0;
  int32_t viewMode_ = int32_t(ViewMode::Invalid);
  std::vector<std::unique_ptr<ParameterBridgeQt>> owned_;
  std::unique_ptr<QComponentPresetMenu> presetMenu_;
};

}  // namespace vl::ampora::qt
