// The product's application module and application started in-process the
// way the plug-in shell starts them (Qt runtime, then the module's start-up
// callback), with the product's user interface as the exported module hands
// it over, and every folder redirected to a temporary one.

#include "host/shell/app/ampora_app_module.h"

#include <QColor>
#include <QCoreApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app_module.h"
#include "app/application.h"
#include "app/event_target.h"
#include "host/shell/ampora_instrument.h"
#include "rack/database/database.h"
#include "host/shell/ampora_plugin.h"
#include "host/module/product_user_interface.h"
#include "host/shell/app/ampora_app.h"
#include "host/shell/editor.h"
#include "host/shell/app/maker_settings.h"
#include "host/shell/app/plugin_entry.h"
#include "host/shell/app/plugin_requests.h"
#include "host/shell/app/product_file_types.h"
#include "host/shell/app/product_identity.h"
#include "rack/database/feature_switches.h"
#include "host/shell/app/product_user_interface.h"
#include "host/shell/app/usage_tracking.h"
#include "media/audio_format_registry.h"
#include "platform/crash_report.h"
#include "platform/file_types.h"
#include "platform/platform_library.h"
#include "platform/registry.h"
#include "platform/registry_key.h"
#include "platform/xml.h"
#include "host/shell/plugin_test_environment.h"
#include "presets/container/sound_library.h"
#include "presets/manager/browser_manager.h"
#include "rack/component/component_descriptor.h"
#include "rack/database/component_types.h"
#include "presets/manager/preset_manager_start.h"
#include "rack/component/cmajor_host.h"
#include "rack/database/temp_folder.h"
#include "rack/tables/control_room_setups.h"
#include "tracking/vadi.h"
#include "rack/components/ve_dor.h"
#include "ui/libs/quick_shapes.h"
#include "ui/objects/panel/component_ui.h"
#include "ui/qml/compiled_qml_registry.h"

namespace {

namespace fs = std::filesystem;
using namespace VL::ORA::APP;
using ampora_test::PluginTestEnvironment;

// The product's user interface as the module hands it to the application,
// with what the application asked of it recorded, and a stand-in for the
// effects library (there is none here) when a test asks for one.
struct RecordedUserInterface {
  int qmlRegistrations = 0;
  // The preset database opens before the registrations (start-up step 3).
  bool presetDatabaseOpenAtRegistration = false;
  bool effectsLibraryStandIn = false;
  std::weak_ptr<void> effectsLibrary;
  bool editorThrows = false;
  std::vector<VL::AB::IInstrument*> editorsMadeFor;

  ProductUserInterface make() {
    const ProductUserInterface product = productUserInterface();
    ProductUserInterface ui;
    ui.registerQmlTypes = [this, product] {
      ++qmlRegistrations;
      presetDatabaseOpenAtRegistration = VL::PM::MGR::presetDatabaseOpen();
      product.registerQmlTypes();
    };
    ui.createEditor = [this, product](VL::AB::IInstrument* instrument) -> VL::AB::Editor* {
      if (editorThrows) throw std::runtime_error("no window system");
      editorsMadeFor.push_back(instrument);
      return product.createEditor(instrument);
    };
    ui.loadEffectsLibrary = [this, product]() -> std::shared_ptr<void> {
      if (!effectsLibraryStandIn) return product.loadEffectsLibrary();
      auto owner = std::make_shared<int>(8);
      effectsLibrary = owner;
      return owner;
    };
    return ui;
  }
};

// The module with its start and stop steps recorded, each with the state of
// the services that the fixed order puts before and after it.
class RecordingModule : public AmporaAppModule {
 public:
  explicit RecordingModule(RecordedUserInterface& ui) : AmporaAppModule(ui.make()) {}
  std::vector<std::string> log;

