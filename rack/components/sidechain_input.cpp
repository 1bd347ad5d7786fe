#include "rack/components/sidechain_input.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <vector>

#include "dsp/base/exp2_table.h"
#include "platform/xml.h"
#include "rack/component/content_locations.h"

namespace VL::ORA::COMP {

using VL::GP::XmlNode;

namespace {

constexpr double kPi = 3.14159265358979323846;

// 20 Hz .. 20 kHz over 0..1.
float cutoffFrequency(float x) { return VL::DSP::exp2Lookup(597.9471f * x + 1459.3157f); }

// One biquad stage (direct form I) on one sample.
inline float biquad(const float c[5], float state[2], float x) noexcept {
  const float y = c[0] * x + state[0];
  state[0] = c[1] * x - c[3] * y + state[1];
  state[1] = c[2] * x - c[4] * y;
  return y;
}

}  // namespace

// ---------------------------------------------------------------------------
// DSP state

SidechainInputComponentAudioData::SidechainInputComponentAudioData() { updateFilters(); }

bool SidechainInputComponentAudioData::onInitialize() {
  rampA = VL::DSP::ParameterRamp<4>{};
  rampB = VL::DSP::ParameterRamp<4>{};
  for (float& c : lowPass) c = 0.0f;
  for (float& c : highPass) c = 0.0f;
  return true;
}

void SidechainInputComponentAudioData::onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) {
  (void)rateDivisor;
  settingsLocked = false;
  setParamVolume(0.5f);
  setParamListen(false);
  setParamExternalInput(true);
  setParamMute(false);
  setParamLeftInput(true);
  setParamRightInput(true);
  setParamLockBW(false);
  setParamFilter1Cutoff(0.0f);
  setParamFilter2Cutoff(1.0f);
  setParamFilter(false);
  settingsLocked = true;
  rampA.setRampLength(sampleRate, blockSize);
  rampB.setRampLength(sampleRate, blockSize);
  updateFilters();
  publishListenGain();
}

void SidechainInputComponentAudioData::onReset() {
  for (auto* states : {&lowPassState, &highPassState})
    for (auto& stage : *states)
      for (auto& channel : stage) channel[0] = channel[1] = 0.0f;
}

void SidechainInputComponentAudioData::onActivate(bool fade) noexcept {
  if (fade) return;
  rampA.snapToTargets();
  rampB.snapToTargets();
  publishListenGain();
}

void SidechainInputComponentAudioData::onDeactivate(bool fade) noexcept { onActivate(fade); }

void SidechainInputComponentAudioData::updateVolumeTargets() noexcept {
  const float gain = VL::DSP::exp2Lookup(398.63135f * volume + 1000.6843f);
  const float target = (leftInput || rightInput) ? gain * (mute ? 0.0f : 1.0f) : 0.0f;
  const bool snap = !isProcessing();
  rampA.setTarget(0, target, snap);
  rampA.setTarget(1, target, snap);
}

void SidechainInputComponentAudioData::setParamVolume(float v) noexcept {
  if (settingsLocked) return;
  volume = v;
  updateVolumeTargets();
}

void SidechainInputComponentAudioData::setParamExternalInput(bool on) noexcept {
  if (!settingsLocked) externalInput = on;
}

void SidechainInputComponentAudioData::setParamListen(bool on) noexcept {
  if (settingsLocked) return;
  listen = on;
  const bool snap = !isProcessing();
  rampA.setTarget(2, on ? 1.0f : 0.0f, snap);
  rampA.setTarget(3, on ? 1.0f : 0.0f, snap);
  rampB.setTarget(0, on ? 0.0f : 1.0f, snap);
  publishListenGain();
}

void SidechainInputComponentAudioData::setParamMute(bool on) noexcept {
  if (settingsLocked) return;
  mute = on;
  updateVolumeTargets();
}

void SidechainInputComponentAudioData::setParamLeftInput(bool on) noexcept {
  if (settingsLocked) return;
  leftInput = on;
  updateVolumeTargets();
}

void SidechainInputComponentAudioData::setParamRightInput(bool on) noexcept {
  if (settingsLocked) return;
  rightInput = on;
  updateVolumeTargets();
}

void SidechainInputComponentAudioData::setParamFilter(bool on) noexcept {
  if (!settingsLocked) filterOn = on;
}

void SidechainInputComponentAudioData::setParamLockBW(bool on) noexcept {
  if (!settingsLocked) lockBandwidth = on;
}

void SidechainInputComponentAudioData::setParamFilter1Cutoff(float x) noexcept {
  if (settingsLocked || std::isnan(x)) return;
  if (!lockBandwidth) {
    cutoff1 = x;
  } else {
    const float w = higherCutoff - lowerCutoff;
    if (cutoff1 <= cutoff2) {
      if (x + w > 1.0f) return;
      cutoff1 = x;
      cutoff2 = x + w;
    } else {
      if (x - w < 0.0f) return;
      cutoff1 = x;
      cutoff2 = x - w;
    }
  }
  updateFilters();
}

