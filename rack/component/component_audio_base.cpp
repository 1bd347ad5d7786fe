#include "rack/component/component_audio_base.h"

#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/component.h"
#include "rack/component/chunk_block.h"

namespace VL::ORA::COMP {

using VL::GP::XmlNode;
using VL::GP::XmlValue;
using VL::ORA::DB::ChunkBlockRead;
using VL::ORA::DB::ChunkBlockWrite;

namespace {

template <class T>
Parameter<T>* createParameter(ComponentAudioBase& audio, ValueAdaptor<T>* converter, const std::string& name,
                              const std::string& id, ValueTextFunction valueText, bool stored, bool ownsConverter) {
  auto parameter = std::make_unique<Parameter<T>>(name, id, audio.owner(), converter, ownsConverter);
  if (stored) parameter->addFlags(ParameterBase::kStored);
  parameter->setValueText(valueText);
  return audio.addParameter(std::move(parameter));
}

}  // namespace

Parameter<float>* createFloatParameter(ComponentAudioBase& audio, ValueAdaptor<float>* converter,
                                       const std::string& name, const std::string& id, ValueTextFunction valueText,
                                       bool stored, bool ownsConverter) {
  return createParameter(audio, converter, name, id, valueText, stored, ownsConverter);
}

Parameter<bool>* createBoolParameter(ComponentAudioBase& audio, ValueAdaptor<bool>* converter, const std::string& name,
                                     const std::string& id, ValueTextFunction valueText, bool stored,
                                     bool ownsConverter) {
  return createParameter(audio, converter, name, id, valueText, stored, ownsConverter);
}

Parameter<int32_t>* createIntParameter(ComponentAudioBase& audio, ValueAdaptor<int32_t>* converter,
                                       const std::string& name, const std::string& id, ValueTextFunction valueText,
                                       bool stored, bool ownsConverter) {
  return createParameter(audio, converter, name, id, valueText, stored, ownsConverter);
}

ComponentAudioBase::~ComponentAudioBase() = default;

void ComponentAudioBase::setParameterVersion(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  const int32_t code = a * 100000000 + b * 1000000 + c * 10000 + d * 100 + e;
  for (auto& p : parameters_) p->setVersionCode(code);
}

ParameterBase* ComponentAudioBase::findParameter(std::string_view id) const {
  for (const auto& p : parameters_)
    if (p->id() == id) return p.get();
  return nullptr;
}

void ComponentAudioBase::databaseChanged() {
  for (auto& p : parameters_) attachChild(*p);
}

const LegacyParameterIds::Entry* ComponentAudioBase::legacyEntry(const std::string& id) const {
  if (legacyIds_ == nullptr) return nullptr;
  for (size_t i = 0; i < legacyIds_->count; ++i)
    if (id == legacyIds_->entries[i].id) return &legacyIds_->entries[i];
  return nullptr;
}

void ComponentAudioBase::applyLegacyEntry(const LegacyParameterIds::Entry& entry) {
  if (ParameterBase* target = findParameter(legacyIds_->targetId)) target->setValue(entry.value);
}

void ComponentAudioBase::readParameterXml(const XmlNode& element) {
  std::string id;
  if (!element.getAttribute("id", id)) return;
  if (const LegacyParameterIds::Entry* legacy = legacyEntry(id)) {
    // A switch that was on: its "value" is a non-zero integer.
    std::string text;
    if (element.getAttribute("value", text) && XmlValue::toInt(text) != 0) applyLegacyEntry(*legacy);
    return;
  }
  if (ParameterBase* p = findParameter(id)) p->readXml(element);
}

void ComponentAudioBase::readXml(const XmlNode& componentElement) {
  XmlNode audio = componentElement;
  if (!audio.firstChildElement()) return;
  while (!audio.hasName("component-audio"))
    if (!audio.nextSiblingElement()) return;
  XmlNode parameters = audio;
  if (!parameters.firstChildElement()) return;
  while (!parameters.hasName("parameters"))
    if (!parameters.nextSiblingElement()) return;
  std::string count;
  if (parameters.getAttribute("num-parameters", count) && XmlValue::toInt(count) != 0) {
    XmlNode child = parameters;
    if (child.firstChildElement()) {
      do {
        readParameterXml(child);
      } while (child.nextSiblingElement());
    }
  }
}

void ComponentAudioBase::writeXml(XmlNode& componentElement) const {
  XmlNode audio = componentElement.appendChildElement("component-audio");
  if (audio.isNull()) return;
  audio.setAttribute("version", XmlValue::fromInt(2));
  XmlNode parameters = audio.appendChildElement("parameters");
  int32_t stored = 0;
  for (const auto& p : parameters_) {
    if (!p->isStored()) continue;
    p->writeXml(parameters);
    ++stored;
  }
  parameters.setAttribute("num-parameters", XmlValue::fromInt(stored));
  parameters.setAttribute("enable-automation", "1");
  parameters.setAttribute("static-automation", "0");
}

bool ComponentAudioBase::readChunk(VL::GP::Stream& stream) {
  ChunkBlockRead block(stream);
  if (!block.valid()) return false;
  uint32_t count = 0;
  block.read(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (!block.valid() || stream.tell() >= block.end()) break;
    ChunkBlockRead entry(stream);
    if (!entry.valid()) return false;
    std::string id;
    if (entry.tag() == 2)
      entry.readWideString(id);
    else
      entry.readString(id);
    if (const LegacyParameterIds::Entry* legacy = legacyEntry(id)) {
      // The switch's range block, then its value block with a 32-bit
      // integer.
      { ChunkBlockRead range(stream); }
      int32_t on = 0;
      {
        ChunkBlockRead value(stream);
        value.read(on);
      }
      if (!entry.valid()) return false;
      if (on != 0) applyLegacyEntry(*legacy);
    } else if (ParameterBase* p = findParameter(id)) {
      if (!p->readChunk(stream)) return false;
    }
    if (!entry.skipToEnd()) return false;
  }
  return block.skipToEnd();
}

void ComponentAudioBase::writeChunk(VL::GP::Stream& stream) const {
  ChunkBlockWrite block(stream, 1);
  block.writeUInt32(uint32_t(parameters_.size()));
  for (const auto& p : parameters_) {
    ChunkBlockWrite entry(stream, 3);
    entry.writeString(p->id());
    p->writeChunk(stream);
    entry.finish();
  }
  block.finish();
}

void* ComponentAudioBase::audioDataForEdit(VL::ORA::DB::RackAccessLock& lock) {
  (void)lock;  // kind 2: the edit copy needs no rack lock
  return dspData();
}

void ComponentAudioBase::editDsp(const std::function<void(void*)>& edit) {
  if (!edit) return;
  VL::ORA::AUDIO::GuardHold hold(guard);
  edit(dspData());
}

bool ComponentAudioBase::stateReadsIntoEditCopy() const { return owner_ != nullptr && owner_->inProcessingList(); }

void ComponentAudioBase::setSuspended(bool suspended) {
  suspended_.store(suspended);
  updateActive();
}

void ComponentAudioBase::setPowered(bool powered) {
  powered_.store(powered);
  updateActive();
}

}  // namespace VL::ORA::COMP
