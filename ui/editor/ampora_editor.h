#pragma once

// The product's editor: the QML user interface of the plug-in, made by the
// application when the host opens the editor and owned by the editor hosting
// until the host closes it.
//
// Construction builds the view models the documents talk to (preferences,
// title bar over the rack's input/output stage, context help, keyboard
// handler, application and command menus, message box, application
// information, dimensions, visible overlay, audio settings), registers the
// interface types and the development source overrides (the settings values
// "AmporaSourceRootPath" and "AudioComponentsSourceRootPath" of the
// product's user key redirect the resource prefixes below them), and, in
// the plug-in, restores the stored view size.
//
// setupQml adds the import paths, registers the seven singletons once per
// process, publishes the context properties (the rack-editing and browser
// objects are published as null until they exist), loads
// "qrc:///Ampora/main.qml" at the dimensions model's size with 8 samples of
// multisampling, records the user-interface thread in the instrument and
// starts the 33 ms refresh tick (one timer, however often it is called). At
// view creation the debug channel "+ORA.Editor" gets one line of the
// published properties and singletons and one per panel.
//
// The tick polls the engine: the instrument's user-interface work, the title
// bar's parameters, the rack-scroll pause of the mouse wheel, the CPU load,
// the power state, the four meters (the atomic peaks since the last read,
// no lock taken) and, every fifth tick, the MIDI channel.
//
// Without an instrument the editor still opens: it shows the documents and
// its tick only counts.
//
// Host user-interface thread only.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QList>
#include <QPair>
#include <QPointF>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QUrl>

#include "host/shell/editor_qml.h"

namespace VL::AB {
class IInstrument;
}

namespace VL::ORA::AUDIO {
class AmporaInstrument;
}

namespace VL::ORA::COMP {
class ParameterBase;
}

namespace VL::PM {
class UndoBuffer;
}

namespace vl::ampora::qt {
class QAppInfoViewModel;
class QApplicationMenu;
class QAudioSettings;
class QBrowserConnector;
class QBrowserModel;
class CommandMidiTarget;
class QCommandMenu;
class QComponentUI;
class QContextHelp;
class QDimensionsViewModel;
class QControlMenu;
class QKeyboardHandler;
class QMessageBoxButton;
class QMessageBoxViewModel;
class QPreferences;
class QRack;
class QRackConnector;
class QRackHeader;
class QRackMenu;
class QTitleBar;
class QVisibleOverlay;
}  // namespace vl::ampora::qt

namespace vl::ampora::gui {

class EditorTrace;

class AmporaEditor : public VL::AB::EditorQML {
  Q_OBJECT
  Q_PROPERTY(bool debugPanelVisible READ debugPanelVisible NOTIFY debugPanelVisibleChanged FINAL)
  Q_PROPERTY(QString debugPanelText READ debugPanelText WRITE setDebugPanelText NOTIFY debugPanelTextChanged FINAL)
  Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged FINAL)
  Q_PROPERTY(float importProgress READ importProgress NOTIFY importProgressChanged FINAL)
  Q_PROPERTY(vl::ampora::qt::QMessageBoxViewModel* messageBoxViewModel READ messageBoxViewModel CONSTANT FINAL)
  Q_PROPERTY(vl::ampora::qt::QAppInfoViewModel* appInfo READ appInfo CONSTANT FINAL)
  Q_PROPERTY(vl::ampora::qt::QDimensionsViewModel* dimensions READ dimensions CONSTANT FINAL)
  Q_PROPERTY(bool staticItemEnabled READ staticItemEnabled NOTIFY staticItemEnabledChanged FINAL)
  Q_PROPERTY(bool isComponentDragging READ isComponentDragging NOTIFY isComponentDraggingChanged FINAL)
  Q_PROPERTY(bool wheelForControlsEnabled READ wheelForControlsEnabled NOTIFY wheelForControlsEnabledChanged FINAL)
  Q_PROPERTY(QString currentTheme READ currentTheme CONSTANT FINAL)

 public:
  // The main document.
  static const QUrl& mainDocument();
  // The multisample count of the window's surface.
  static constexpr int kSamples = 8;
  // The period of the refresh tick.
  static constexpr int kTickMs = 33;
  // Ticks the wheel stays with the rack after startRackScrolling.
  static constexpr int kScrollTicks = 30;
  // Every this many ticks the MIDI channel is re-read.
  static constexpr int kSlowTicks = 5;
  // The debug channel of the view-creation lines.
  static constexpr const char* kLogChannel = "+ORA.Editor";

