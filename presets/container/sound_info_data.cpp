#include "presets/container/sound_info_data.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "presets/container/sound_info_categories.h"
#include "presets/container/sound_library.h"

namespace VL::SOUND {

namespace PRS = VL::PM::PRS;

void SoundInfoData::ensureSoundInfoGroup(const std::string& category) { categories[category]; }

void SoundInfoData::ensureSoundInfoSubgroup(const std::string& category, const std::string& subcategory) {
  categories[category][subcategory];
}

void SoundInfoData::addSoundInfoGroupEntry(const std::string& category, const std::string& subcategory,
                                           const std::string& entry) {
  categories[category][subcategory].insert(entry);
}

uint32_t deviceTypeCategoryOf(uint32_t flags) {
  if (flags & 1u) return 1;
  if (flags & 2u) return 2;
  if (flags & 4u) return 3;
  if (flags & 8u) return 4;
  return 0;
}

void setDeviceTypeFlags(SoundInfoData& data, uint32_t flags) {
  data.deviceTypeFlags = flags;
  data.deviceTypeCategory = deviceTypeCategoryOf(flags);
}

void setBankPathFromList(SoundInfoData& data, const std::vector<std::string>& list) {
  data.bankPath.clear();
  for (const std::string& entry : list) {
    if (entry.empty() || data.bankPath.size() == 3) break;
    data.bankPath.push_back(entry);
  }
}

namespace {

constexpr const char* kSamplerKinds[] = {"SamplaroMulti", "SamplaroBank", "SamplaroInstrument", "SamplaroGroup",
                                         "SamplaroPreset"};
constexpr const char* kSamplerWords[] = {"Multi", "Bank", "Instrument", "Group", "Preset"};
constexpr const char* kSamplerPrefix = "Samplaro";

// The vocabulary the membership tests look in: set 1 when bit 0 is set,
// else set 2 when bit 1 is, else none.
int firstSelectedSet(uint32_t selector) {
  if (selector & 1u) return 1;
  if (selector & 2u) return 2;
  return 0;
}

bool inList(const PRS::VocabularyList* list, const std::string& value) {
  return list != nullptr && list->count(value) != 0;
}

class SelectedVocabulary : public SoundKindVocabulary {
 public:
  explicit SelectedVocabulary(uint32_t selector) : set_(firstSelectedSet(selector)) {
    PRS::buildCategoryVocabularies();
  }
  bool isType(const std::string& value) const { return set_ != 0 && inList(PRS::categoryTypes(set_), value); }
  bool isSubType(const std::string& value) const { return set_ != 0 && inList(PRS::categorySubTypes(set_), value); }
  bool isMode(const std::string& value) const { return set_ != 0 && inList(PRS::categoryModes(set_), value); }

  bool knowsCategory(const std::string& level1) const override { return isType(level1); }
  bool knowsSubCategory(const std::string& level1, const std::string& level2) const override {
    return isType(level1) && isSubType(level2);
  }
  bool knowsName(const std::string& name) const override { return isMode(name); }

 private:
  int set_;
};

// One segment from `pos`: characters up to the end or up to a backslash not
// followed by a second one; each doubled backslash gives one. `pos` is left
// where the segment stopped.
std::string readSegment(const std::string& text, std::size_t& pos) {
  std::string out;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '\\') {
      if (pos + 1 < text.size() && text[pos + 1] == '\\') {
        out += '\\';
        pos += 2;
        continue;
      }
      break;
    }
    out += c;
    ++pos;
  }
  return out;
}

bool startsWith(const std::string& text, std::size_t pos, const char* prefix) {
  return text.compare(pos, std::strlen(prefix), prefix) == 0;
}

bool parseHex32(const std::string& text, uint32_t& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  uint32_t parsed = 0;
  const auto [ptr, ec] = std::from_chars(first, last, parsed, 16);
  if (ec != std::errc() || ptr != last || text.empty()) return false;
  value = parsed;
  return true;
}

bool parseSigned32(const std::string& text, int32_t& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  int32_t parsed = 0;
  const auto [ptr, ec] = std::from_chars(first, last, parsed, 10);
  if (ec != std::errc() || ptr != last || first == last) return false;
  value = parsed;
  return true;
}