void SidechainInputComponentAudioData::setParamFilter2Cutoff(float x) noexcept {
  if (settingsLocked || std::isnan(x)) return;
  if (!lockBandwidth) {
    cutoff2 = x;
  } else {
    const float w = higherCutoff - lowerCutoff;
    if (cutoff1 <= cutoff2) {
      if (x - w < 0.0f) return;
      cutoff2 = x;
      cutoff1 = x - w;
    } else {
      if (x + w > 1.0f) return;
      cutoff2 = x;
      cutoff1 = x + w;
    }
  }
  updateFilters();
}

void SidechainInputComponentAudioData::updateFilters() noexcept {
  ordered = cutoff1 <= cutoff2;
  lowerCutoff = std::min(cutoff1, cutoff2);
  higherCutoff = std::max(cutoff1, cutoff2);
  cutoffHz[0] = cutoffFrequency(cutoff1);
  cutoffHz[1] = cutoffFrequency(cutoff2);
  const float rate = sampleRate() > 0.0f ? sampleRate() : 44100.0f;
  auto design = [rate](float hz, bool lowPassDesign, float c[5]) {
    const double w = 2.0 * kPi * double(hz) / double(rate);
    const double alpha = 0.7072136 * std::sin(w);
    const double a0 = 1.0 + alpha;
    const double cw = std::cos(w);
    if (lowPassDesign) {
      c[0] = float((1.0 - cw) / (2.0 * a0));
      c[1] = float((1.0 - cw) / a0);
    } else {
      c[0] = float((1.0 + cw) / (2.0 * a0));
      c[1] = float(-(1.0 + cw) / a0);
    }
    c[2] = c[0];
    c[3] = float(-2.0 * cw / a0);
    c[4] = float((1.0 - alpha) / a0);
  };
  design(cutoffFrequency(higherCutoff), true, lowPass);
  design(cutoffFrequency(lowerCutoff), false, highPass);
}

void SidechainInputComponentAudioData::attachListenLink(VL::DSP::GainRampLink* link) noexcept {
  listenLink_ = link;
  publishListenGain();
}

void SidechainInputComponentAudioData::publishListenGain() noexcept {
  if (listenLink_ != nullptr) listenLink_->publish({rampB.current[0], rampB.increment[0]});
}

void SidechainInputComponentAudioData::process(float* const* channels, int32_t frames) noexcept {
  if (channels == nullptr || frames <= 0 || !isProcessing()) return;
  // The listen gain for the frames of this block, as the second deck
  // applies them later in the same block; the owner moves by the same steps.
  publishListenGain();
  rampB.current[0] = VL::DSP::GainRampLink::advanced({rampB.current[0], rampB.increment[0]}, frames);
  float* const main[2] = {channels[0], channels[1]};
  float* const side[2] = {channels[2], channels[3]};
  if (side[0] == nullptr || side[1] == nullptr) return;
  if (!externalInput && main[0] != nullptr && main[1] != nullptr) {
    for (int32_t i = 0; i < frames; ++i) {
      side[0][i] = main[0][i];
      side[1][i] = main[1][i];
    }
  }
  if (leftInput != rightInput) {
    const float* from = leftInput ? side[0] : side[1];
    float* to = leftInput ? side[1] : side[0];
    for (int32_t i = 0; i < frames; ++i) to[i] = from[i];
  }
  float* const bus[2] = {channels[4], channels[5]};
  for (int32_t k = 0; k < frames; ++k) {
    rampA.addIncrements();
    float s[2] = {side[0][k], side[1][k]};
    if (filterOn) {
      for (int c = 0; c < 2; ++c) {
        s[c] = biquad(lowPass, lowPassState[0][c], s[c]);
        s[c] = biquad(lowPass, lowPassState[1][c], s[c]);
        s[c] = biquad(highPass, highPassState[0][c], s[c]);
        s[c] = biquad(highPass, highPassState[1][c], s[c]);
      }
    }
    for (int c = 0; c < 2; ++c) {
      s[c] *= rampA.current[c];
      side[c][k] = s[c];
      if (s[c] > maximum[c]) maximum[c] = s[c];
      if (bus[c] != nullptr) bus[c][k] += s[c] * rampA.current[2 + c];
    }
  }
}

void SidechainInputComponentAudioData::endOfBlock() noexcept {
  rampA.advance();
  rampB.advance();
  publishListenGain();
  if (state() == FadingOut && !rampA.ramping && !rampB.ramping) finishFadeOut();
}

// ---------------------------------------------------------------------------
// Audio half