  // A singleton document: type name (and module URI) and URL.
  struct Singleton {
    const char* name;
    const char* url;
  };
  static const Singleton kSingletons[7];
  // The type ids of the singletons, in table order (-1: not registered).
  static QList<int> singletonTypeIds();

  // `instrument` is the factory's instrument; an instrument that is not the
  // product's (or none) gives an editor without engine.
  explicit AmporaEditor(VL::AB::IInstrument* instrument);
  ~AmporaEditor() override;

  // Creates the view and starts the tick; a second call replaces the window
  // and leaves one tick running.
  void setupQml() override;

  // The plug-in format code of the standalone application.
  static constexpr uint32_t kStandaloneFormat = 1;
  // True when the process is the standalone application (never in the
  // plug-in).
  static bool isStandalone();

  VL::ORA::AUDIO::AmporaInstrument* amporaInstrument() const { return instrument_; }
  vl::ampora::qt::QAudioSettings* audioSettings() const { return audioSettings_; }
  vl::ampora::qt::QPreferences* preferences() const { return preferences_; }
  vl::ampora::qt::QTitleBar* titleBar() const { return titleBar_; }
  vl::ampora::qt::QVisibleOverlay* visibleOverlay() const { return visibleOverlay_; }
  vl::ampora::qt::QContextHelp* contextHelp() const { return contextHelp_.get(); }
  vl::ampora::qt::QKeyboardHandler* keyboardHandler() const { return keyboardHandler_.get(); }
  vl::ampora::qt::QApplicationMenu* applicationMenu() const { return applicationMenu_.get(); }
  // The preset browser of the current view ("qBrowserModel") and its
  // connectors; null without the instrument's browser controller or before
  // the view exists. Each view gets a fresh pair.
  vl::ampora::qt::QBrowserModel* browserModel() const { return browserModel_; }
  vl::ampora::qt::QBrowserConnector* browserConnector() const { return browserConnector_; }

  // --- QML properties ---------------------------------------------------------
  bool debugPanelVisible() const { return debugPanelVisible_; }
  QString debugPanelText() const { return debugPanelText_; }
  void setDebugPanelText(const QString& text);
  // Shows or hides the debug line at the window's bottom (development).
  void setDebugPanelVisible(bool visible);
  QString statusText() const { return statusText_; }
  float importProgress() const { return importProgress_; }
  vl::ampora::qt::QMessageBoxViewModel* messageBoxViewModel() const { return messageBoxViewModel_; }
  vl::ampora::qt::QAppInfoViewModel* appInfo() const { return appInfo_; }
  vl::ampora::qt::QDimensionsViewModel* dimensions() const { return dimensions_; }
  bool staticItemEnabled() const { return staticItemEnabled_; }
  bool isComponentDragging() const { return isComponentDragging_; }
  bool wheelForControlsEnabled() const { return wheelForControlsEnabled_; }
  QString currentTheme() const { return currentTheme_; }

  // --- Tick ----------------------------------------------------------------------
  // One refresh tick (what the timer runs).
  void tick();
  // Ticks since the view was created.
  int tickCount() const { return tickCount_; }
  bool tickRunning() const { return refreshTimerId_ != -1; }
  bool pointerHidden() const { return pointerHidden_; }

  // --- Calls of the documents ---------------------------------------------------
  Q_INVOKABLE void showPreferences();
  Q_INVOKABLE void showMenu();
  Q_INVOKABLE void showRackPresetSaveCurrentAsOverlay();
  Q_INVOKABLE void showRackPresetSaveNewAsOverlay();
  // The audio tab request: true once after openAudioSettings.
  Q_INVOKABLE bool showAudioSettingsPreferencesTab();
  Q_INVOKABLE void setStandardMouseCursor();
  Q_INVOKABLE void setDragMouseCursor(bool componentDragging = true);
  Q_INVOKABLE void hideMouseCursor();
  Q_INVOKABLE void unhideMouseCursor();
  Q_INVOKABLE void startRackScrolling();
  Q_INVOKABLE void showPrevPresetMenu();
  // The preferences' "Reset Library": asks first ("NO", "YES"); only "YES"
  // requests the reset, which rebuilds the user's tags and orders from
  // scratch at the next start.
  Q_INVOKABLE void confirmResetLibrary();
  // The address of the support article on usage data (the user settings
  // value "UsageDataArticleUrl"); empty when it is not set or is not an
  // absolute address. The preferences hide their "Read more..." link then.
  Q_INVOKABLE QString usageDataArticleUrl() const;
  Q_INVOKABLE void openUsageDataArticle();
  Q_INVOKABLE void showNextPresetMenu();

