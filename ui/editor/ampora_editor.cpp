#include "ui/editor/ampora_editor.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTimerEvent>
#include <QtDebug>
#include <QtQml>

#include "app/app_module.h"
#include "host/shell/ampora_instrument.h"
#include "host/shell/browser/browser_controller.h"
#include "host/shell/instrument.h"
#include "host/shell/standalone/standalone_audio_host.h"
#include "platform/debug_log.h"
#include "platform/registry.h"
#include "rack/components/input_meter.h"
#include "rack/component/in_out_processor.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"
#include "rack/database/event_database.h"
#include "rack/database/realtime_control_database.h"
#include "rack/database/ui_database.h"
#include "ui/controls/audio_components_common.h"
#include "ui/browser/browser_model.h"
#include "ui/browser/state/browser_state.h"
#include "ui/controls/popup_menu.h"
#include "ui/editor/editor_settings.h"
#include "ui/editor/editor_trace.h"
#include "ui/editor/product_qml_modules.h"
#include "ui/libs/quick_shapes.h"
#include "ui/glue/ui_types.h"
#include "ui/libs/qml_registrations.h"
#include "ui/libs/quick/pointer_system.h"
#include "ui/objects/audio_settings.h"
#include "ui/objects/audio_settings_qml.h"
#include "ui/objects/browser/browser_backends.h"
#include "ui/objects/browser/browser_connectors.h"
#include "ui/objects/quick/drawing_qml.h"
#include "ui/objects/rack/rack_connector.h"
#include "ui/objects/panel/parameter_control_menu.h"
#include "ui/objects/rack/rack_header.h"
#include "ui/objects/rack/rack_menu.h"
#include "ui/objects/rack/rack_model.h"
#include "ui/objects/shell/app_info.h"
#include "ui/objects/shell/application_menu.h"
#include "ui/objects/shell/command_menu.h"
#include "ui/objects/shell/context_help.h"
#include "ui/objects/shell/dimensions.h"
#include "ui/objects/shell/keyboard_handler.h"
#include "ui/objects/shell/message_box.h"
#include "ui/objects/shell/preferences.h"
#include "ui/objects/shell/title_bar.h"
#include "ui/objects/shell/visible_overlay.h"
#include "ui/qml/ampora_qml_resources.h"