namespace {

void volumeText(float v, std::string& out, Component*) {
  char text[32];
  const double db = 40.0 * double(v) - 20.0;
  std::snprintf(text, sizeof text, v > 0.5f ? "+%2.0f dB" : "%2.0f dB", db);
  out = text;
}

void frequencyText(float v, std::string& out, Component*) {
  char text[32];
  const float f = cutoffFrequency(v);
  if (f > 1000.0f)
    std::snprintf(text, sizeof text, "%2.2f kHz", double(f) / 1000.0);
  else
    std::snprintf(text, sizeof text, "%3.0f Hz", double(f));
  out = text;
}

}  // namespace

SidechainInputComponentAU::SidechainInputComponentAU() { ownDsp().attachListenLink(&listenLink_); }

void SidechainInputComponentAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("V0") != nullptr) return;
  using P = ParameterBase;
  // A new parameter's flags without 16, with "auto_save"; then "binary" on
  // the switches, "modulatable" only on "V0" and "F8", "automatable" on
  // none.
  std::vector<ParameterBase*> all;
  all.push_back(createFloatParameter(*this, &volume_, "Volume", "V0", &volumeText, true, false));
  all.push_back(createBoolParameter(*this, &external_, "External Input", "E1", &onOffValueText, true, false));
  all.push_back(createBoolParameter(*this, &listen_, "Listen", "L2", &onOffValueText, true, false));
  all.push_back(createBoolParameter(*this, &mute_, "Mute", "M3", &onOffValueText, true, false));
  all.push_back(createBoolParameter(*this, &left_, "Left", "L4", &onOffValueText, true, false));
  all.push_back(createBoolParameter(*this, &right_, "Right", "R5", &onOffValueText, true, false));
  all.push_back(createFloatParameter(*this, &cutoff1_, "Filter1 Cutoff", "F6", &frequencyText, true, false));
  all.push_back(createFloatParameter(*this, &cutoff2_, "Filter2 Cutoff", "F7", &frequencyText, true, false));
  all.push_back(createBoolParameter(*this, &filter_, "Filter", "F8", &onOffValueText, true, false));
  all.push_back(createBoolParameter(*this, &lockBandwidth_, "Lock BW", "L9", &onOffValueText, true, false));
  for (ParameterBase* p : all) {
    p->clearFlags(P::kAutomatable);
    if (p->isBool()) p->addFlags(P::kBinary);
    if (p->id() != "V0" && p->id() != "F8") p->clearFlags(P::kModulatable);
  }
  configureParameters();
}

void SidechainInputComponentAU::configureParameters() {
  auto set = [this](const char* id, auto value) {
    if (ParameterBase* p = findParameter(id)) {
      p->setDefaultValue(value);
      p->setValue(value);
    }
  };
  set("V0", 0.5f);
  set("E1", true);
  set("L2", false);
  set("M3", false);
  set("L4", true);
  set("R5", true);
  set("F6", 0.0f);
  set("F7", 1.0f);
  set("F8", false);
  set("L9", false);
}

int32_t SidechainInputComponentAU::requestExtraBuffers(BufferBindingMap& map) {
  map.insert(this, 0, 6, false);
  return 1;
}

BufferBinding* SidechainInputComponentAU::buffers(BufferBindingMap& map) {
  return map.fillFromMain(map.find(this, 0), {map.sideChainBinding(), map.mixBinding()});
}

// ---------------------------------------------------------------------------
// Model

std::unique_ptr<ComponentAudioBase> SidechainInputComponent::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<SidechainInputComponentAU>();
}

void SidechainInputComponent::readPresetPartXml(const XmlNode& element) {
  XmlNode part;
  const bool found = findXmlChildByName("sidechain-input-preset-part", element, part);
  ComponentAudioBase* a = audio();
  if (!found || a == nullptr) return;
  // The children in document order go to these eight in turn; each applies
  // only when its "id" is the parameter's. The rest go to their defaults.
  static const char* const kOrder[] = {"V0", "E1", "L2", "M3", "L4", "R5", "F6", "F7"};
  size_t next = 0;
  XmlNode child = part;
  if (child.firstChildElement()) {
    do {
      if (next >= std::size(kOrder)) break;
      if (ParameterBase* p = a->findParameter(kOrder[next])) p->readXml(child);
      ++next;
    } while (child.nextSiblingElement());
  }
  for (; next < std::size(kOrder); ++next)
    if (ParameterBase* p = a->findParameter(kOrder[next])) p->resetToDefault();
}

void SidechainInputComponent::writePresetPartXml(XmlNode& element) const {
  XmlNode part = element.appendChildElement("sidechain-input-preset-part");
  if (part.isNull() || audio() == nullptr) return;
  for (const auto& p : audio()->parameters()) p->writeXml(part);
}

}  // namespace VL::ORA::COMP
