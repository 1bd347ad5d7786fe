#pragma once

// The sound-info record of a preset: seven texts (name, vendor, author,
// comment, inputs, outputs, colour), the bank path, the modules and
// components it uses, its attributes with the markers of those the user
// set, a property set, a key-to-value map and a four-character type code
// ('undf' when new).
//
// It travels as the "soundinfo" XML document (version 400) in the 'info'
// chunk of the legacy sound stream.

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace VL::GP {
class Document;
class Stream;
class XmlNode;
}  // namespace VL::GP

namespace VL::PM {

constexpr uint32_t kTypeCodeUndefined = 0x756E6466u;  // 'undf'

struct SoundInfo {
  std::string name;
  std::string vendor;
  std::string author;
  std::string comment;
  std::string inputs;
  std::string outputs;
  std::string color;
  std::string bankPath;
  std::set<std::string> modules;
  std::set<std::string> components;
  std::set<std::string> attributes;
  // Attribute -> the marker of the user who set it.
  std::map<std::string, std::string> userSetAttributes;
  std::set<std::string> properties;
  std::map<std::string, std::string> values;
  uint32_t typeCode = kTypeCodeUndefined;
  bool legacy = false;

  void clear() { *this = SoundInfo(); }
  bool operator==(const SoundInfo& other) const;
  bool operator!=(const SoundInfo& other) const { return !(*this == other); }
};

// A non-empty property (the sound type, for example "Effect").
void addSoundInfoProperty(SoundInfo& info, const std::string& text);
// A non-empty attribute; with userSet it is also marked as set by the user.
void addSoundInfoAttribute(SoundInfo& info, const std::string& text, bool userSet);
// A non-empty module; with isComponent also a component.
void addSoundInfoModule(SoundInfo& info, const std::string& name, bool isComponent);

// Takes the component list from the state document's "non-fix-components"
// (the "name" of each "component" element); the record keeps everything
// else.
void refreshFromStateXml(SoundInfo& info, const VL::GP::Document& document);

// Fills a "soundinfo" element; false for an element of another name.
bool writeSoundInfoElement(const SoundInfo& info, VL::GP::XmlNode& element);
// Reads a "soundinfo" element (version up to 400); false at the first rule
// the element breaks (the record then holds what was read).
bool readSoundInfoElement(SoundInfo& info, const VL::GP::XmlNode& element);
// The document as bare XML text.
bool writeSoundInfoText(const SoundInfo& info, VL::GP::Stream& stream);
// Clears the record and reads `length` bytes of XML text.
bool readSoundInfoText(SoundInfo& info, VL::GP::Stream& stream, uint64_t length);

}  // namespace VL::PM