namespace vl::ampora::gui {

using vl::ampora::qt::QVisibleOverlay;

const AmporaEditor::SourceOverride AmporaEditor::kSourceOverrides[4] = {
    {kAmporaSourceRootValue, "/qt/qml/", "/Ampora/"},
    {kAmporaSourceRootValue, "/qt/AmporaColorSchemes/", "/AmporaColorSchemes/"},
    {kAudioComponentsSourceRootValue, "/common/qml/AudioComponentsCommon/", "/AudioComponentsCommon/"},
    {kAudioComponentsSourceRootValue, "/common/qml/AudioComponentsCommon/", "/ColorSchemes/"},
};

const AmporaEditor::Singleton AmporaEditor::kSingletons[7] = {
    {"ComponentColorSchemes", "qrc:/AmporaColorSchemes/ComponentColorSchemes.qml"},
    {"LogoColorSchemes", "qrc:/AmporaColorSchemes/LogoColorSchemes.qml"},
    {"BrowserStyle", "qrc:/Ampora/BrowserStyle.qml"},
    {"ComponentLogos", "qrc:/Ampora/ComponentLogos.qml"},
    {"Dimensions", "qrc:/Ampora/Dimensions.qml"},
    {"DragHelper", "qrc:/Ampora/DragHelper.qml"},
    {"Fonts", "qrc:/Ampora/Fonts.qml"},
};

namespace {

constexpr const char* kBrowserModelProperty = "qBrowserModel";

QList<int>& singletonIds() {
  static QList<int> ids;
  return ids;
}

}  // namespace

const QUrl& AmporaEditor::mainDocument() {
  static const QUrl url(QStringLiteral("qrc:///Ampora/main.qml"));
  return url;
}

QList<int> AmporaEditor::singletonTypeIds() { return singletonIds(); }

AmporaEditor::AmporaEditor(VL::AB::IInstrument* instrument)
    : VL::AB::EditorQML(instrument),
      instrument_(dynamic_cast<VL::ORA::AUDIO::AmporaInstrument*>(instrument)),
      standalone_(isStandalone()) {
  VL::ORA::DB::Database* document = instrument_ != nullptr ? instrument_->database() : nullptr;
  VL::ORA::DB::SoundDatabase* sound = document != nullptr ? document->soundDatabase() : nullptr;

  // The rack connector, the rack model and the rack header, wired to each
  // other; the rack model's first row is the macros' panel. The rack menu
  // comes with the rack commands.
  if (sound != nullptr) {
    VL::ORA::DB::Rack& rack = sound->rack();
    rackConnector_ = new vl::ampora::qt::QRackConnector(rack, this);
    VL::ORA::COMP::Component* macros = rack.fixedComponent(VL::ORA::DB::Rack::kMacros);
    rack_ = new vl::ampora::qt::QRack(
        macros != nullptr ? dynamic_cast<vl::ampora::qt::QComponentUI*>(macros->panel()) : nullptr, this);
    rackHeader_ = new vl::ampora::qt::QRackHeader(this);
    vl::ampora::qt::connectRackObjects(*rackConnector_, *rack_, *rackHeader_);
    // Until the preset browser reports the current preset, the header's own
    // answer for "has a current preset" holds.
    rackHeader_->setDocumentModifiedCallback([sound] { return sound->modified(); });
    rackConnector_->onRackChanged();
  }
  preferences_ = new vl::ampora::qt::QPreferences(document, this);
  titleBar_ = new vl::ampora::qt::QTitleBar(sound != nullptr ? sound->rack().headerComponent() : nullptr, this);
  contextHelp_ = std::make_unique<vl::ampora::qt::QContextHelp>();
  keyboardHandler_ = std::make_unique<vl::ampora::qt::QKeyboardHandler>(contextHelp_.get());
  makeApplicationMenu();
  messageBoxViewModel_ = new vl::ampora::qt::QMessageBoxViewModel(this);
  appInfo_ = new vl::ampora::qt::QAppInfoViewModel(this);
  dimensions_ = new vl::ampora::qt::QDimensionsViewModel(document, this, standalone_);
  visibleOverlay_ = new QVisibleOverlay(this);
  VL::AB::StandaloneAudioHost* audioHost = nullptr;
  if (standalone_ && instrument != nullptr) audioHost = dynamic_cast<VL::AB::StandaloneAudioHost*>(instrument->host());
  audioSettings_ = new vl::ampora::qt::QAudioSettings(audioHost, this);

  // The audio-set-up flag is the standalone host's: the plug-in's host
  // always has its audio set up.
  showAudioSettingsTab_ = false;
  commandMenu_ = std::make_unique<vl::ampora::qt::QCommandMenu>(this);

  // The rack and control menus, every command connection and notice
  // (editor_commands.cpp), and the shortcut table (editor_keys.cpp).
  setupRackMenu();
  setupCommands();
  setupKeyboardShortcuts();
  trace_ = EditorTrace::fromEnvironment();

  // The compiled-unit registry and both trees are in place from the module
  // load; repeating the registration here changes nothing.
  vl::ampora::qml::initAmporaQmlResources();
  vl::ampora::qml::initAmporaColorSchemesQmlResources();
  addDevelopmentSourceOverrides();
  // The interface types; the product's start-up registered them already
  // (each registers once per process).
  vl::ampora::qt::registerUiMetaTypes();
  vl::ampora::qt::registerUiQmlTypes();
  vl::ampora::qt::registerUiUncreatableTypes();
  // The main window's imports (the design system, the utilities, the
  // control libraries and the shape items), likewise registered by the
  // product's start-up already; an editor made without it (tests, tools)
  // gets them here, before its engine imports anything.
  registerProductQmlModules();
  vl::halvex::audiocomponentscommon::initAudioComponentsCommonResources();
  vl::halvex::audiocomponentscommon::registerControlMenuQmlType();
  vl::quick::registerShapeItemTypes();
  vl::quick::registerMouseCursorHelper();

  // The title bar's view follows the dimensions: the editor's window takes
  // the scaled size the model asks for.
  connect(dimensions_, &vl::ampora::qt::QDimensionsViewModel::sizeChanged, this, [this](QSize size) { setSize(size); });
  connect(dimensions_, &vl::ampora::qt::QDimensionsViewModel::viewScaleFactorChanged, this, [this] {
    if (engine() != nullptr)
      engine()->rootContext()->setContextProperty(QStringLiteral("viewScaleFactor"), dimensions_->viewScaleFactor());
  });

  // The standalone application's file logging is set up by the application
  // itself; the plug-in restores the stored view size.
  if (!standalone_) dimensions_->restoreViewSize();
}

AmporaEditor::~AmporaEditor() {
  if (refreshTimerId_ != -1) killTimer(refreshTimerId_);
  refreshTimerId_ = -1;
  // A pointer hidden or a drag cursor set by this editor is given back.
  unhideMouseCursor();
  setStandardMouseCursor();
  // The document's notices reach this editor no more.
  VL::ORA::DB::Database* document = instrument_ != nullptr ? instrument_->database() : nullptr;
  if (document != nullptr && document->uiDatabase() != nullptr)
    document->uiDatabase()->removeMessageListener(subscriptionKey_);
  if (document != nullptr && document->realTimeControlDatabase() != nullptr)
    document->realTimeControlDatabase()->remoteControl().events().removeEventListener(subscriptionKey_);
  if (QQuickWindow* window = quickWindow()) window->removeEventFilter(this);
  // The browser model and its connectors go while the user state they point
  // into is still there.
  dropBrowser();
  // The browser controller keeps working for the instrument; what this
  // editor queued goes, and the active preset is remembered for the next
  // opening.
  if (VL::ORA::GUI::AQ4BrowserController* browser = instrument_ != nullptr ? instrument_->presetBrowser() : nullptr) {
    browser->setRescanFinishedCallback(nullptr);
    browser->cancelPendingWork(this);
    browser->noteEditorClosed();
  }
  // The menus and the keyboard handler go before the context help they
  // refer to.
  controlMenu_.reset();
  rackMenu_.reset();
  commandMenu_.reset();
  applicationMenu_.reset();
  keyboardHandler_.reset();
  contextHelp_.reset();
}

void AmporaEditor::addDevelopmentSourceOverrides() {
  for (const SourceOverride& entry : kSourceOverrides) {
    std::string root;
    if (!VL::GP::registryReadString(entry.valueName, "", root, VL::GP::RegistryView::User) || root.empty()) {
      qDebug("Ampora QML source path not set");
      continue;
    }
    const QString folder = QString::fromStdString(root) + QLatin1String(entry.folder);
    const QString prefix = QLatin1String(entry.prefix);
    // Resource URLs appear as "qrc:/Ampora/..." and "qrc:///Ampora/...".
    addUrlMapping(QStringLiteral("qrc:") + prefix, folder);
    addUrlMapping(QStringLiteral("qrc://") + prefix, folder);
    qDebug().noquote() << QStringLiteral("Using %1 source from %2").arg(prefix, folder);
  }
}

void AmporaEditor::registerSingletons() {
  // Once per process: Qt's type table keeps them, and a second registration
  // under the same name would add a second type.
  static const bool done = [] {
    // The colour-scheme module registers its own two, the first two rows.
    const std::pair<int, int> schemes = vl::ampora::qt::registerColorSchemeSingletons();
    singletonIds().append(schemes.first);
    singletonIds().append(schemes.second);
    for (size_t i = 2; i < std::size(kSingletons); ++i) {
      const Singleton& entry = kSingletons[i];
      const QUrl url(QString::fromLatin1(entry.url));
      int id = -1;
      if (url.isRelative())
        qWarning("qmlRegisterSingletonType requires absolute URLs.");
      else
        id = qmlRegisterSingletonType(url, entry.name, 1, 0, entry.name);
      if (id >= 0) vl::quick::QmlRegistrations::instance().addSingleton(id);
      singletonIds().append(id);
    }
    return true;
  }();
  (void)done;
}

void AmporaEditor::setupQml() {
  addImportPath(QStringLiteral(":/ColorSchemes"));
  addImportPath(QStringLiteral(":/AmporaColorSchemes"));
  addImportPath(QStringLiteral(":/imports"));
  registerSingletons();
  vl::ampora::qt::registerAudioSettingsQmlTypes();

  // Each view gets a fresh browser model and connectors (null without the
  // instrument's browser controller; the documents test for it).
  makeBrowser();
  ObjectContextProperties objects;
  objects.insert(QString::fromLatin1(kBrowserModelProperty), browserModel_);
  objects.insert(QStringLiteral("qRack"), rack_);
  objects.insert(QStringLiteral("qRackHeader"), rackHeader_);
  objects.insert(QStringLiteral("qTitleBar"), titleBar_);
  objects.insert(QStringLiteral("qPreferences"), preferences_);
  objects.insert(QStringLiteral("qKeyboardHandler"), keyboardHandler_.get());
  objects.insert(QStringLiteral("qContextHelp"), contextHelp_.get());
  objects.insert(QStringLiteral("qVisibleOverlay"), visibleOverlay_);
  objects.insert(QStringLiteral("editor"), this);
  audioSettings_->setupQmlContext(standalone_, objects, QCoreApplication::arguments());
  objects.insert(QStringLiteral("qAudioSettings"), audioSettings_);
  for (QObject* object : objects)
    if (object != nullptr) QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);