  bool registerPlatformAndFileTypes() override {
    log.push_back("platform");
    const bool ok = AmporaAppModule::registerPlatformAndFileTypes();
    EXPECT_TRUE(VL::GP::isGPStarted());
    EXPECT_TRUE(VL::GP::registryIsInitialised());
    EXPECT_NE(productFileTypes().rackPreset, nullptr);
    return ok;
  }
  bool initUserInterfaceLayer() override {
    log.push_back("ui");
    EXPECT_FALSE(VL::GP::isXmlInitialised());
    return AmporaAppModule::initUserInterfaceLayer();
  }
  bool initialiseHook() override {
    log.push_back("hook");
    EXPECT_TRUE(VL::UIA::uiFrameworkStarted());
    EXPECT_TRUE(VL::GP::isXmlInitialised());
    return AmporaAppModule::initialiseHook();
  }
  bool registerMediaCodecs() override {
    log.push_back("codecs");
    EXPECT_FALSE(VL::SOUND::soundContainerLibraryStarted());
    return AmporaAppModule::registerMediaCodecs();
  }
  bool prepareTempFolder() override {
    log.push_back("temp");
    // The module's initialisation is complete before the folder.
    EXPECT_TRUE(isInitialised());
    EXPECT_TRUE(VL::SOUND::soundContainerLibraryStarted());
    EXPECT_EQ(VL::GP::crashReportState(), VL::GP::kCrashReportArmed);
    EXPECT_EQ(application(), nullptr);
    return AmporaAppModule::prepareTempFolder();
  }
  void releaseTempFolder() override {
    log.push_back("release temp");
    EXPECT_EQ(application(), nullptr) << "the application goes before the temporary folder";
    EXPECT_TRUE(isInitialised());
    AmporaAppModule::releaseTempFolder();
  }
  void shutdownHook() override {
    log.push_back("shutdown hook");
    EXPECT_EQ(VL::GP::crashReportState(), VL::GP::kCrashReportNotArmed);
    EXPECT_FALSE(VL::SOUND::soundContainerLibraryStarted());
    EXPECT_TRUE(VL::GP::isXmlInitialised());
  }
  void shutdownUserInterfaceLayer() override {
    log.push_back("shutdown ui");
    EXPECT_FALSE(VL::GP::isXmlInitialised());
    AmporaAppModule::shutdownUserInterfaceLayer();
  }
  void unregisterPlatformAndFileTypes() override {
    log.push_back("shutdown platform");
    EXPECT_FALSE(VL::UIA::uiFrameworkStarted());
    AmporaAppModule::unregisterPlatformAndFileTypes();
  }

  std::unique_ptr<VL::UIA::IApplication> makeApplication() override {
    log.push_back("application");
    if (applicationFactory) return applicationFactory();
    return AmporaAppModule::makeApplication();
  }
  std::function<std::unique_ptr<VL::UIA::IApplication>()> applicationFactory;
};

intptr_t vst2Host(VL::VST2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  return opcode == VL::VST2::audioMasterVersion ? VL::VST2::kVstVersion : 0;
}

// The shape library's QML types as the editor's documents use them, after
// the application's start-up registered them: a document with a `Circle`
// and the `MouseCursorHelper` singleton loads.
void expectShapeLibraryUsable() {
  EXPECT_EQ(vl::quick::registeredShapeItemTypeCount(), 4);
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(
      "import QtQuick 2.15\nimport VLQuick.Shapes 0.1\nimport VLQuick.Support 0.1\n"
      "Circle { width: 10; height: 10; color: \"red\"; property var helper: MouseCursorHelper;"
      " property point pointer: MouseCursorHelper.getMouseCursorPosition() }\n",
      QUrl());
  std::unique_ptr<QObject> circle(component.create());
  ASSERT_NE(circle, nullptr) << component.errorString().toStdString();
  EXPECT_TRUE(circle->inherits("vl::quick::QQuickCircleItem"));
  QObject* helper = circle->property("helper").value<QObject*>();
  ASSERT_NE(helper, nullptr);
  EXPECT_TRUE(helper->inherits("vl::quick::support::QMouseCursorHelper"));
}

// The interface types and the components' panels, after the start-up:
// a document names the panel's enumerations, and a VE Dor makes its panel
// through the panel maker the start-up installed.
void expectInterfaceTypesAndPanels() {
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(
      "import QtQml 2.15\nimport com.velorine.ampora.Types 1.0\n"
      "QtObject { property int mode: QComponentUI.ViewMode.Big }\n",
      QUrl());
  std::unique_ptr<QObject> document(component.create());
  ASSERT_NE(document, nullptr) << component.errorString().toStdString();
  EXPECT_EQ(document->property("mode").toInt(), 2);
  ASSERT_NE(VL::ORA::COMP::panelMaker(), nullptr);
  VL::ORA::COMP::AC30 amp;
  auto* panel = dynamic_cast<vl::ampora::qt::QComponentUI*>(amp.panel());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->name(), "AC30");
}

// The compiled-unit hook answers the main document, and a document
// importing the utilities module, the control library and the tag browser
// module loads: their "qmldir" files, documents and plug-ins come from the
// module itself.
void expectCompiledDocumentsAndLibraryModules() {
  EXPECT_NE(vl::ampora::qml::lookupCachedQmlUnit(QUrl(QStringLiteral("qrc:///Ampora/main.qml"))), nullptr);
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral(":/imports"));
  QQmlComponent component(&engine);
  component.setData(
      "import QtQuick 2.15\n"
      "import com.velorine.Utilities 1.0\n"
      "import com.velorine.VelorineControlSuite 1.0\n"
      "import com.velorine.TrovaBrowser 1.0\n"
      "Item { OverlayScaler {} VCTSControl {} VCTSToolTipPopup {} TagSummaryProxyListModel {} }\n",
      QUrl(QStringLiteral("qrc:/app_module_test/Modules.qml")));
  std::unique_ptr<QObject> modules(component.create());
  EXPECT_NE(modules, nullptr) << component.errorString().toStdString();
}

