#include "host/shell/app/usage_providers.h"

#include <atomic>
#include <map>
#include <set>
#include <utility>

#include "host/shell/ampora_instrument.h"
#include "host/shell/app/product_identity.h"
#include "host/shell/vst/interface_vst_headless.h"
#include "platform/registry.h"
#include "platform/registry_key.h"
#include "platform/xml.h"
#include "rack/component/component.h"
#include "rack/component/in_out_processor.h"
#include "rack/component/parameter.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/realtime_control_database.h"
#include "rack/database/sound_database.h"
#include "rack/database/ui_database.h"
#include "rack/component/undo.h"

namespace VL::ORA::APP {

using VL::ORA::AUDIO::AmporaInstrument;
using VL::ORA::COMP::Component;
using VL::ORA::DB::Database;
using vl::vadi::PropertyValue;

namespace {

std::atomic<uint64_t> g_openEditors{0};

// Controller slots up to this number are the built-in controls; the ones
// above are external controllers.
constexpr int32_t kLastBuiltInControlSlot = 11;
// The first-generation controller setting that hides the controller.
constexpr int32_t kFirstControllerHidden = 2;
constexpr uint32_t kDefaultViewSize = 100;

PropertyValue uintValue(uint64_t value) { return PropertyValue::fromUInt(value); }
PropertyValue uintValue(int64_t value) { return PropertyValue::fromUInt(value > 0 ? uint64_t(value) : 0u); }
PropertyValue flagValue(bool on) { return PropertyValue::fromUInt(on ? 1u : 0u); }

Database* databaseOf(void* context) { return static_cast<Database*>(context); }

AmporaInstrument* instrumentOf(const Database* database) {
  return database != nullptr ? dynamic_cast<AmporaInstrument*>(database->instrument()) : nullptr;
}

// The names of the preset loaded into a component. The component keeps
// them with its view in its saved state ("component-template-name" and
// "component-template-bank"); they are read from there.
struct LoadedPreset {
  std::string name;
  std::string bank;
};

bool findChild(VL::GP::XmlNode& node, const char* name) {
  if (!node.firstChildElement()) return false;
  while (!node.hasName(name))
    if (!node.nextSiblingElement()) return false;
  return true;
}

LoadedPreset loadedPreset(const Component& component) {
  LoadedPreset preset;
  if (!VL::GP::isXmlInitialised()) return preset;
  try {
    VL::GP::Document document;
    if (!document.create("usage")) return preset;
    VL::GP::XmlNode root = document.rootElement();
    VL::GP::XmlNode view = component.writeXml(root);
    if (view.isNull() || !findChild(view, "component-gui") || !findChild(view, "view")) return preset;
    view.getAttribute("component-template-name", preset.name);
    view.getAttribute("component-template-bank", preset.bank);
  } catch (...) {
    // A component whose state cannot be written reports no preset.
    preset = LoadedPreset();
  }
  return preset;
}

std::string typeNameOf(const Component& component) {
  std::string name = component.typeName();
  if (name.empty()) {
    const Database* database = component.database();
    if (database != nullptr && database->componentsDatabase() != nullptr)
      if (const char* registered = database->componentsDatabase()->descriptorName(component.typeId()))
        name = registered;
  }
  if (name.empty()) name = std::to_string(component.typeId());
  return name;
}

// A header switch of the rack's input/output component; false when the
// rack has no header or the header no such parameter.
bool headerSwitch(const Database* database, const char* id) {
  if (database == nullptr || database->soundDatabase() == nullptr) return false;
  const Component* header = database->soundDatabase()->rack().headerComponent();
  if (header == nullptr || header->audio() == nullptr) return false;
  const VL::ORA::COMP::ParameterBase* parameter = header->audio()->findParameter(id);
  return parameter != nullptr && parameter->asBool();
}

// --- The providers, in registration order -----------------------------------

PropertyValue connectedDevices(void* context) {
  PropertyValue::List devices;
  if (databaseOf(context) == nullptr) return PropertyValue::fromList(devices);
  // The first-generation controller setting is the product's setting
  // "Stompdeck1" (2 when absent: the controller is not shown). Later
  // generations are listed when their managers report a connection; the
  // rack database has none yet, so none is connected.
  int32_t firstController = kFirstControllerHidden;
  VL::GP::registryReadInt("Stompdeck1", kFirstControllerHidden, firstController);
  if (firstController != kFirstControllerHidden) devices.push_back(PropertyValue::fromText("Stompdeck"));
  return PropertyValue::fromList(devices);
}

PropertyValue loadedRackModules(void* context) {
  const Database* database = databaseOf(context);
  if (database == nullptr || database->soundDatabase() == nullptr) return PropertyValue();
  return collectLoadedComponents(database->soundDatabase()->rack().components());
}

PropertyValue loadedMasterFxModules(void* context) {
  const Database* database = databaseOf(context);
  if (database == nullptr || database->soundDatabase() == nullptr) return PropertyValue();
  const VL::ORA::DB::Rack& rack = database->soundDatabase()->rack();
  if (rack.fixedComponent(VL::ORA::DB::Rack::kGlobalFx) == nullptr) return PropertyValue();
  return collectLoadedComponents(rack.globalEffectsComponents());
}

PropertyValue lastLoadedRackPreset(void* context) {
  AmporaInstrument* instrument = instrumentOf(databaseOf(context));
  if (instrument == nullptr) return PropertyValue();
  // Only factory content is named; without a browser that can tell, the
  // preset counts as the user's own.
  const auto* origin = dynamic_cast<const RackPresetOrigin*>(instrument->browserController());
  if (origin != nullptr && origin->currentPresetPackCode() != kUserPackCode)
    return PropertyValue::fromText(instrument->soundInfo().name);
  return PropertyValue::fromText(kUserPresetText);
}

PropertyValue assignedParametersPerExternalControl(void* context) {
  PropertyValue::List counts;
  const Database* database = databaseOf(context);
  if (database == nullptr || database->realTimeControlDatabase() == nullptr) return PropertyValue::fromList(counts);
  for (const VL::ORA::DB::ControlTarget& target : database->realTimeControlDatabase()->controlTargets())
    if (target.slot > kLastBuiltInControlSlot) counts.push_back(uintValue(int64_t(target.assignmentCount)));
  return PropertyValue::fromList(counts);
}

PropertyValue automationEventsCount(void* context) {
  const AmporaInstrument* instrument = instrumentOf(databaseOf(context));
  return uintValue(uint64_t(instrument != nullptr ? instrument->usedParameterCount() : 0));
}

PropertyValue noteEventsCount(void* context) {
  const AmporaInstrument* instrument = instrumentOf(databaseOf(context));
  return uintValue(uint64_t(instrument != nullptr ? instrument->usedNoteCount() : 0));
}

PropertyValue controllerEventsCount(void* context) {
  const AmporaInstrument* instrument = instrumentOf(databaseOf(context));
  return uintValue(uint64_t(instrument != nullptr ? instrument->usedControllerCount() : 0));
}

PropertyValue sampleRate(void* context) {
  const Database* database = databaseOf(context);
  return PropertyValue::fromReal(database != nullptr ? double(database->sampleRate()) : -1.0);
}

PropertyValue bufferSize(void* context) {
  const AmporaInstrument* instrument = instrumentOf(databaseOf(context));
  return uintValue(instrument != nullptr ? instrument->lastBlockFrames() : int64_t(0));
}

PropertyValue inputChannelCount(void* context) {
  const AmporaInstrument* instrument = instrumentOf(databaseOf(context));
  return PropertyValue::fromInt(instrument != nullptr ? instrument->mainInputChannels() : -1);
}

PropertyValue sideChainChannelCount(void* context) {
  const AmporaInstrument* instrument = instrumentOf(databaseOf(context));
  return PropertyValue::fromInt(instrument != nullptr ? instrument->sideChainChannels() : -1);
}

PropertyValue outputChannelCount(void* context) {
  const AmporaInstrument* instrument = instrumentOf(databaseOf(context));
  return PropertyValue::fromInt(instrument != nullptr ? instrument->outputChannels() : -1);
}

PropertyValue undoCount(void* context) {
  const Database* database = databaseOf(context);
  const VL::PM::UndoBuffer* undo = database != nullptr ? database->ownUndoBuffer() : nullptr;
  return uintValue(uint64_t(undo != nullptr ? undo->undoCount() : 0));
}

PropertyValue redoCount(void* context) {
  const Database* database = databaseOf(context);
  const VL::PM::UndoBuffer* undo = database != nullptr ? database->ownUndoBuffer() : nullptr;
  return uintValue(uint64_t(undo != nullptr ? undo->redoCount() : 0));
}

PropertyValue headerLeftChannel(void* context) { return flagValue(headerSwitch(databaseOf(context), "LC")); }
PropertyValue headerRightChannel(void* context) { return flagValue(headerSwitch(databaseOf(context), "RC")); }
PropertyValue headerGate(void* context) { return flagValue(headerSwitch(databaseOf(context), "G")); }
PropertyValue headerLimiter(void* context) { return flagValue(headerSwitch(databaseOf(context), "L")); }

PropertyValue headerStereoInput(void* context) {
  const Database* database = databaseOf(context);
  return flagValue(headerSwitch(database, "LC") && headerSwitch(database, "RC"));
}

PropertyValue preferencesWindowHeight(void* context) {
  const Database* database = databaseOf(context);
  const VL::ORA::DB::UIDatabase* ui = database != nullptr ? database->uiDatabase() : nullptr;
  return PropertyValue::fromInt(ui != nullptr ? ui->preferencesWindowHeight() : 0);
}

PropertyValue preferencesDefaultViewSize(void*) {
  // The product's key in the user hive, opened for reading.
  uint32_t size = kDefaultViewSize;
  VL::GP::RegistryKey key;
  if (!key.open(std::string(kMakerRegistryKey) + kProductName, VL::GP::RegistryKey::Read | VL::GP::RegistryKey::User) ||
      !key.readUInt("DefaultViewSize", size))
    size = kDefaultViewSize;
  return uintValue(uint64_t(size));
}

PropertyValue preferencesCurrentViewSize(void* context) {
  const Database* database = databaseOf(context);
  const VL::ORA::DB::UIDatabase* ui = database != nullptr ? database->uiDatabase() : nullptr;
  return uintValue(int64_t(ui != nullptr ? ui->viewSize() : 0));
}

PropertyValue instanceId(void* context) {
  const Database* database = databaseOf(context);
  return PropertyValue::fromInt(database != nullptr ? database->instanceNumber() : 0);
}

const VL::AB::InterfaceVSTHeadless* bridgeOf(void* context) {
  const AmporaInstrument* instrument = instrumentOf(databaseOf(context));
  return instrument != nullptr ? dynamic_cast<const VL::AB::InterfaceVSTHeadless*>(instrument->host()) : nullptr;
}

PropertyValue hostName(void* context) {
  const VL::AB::InterfaceVSTHeadless* bridge = bridgeOf(context);
  std::string name;
  if (bridge != nullptr) {
    const VL::AB::HostInfo& info = bridge->hostInfo();
    // The record's text is cut to its buffer and need not be terminated.
    size_t length = 0;
    while (length < sizeof info.product && info.product[length] != '\0') ++length;
    name.assign(info.product, length);
  }
  return PropertyValue::fromText(name.empty() ? "undefined" : name);
}

PropertyValue hostVersion(void* context) {
  const VL::AB::InterfaceVSTHeadless* bridge = bridgeOf(context);
  return uintValue(int64_t(bridge != nullptr ? bridge->hostInfo().vendorVersion : 0));
}

uint64_t instanceCount() { return uint64_t(AmporaInstrument::liveInstruments()); }

// The providers in registration order. Counters take no context and are
// registered through registerCountProperty.
struct ProviderEntry {
  const char* key;
  PropertyValue (*provider)(void* context);
  uint64_t (*counter)();
};

const ProviderEntry kProviders[] = {
    {"Connected devices", &connectedDevices, nullptr},
    {"Loaded rack modules", &loadedRackModules, nullptr},
    {"Loaded master fx modules", &loadedMasterFxModules, nullptr},
    {"Last loaded rack preset", &lastLoadedRackPreset, nullptr},
    {"Assigned parameters per external control count", &assignedParametersPerExternalControl, nullptr},
    {"Different automation events count", &automationEventsCount, nullptr},
    {"Different Midi Note events count", &noteEventsCount, nullptr},
    {"Different Midi CC events count", &controllerEventsCount, nullptr},
    {"Sample rate", &sampleRate, nullptr},
    {"Buffer size", &bufferSize, nullptr},
    {"Input channel count", &inputChannelCount, nullptr},
    {"Sidechain channel count", &sideChainChannelCount, nullptr},
    {"Output channel count", &outputChannelCount, nullptr},
    {"Undo count", &undoCount, nullptr},
    {"Redo count", &redoCount, nullptr},
    {"Header left channel active", &headerLeftChannel, nullptr},
    {"Header right channel active", &headerRightChannel, nullptr},
    {"Header gate active", &headerGate, nullptr},
    {"Header limiter active", &headerLimiter, nullptr},
    {"Header stereo input routing", &headerStereoInput, nullptr},
    {"Preferences window height", &preferencesWindowHeight, nullptr},
    {"Preferences default view size", &preferencesDefaultViewSize, nullptr},
    {"Preferences current view size", &preferencesCurrentViewSize, nullptr},
    {"Instance ID", &instanceId, nullptr},
    {"Instance count", nullptr, &instanceCount},
    {"Editors open count", nullptr, &openEditorCount},
    {"Host name", &hostName, nullptr},
    {"Host version", &hostVersion, nullptr},
};

}  // namespace

PropertyValue collectLoadedComponents(const std::vector<Component*>& components) {
  std::map<std::string, std::set<std::string>> loaded;
  for (const Component* component : components) {
    if (component == nullptr || component->isFix()) continue;
    std::set<std::string>& names = loaded[typeNameOf(*component)];
    const LoadedPreset preset = loadedPreset(*component);
    if (preset.bank == "User")
      names.insert(kUserPresetText);
    else if (!preset.name.empty())
      names.insert(preset.name);
  }
  PropertyValue::Map map;
  for (auto& entry : loaded)
    map.emplace(entry.first, std::vector<std::string>(entry.second.begin(), entry.second.end()));
  return PropertyValue::fromMap(std::move(map));
}

std::vector<std::string> usageProviderKeys() {
  std::vector<std::string> keys;
  for (const ProviderEntry& entry : kProviders) keys.emplace_back(entry.key);
  return keys;
}

void registerCountProperty(std::string name, std::function<uint64_t()> counter) {
  vl::vadi::registerPropertyCallback(std::move(name), vl::vadi::PropertyCallback([counter = std::move(counter)](void*) {
                                       return PropertyValue::fromUInt(counter());
                                     }));
}

void registerUsageProviders() {
  for (const ProviderEntry& entry : kProviders) {
    if (entry.counter != nullptr)
      registerCountProperty(entry.key, entry.counter);
    else
      vl::vadi::registerPropertyCallback(entry.key, vl::vadi::PropertyCallback(entry.provider));
  }
}

void noteEditorOpened() { g_openEditors.fetch_add(1, std::memory_order_relaxed); }

void noteEditorClosed() {
  uint64_t open = g_openEditors.load(std::memory_order_relaxed);
  while (open > 0 && !g_openEditors.compare_exchange_weak(open, open - 1, std::memory_order_relaxed)) {
  }
}

uint64_t openEditorCount() { return g_openEditors.load(std::memory_order_relaxed); }

}  // namespace VL::ORA::APP