  ContextProperties properties;
  for (auto it = objects.cbegin(); it != objects.cend(); ++it)
    properties.insert(it.key(), QVariant::fromValue<QObject*>(it.value()));
  // The controls size their layer textures by the view scale.
  properties.insert(QStringLiteral("viewScaleFactor"), dimensions_->viewScaleFactor());

  logView(objects);
  createView(mainDocument(), properties, QSize(dimensions_->width(), dimensions_->height()), QUrl());
  setSamples(kSamples);

  if (refreshTimerId_ != -1) killTimer(refreshTimerId_);
  refreshTimerId_ = -1;
  if (instrument_ != nullptr) instrument_->setUiThread(std::this_thread::get_id());
  refreshTimerId_ = startTimer(kTickMs, Qt::PreciseTimer);
  // The first opening brings the preset library up to date on the browser
  // controller's worker; later ones only refresh.
  if (VL::ORA::GUI::AQ4BrowserController* browser = instrument_ != nullptr ? instrument_->presetBrowser() : nullptr)
    browser->rescanDatabase();
  setupKeyRouting();
  // The menus open over the new window.
  setupRackMenu();
  makeApplicationMenu();
  connectApplicationMenu();
  commandMenu_ = std::make_unique<vl::ampora::qt::QCommandMenu>(this);