  // --- Commands and dialogs (editor_commands.cpp) -------------------------------
  vl::ampora::qt::QRackMenu* rackMenu() const { return rackMenu_.get(); }
  vl::ampora::qt::QControlMenu* controlMenu() const { return controlMenu_.get(); }
  vl::ampora::qt::QRackConnector* rackConnector() const { return rackConnector_; }
  vl::ampora::qt::QRack* rackModel() const { return rack_; }
  vl::ampora::qt::QRackHeader* rackHeader() const { return rackHeader_; }
  // The box (title, text, buttons in order) in the message-box model.
  void showMessageBox(const QString& title, const QString& text,
                      std::vector<vl::ampora::qt::QMessageBoxButton> buttons);
  // An information box with one "OK"; nothing for an empty text.
  void showMessage(const QString& text);
  void setStatusText(const QString& text);
  // kind 0 rack presets, 1 component presets, 2 done; progress 0..1 is
  // published in steps of 0.005.
  void onImportProgress(int kind, float progress);
  bool soundDesignMode() const { return soundDesignMode_; }
  void toggleSoundDesignMode();
  void confirmLoadGlobalControls();
  void saveCurrentPresetChecked();
  // A MIDI controller's assignment to a parameter (mode 8) or a command
  // (2, 3): at once without conflict, after "YES" on a conflict.
  void assignControllerChecked(int controller, VL::ORA::COMP::ParameterBase* parameter, int mode);
  // Ignored while a parameter object holds a touch gesture open.
  void undoLastCommand();
  void redoLastCommand();
  std::string undoCommandName() const;
  std::string redoCommandName() const;
  void onPowerButtonClicked();
  void updateWheelForControls();
  // The Help menu's pages: 0 the product page, 1 the knowledge base, 2 the
  // manual and downloads page.
  void openHelpPage(int page);
  // Saving the current rack preset (the preset browser provides it); none:
  // saving does nothing.
  void setCurrentPresetSaver(std::function<void()> saver) { currentPresetSaver_ = std::move(saver); }
  // What opens a web address (QDesktopServices::openUrl unless replaced).
  void setUrlOpener(std::function<bool(const QUrl&)> opener) { urlOpener_ = std::move(opener); }

  // --- Context menus and the control lookup (control_lookup.cpp) -------------------
  // The reaction to QRack::showMenuRequested at the mouse position.
  void onShowMenuRequested(bool componentsSelected, vl::ampora::qt::QComponentUI* referenceComponent);
  // The same at a point of the window (without opening anything with
  // `open` false: the menu's entries are only filled). True when the
  // control menu was chosen.
  bool showContextMenuAt(QPointF windowPoint, bool componentsSelected, vl::ampora::qt::QComponentUI* referenceComponent,
                         bool open = true);
  // The engine parameter of the tagged control under the window point;
  // null when there is none.
  VL::ORA::COMP::ParameterBase* engineParameterAt(QPointF windowPoint) const;
  // Its parameter object (the value of "param"); null when there is none.
  QObject* parameterObjectAt(QPointF windowPoint) const;
  // The host-automation index under the point; -1 when there is none.
  int automationParameterAt(QPointF windowPoint) const;

  // --- Keys (editor_keys.cpp) -------------------------------------------------------
  bool eventFilter(QObject* watched, QEvent* event) override;
  // True for a text input or text edit item (by class name, base classes
  // included); false for null.
  static bool isTextInputItem(const QObject* item);

 public slots:
  void showComponentPresetSaveAsOverlay(vl::ampora::qt::QComponentUI* panel);
  void openAudioSettings();

 signals:
  void reloadQml();
  void statusTextChanged();
  void importProgressChanged();
  void showComponentPresetSaveAsOverlayRequested(vl::ampora::qt::QComponentUI* panel);
  void staticItemEnabledChanged();
  void isComponentDraggingChanged();
  void wheelForControlsEnabledChanged();
  void debugPanelVisibleChanged();
  void debugPanelTextChanged();

 protected:
  void timerEvent(QTimerEvent* event) override;

