#include "rack/components/tuner_component.h"

#include <cmath>
#include <cstdio>

#include "dsp/base/exp2_table.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/content_locations.h"
#include "rack/component/chunk_block.h"
#include "rack/component/rack_lock.h"

namespace VL::ORA::COMP {

using VL::GP::XmlNode;
using VL::GP::XmlValue;

std::string midiNoteName(int32_t note) {
  static const char* const kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  const int32_t pitchClass = ((note % 12) + 12) % 12;
  return std::string(kNames[pitchClass]) + std::to_string(note / 12 - 1);
}

// ---------------------------------------------------------------------------
// DSP state

TunerAudioData::TunerAudioData() { setPitch(60); }

void TunerAudioData::updateToneIncrement() noexcept {
  const float fn = VL::DSP::exp2Lookup(float(toneNote) * 5.0f + 1381.8816f);
  const float increment = (fn + referenceOffset) * incrementScale;
  // Below 1.99 the value is used, else 1.99 (a NaN too).
  toneIncrement = increment < 1.99f ? increment : 1.99f;
}

void TunerAudioData::setPitch(int32_t note) noexcept {
  toneNote = note;
  updateToneIncrement();
}

void TunerAudioData::setReference(int32_t hz) noexcept {
  if (hz <= 0) return;
  referenceOffset = float(hz) - 440.0f;
  updateToneIncrement();
  referenceScale = 440.0f / float(hz);
}

void TunerAudioData::onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) {
  (void)rateDivisor;
  if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate) || blockSize <= 0) return;
  incrementScale = 4.0f / sampleRate;
  strobeRate = float(blockSize) / sampleRate * 0.25f;
  updateToneIncrement();
}

float TunerAudioData::nextToneSample() noexcept {
  float p = tonePhase + toneIncrement;
  if (p > 1.0f) {
    p -= 2.0f;
    toneSign = toneSign <= 0.0f ? 1.0f : -1.0f;
  }
  tonePhase = p;
  return (p * p - 1.0f) * toneIncrement * toneSign;
}

void TunerAudioData::updateStrobe() noexcept {
  if (!strobeOn) return;
  // No pitch is detected (the detector comes later): the strobe turns
  // backwards steadily.
  const float a = -3.0f;
  const float step = std::max(-1.0f, std::min(1.0f, a * strobeRate));
  float p = strobePhase + step;
  if (p > 1.0f)
    p -= 2.0f;
  else if (p < -1.0f)
    p += 2.0f;
  strobePhase = p;
}

// ---------------------------------------------------------------------------
// Audio half

namespace {

void frequencyText(float x, std::string& out, Component*) {
  char text[32];
  std::snprintf(text, sizeof text, "%2.2f", double(x) * 10.0);
  out = text;
}

void tonePitchText(float x, std::string& out, Component*) {
  out = midiNoteName(int32_t(std::round(x * 126.0f + 1.0f)));
}

void transposeText(float x, std::string& out, Component*) {
  char text[32];
  std::snprintf(text, sizeof text, "%1.0f", double(x) * 14.0 - 7.0);
  out = text;
}

void referenceText(float x, std::string& out, Component*) {
  char text[32];
  std::snprintf(text, sizeof text, "%3.0f Hz", double(x) * 30.0 + 425.0);
  out = text;
}

}  // namespace

void TunerComponentAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("F") != nullptr) return;
  using P = ParameterBase;
  frequency_.lo = 0.0f;
  frequency_.hi = 22000.0f;
  strobe_.lo = -1.0f;
  strobe_.hi = 1.0f;
  pitch_.lo = 1.0f;
  pitch_.hi = 127.0f;
  dropTune_.lo = -7.0f;
  dropTune_.hi = 7.0f;
  reference_.lo = 425.0f;
  reference_.hi = 455.0f;

  for (auto* read : {createFloatParameter(*this, &frequency_, "Freq", "F", &frequencyText, false, false),
                     createFloatParameter(*this, &strobe_, "LFO", "L", &frequencyText, false, false)})
    read->clearFlags(P::kStored | P::kAutomatable);
  Parameter<bool>* fork = createBoolParameter(*this, &fork_, "Fork", "Fo", &onOffValueText, true, false);
  Parameter<int32_t>* pitch = createIntParameter(*this, &pitch_, "Tone Pitch", "TP", &tonePitchText, true, false);
  Parameter<bool>* strobe =
      createBoolParameter(*this, &strobeOn_, "Display Mode", "strcnt", &onOffValueText, true, false);
  Parameter<int32_t>* drop = createIntParameter(*this, &dropTune_, "Transpose", "dp", &transposeText, true, false);
  Parameter<int32_t>* reference =
      createIntParameter(*this, &reference_, "Reference", "rf", &referenceText, true, false);
  Parameter<bool>* silent = createBoolParameter(*this, &silent_, "Silent Mode", "sM", &onOffValueText, true, false);
  for (ParameterBase* p : std::initializer_list<ParameterBase*>{fork, pitch, strobe, drop, reference})
    p->clearFlags(P::kAutomatable);
  for (ParameterBase* p : std::initializer_list<ParameterBase*>{fork, strobe, silent}) p->addFlags(P::kBinary);
  silent->clearFlags(P::kModulatable);
  silent->setVersionCode(411160011);

  pitch->setDefaultValue(int32_t(69));
  pitch->setValue(int32_t(69));
  drop->setDefaultValue(int32_t(0));
  drop->setValue(int32_t(0));
  reference->setDefaultValue(int32_t(440));
  reference->setValue(int32_t(440));
}