  // The remote-automation server ("--robotrpc") does not exist yet: the
  // switch starts nothing.
  if (standalone_ && showAudioSettingsTab_)
    visibleOverlay_->setDialogOverlay(QVisibleOverlay::DialogOverlay::PreferencesScreen);
}

void AmporaEditor::dropBrowser() {
  if (browserModel_ == nullptr && browserConnector_ == nullptr) return;
  // A view still showing the old model lets go of it first: its bindings
  // read null, never a deleted object.
  if (engine() != nullptr)
    engine()->rootContext()->setContextProperty(QString::fromLatin1(kBrowserModelProperty),
                                                QVariant::fromValue<QObject*>(nullptr));
  if (instrument_ != nullptr && instrument_->presetBrowser() != nullptr)
    instrument_->presetBrowser()->setRescanFinishedCallback(nullptr);
  currentPresetSaver_ = nullptr;
  // The connector listens to the model: it goes first.
  delete std::exchange(browserConnector_, nullptr);
  delete std::exchange(browserModel_, nullptr);
  browserState_.reset();
}

void AmporaEditor::makeBrowser() {
  dropBrowser();
  VL::ORA::GUI::AQ4BrowserController* controller = instrument_ != nullptr ? instrument_->presetBrowser() : nullptr;
  if (controller == nullptr) return;
  VL::ORA::DB::Database* document = instrument_->database();
  VL::ORA::DB::ComponentsDatabase* components = document != nullptr ? document->componentsDatabase() : nullptr;
  vl::ampora::qt::BrowserLibraryOptions options;
  options.soundDesignMode = [this] { return soundDesignMode_; };
  options.showLegacyComponents = [this] { return preferences_ != nullptr && preferences_->showLegacyComponents(); };

  browserState_ = vl::ampora::qt::browser_state::UserState();
  browserModel_ = new vl::ampora::qt::QBrowserModel(
      browserState_, vl::ampora::qt::makeBrowserBackends(*controller, components, options), this);
  browserConnector_ = new vl::ampora::qt::QBrowserConnector(browserModel_, controller, this, components, options);
  QQmlEngine::setObjectOwnership(browserModel_, QQmlEngine::CppOwnership);

  // The info pane shows only while the browser column does.
  browserModel_->setBrowserVisible(dimensions_->browserVisible());
  connect(dimensions_, &vl::ampora::qt::QDimensionsViewModel::browserVisibleChanged, browserModel_,
          &vl::ampora::qt::QBrowserModel::setBrowserVisible);

  // The rack header steps, saves and names presets through the browser and
  // shows the active preset; the application menu's Save saves over it.
  vl::ampora::qt::QRackBrowserConnector* rackPresets = browserConnector_->rackConnector();
  if (rackHeader_ != nullptr) browserConnector_->connectRackHeader(*rackHeader_);
  currentPresetSaver_ = [rackPresets] { rackPresets->saveCurrentPreset(); };
  connect(rackPresets, &vl::ampora::qt::QRackBrowserConnector::presetFileLoadingError, this,
          [this](const QString& message) { showMessage(message); });
  // A component preset picked in the browser goes into the rack.
  if (rack_ != nullptr)
    connect(browserConnector_->componentConnector(), &vl::ampora::qt::QComponentBrowserConnector::loadPreset, rack_,
            &vl::ampora::qt::QRack::loadComponentPreset);

  // A finished rescan reloads the browser on this thread, while the
  // connector is there.
  QPointer<vl::ampora::qt::QBrowserConnector> connector(browserConnector_);
  controller->setRescanFinishedCallback([this, connector] {
    QMetaObject::invokeMethod(
        this,
        [connector] {
          if (connector) connector->refreshBrowser();
        },
        Qt::QueuedConnection);
  });
}

