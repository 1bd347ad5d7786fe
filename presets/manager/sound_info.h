#pragma once

// The sound info of a preset: what the browser and the attribute database
// know of it. Its name, vendor, author, comment, colour, input and output
// configuration, the banks it belongs to, the modules and components it
// uses, and its attributes (category values and tags), each attribute
// optionally marked as set by the user. Besides those, the record carries
// the instrument's additions: a set of properties (the sound type), a
// key-to-value map and a four-character type code ('undf' when new).
//
// It travels as the XML document "soundinfo" (version 400): in the 'info'
// chunk of the legacy single-sound stream and in the rack repository's
// database information. Documents of earlier versions, whose root is
// "VL_DOC_HEADER" and whose attributes sit in fixed positions, are still
// read and converted.
//
// Sets are ordered by byte-wise comparison. The operations below never add
// an empty text; only reading "components" may.

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace VL::GP {
class Document;
class Stream;
class XmlNode;
}  // namespace VL::GP

namespace VL::PM::PRS {

constexpr uint32_t kTypeCodeUndefined = 0x756E6466u;  // 'undf'
// The version of the document this program writes; newer ones are refused.
constexpr int32_t kSoundInfoVersion = 400;
// The newest document of the old layout that is still read.
constexpr int32_t kLegacySoundInfoDocVersion = 306;

struct AQSoundInfo {
  std::string name;
  std::string vendor;
  std::string author;
  std::string comment;
  std::string inputs;
  std::string outputs;
  std::string color;
  std::set<std::string> banks;
  // Every module the preset uses, components included.
  std::set<std::string> modules;
  // The modules that are components.
  std::set<std::string> components;
  // Category values and tags.
  std::set<std::string> attributes;
  // For an attribute the user set: the text of its marker.
  std::map<std::string, std::string> userSet;
  // The record came from a document older than the current layout.
  bool legacy = false;

  // The instrument's additions, kept with the document as "property" and
  // "entry" children of "properties" and the "type-code" attribute.
  std::set<std::string> properties;
  std::map<std::string, std::string> values;
  uint32_t typeCode = kTypeCodeUndefined;

  bool operator==(const AQSoundInfo& other) const;
  bool operator!=(const AQSoundInfo& other) const { return !(*this == other); }
};

// An empty record (every text and set empty, `legacy` false).
void initSoundInfo(AQSoundInfo& info);
// Back to the empty record.
void clearSoundInfo(AQSoundInfo& info);
// Copies every field.
void copySoundInfo(AQSoundInfo& to, const AQSoundInfo& from);

// A non-empty name goes into `modules`, and into `components` as well when
// isComponent is set.
void addSoundInfoModule(AQSoundInfo& info, const std::string& name, bool isComponent);
// Empties `modules` and `components`.
void clearSoundInfoModules(AQSoundInfo& info);
// A non-empty value goes into `attributes`; true when it was not there.
bool insertSoundInfoAttribute(AQSoundInfo& info, const std::string& value);
// A non-empty value goes into `attributes`; a non-empty marker is recorded
// for it in `userSet`. True when the value was new, had no marker or had
// another one (with an empty marker: when the value was new).
bool setSoundInfoUserAttribute(AQSoundInfo& info, const std::string& value, const std::string& marker);
// Removes the value from `attributes` and `userSet`; true when either held
// it.
bool removeSoundInfoAttribute(AQSoundInfo& info, const std::string& value);
// `banks` becomes just that name (empty for an empty name).
void setSoundInfoBankName(AQSoundInfo& info, const std::string& name);
// The first bank, or an empty text.
std::string soundInfoBankName(const AQSoundInfo& info);
// A non-empty property (the sound type, for example "Effect").
void addSoundInfoProperty(AQSoundInfo& info, const std::string& text);

// Takes the component list from the state document's first
// "non-fix-components" element (the "name" of each "component" child); the
// record keeps everything else.
void refreshFromStateXml(AQSoundInfo& info, const VL::GP::Document& document);

// Fills an element named "soundinfo"; false, and nothing written, for an
// element of another name.
bool writeSoundInfoElement(const AQSoundInfo& info, VL::GP::XmlNode& element);
// Reads a "soundinfo" element (version up to 400); false at the first rule
// the element breaks (the record then holds what was read up to there).
bool readSoundInfoElement(AQSoundInfo& info, const VL::GP::XmlNode& element);
// A new "soundinfo" document written to the stream as bare XML text.
bool writeSoundInfoText(const AQSoundInfo& info, VL::GP::Stream& stream);
// Clears the record, reads `length` bytes of XML text and reads either
// document kind.
bool readSoundInfoText(AQSoundInfo& info, VL::GP::Stream& stream, uint64_t length);
// The same over a parsed document.
bool readSoundInfoDocument(AQSoundInfo& info, const VL::GP::Document& document);

}  // namespace VL::PM::PRS