uint64_t parseVisibility(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  bool negative = false;
  if (first != last && (*first == '+' || *first == '-')) {
    negative = *first == '-';
    ++first;
  }
  uint64_t parsed = 0;
  const auto [ptr, ec] = std::from_chars(first, last, parsed, 10);
  if (ec != std::errc() || ptr != last || first == last) return 0;
  return negative ? uint64_t(0) - parsed : parsed;
}

uint32_t roundedTenths(float tempo) {
  const float tenths = tempo * 10.0f;
  if (!(tenths > 0.0f)) return 0;  // also NaN
  if (tenths >= 4294967295.0f) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(std::lround(static_cast<double>(tenths)));
}

float floatFromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

uint32_t bitsOfFloat(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// A "\@" key: false when the name is not one of the reserved ones.
bool applyReservedProperty(SoundInfoData& data, const std::string& name, const std::string& value,
                           uint32_t storedCode) {
  if (name == "devicetypeflags") {
    uint32_t flags = 0;
    if (parseHex32(value, flags) && deviceTypeCategoryOf(flags) == storedCode) setDeviceTypeFlags(data, flags);
  } else if (name == "soundtype") {
    parseSigned32(value, data.soundType);
  } else if (name == "tempo") {
    uint32_t bits = 0;
    if (parseHex32(value, bits)) {
      const float t = floatFromBits(bits);
      const float fromTenths = static_cast<float>(data.tempoTenths) * 0.1f;
      // A tempo that disagrees with the stored tenths (or is no number) yields
      // to them.
      const float difference = std::fabs(t * 10.0f - static_cast<float>(data.tempoTenths));
      data.tempo = (difference >= 0.75f || std::isnan(difference)) ? fromTenths : t;
      data.tempoTenths = roundedTenths(data.tempo);
    }
  } else if (name == "color") {
    parseSigned32(value, data.colour);
  } else if (name == "visib") {
    data.visibility = parseVisibility(value);
  } else if (name == "verl") {
    data.firstVersion = parseVersionText(value);
  } else if (name == "verm") {
    data.secondVersion = parseVersionText(value);
  } else {
    return false;
  }
  return true;
}

// False when the tag is unrecognised.
bool readPathTag(SoundInfoData& data, const std::string& tag) {
  std::size_t pos = 2;
  const std::string a = readSegment(tag, pos);
  if (pos == tag.size()) {
    data.ensureSoundInfoGroup(a);
    return true;
  }
  if (!startsWith(tag, pos, pathMarker)) return false;
  pos += 2;
  const std::string b = readSegment(tag, pos);
  if (pos == tag.size()) {
    data.ensureSoundInfoSubgroup(a, b);
    return true;
  }
  if (!startsWith(tag, pos, pathMarker)) return false;
  pos += 2;
  const std::string c = readSegment(tag, pos);
  const auto category = data.categories.find(a);
  if (category != data.categories.end() && category->second.count(b) != 0) data.addSoundInfoGroupEntry(a, b, c);
  return true;
}

}  // namespace

const char* samplerKindName(int32_t soundType) {
  if (soundType < 5 || soundType > 9) return nullptr;
  return kSamplerKinds[soundType - 5];
}

int32_t samplerKindOf(const std::string& text) {
  if (!startsWith(text, 0, kSamplerPrefix)) return 0;
  const std::size_t prefix = std::strlen(kSamplerPrefix);
  for (int32_t i = 0; i < 5; ++i) {
    if (text.find(kSamplerWords[i], prefix) != std::string::npos) return i + 5;
  }
  return 0;
}