void AmporaEditor::logView(const ObjectContextProperties& properties) const {
  if (!VL::GP::debugChannelEnabled(kLogChannel)) return;
  std::string line = "view: properties";
  for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
    line += ' ';
    line += it.key().toStdString();
    if (it.value() == nullptr) line += "(null)";
  }
  line += " viewScaleFactor; singletons";
  const QList<int> ids = singletonIds();
  for (int i = 0; i < 7; ++i) {
    line += ' ';
    line += kSingletons[i].name;
    line += ' ';
    line += std::to_string(i < ids.size() ? ids.at(i) : -1);
  }
  VL::GP::debugLog(kLogChannel, line);
  // The panels: the title bar's, then the rack model's rows.
  std::vector<const vl::ampora::qt::QComponentUI*> panels{titleBar_};
  if (rack_ != nullptr)
    for (const vl::ampora::qt::IndexedQComponentUI& row : rack_->rows())
      if (row.panel != nullptr) panels.push_back(row.panel.data());
  for (const vl::ampora::qt::QComponentUI* panel : panels) {
    const VL::ORA::COMP::Component* component = panel->component();
    VL::GP::debugLog(kLogChannel, "panel: " + (component != nullptr ? component->typeName() : std::string("none")) +
                                      ", " + panel->name().toStdString() + ", " +
                                      std::to_string(panel->parameters().size()) + " parameters");
  }
}