  // One development source override: the resource prefix redirected and
  // the folder, below the settings value's source root, it is read from.
  struct SourceOverride {
    const char* valueName;
    const char* folder;
    const char* prefix;
  };
  static const SourceOverride kSourceOverrides[4];

 private:
  void setupCommands();
  void makeApplicationMenu();
  void connectApplicationMenu();
  void cutComponents();
  void copyComponents();
  void pasteComponents();
  void deleteComponents();
  void selectAllComponents();
  void setupRackMenu();
  void setupKeyboardShortcuts();
  void setupKeyRouting();
  void onFocusItemChanged();
  VL::PM::UndoBuffer* undoBuffer() const;
  void writeTrace();
  void addDevelopmentSourceOverrides();
  static void registerSingletons();
  void logView(const ObjectContextProperties& properties) const;
  void readMeters();
  void setWheelForControlsEnabled(bool enabled);
  void showPresetMenu(int kind);
  // Replaces the browser model and its connectors with new ones over the
  // instrument's browser controller (nothing without one).
  void makeBrowser();
  void dropBrowser();

  VL::ORA::AUDIO::AmporaInstrument* instrument_ = nullptr;
  // The rack-editing objects (null without a rack document): the connector
  // carries out the edits, the rack model lists the panels, the header
  // shows the fixed components and the preset.
  vl::ampora::qt::QRackConnector* rackConnector_ = nullptr;
  vl::ampora::qt::QRack* rack_ = nullptr;
  vl::ampora::qt::QRackHeader* rackHeader_ = nullptr;
  // The preset browser: its user state (the view models keep pointers into
  // it), the model the documents show and the connectors to the controller.
  std::any browserState_;
  vl::ampora::qt::QBrowserModel* browserModel_ = nullptr;
  vl::ampora::qt::QBrowserConnector* browserConnector_ = nullptr;
  vl::ampora::qt::QPreferences* preferences_ = nullptr;
  vl::ampora::qt::QTitleBar* titleBar_ = nullptr;
  std::unique_ptr<vl::ampora::qt::QContextHelp> contextHelp_;
  std::unique_ptr<vl::ampora::qt::QKeyboardHandler> keyboardHandler_;
  std::unique_ptr<vl::ampora::qt::QApplicationMenu> applicationMenu_;
  vl::ampora::qt::QMessageBoxViewModel* messageBoxViewModel_ = nullptr;
  vl::ampora::qt::QAppInfoViewModel* appInfo_ = nullptr;
  vl::ampora::qt::QDimensionsViewModel* dimensions_ = nullptr;
  vl::ampora::qt::QVisibleOverlay* visibleOverlay_ = nullptr;
  vl::ampora::qt::QAudioSettings* audioSettings_ = nullptr;
  bool standalone_ = false;
  QString currentTheme_ = QStringLiteral("defaultTheme");
  bool staticItemEnabled_ = true;
  bool rackScrolling_ = false;
  bool showAudioSettingsTab_ = false;
  int scrollTickCount_ = 0;
  float importProgress_ = 0.0f;
  bool wheelForControlsEnabled_ = false;
  bool wheelDisabledByPreference_ = true;
  std::unique_ptr<vl::ampora::qt::QCommandMenu> commandMenu_;
  std::unique_ptr<vl::ampora::qt::QRackMenu> rackMenu_;
  std::unique_ptr<vl::ampora::qt::QControlMenu> controlMenu_;
  std::unique_ptr<EditorTrace> trace_;
  // The rack preset commands' MIDI assignments, for the command menu.
  std::unique_ptr<vl::ampora::qt::CommandMidiTarget> commandMidi_;
  std::function<void()> currentPresetSaver_;
  std::function<bool(const QUrl&)> urlOpener_;
  bool soundDesignMode_ = false;
  // The key of this editor's subscriptions to the document's notifiers.
  int32_t subscriptionKey_ = 0;
  int refreshTimerId_ = -1;
  int slowTickCountdown_ = kSlowTicks;
  bool isComponentDragging_ = false;
  bool debugPanelVisible_ = false;
  QString statusText_;
  QString debugPanelText_;
  // The pointer is hidden through the pointer layer (one step of its
  // counter); the drag cursor is the editor's own override-cursor entry.
  bool pointerHidden_ = false;
  bool dragCursorSet_ = false;
  int tickCount_ = 0;
};

}  // namespace vl::ampora::gui