void toStoredSoundInfo(SoundInfo& stored, const SoundInfoData& data) {
  stored = SoundInfo();
  stored.majorVersion = data.majorVersion;
  stored.minorVersion = data.minorVersion;
  stored.soundName = data.soundName;
  stored.author = data.author;
  stored.vendor = data.vendor;
  stored.comment = data.comment;
  stored.bankPath = data.bankPath;
  stored.icon = data.icon;
  stored.inputs = data.inputs;
  stored.outputs = data.outputs;
  stored.tempo = data.tempoTenths;
  stored.cpuUsage = data.cpuUsage;
  stored.memoryUsage = data.memoryUsage;
  stored.loadTime = data.loadTime;
  stored.deviceType = static_cast<int32_t>(data.deviceTypeCategory);

  const SelectedVocabulary vocabulary(static_cast<uint32_t>(stored.deviceType));
  std::vector<std::vector<std::string>> paths;
  for (const auto& [category, subcategories] : data.categories) {
    paths.push_back({category});
    for (const auto& [subcategory, entries] : subcategories) {
      paths.push_back({category, subcategory});
      for (const std::string& entry : entries) paths.push_back({category, subcategory, entry});
    }
  }
  const std::vector<std::string> modes(data.modes.begin(), data.modes.end());
  stored.tags = flattenSoundAttributes(paths, modes, vocabulary);
  stored.tags.insert(data.attributes.begin(), data.attributes.end());
  if (const char* kind = samplerKindName(data.soundType)) stored.tags.insert(kind);

  SoundTechnicalProperties technical;
  technical.deviceTypeFlags = data.deviceTypeFlags;
  technical.soundType = data.soundType;
  technical.tempo = bitsOfFloat(data.tempo);
  technical.color = fmt::format("{}", data.colour);
  technical.visib = fmt::format("{}", data.visibility);
  technical.verl = versionText(data.firstVersion, 3);
  technical.verm = versionText(data.secondVersion, 3);
  stored.properties = flattenSoundProperties(data.properties, data.freePairs, technical);
}

SoundInfoData fromStoredSoundInfo(const SoundInfo& stored) {
  SoundInfoData data;
  data.soundName = stored.soundName;
  data.author = stored.author;
  data.vendor = stored.vendor;
  data.comment = stored.comment;
  data.bankPath = stored.bankPath;
  data.icon = stored.icon;
  data.inputs = stored.inputs;
  data.outputs = stored.outputs;
  data.tempoTenths = stored.tempo;
  data.cpuUsage = stored.cpuUsage;
  data.memoryUsage = stored.memoryUsage;
  data.loadTime = stored.loadTime;

  const uint32_t code = static_cast<uint32_t>(stored.deviceType);
  data.deviceTypeFlags = code;
  data.deviceTypeCategory = deviceTypeCategoryOf(code);
  data.tempo = static_cast<float>(data.tempoTenths) * 0.1f;
  data.tempoTenths = roundedTenths(data.tempo);
  data.soundType = 0;
  data.colour = 0;

  for (const auto& [key, value] : stored.properties) {
    bool recognised = false;
    if (startsWith(key, 0, valueMarker)) {
      std::size_t pos = 2;
      const std::string name = readSegment(key, pos);
      recognised = pos == key.size() && applyReservedProperty(data, name, value, code);
    } else if (!key.empty() && key[0] == '\\' && (key.size() == 1 || key[1] != '\\')) {
      recognised = false;
    } else {
      std::size_t pos = 0;
      std::string name = readSegment(key, pos);
      if (pos == key.size()) {
        data.properties.emplace(std::move(name), value);
        recognised = true;
      }
    }
    if (!recognised) data.freePairs.emplace(key, value);
  }

  uint32_t selector = code;
  if (code == 0 && stored.tags.count(kSamplerKinds[0]) != 0) selector = 1;
  const SelectedVocabulary vocabulary(selector);
  for (const std::string& tag : stored.tags) {
    bool recognised = false;
    if (startsWith(tag, 0, listMarker)) {
      std::size_t pos = 2;
      std::string mode = readSegment(tag, pos);
      if (pos == tag.size()) {
        data.addSoundInfoMode(mode);
        recognised = true;
      }
    } else if (startsWith(tag, 0, pathMarker)) {
      recognised = readPathTag(data, tag);
    } else if (!tag.empty() && tag[0] == '\\' && (tag.size() == 1 || tag[1] != '\\')) {
      recognised = false;
    } else {
      std::size_t pos = 0;
      const std::string text = readSegment(tag, pos);
      if (pos == tag.size()) {
        recognised = true;
        if (vocabulary.isType(text)) {
          data.ensureSoundInfoGroup(text);
        } else if (vocabulary.isSubType(text)) {
          const std::string parent = PRS::categoryAttributeOf(text, selector);
          if (!parent.empty()) data.ensureSoundInfoSubgroup(parent, text);
        } else if (vocabulary.isMode(text)) {
          data.addSoundInfoMode(text);
        } else if (const int32_t kind = samplerKindOf(text)) {
          data.soundType = kind;
        }
        // Any other plain word fits no vocabulary and is dropped.
      }
    }
    if (!recognised) data.attributes.insert(tag);
  }
  return data;
}

}  // namespace VL::SOUND