bool AmporaEditor::isStandalone() { return VL::UIA::pluginFormat() == kStandaloneFormat; }

void AmporaEditor::setDebugPanelVisible(bool visible) {
  if (visible == debugPanelVisible_) return;
  debugPanelVisible_ = visible;
  emit debugPanelVisibleChanged();
}

void AmporaEditor::setDebugPanelText(const QString& text) {
  if (text == debugPanelText_) return;
  debugPanelText_ = text;
  emit debugPanelTextChanged();
}

// --- Tick --------------------------------------------------------------------

void AmporaEditor::timerEvent(QTimerEvent* event) {
  if (event->timerId() != refreshTimerId_) {
    EditorQML::timerEvent(event);
    return;
  }
  tick();
}

void AmporaEditor::tick() {
  ++tickCount_;
  if (instrument_ != nullptr) instrument_->idle();
  // Edits made elsewhere (undo, preset loads, the host) reach the rack
  // model first; then every listed panel polls its parameters, and the
  // header its fixed components' flags.
  if (rackConnector_ != nullptr) {
    rackConnector_->rack().deliverChange();
    rack_->updateComponentUIs();
    rackConnector_->emitUpdateRackHeader();
  }
  titleBar_->updateFromEngine();
  if (trace_) writeTrace();

  if (rackScrolling_ && ++scrollTickCount_ >= kScrollTicks) {
    scrollTickCount_ = 0;
    rackScrolling_ = false;
    setWheelForControlsEnabled(!wheelDisabledByPreference_);
  }

  VL::ORA::DB::SoundDatabase* sound = instrument_ != nullptr ? instrument_->soundDatabase() : nullptr;
  titleBar_->updateCpuUsage(instrument_ != nullptr ? instrument_->cpuLoad() : 0.0f);
  titleBar_->updatePowerButtonState(sound != nullptr && sound->state() == VL::ORA::DB::SoundDatabase::kRunning);
  readMeters();

  if (--slowTickCountdown_ <= 0) {
    slowTickCountdown_ = kSlowTicks;
    preferences_->syncMidiChannel();
  }
}

void AmporaEditor::readMeters() {
  VL::ORA::DB::Database* document = instrument_ != nullptr ? instrument_->database() : nullptr;
  VL::ORA::DB::SoundDatabase* sound = document != nullptr ? document->soundDatabase() : nullptr;
  if (sound == nullptr || sound->state() != VL::ORA::DB::SoundDatabase::kRunning) {
    // The held peaks stay for when the engine runs again.
    titleBar_->clearMeters();
    return;
  }
  // Every level is an atomic the audio thread raises and this read takes
  // back to 0: the peak since the previous tick, without a lock the audio
  // thread would have to try.
  float leftIn = 0.0f, rightIn = 0.0f, leftOut = 0.0f, rightOut = 0.0f;
  VL::ORA::COMP::takeInputStagePeaks(sound->rack().fixedComponent(VL::ORA::DB::Rack::kAudioIn), leftIn, rightIn);
  if (VL::ORA::DB::UIDatabase* ui = document->uiDatabase()) ui->takeMeters(leftOut, rightOut);
  titleBar_->setMeterLevels(leftIn, rightIn, leftOut, rightOut);
}