// Collects the warnings and errors Qt reports while it exists.
class MessageCatcher {
 public:
  MessageCatcher() { previous_ = qInstallMessageHandler(&MessageCatcher::handle); }
  ~MessageCatcher() { qInstallMessageHandler(previous_); }
  MessageCatcher(const MessageCatcher&) = delete;
  MessageCatcher& operator=(const MessageCatcher&) = delete;

  static QStringList& messages() {
    static QStringList list;
    return list;
  }

 private:
  static void handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) messages() << message;
  }

  QtMessageHandler previous_ = nullptr;
};

// A document importing the design system as the editor's documents do,
// with nothing but the module's own start-up registrations: its controls,
// its theme and a tool tip displayed from the document's creation, which
// shows once the owner is in a window. No warning on the way.
void expectDesignSystemUsable() {
  MessageCatcher::messages().clear();
  {
    const MessageCatcher catcher;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(":/imports"));
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick 2.15\n"
        "import com.velorine.Glimmar 1.0\n"
        "Item {\n"
        "  width: 300; height: 200\n"
        "  property QtObject theme: GlimmarSettings.theme\n"
        "  property color surface: Glimmar.theme.surface02\n"
        "  GlimmarLabel { objectName: 'label'; y: 100; text: 'OK' }\n"
        "  Item { objectName: 'owner'; width: 60; height: 20\n"
        "    GlimmarToolTip.text: 'tip'; GlimmarToolTip.display: true }\n"
        "}\n",
        QUrl(QStringLiteral("qrc:/app_module_test/DesignSystem.qml")));
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_NE(root, nullptr) << component.errorString().toStdString();
    auto* theme = root->property("theme").value<QObject*>();
    ASSERT_NE(theme, nullptr);
    EXPECT_TRUE(QByteArray(theme->metaObject()->className()).startsWith("GlimmarDarkTheme"));
    EXPECT_EQ(root->property("surface").value<QColor>(), QColor(0x32, 0x32, 0x32));
    auto* label = root->findChild<QQuickItem*>(QStringLiteral("label"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(QByteArray(label->metaObject()->className()).startsWith("GlimmarLabel"));

    // Never shown: the offscreen platform has no OpenGL to draw with.
    QQuickWindow window;
    window.resize(300, 200);
    root->setParentItem(window.contentItem());
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QObject* popup = engine.property("_vctsToolTipPopupInstance_").value<QPointer<QObject>>();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(QByteArray(popup->metaObject()->className()).startsWith("GlimmarToolTipPopup"));
    EXPECT_TRUE(popup->property("visible").toBool());
    EXPECT_EQ(qvariant_cast<QObject*>(popup->property("parent")), root->findChild<QObject*>(QStringLiteral("owner")));
    EXPECT_EQ(popup->property("text").toString().toStdString(), "tip");
    root.reset();
  }
  EXPECT_TRUE(MessageCatcher::messages().isEmpty()) << MessageCatcher::messages().join('\n').toStdString();
}

// The panels' control library after the start-up: its documents by folder,
// its native value menu and the colour schemes (through the import path the
// editor adds) load.
void expectControlLibraryUsable() {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral(":/ColorSchemes"));
  QQmlComponent component(&engine);
  component.setData(
      "import QtQuick 2.15\n"
      "import \"qrc:/AudioComponentsCommon\"\n"
      "import AudioComponentsCommon 1.0\n"
      "import ColorSchemes 1.0\n"
      "Item { property color label: knob.labelColor\n"
      "  Knob { id: knob; colorScheme: \"black\" } ControlMenu {} MenuSelector {} }\n",
      QUrl(QStringLiteral("qrc:/app_module_test/Controls.qml")));
  std::unique_ptr<QObject> controls(component.create());
  ASSERT_NE(controls, nullptr) << component.errorString().toStdString();
  EXPECT_EQ(controls->property("label").value<QColor>(), QColor("#eeeeee"));
}

class AppModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(QCoreApplication::instance(), nullptr); }
  void TearDown() override {
    while (pluginInstanceCount() > 0) releasePluginRuntime();
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    VL::GP::setPlatformStepObserver(nullptr);
    VL::GP::DETAIL::resetFeatureSwitches();
  }

  AmporaApp* app() const { return dynamic_cast<AmporaApp*>(module.application()); }

  PluginTestEnvironment environment;
  RecordedUserInterface ui;
  RecordingModule module{ui};
};

