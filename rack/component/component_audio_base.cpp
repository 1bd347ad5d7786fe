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

ComponentAudioBase::~ComponentAudioBase() = default;

Parameter<bool>* ComponentAudioBase::addBoolParameter(const std::string& name, const std::string& id, bool initial) {
  auto p = std::make_unique<Parameter<bool>>(name, id, owner_, initial);
  p->addFlags(ParameterBase::kBinary);
  return addParameter(std::move(p));
}

Parameter<float>* ComponentAudioBase::addFloatParameter(const std::string& name, const std::string& id, float initial) {
  return addParameter(std::make_unique<Parameter<float>>(name, id, owner_, initial));
}

ParameterBase* ComponentAudioBase::findParameter(std::string_view id) const {
  for (const auto& p : parameters_)
    if (p->id() == id) return p.get();
  return nullptr;
}

void ComponentAudioBase::databaseChanged() {
  for (auto& p : parameters_) attachChild(*p);
}

void ComponentAudioBase::readParameterXml(const XmlNode& element) {
  std::string id;
  if (!element.getAttribute("id", id)) return;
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
    if (ParameterBase* p = findParameter(id)) {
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
