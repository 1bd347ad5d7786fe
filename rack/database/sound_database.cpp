#include "rack/database/sound_database.h"

#include "platform/xml.h"
#include "platform/registry.h"
#include "rack/component/in_out_processor.h"
#include "rack/component/metronome.h"
#include "rack/component/parameter.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"

namespace VL::ORA::DB {

using VL::GP::XmlNode;
using VL::GP::XmlValue;

SoundDatabase::SoundDatabase() = default;
SoundDatabase::~SoundDatabase() = default;

void SoundDatabase::databaseChanged() { attachChild(rack_); }

bool SoundDatabase::applyComponentPreset(VL::ORA::COMP::Component& component, const std::string& presetName,
                                         const std::string& bankName) {
  ComponentsDatabase* components = database_ != nullptr ? database_->componentsDatabase() : nullptr;
  return components != nullptr && components->localPresets().loadPresetDirect(component, presetName, bankName);
}

bool SoundDatabase::applyDefaultComponentPreset(VL::ORA::COMP::Component& component) {
  ComponentsDatabase* components = database_ != nullptr ? database_->componentsDatabase() : nullptr;
  return components != nullptr && components->localPresets().loadFirstPreset(component);
}

bool SoundDatabase::loadComponentPreset(VL::ORA::COMP::Component& component, const std::string& presetName,
                                        const std::string& bankName) {
  ComponentsDatabase* components = database_ != nullptr ? database_->componentsDatabase() : nullptr;
  return components != nullptr && components->localPresets().loadPreset(component, presetName, bankName);
}

int32_t SoundDatabase::state() const {
  if (database_ == nullptr) return kNotRunning;
  RackOwner* owner = database_->instrument();
  if (owner == nullptr || !owner->processesAudio()) return kNotRunning;
  return runState_.load();
}

bool SoundDatabase::stereoInput() const {
  VL::ORA::COMP::InOutProcessorComp* header = rack_.headerComponent();
  if (header == nullptr || header->audio() == nullptr) return false;
  VL::ORA::COMP::ParameterBase* left = header->audio()->findParameter("LC");
  VL::ORA::COMP::ParameterBase* right = header->audio()->findParameter("RC");
  return left != nullptr && right != nullptr && left->asBool() && right->asBool();
}

void SoundDatabase::writeXml(XmlNode& root) const {
  XmlNode element = root.appendChildElement("sound-database");
  if (!element.isNull()) {
    element.setAttribute("midi-channel", XmlValue::fromUInt(uint32_t(midiChannel())));
    element.setAttribute("global-metronom", globalMetronome_ ? "1" : "0");
  }
  rack_.writeXml(root);
}

void SoundDatabase::readXml(const XmlNode& root, bool complete) {
  XmlNode element = root;
  bool found = false;
  if (element.firstChildElement()) {
    do {
      if (element.hasName("sound-database")) {
        found = true;
        break;
      }
    } while (element.nextSiblingElement());
  }
  if (found && database_ != nullptr && database_->chunkLoading()) {
    std::string text;
    if (element.getAttribute("midi-channel", text)) setMidiChannel(XmlValue::toUInt(text));
    if (element.getAttribute("global-metronom", text)) globalMetronome_ = XmlValue::toUInt(text) != 0;
  }
  rack_.readXml(root, complete);
}

void SoundDatabase::setGlobalMetronome(bool on) {
  if (on == globalMetronome_) return;
  if (!on) {
    if (VL::ORA::COMP::Metronom* metronome = rack_.metronome())
      if (VL::ORA::COMP::ComponentAudioBase* audio = metronome->audio())
        for (const auto& parameter : audio->parameters()) parameter->reapplyValue();
  }
  globalMetronome_ = on;
}

namespace {

struct HeaderDefault {
  const char* parameterId;
  const char* settingName;
};

// The header's input and output defaults and their settings.
constexpr HeaderDefault kHeaderDefaults[] = {
    {"LC", "Default Left Channel"}, {"RC", "Default Right Channel"}, {"A", "Default Input Volume"},
    {"G", "Default Gate"},          {"T", "Default Gate Threshold"}, {"MV", "Default Output Volume"},
    {"L", "Default Limiter"},
};

}  // namespace

void SoundDatabase::applyDefaultInputSettings() {
  VL::ORA::COMP::InOutProcessorComp* header = rack_.headerComponent();
  if (header == nullptr || header->audio() == nullptr) return;
  for (const HeaderDefault& d : kHeaderDefaults) {
    VL::ORA::COMP::ParameterBase* parameter = header->audio()->findParameter(d.parameterId);
    if (auto* flag = dynamic_cast<VL::ORA::COMP::Parameter<bool>*>(parameter)) {
      bool value = flag->defaultValue();
      VL::GP::registryReadBool(d.settingName, flag->defaultValue(), value);
      flag->setValue(value);
    } else if (auto* level = dynamic_cast<VL::ORA::COMP::Parameter<float>*>(parameter)) {
      float value = level->defaultValue();
      VL::GP::registryReadFloat(d.settingName, level->defaultValue(), value);
      // Levels are normalised: a stored value outside 0..1 (or not a
      // number) is not used.
      if (!(value >= 0.0f && value <= 1.0f)) value = level->defaultValue();
      level->setValue(value);
    }
  }
}

void SoundDatabase::storeDefaultInputSettings() {
  VL::ORA::COMP::InOutProcessorComp* header = rack_.headerComponent();
  if (header == nullptr || header->audio() == nullptr) return;
  for (const HeaderDefault& d : kHeaderDefaults) {
    VL::ORA::COMP::ParameterBase* parameter = header->audio()->findParameter(d.parameterId);
    if (parameter == nullptr) continue;
    if (parameter->isBool())
      VL::GP::registryWriteBool(d.settingName, parameter->asBool());
    else if (parameter->isFloat())
      VL::GP::registryWriteFloat(d.settingName, parameter->asFloat());
  }
  VL::GP::registryFlush();
}

}  // namespace VL::ORA::DB