TEST_F(AppModuleTest, StartsAndStopsEveryServiceInItsOrder) {
  // The user switched feature 0 on; the application's start reads it.
  VL::GP::DETAIL::resetFeatureSwitches();
  VL::GP::DETAIL::SettingsHive userHive(VL::GP::registryUserHiveFile(), true);
  ASSERT_TRUE(userHive.setValue("Software\\Velorine\\Ampora 6", VL::ORA::DB::kFeatureSwitch0Name,
                                VL::GP::DETAIL::makeUInt32Value(1)));
  ASSERT_TRUE(acquirePluginRuntime());
  EXPECT_TRUE(VL::ORA::DB::featureFlag0Set());
  EXPECT_EQ(module.log, (std::vector<std::string>{"platform", "ui", "hook", "codecs", "temp", "application"}));

  // The application is attached, initialised and has started its own
  // services.
  ASSERT_NE(app(), nullptr);
  EXPECT_TRUE(app()->isInitialised());
  EXPECT_EQ(VL::UIA::pluginFormatName(VL::UIA::pluginFormat()), "VST");
  EXPECT_EQ(app()->applicationType(), "");
  EXPECT_TRUE(VL::PM::MGR::presetDatabaseOpen());
  // Every component of the product is available, in the type table's order.
  ASSERT_EQ(VL::PM::MGR::availableComponentList().size(), VL::ORA::DB::componentTypeCount());
  EXPECT_EQ(VL::PM::MGR::availableComponentList().front()->typeId(), VL::ORA::DB::componentTypes()[0].typeId);
  EXPECT_TRUE(VL::PM::MGR::isComponentAvailable(VL::ORA::DB::componentTypes()[1].typeId));
  // The user interface's QML registrations ran once, after the preset
  // database opened: the shape library's types resolve in an engine.
  EXPECT_EQ(ui.qmlRegistrations, 1);
  EXPECT_TRUE(ui.presetDatabaseOpenAtRegistration);
  expectCompiledDocumentsAndLibraryModules();
  expectControlLibraryUsable();
  expectShapeLibraryUsable();
  expectDesignSystemUsable();
  expectInterfaceTypesAndPanels();
  EXPECT_TRUE(VL::ORA::COMP::cmajorHostStarted());
  EXPECT_TRUE(usageTrackingStarted());
  EXPECT_TRUE(vl::vadi::isStarted());
  EXPECT_EQ(vl::vadi::applicationName(), "Ampora 6");
  EXPECT_TRUE(fs::exists(userDataFilePath()));
  EXPECT_TRUE(VL::ORA::DB::tempFolderUsable());
  EXPECT_EQ(VL::ORA::DB::tempFolderPath(), environment.root() / "data" / "Ampora 6" / "Temp");
  // No effects library: the application runs without it and says why.
  EXPECT_EQ(app()->effectLoader(), nullptr);
  EXPECT_EQ(app()->effectLoaderError(), "Cannot resolve plugin FX");
  // The Vezezar Azov's setups, in the start-up's order; 7 is not offered.
  std::vector<int32_t> setupIds;
  for (size_t i = 0; i < VL::ORA::controlRoomSetupCount(); ++i) setupIds.push_back(VL::ORA::controlRoomSetupAt(i)->id);
  EXPECT_EQ(setupIds, (std::vector<int32_t>{0, 1, 5, 2, 3, 4, 10}));
  EXPECT_EQ(VL::ORA::findControlRoomSetup(7), nullptr);
  const VL::SOUND::SoundLibraryIdentity identity = VL::SOUND::soundLibraryIdentity();
  EXPECT_EQ(identity.applicationCode, 1);
  EXPECT_EQ(identity.version.major, 6u);
  EXPECT_EQ(identity.version.minor, 3u);
  EXPECT_EQ(identity.version.micro, 0u);
  EXPECT_EQ(identity.version.fourth, 0u);
  EXPECT_EQ(identity.versionFlag, 1);
  EXPECT_EQ(VL::SOUND::currentItemFactory(), VL::SOUND::soundItemFactory());

  module.log.clear();
  releasePluginRuntime();
  EXPECT_EQ(module.log,
            (std::vector<std::string>{"release temp", "shutdown hook", "shutdown ui", "shutdown platform"}));
  EXPECT_EQ(module.application(), nullptr);
  EXPECT_FALSE(module.isInitialised());
  EXPECT_FALSE(VL::GP::isGPStarted());
  EXPECT_FALSE(VL::GP::registryIsInitialised());
  EXPECT_FALSE(VL::PM::MGR::presetDatabaseOpen());
  EXPECT_TRUE(VL::PM::MGR::availableComponentList().empty());
  EXPECT_FALSE(vl::vadi::isStarted());
  EXPECT_FALSE(VL::ORA::DB::tempFolderUsable());
  EXPECT_EQ(VL::ORA::controlRoomSetupCount(), 0u);
  EXPECT_EQ(VL::ORA::findControlRoomSetup(0), nullptr);
}

TEST_F(AppModuleTest, SecondInitialiseAnswersFalseAndChangesNothing) {
  ASSERT_TRUE(acquirePluginRuntime());
  const size_t types = VL::GP::fileTypeCount();
  module.log.clear();
  EXPECT_FALSE(module.initialise(false));
  EXPECT_TRUE(module.log.empty());
  EXPECT_EQ(VL::GP::fileTypeCount(), types);
  EXPECT_TRUE(module.isInitialised());
}