void AmporaEditor::setWheelForControlsEnabled(bool enabled) {
  if (enabled == wheelForControlsEnabled_) return;
  wheelForControlsEnabled_ = enabled;
  emit wheelForControlsEnabledChanged();
}

// --- Calls of the documents ----------------------------------------------------

void AmporaEditor::showPreferences() {
  visibleOverlay_->setDialogOverlay(QVisibleOverlay::DialogOverlay::PreferencesScreen);
}

void AmporaEditor::openAudioSettings() {
  showAudioSettingsTab_ = true;
  showPreferences();
}

bool AmporaEditor::showAudioSettingsPreferencesTab() { return std::exchange(showAudioSettingsTab_, false); }

void AmporaEditor::showRackPresetSaveCurrentAsOverlay() {
  visibleOverlay_->setDialogOverlay(QVisibleOverlay::DialogOverlay::RackPresetSaveCurrentAs);
}

void AmporaEditor::showRackPresetSaveNewAsOverlay() {
  visibleOverlay_->setDialogOverlay(QVisibleOverlay::DialogOverlay::RackPresetSaveNewAs);
}

void AmporaEditor::showComponentPresetSaveAsOverlay(vl::ampora::qt::QComponentUI* panel) {
  emit showComponentPresetSaveAsOverlayRequested(panel);
}

void AmporaEditor::showMenu() {
  // Save needs a modified user preset, which the rack header reports once
  // it exists.
  applicationMenu_->setSaveEnabled(false);
  applicationMenu_->showMenu();
}

void AmporaEditor::setDragMouseCursor(bool componentDragging) {
  if (componentDragging != isComponentDragging_) {
    isComponentDragging_ = componentDragging;
    emit isComponentDraggingChanged();
  }
  if (QGuiApplication::instance() == nullptr) return;
  // Only the editor's own entry: a host's cursors stay as they are.
  const QCursor* top = QGuiApplication::overrideCursor();
  if (dragCursorSet_ && top != nullptr && top->shape() == Qt::SizeAllCursor) return;
  QGuiApplication::setOverrideCursor(QCursor(Qt::SizeAllCursor));
  dragCursorSet_ = true;
}

void AmporaEditor::setStandardMouseCursor() {
  if (isComponentDragging_) {
    isComponentDragging_ = false;
    emit isComponentDraggingChanged();
  }
  if (!std::exchange(dragCursorSet_, false) || QGuiApplication::instance() == nullptr) return;
  const QCursor* top = QGuiApplication::overrideCursor();
  // A host that put its own cursor above ours keeps it.
  if (top != nullptr && top->shape() == Qt::SizeAllCursor) QGuiApplication::restoreOverrideCursor();
}

void AmporaEditor::hideMouseCursor() {
  if (pointerHidden_) return;
  pointerHidden_ = true;
  vl::quick::support::pointerSystem().showPointer(false);
}

void AmporaEditor::unhideMouseCursor() {
  if (!pointerHidden_) return;
  pointerHidden_ = false;
  vl::quick::support::pointerSystem().showPointer(true);
}

void AmporaEditor::startRackScrolling() {
  if (rackScrolling_) return;
  rackScrolling_ = true;
  scrollTickCount_ = 0;
  setWheelForControlsEnabled(false);
}

void AmporaEditor::showPrevPresetMenu() { showPresetMenu(vl::ampora::qt::QCommandMenu::kPreviousPresetCommand); }

void AmporaEditor::showNextPresetMenu() { showPresetMenu(vl::ampora::qt::QCommandMenu::kNextPresetCommand); }

void AmporaEditor::showPresetMenu(int kind) {
  if (commandMenu_ && commandMidi_) commandMenu_->showMenu(kind, commandMidi_.get(), QCursor::pos());
}

}  // namespace vl::ampora::gui
