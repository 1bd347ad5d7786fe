#include "host/shell/app/ampora_app.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/shell/ampora_instrument.h"
#include "host/shell/ampora_plugin.h"
#include "host/shell/app/maker_settings.h"
#include "host/shell/app/product_identity.h"
#include "host/shell/app/usage_tracking.h"
#include "platform/debug_log.h"
#include "presets/manager/browser_manager.h"
#include "presets/manager/preset_attribute_keys.h"
#include "presets/manager/preset_manager_start.h"
#include "rack/component/cmajor_host.h"
#include "rack/component/content_locations.h"
#include "rack/component/component_descriptor.h"
#include "rack/database/component_types.h"
#include "rack/database/database.h"
#include "rack/database/feature_switches.h"
#include "rack/tables/control_room_setups.h"

namespace VL::ORA::APP {

namespace {

// The product's component descriptors that the preset manager's list of
// available components points to, from the application's start to its end.
std::vector<std::unique_ptr<VL::ORA::COMP::ComponentDescriptor>>& availableDescriptors() {
  static std::vector<std::unique_ptr<VL::ORA::COMP::ComponentDescriptor>> descriptors;
  return descriptors;
}

void registerAvailableComponents() {
  auto& descriptors = availableDescriptors();
  const VL::ORA::DB::ComponentType* types = VL::ORA::DB::componentTypes();
  for (size_t i = 0; i < VL::ORA::DB::componentTypeCount(); ++i) {
    std::unique_ptr<VL::ORA::COMP::ComponentDescriptor> descriptor = VL::ORA::DB::describeComponentType(types[i]);
    if (descriptor && VL::PM::MGR::registerAvailableComponent(descriptor.get()))
      descriptors.push_back(std::move(descriptor));
  }
}

void forgetAvailableComponents() {
  VL::PM::MGR::clearAvailableComponents();
  availableDescriptors().clear();
}

// The debug channel of the application's start-up messages (on by default).
constexpr const char* kLogChannel = "+ORA.App";

}  // namespace

AmporaApp::AmporaApp(ProductUserInterface userInterface) : userInterface_(std::move(userInterface)) {}

AmporaApp::~AmporaApp() { effectLoader_.reset(); }

VL::ORA::COMP::CmajorEngineCache* AmporaApp::runningCmajorEngineCache() {
  auto* application = dynamic_cast<AmporaApp*>(VL::UIA::runningApplication());
  return application != nullptr ? &application->cmajorEngineCache() : nullptr;
}

bool AmporaApp::initialise() {
  // 1. Feature switches.
  VL::ORA::DB::registerFeatureSwitches();
  // 2. Convolution content folder.
  convolutionContentFolder_ = readConvolutionContentFolder();
  // 3. Preset database.
  VL::PM::MGR::setContentPackNameLookup([](uint32_t id) -> std::optional<std::string> {
    if (std::optional<ContentPack> pack = findContentPack(id)) return pack->name;
    return std::nullopt;
  });
  // The preset folders, the user's database and the database's settings are
  // made ready between the content check and the opening of the database.
  VL::PM::MGR::initialisePresetDatabase(installedContentPackIds(), &contentVersionChanged, [] {
    VL::ORA::DB::setUpPresetManagerFolders([] { return VL::PM::MGR::presetDatabaseRescanRequested(); });
    return VL::ORA::COMP::databaseFolderPath();
  });
  // Every component of the product, in registration order.
  forgetAvailableComponents();
  registerAvailableComponents();
  // 4. QML registrations and the Cmajor host.
  if (userInterface_.registerQmlTypes) userInterface_.registerQmlTypes();
  VL::ORA::COMP::startCmajorHost();
  // 5. The base application.
  if (!Base::initialise()) return false;
  // 6. Usage tracking.
  startUsageTracking(*this);
  // 7.
  initialised_ = false;
  // 8. The effects library. A library that is missing or broken disables
  // the wrapped effects only: the message says why, and start-up goes on.
  effectLoader_.reset();
  effectLoaderError_.clear();
  try {
    if (userInterface_.loadEffectsLibrary) effectLoader_ = userInterface_.loadEffectsLibrary();
  } catch (const std::exception& error) {
    effectLoaderError_ = error.what();
    VL::GP::debugLog(kLogChannel, "The effects library is not available (" + effectLoaderError_ +
                                      "); the wrapped effects cannot be used.");
  }
  // The Vezezar Azov's cabinet setups this system offers (ids 0, 1, 5, 2,
  // 3, 4 and 10); the first is the default setup.
  VL::ORA::registerStandardControlRoomSetups();
  // 9. The built-in Cmajor patch.
  if (!VL::ORA::COMP::prepareBuiltInCmajorPatch(kProductName) && VL::GP::debugChannelEnabled(kLogChannel))
    VL::GP::debugLog(kLogChannel, "Failed to initialize DirArud.");
  // 10.
  initialised_ = true;
  return true;
}

void AmporaApp::deinitialise(bool created) {
  initialised_ = false;
  Base::deinitialise(created);
  try {
    stopUsageTracking();
    VL::PM::MGR::shutdownPresetDatabase();
  } catch (...) {
    // Shut-down goes on whatever a service reports.
  }
  forgetAvailableComponents();
  VL::ORA::clearControlRoomSetups();
}

bool AmporaApp::handleEvent(int id, void* data, int extra) {
  switch (id) {
    case VL::UIA::kEventOpenEditor: {
      if (!data) return false;
      auto& request = *static_cast<VL::VST2::CreateEditorRequest*>(data);
      request.editor = createEditor(request);
      return true;
    }
    case VL::UIA::kEventCreatePlugIn:
      if (!data) return false;
      return createPlugIn(*static_cast<VL::VST2::CreatePlugInRequest*>(data), true);
    default:
      return VL::UIA::Application::handleEvent(id, data, extra);
  }
}

VL::AB::Editor* AmporaApp::createEditor(VL::VST2::CreateEditorRequest& request) {
  if (!userInterface_.createEditor) return nullptr;
  try {
    return userInterface_.createEditor(request.instrument);
  } catch (const std::exception& error) {
    VL::GP::debugLog(kLogChannel, std::string("The editor cannot be opened: ") + error.what());
    return nullptr;
  }
}

bool AmporaApp::createPlugIn(VL::VST2::CreatePlugInRequest& request, bool applyRatePolicy) {
  request.plugIn = nullptr;
  request.effect = nullptr;
  // The product's shape whatever the request says about programs and
  // parameters; the channel counts are the request's.
  std::unique_ptr<AmporaPlugIn> plugIn(new AmporaPlugIn(
      AmporaPlugIn::makeRecord(request.hostCallback, request.uniqueId, request.inputCount, request.outputCount)));
  // The instrument for the plug-in's host interface, which owns it from
  // here on (it is allocated 64-byte aligned by its type).
  auto* instrument = new VL::ORA::AUDIO::AmporaInstrument(plugIn.get());
  plugIn->setInstrument(instrument);
  // The bridge recognised the host while it was built; the instrument
  // adapts to a few hosts' habits (parameter names, program changes,
  // side-chain buffers).
  instrument->setHostRecord(plugIn->hostKind(), plugIn->hostProductString());
  if (!plugIn->initialise()) {
    // Nothing is handed out: the plug-in and its instrument go again.
    return false;
  }
  if (applyRatePolicy) instrument->applySampleRatePolicy();
  request.effect = plugIn->getAeffect();
  request.plugIn = plugIn.release();
  return true;
}

}  // namespace VL::ORA::APP