TEST_F(AppModuleTest, ModuleStartsAgainAfterShutdownInTheSameProcess) {
  ASSERT_TRUE(acquirePluginRuntime());
  const size_t types = VL::GP::fileTypeCount();
  const auto extensionEntries = VL::MEDIA::AudioFormatRegistry::entries(true).size();
  releasePluginRuntime();

  ASSERT_TRUE(acquirePluginRuntime());
  EXPECT_TRUE(module.isInitialised());
  EXPECT_TRUE(app()->isInitialised());
  EXPECT_EQ(VL::GP::fileTypeCount(), types);
  // The codec lists do not grow with each start, nor do the setups.
  EXPECT_EQ(VL::MEDIA::AudioFormatRegistry::entries(true).size(), extensionEntries);
  EXPECT_EQ(VL::ORA::controlRoomSetupCount(), 7u);
}

// An application whose initialisation fails: the module de-initialises it
// at once but still reports success.
class FailingApplication : public VL::QT::App {
 public:
  explicit FailingApplication(std::vector<std::string>& log) : log_(log) {}
  bool initialise() override {
    log_.push_back("initialise");
    return false;
  }
  void deinitialise(bool created) override {
    log_.push_back("deinitialise");
    VL::QT::App::deinitialise(created);
  }

 private:
  std::vector<std::string>& log_;
};

TEST_F(AppModuleTest, FailedApplicationInitialiseIsDeinitialisedButStartUpGoesOn) {
  std::vector<std::string> appLog;
  module.applicationFactory = [&appLog] { return std::make_unique<FailingApplication>(appLog); };
  ASSERT_TRUE(acquirePluginRuntime());
  EXPECT_EQ(appLog, (std::vector<std::string>{"initialise", "deinitialise"}));
  EXPECT_NE(module.application(), nullptr);
  EXPECT_TRUE(module.isInitialised());
  releasePluginRuntime();
}

TEST_F(AppModuleTest, TheApplicationHoldsTheEffectsLibraryFromItsStartToItsEnd) {
  ui.effectsLibraryStandIn = true;
  ASSERT_TRUE(acquirePluginRuntime());
  EXPECT_NE(app()->effectLoader(), nullptr);
  EXPECT_EQ(app()->effectLoaderError(), "");
  EXPECT_FALSE(ui.effectsLibrary.expired());
  releasePluginRuntime();
  EXPECT_TRUE(ui.effectsLibrary.expired()) << "the library is released with the application";
}

TEST_F(AppModuleTest, ApplicationAnswersItsEvents) {
  ASSERT_TRUE(acquirePluginRuntime());
  VL::UIA::EventTarget* target = VL::UIA::getApplicationEventTarget();
  ASSERT_NE(target, nullptr);

  // The editor event is answered with the product's editor (a Qt window
  // editor) for the request's instrument; the editor made belongs to the
  // caller.
  VL::VST2::CreateEditorRequest editor;
  editor.editor = reinterpret_cast<VL::AB::Editor*>(0x1);
  EXPECT_TRUE(target->sendEvent(VL::UIA::kEventOpenEditor, &editor, 0));
  ASSERT_NE(editor.editor, reinterpret_cast<VL::AB::Editor*>(0x1));
  ASSERT_NE(editor.editor, nullptr);
  EXPECT_EQ(editor.editor->kind(), VL::AB::Editor::kQtWindow);
  EXPECT_EQ(ui.editorsMadeFor, std::vector<VL::AB::IInstrument*>{nullptr});
  delete editor.editor;
  // An editor that cannot be made is no editor, and the event is still
  // handled.
  ui.editorThrows = true;
  editor.editor = reinterpret_cast<VL::AB::Editor*>(0x1);
  EXPECT_TRUE(target->sendEvent(VL::UIA::kEventOpenEditor, &editor, 0));
  EXPECT_EQ(editor.editor, nullptr);

  // A plug-in of the product's shape, whatever the request says about
  // channels.
  VL::VST2::CreatePlugInRequest create;
  create.hostCallback = &vst2Host;
  create.uniqueId = kProductUniqueId;
  create.inputCount = 1;
  create.outputCount = 1;
  ASSERT_TRUE(target->sendEvent(VL::UIA::kEventCreatePlugIn, &create, 0));
  ASSERT_NE(create.plugIn, nullptr);
  ASSERT_NE(create.effect, nullptr);
  EXPECT_EQ(create.effect->numPrograms, 128);
  EXPECT_EQ(create.effect->numParams, 512);
  EXPECT_EQ(create.effect->numInputs, 1);
  EXPECT_EQ(create.effect->numOutputs, 1);
  EXPECT_EQ(create.effect->uniqueID, kProductUniqueId);
  // Not handed out through the entry point: closing deletes it directly.
  create.effect->dispatcher(create.effect, VL::VST2::effClose, 0, 0, nullptr, 0.0f);

  // Other events go to the base application: the quit command only.
  int32_t notQuit = 30001;
  EXPECT_FALSE(target->sendEvent(VL::UIA::kEventCommand, &notQuit, 0));
  EXPECT_FALSE(target->sendEvent(4711, nullptr, 0));
  int32_t quit = VL::UIA::kQuitCommand;
  EXPECT_TRUE(target->sendEvent(VL::UIA::kEventCommand, &quit, 0));
  EXPECT_TRUE(app()->quitRequested());
}