void TunerComponentAU::applyPower(bool fade) {
  if (owner() == nullptr || !owner()->isVisible()) return;
  ComponentAudio::applyPower(fade);
}

void TunerComponentAU::setShown(bool shown) {
  VL::ORA::DB::RackAccessLock lock;
  if (EffectBase* effect = audioDataForEdit(lock)) static_cast<TunerAudioData*>(effect)->shown = shown;
  ownDsp().shown = shown;
}

int32_t TunerComponentAU::requestExtraBuffers(BufferBindingMap& map) {
  map.insert(this, 0, 4, false);
  return 1;
}

BufferBinding* TunerComponentAU::buffers(BufferBindingMap& map) {
  return map.fillFromMain(map.find(this, 0), {map.mixBinding()});
}

void TunerComponentAU::processBlock(TunerAudioData& data, int32_t frames, float* const* channels) noexcept {
  if (channels == nullptr || frames <= 0 || !data.isProcessing()) return;
  float* const left = channels[0];
  float* const right = channels[1];
  // The detector runs here once it exists; it reads the block only.
  if (!data.shown) return;
  float* const mixLeft = channels[2];
  float* const mixRight = channels[3];
  if (data.forkOn && mixLeft != nullptr && mixRight != nullptr) {
    for (int32_t i = 0; i < frames; ++i) {
      const float v = 2.0f * data.nextToneSample();
      mixLeft[i] += v;
      mixRight[i] += v;
    }
  }
  if (data.silent && left != nullptr && right != nullptr) {
    for (int32_t i = 0; i < frames; ++i) {
      left[i] = 0.0f;
      right[i] = 0.0f;
    }
  }
}

// ---------------------------------------------------------------------------
// Model

TunerComponent::TunerComponent() { Component::setVisible(false); }

std::unique_ptr<ComponentAudioBase> TunerComponent::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<TunerComponentAU>();
}

void TunerComponent::setVisible(bool visible) {
  Component::setVisible(visible);
  if (TunerComponentAU* audio = tunerAudio()) {
    audio->setShown(visible);
    if (!visible) audio->switchOff(false);
  }
  shownHook();
}

void TunerComponent::shownHook() {
  if (!isVisible()) return;
  if (TunerComponentAU* audio = tunerAudio()) audio->applyPower(false);
}

XmlNode TunerComponent::writeXml(XmlNode& parent) const {
  XmlNode element = Component::writeXml(parent);
  XmlNode tuner = element.appendChildElement("tuner");
  if (!tuner.isNull()) tuner.setAttribute("mode", XmlValue::fromUInt(tuningMode_));
  return element;
}

void TunerComponent::readXml(const XmlNode& element) {
  Component::readXml(element);
  XmlNode child;
  std::string text;
  if (findXmlChildByName("tuner", element, child) && child.getAttribute("mode", text))
    tuningMode_ = XmlValue::toUInt(text);
  shownHook();
}

bool TunerComponent::writeChunk(VL::GP::Stream& stream) const {
  VL::ORA::DB::ChunkBlockWrite block(stream, 1);
  Component::writeChunk(stream);
  block.countValue();
  block.writeInt32(int32_t(tuningMode_));
  block.finish();
  return true;
}

bool TunerComponent::readChunk(VL::GP::Stream& stream) {
  VL::ORA::DB::ChunkBlockRead block(stream);
  if (!block.valid() || !block.takeNested()) {
    block.skipToEnd();
    shownHook();
    return false;
  }
  const bool ok = Component::readChunk(stream);
  int32_t mode = 0;
  if (ok && block.hasMore() && block.read(mode)) tuningMode_ = uint32_t(mode);
  block.skipToEnd();
  shownHook();
  return ok;
}

bool TunerComponent::checkChunk(VL::GP::Stream& stream) {
  VL::ORA::DB::ChunkBlockRead block(stream);
  return block.valid() && block.takeNested() && Component::checkChunk(stream);
}

}  // namespace VL::ORA::COMP
