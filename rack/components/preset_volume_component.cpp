#include "rack/components/preset_volume_component.h"

#include <fmt/format.h>

#include <cmath>

#include "dsp/coefficients/preset_volume_coefficients.h"
#include "platform/xml.h"
#include "rack/component/content_locations.h"
#include "rack/component/rack_lock.h"

namespace VL::ORA::COMP {

using VL::GP::XmlNode;

// ---------------------------------------------------------------------------
// Value texts

void presetVolumeText(float n, std::string& out, Component* owner) {
  (void)owner;
  const float db = 40.0f * n - 20.0f;
  out = n <= 0.5f ? fmt::format("{:2.0f} dB", db) : fmt::format("+{:2.0f} dB", db);
}

void faderText(float n, std::string& out, Component* owner) {
  (void)owner;
  const float gain = VL::DSP::faderGain(std::isnan(n) ? 0.0f : std::clamp(n, 0.0f, 1.0f));
  if (!(gain >= 0.00001f)) {
    out = "-Inf dB";
    return;
  }
  out = fmt::format("{:+5.1f}dB", 8.685889f * std::log(gain));
}

void mixText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = fmt::format("{:4.1f} %", 100.0f * n);
}

// ---------------------------------------------------------------------------
// Audio half

PresetVolumeComponentAU::PresetVolumeComponentAU() { ownDsp().attachTapeDeckLink(&tapeDeckLink_); }

PresetVolumeComponentAU::~PresetVolumeComponentAU() { ownDsp().attachTapeDeckLink(nullptr); }

void PresetVolumeComponentAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("PV") != nullptr) return;
  using P = ParameterBase;
  // The host numbers 256 and 302-305 are the table's; the switch takes none.
  if (ParameterBase* power = powerParameter()) power->clearFlags(P::kAutomatable);
  Parameter<float>* volume =
      createFloatParameter(*this, &volumeAdaptor_, "Volume", "PV", &presetVolumeText, true, false);
  Parameter<float>* dry = createFloatParameter(*this, &dryAdaptor_, "Dry", "DV", &faderText, true, false);
  Parameter<float>* wet = createFloatParameter(*this, &wetAdaptor_, "Wet", "WV", &faderText, true, false);
  Parameter<float>* mix = createFloatParameter(*this, &mixAdaptor_, "Mix", "MX", &mixText, true, false);
  Parameter<bool>* preMix =
      createBoolParameter(*this, &preMixAdaptor_, "Pre Rack Mixing", "PX", &onOffValueText, true, false);
  Parameter<bool>* learn = createBoolParameter(*this, &learnAdaptor_, "Learn", "LV", &onOffValueText, true, false);
  learn->addFlags(P::kBinary | P::kMomentary | P::kMetaParam);
  learn->clearFlags(P::kStored | P::kAutomatable);
  (void)volume;
  (void)dry;
  (void)wet;
  (void)mix;
  (void)preMix;
}

void PresetVolumeComponentAU::configureParameters() {
  const struct {
    const char* id;
    float value;
  } floats[] = {{"PV", VL::DSP::PresetVolume::kDefaultPresetVolume},
                {"DV", VL::DSP::PresetVolume::kDefaultDry},
                {"WV", VL::DSP::PresetVolume::kDefaultWet},
                {"MX", VL::DSP::PresetVolume::kDefaultMix}};
  for (const auto& f : floats) {
    if (ParameterBase* p = findParameter(f.id)) {
      p->setDefaultValue(f.value);
      p->setValue(f.value, true);
    }
  }
  if (ParameterBase* p = findParameter("PX")) {
    p->setDefaultValue(false);
    p->setValue(false, true);
  }
}

int32_t PresetVolumeComponentAU::requestExtraBuffers(BufferBindingMap& map) {
  map.insertAt(kBusId, this, 2);
  map.insert(this, 1, 4, false);
  return 2;
}

BufferBinding* PresetVolumeComponentAU::buffers(BufferBindingMap& map) {
  return map.fillFromMain(map.find(this, 1), {map.find(this, 0)});
}

bool PresetVolumeComponentAU::takeMeterPeaks(float peaks[6]) {
  for (int i = 0; i < 6; ++i) peaks[i] = 0.0f;
  VL::ORA::DB::RackAccessLock lock;
  auto* stage = static_cast<Dsp*>(dspAddress(audioDataForEdit(lock)));
  if (stage == nullptr) return false;
  stage->takeMeterPeaks(peaks);
  return true;
}

// ---------------------------------------------------------------------------
// Model half

PresetVolumeComponent::PresetVolumeComponent() { setViewMode(kViewSmall); }

std::unique_ptr<ComponentAudioBase> PresetVolumeComponent::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<PresetVolumeComponentAU>();
}

void PresetVolumeComponent::writePresetPartXml(XmlNode& element) const {
  XmlNode part = element.appendChildElement(kPresetPart);
  const ComponentAudioBase* audio = this->audio();
  if (part.isNull() || audio == nullptr) return;
  for (const char* id : kPartOrder)
    if (const ParameterBase* p = audio->findParameter(id)) p->writeXml(part);
}

void PresetVolumeComponent::readPresetPartXml(const XmlNode& element) {
  ComponentAudioBase* audio = this->audio();
  if (audio == nullptr) return;
  XmlNode part;
  if (!findXmlChildByName(kPresetPart, element, part)) return;
  XmlNode child = part;
  bool haveChild = child.firstChildElement();
  for (const char* id : kPartOrder) {
    ParameterBase* p = audio->findParameter(id);
    if (p == nullptr) continue;
    if (haveChild) {
      // Read only when the element is this parameter's; a mismatch leaves
      // the value as it was.
      p->readXml(child);
      haveChild = child.nextSiblingElement();
    } else {
      p->resetToDefault();
    }
  }
}

}  // namespace VL::ORA::COMP