// --- The instrument's idle work --------------------------------------------

namespace {

// The preset browser's side of the program list: records the programs the
// instrument selects.
class SelectingBrowser : public VL::ORA::AUDIO::ProgramBrowser {
 public:
  int32_t currentProgram() const override { return 0; }
  std::string currentPresetName() const override { return std::string(); }
  bool programName(int32_t, std::string&) const override { return false; }
  void selectProgram(int32_t program, bool) override { programs.push_back(program); }
  void selectListEntry(int32_t) override {}
  std::vector<uint8_t> writeState() const override { return {}; }
  void readState(const std::vector<uint8_t>&) override {}
  std::vector<int32_t> programs;
};

}  // namespace

// With the editor closed, a program change that arrived as MIDI is carried
// out by the instrument's idle work, which the runtime's pump runs: on the
// host's idle calls, and on its other calls for a host that sends none.
TEST_F(AppModuleTest, TheInstrumentsIdleWorkRunsWithTheEditorClosed) {
  for (int32_t hostCall : {VL::VST2::effIdle, VL::VST2::effGetProgram}) {
    VL::VST2::AEffect* effect = createPlugInInstance(&vst2Host, kProductUniqueId, kInputCount, kOutputCount);
    ASSERT_NE(effect, nullptr);
    auto dispatch = [effect](int32_t opcode, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) {
      return effect->dispatcher(effect, opcode, 0, value, ptr, opt);
    };
    auto* plugIn = dynamic_cast<AmporaPlugIn*>(static_cast<VL::VST2::AudioEffect*>(effect->object));
    ASSERT_NE(plugIn, nullptr);
    EXPECT_TRUE(plugIn->idleTimerRunning());
    auto* instrument = dynamic_cast<VL::ORA::AUDIO::AmporaInstrument*>(plugIn->instrument());
    ASSERT_NE(instrument, nullptr);
    auto owned = std::make_unique<SelectingBrowser>();
    SelectingBrowser* browser = owned.get();
    instrument->setProgramBrowser(std::move(owned));

    dispatch(VL::VST2::effSetSampleRate, 0, nullptr, 88200.0f);
    dispatch(VL::VST2::effMainsChanged, 1);
    // The rack reaches the application's Cmajor engine cache through its
    // instrument.
    ASSERT_NE(instrument->database(), nullptr);
    EXPECT_EQ(instrument->database()->applicationMember(), &app()->cmajorEngineCache());
    VL::VST2::VstMidiEvent programChange{};
    programChange.type = VL::VST2::kVstMidiType;
    programChange.byteSize = 24;
    programChange.midiData[0] = char(0xC0);
    programChange.midiData[1] = 12;
    VL::VST2::VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VL::VST2::VstEvent*>(&programChange);
    dispatch(VL::VST2::effProcessEvents, 0, &events);
    std::vector<float> in(64, 0.0f), out(64, 0.0f);
    float* inputs[] = {in.data(), in.data(), in.data(), in.data()};
    float* outputs[] = {out.data(), out.data()};
    effect->processReplacing(effect, inputs, outputs, 64);
    EXPECT_TRUE(browser->programs.empty()) << "nothing is loaded on the audio thread";

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (browser->programs.empty() && std::chrono::steady_clock::now() < deadline) {
      dispatch(hostCall);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(browser->programs, std::vector<int32_t>{12}) << "host call " << hostCall;
    dispatch(VL::VST2::effClose);
  }
}

// --- File types registered at start-up --------------------------------------

std::vector<std::string> memberNames(const VL::GP::FileFilterGroup* group) {
  std::vector<std::string> names;
  if (group) {
    for (const VL::GP::FileType* type : group->members()) names.push_back(type->name());
  }
  return names;
}

TEST_F(AppModuleTest, ProductFileTypesAndGroupsAreRegistered) {
  size_t platformTypes = 0;
  VL::GP::setPlatformStepObserver([&](const char* step) {
    // The platform library's last start step: its own types exist, the
    // product's do not yet.
    if (std::string(step) == "volumes" && VL::GP::isFileTypeRegistryInitialised() && platformTypes == 0)
      platformTypes = VL::GP::fileTypeCount();
  });
  ASSERT_TRUE(acquirePluginRuntime());
  // The product's 19 and the four of the open attribute database ("pmad",
  // "pmdb", "cache", "pmsp").
  EXPECT_EQ(VL::GP::fileTypeCount(), platformTypes + 23);

  const ProductFileTypes& t = productFileTypes();
  const std::vector<std::pair<VL::GP::FileType*, std::vector<std::string>>> rows = {
      {t.eventLayerScheme, {"abstract event layer scheme", "shm", "Ashm"}},
      {t.mp3, {"MP3 Audio", "mp3", "aMP3"}},
      {t.loopMachine, {"Loop Machine File", "ls", "aLsF"}},
      {t.presetBanksOrder, {"Preset Banks Order File", "pm", "apmo"}},
      {t.impulseResponse, {"Ampora IR File", "aqir", "aqir"}},
      {t.spaceDesignerImpulseResponse, {"Space Designer IR File", "sdir", "sdir"}},
      {t.rackPreset, {"vaqr rack preset", "vaqr", "VAQR"}},
      {t.legacyPreset, {"Ampora 4 Sound", "pmsd", "VlSh"}},
  };
  for (const auto& row : rows) {
    ASSERT_NE(row.first, nullptr) << row.second[0];
    EXPECT_EQ(row.first->name(), row.second[0]);
    ASSERT_EQ(row.first->extensions().size(), 1u);
    EXPECT_EQ(row.first->extensions()[0], row.second[1]);
    const std::string& c = row.second[2];
    EXPECT_EQ(row.first->typeCodes(),
              (std::vector<uint32_t>{static_cast<uint32_t>(VL::VST2::fourCharCode(c[0], c[1], c[2], c[3]))}));
  }
  EXPECT_EQ(t.impulseResponse->pluralName(), "AQIR File");

  EXPECT_EQ(memberNames(t.rackPresets), (std::vector<std::string>{"vaqr rack preset"}));
  EXPECT_EQ(memberNames(t.componentPresets),
            (std::vector<std::string>{"Local presets database", "vaqc component preset"}));
  EXPECT_EQ(memberNames(t.audioFiles), (std::vector<std::string>{"MP3 Audio", "AIFF File", "WAV File", "OGG Vorbis"}));
  EXPECT_EQ(memberNames(t.impulseResponses),
            (std::vector<std::string>{"AIFF File", "WAV File", "Ampora IR File", "Space Designer IR File"}));
  EXPECT_EQ(memberNames(t.irLoaderImpulseResponses), (std::vector<std::string>{"AIFF File", "WAV File"}));
  EXPECT_EQ(memberNames(t.banks), (std::vector<std::string>{"Preset Bank File", "Preset Banks Order File"}));
  EXPECT_EQ(t.audioFiles->pluralName(), "Audio Files");
  // The platform's WAV type object is shared by the groups, not copied.
  EXPECT_EQ(t.impulseResponses->members()[1], VL::GP::registeredFileType(VL::GP::kFileTypeWav));

  // An ".aqir" file is an impulse response, but not one the IR loader takes.
  EXPECT_TRUE(t.impulseResponse->matchesPath("/x/Room.aqir"));
  EXPECT_TRUE(t.impulseResponses->matchesPath("/x/Room.aqir"));
  EXPECT_FALSE(t.irLoaderImpulseResponses->matchesPath("/x/Room.aqir"));
  EXPECT_TRUE(t.irLoaderImpulseResponses->matchesPath("/x/Room.wav"));

  // At shut-down the product's types go first; the platform's own stay
  // until the platform library stops.
  bool checked = false;
  VL::GP::setPlatformStepObserver([&](const char* step) {
    if (std::string(step) != "settings-store" || checked) return;
    checked = true;
    EXPECT_EQ(VL::GP::fileTypeCount(), platformTypes);
    EXPECT_NE(VL::GP::registeredFileType(VL::GP::kFileTypeWav), nullptr);
    EXPECT_EQ(productFileTypes().rackPreset, nullptr);
    EXPECT_EQ(VL::PM::MGR::legacyPresetFileType(), nullptr);
  });
  releasePluginRuntime();
  EXPECT_TRUE(checked);
}

TEST_F(AppModuleTest, MediaCodecsAndTheImpulseResponseTypeAreRegistered) {
  ASSERT_TRUE(acquirePluginRuntime());
  using VL::MEDIA::AudioFormatRegistry;
  for (const char* key : {"wav", "mp3", "ogg", "aif", "aiff"})
    EXPECT_TRUE(AudioFormatRegistry::find(true, key, true).has_value()) << key;
  EXPECT_TRUE(AudioFormatRegistry::find(true, "WAV", false).has_value());
  EXPECT_TRUE(AudioFormatRegistry::find(false, "audio/mpeg", true).has_value());
  // The impulse-response type sits in the type-name list only.
  for (bool decoder : {true, false}) {
    const auto entry = AudioFormatRegistry::find(false, "aqir", decoder);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->description, "Ampora IR File");
    EXPECT_EQ(entry->priority, 128);
    // Served by the WAV reader and writer.
    EXPECT_EQ(entry->decoderFactory, decoder ? VL::MEDIA::wavDecoderFactory() : nullptr);
    EXPECT_EQ(entry->encoderFactory, decoder ? nullptr : VL::MEDIA::wavEncoderFactory());
    EXPECT_TRUE(decoder ? entry->decoderFactory != nullptr : entry->encoderFactory != nullptr);
    EXPECT_FALSE(AudioFormatRegistry::find(true, "aqir", decoder).has_value());
  }
}

