#include "rack/database/sound_database.h"

#include "platform/xml.h"
#include "rack/component/in_out_processor.h"
#include "rack/database/database.h"

namespace VL::ORA::DB {

using VL::GP::XmlNode;
using VL::GP::XmlValue;

SoundDatabase::SoundDatabase() = default;
SoundDatabase::~SoundDatabase() = default;

void SoundDatabase::databaseChanged() { attachChild(rack_); }

int32_t SoundDatabase::state() const {
  if (database_ == nullptr) return kNotRunning;
  RackOwner* owner = database_->owner();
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

}  // namespace VL::ORA::DB