// --- Settings read at start-up -----------------------------------------------

TEST_F(AppModuleTest, ConvolutionContentFolderFromUserThenMachineHive) {
  environment.setMachineStrings("SOFTWARE\\Velorine\\Ampora 6", {{"MirrovanContentDir", "/opt/mirrovan"}});
  ASSERT_TRUE(acquirePluginRuntime());
  // Only the machine hive has it: found by the second attempt.
  EXPECT_EQ(app()->convolutionContentFolder(), "/opt/mirrovan");
  releasePluginRuntime();

  // The user's own value wins over the machine's.
  VL::GP::RegistryKey key;
  ASSERT_TRUE(openMakerRegistryKey(key, "Ampora 6", VL::GP::RegistryKey::Create | VL::GP::RegistryKey::User));
  ASSERT_TRUE(key.writeString("MirrovanContentDir", "/home/me/mirrovan"));
  key.close();
  ASSERT_TRUE(acquirePluginRuntime());
  EXPECT_EQ(app()->convolutionContentFolder(), "/home/me/mirrovan");
}

class ContentVersionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VL::GP::registryInit(kProductName);
    setInstalledContentPacks({{kFactory, "Factory", "Ampora 6 Factory"}, {kBass, "Bass", "Ampora 6 Bass"}});
  }
  void TearDown() override {
    setInstalledContentPacks({});
    VL::GP::registryShutdown();
  }

  std::string stored(const std::string& name) {
    std::string value = "<absent>";
    VL::GP::registryReadString("ContentVersion " + name, "<absent>", value);
    return value;
  }

  static constexpr uint32_t kFactory = 0x66616374;  // 'fact'
  static constexpr uint32_t kBass = 0x62617373;     // 'bass'
  PluginTestEnvironment environment;
};

TEST_F(ContentVersionTest, ChangedPacksAreReportedOnce) {
  environment.setMachineStrings("SOFTWARE\\Velorine\\Ampora 6 Factory", {{"ContentVersion", "1.2"}});
  // Installed for the first time: true once, then false.
  EXPECT_TRUE(contentVersionChanged(kFactory));
  EXPECT_EQ(stored("Factory"), "1.2");
  EXPECT_FALSE(contentVersionChanged(kFactory));
  // Updated by its installer.
  environment.setMachineStrings("SOFTWARE\\Velorine\\Ampora 6 Factory", {{"ContentVersion", "1.3"}});
  EXPECT_TRUE(contentVersionChanged(kFactory));
  EXPECT_EQ(stored("Factory"), "1.3");
}

TEST_F(ContentVersionTest, MissingKeyAndUnknownPack) {
  // Neither installed nor stored: nothing changed.
  EXPECT_FALSE(contentVersionChanged(kBass));
  EXPECT_EQ(stored("Bass"), "<absent>");
  // Key gone while a stored value exists: changed, and the empty text is
  // stored.
  ASSERT_TRUE(VL::GP::registryWriteString("ContentVersion Bass", "2.0"));
  EXPECT_TRUE(contentVersionChanged(kBass));
  EXPECT_EQ(stored("Bass"), "");
  EXPECT_FALSE(contentVersionChanged(kBass));
  EXPECT_FALSE(contentVersionChanged(0x12345678));
}

TEST_F(ContentVersionTest, PresetDatabaseAsksForARescanWhenAnyPackChanged) {
  environment.setMachineStrings("SOFTWARE\\Velorine\\Ampora 6 Factory", {{"ContentVersion", "1.0"}});
  environment.setMachineStrings("SOFTWARE\\Velorine\\Ampora 6 Bass", {{"ContentVersion", "4.1"}});
  VL::PM::MGR::initialisePresetDatabase(installedContentPackIds(), &contentVersionChanged, {});
  ASSERT_TRUE(VL::PM::MGR::presetDatabaseOpen());
  // Every pack was checked, not only the first that changed.
  EXPECT_EQ(stored("Factory"), "1.0");
  EXPECT_EQ(stored("Bass"), "4.1");
  bool rescan = false;
  VL::GP::registryReadBool("RescanDatabase", false, rescan);
  EXPECT_TRUE(rescan);
  VL::PM::MGR::shutdownPresetDatabase();
}

TEST(ProductIdentityTest, Values) {
  EXPECT_EQ(productUniqueId(), 0x566C2441);
  EXPECT_EQ(productUniqueIdText(), "Vl$A");
  EXPECT_EQ(productCreatorCode(), 0x566C2441u);
  EXPECT_EQ(productName(), "Ampora 6");
  EXPECT_EQ(productYear(), "2023");
}

}  // namespace
