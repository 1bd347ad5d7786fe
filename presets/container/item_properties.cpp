// Every item's description of itself as (key, value) texts, and the
// read-back of a sound-information item from such a list.

#include <fmt/format.h>

#include <charconv>
#include <locale>
#include <sstream>

#include "presets/container/items.h"
#include "presets/container/sound_info_data.h"

namespace VL::SOUND {

namespace {

template <class T>
void add(PropertyList& list, const char* key, const T& value) {
  list.emplace_back(key, fmt::format("{}", value));
}

void add(PropertyList& list, const std::string& key, const std::string& value) { list.emplace_back(key, value); }

// Enumerated numbers go through a classic-locale stream.
void addEnumerated(PropertyList& list, const char* key, uint32_t value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << value;
  list.emplace_back(key, out.str());
}

std::string referenceText(const FileReference& reference) {
  return fmt::format("{},{},{},{}", reference.kind, reference.productCodeText(), reference.firstName,
                     reference.secondName);
}

std::string uuidText(const VL::GP::Uuid& uuid) {
  const uint8_t* b = uuid.data;
  const uint32_t first = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
  std::string text = fmt::format("{} {} {}", first, unsigned(b[4] | (b[5] << 8)), unsigned(b[6] | (b[7] << 8)));
  for (int i = 8; i < 16; ++i) text += fmt::format(" {}", unsigned(b[i]));
  return text;
}

constexpr const char* kAutonameMarker = "<{[autoname]}>";

template <class T>
bool parseNumber(const std::string& text, T& value) {
  T parsed{};
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, 10);
  if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) return false;
  value = parsed;
  return true;
}

void parseInto(const PropertyList& list, const char* key, uint32_t& field) {
  if (const std::string* value = findProperty(list, key)) parseNumber(*value, field);
}

void copyInto(const PropertyList& list, const char* key, std::string& field) {
  if (const std::string* value = findProperty(list, key)) field = *value;
}

}  // namespace

const std::string* findProperty(const PropertyList& list, const std::string& key) {
  for (const auto& pair : list)
    if (pair.first == key) return &pair.second;
  return nullptr;
}

void Item::getProperties(PropertyList&) const {}
void Item::setProperties(const PropertyList&) {}

void Bank::getProperties(PropertyList& list) const {
  if (!payloadNotLoaded()) add(list, "bankname", bankName);
}

void Preset::getProperties(PropertyList& list) const {
  list.emplace_back("vl_factory_flag", factoryFlag != 0 ? "true" : "false");
  add(list, "authoring-app", authoringApp);
  add(list, "authoring-app-version", versionText(authoringAppVersion));
}

void BinaryChunkItem::getProperties(PropertyList& list) const {
  if (!payloadNotLoaded()) add(list, "binary-chunk-size", uint64_t(chunk.bytes().size()));
}

void PresetChunkItem::getProperties(PropertyList& list) const {
  if (!payloadNotLoaded()) add(list, "binary-chunk-size", uint64_t(chunk.bytes().size()));
}

void ExternalFileReference::getProperties(PropertyList& list) const { add(list, "value", referenceText(reference)); }

void Resources::getProperties(PropertyList& list) const {
  const char* keys[] = {"num-samples", "num-pictures", "num-generic-binaries"};
  for (uint32_t i = 0; i < 3; ++i) {
    const Item* group = childByKey(100 + i);
    add(list, keys[i], group != nullptr ? group->childCount() : 0u);
  }
}

void AudioSampleItem::getProperties(PropertyList& list) const {
  add(list, "sample-rate", sampleRate);
  add(list, "num-samples", samples.frames);
  add(list, "num-channels", samples.channelCount);
}

void InternalResourceReferenceItem::getProperties(PropertyList& list) const {
  addEnumerated(list, "resource-type", resourceType);
  add(list, "ref-id", refId);
}

void PictureItem::getProperties(PropertyList& list) const {
  addEnumerated(list, "picture-type", pictureType);
  add(list, "filename", fileName);
  BinaryChunkItem::getProperties(list);
}

void SubtreeItem::getProperties(PropertyList& list) const {
  hiddenRoot().getProperties(list);
  add(list, "num-hidden-items", hiddenRoot().childCount());
}

void RepositoryRoot::getProperties(PropertyList& list) const {
  add(list, "vlsound-major-version", (libraryVersion >> 20) & 0xFFu);
  add(list, "vlsound-minor-version", (libraryVersion >> 12) & 0xFFu);
  add(list, "vlsound-patch-version", libraryVersion & 0xFFFu);
  add(list, "repository-magic", repositoryMagic);
  add(list, "repository-version", repositoryVersion);
  add(list, "repository-type", repositoryType);
  add(list, "referenced-repository", referenceText(reference));
  if (!referencedItemUuid.is_nil()) add(list, "referenced-item-uuid", uuidText(referencedItemUuid));
}

void ControllerAssignments::getProperties(PropertyList& list) const {
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const auto& assignments = groups[g].assignments;
    for (std::size_t a = 0; a < assignments.size(); ++a) {
      const ControllerAssignment& assignment = assignments[a];
      const std::string prefix = fmt::format("ctrl-{}-{}", g, a);
      add(list, prefix + "host-idx", fmt::format("{}", assignment.hostIndex));
      add(list, prefix + "client-idx", fmt::format("{}", assignment.clientIndex));
      add(list, prefix + "name", assignment.name == kAutonameMarker ? std::string("(autonaming)") : assignment.name);
      add(list, prefix + "min", fmt::format("{}", assignment.min));
      add(list, prefix + "max", fmt::format("{}", assignment.max));
    }
  }
}

void SoundInfoItem::getProperties(PropertyList& list) const {
  if (payloadNotLoaded()) return;
  list.emplace_back("sound-info-sound-info-version", "2");
  add(list, "sound-info-major-version", info.majorVersion);
  add(list, "sound-info-minor-version", info.minorVersion);
  add(list, "sound-info-sound-name", info.soundName);
  add(list, "sound-info-author", info.author);
  add(list, "sound-info-vendor", info.vendor);
  add(list, "sound-info-comment", info.comment);
  add(list, "sound-info-icon", info.icon);
  add(list, "sound-info-tempo", info.tempo);
  add(list, "sound-info-cpu-usage", info.cpuUsage);
  add(list, "sound-info-mem-usage", info.memoryUsage);
  add(list, "sound-info-load-time", info.loadTime);
  list.emplace_back("sound-info-num-inputs",
                    info.inputs == 0xFFFFFFFFu ? std::string() : fmt::format("{}", info.inputs));
  list.emplace_back("sound-info-num-outputs",
                    info.outputs == 0xFFFFFFFFu ? std::string() : fmt::format("{}", info.outputs));
  for (std::size_t n = 0; n < info.bankPath.size(); ++n)
    add(list, fmt::format("sound-info-bank-path-1-item-{}", n + 1), info.bankPath[n]);
  std::size_t n = 0;
  for (const std::string& tag : info.tags) {
    ++n;
    add(list, fmt::format("sound-info-attribute-{}", n), tag);
    const auto userSet = info.userSet.find(tag);
    if (userSet != info.userSet.end()) add(list, fmt::format("sound-info-attribute-user-set-{}", n), userSet->second);
  }
  n = 0;
  for (const auto& [key, value] : info.properties) {
    ++n;
    add(list, fmt::format("sound-info-property-{}-key", n), key);
    add(list, fmt::format("sound-info-property-{}-value", n), value);
  }
}

void SoundInfoItem::setProperties(const PropertyList& list) {
  SoundInfo stored = info;
  uint32_t version = 0;
  parseInto(list, "sound-info-sound-info-version", version);  // read, not used
  parseInto(list, "sound-info-major-version", stored.majorVersion);
  parseInto(list, "sound-info-minor-version", stored.minorVersion);
  parseInto(list, "sound-info-tempo", stored.tempo);
  parseInto(list, "sound-info-cpu-usage", stored.cpuUsage);
  parseInto(list, "sound-info-mem-usage", stored.memoryUsage);
  parseInto(list, "sound-info-load-time", stored.loadTime);
  copyInto(list, "sound-info-sound-name", stored.soundName);
  copyInto(list, "sound-info-author", stored.author);
  copyInto(list, "sound-info-vendor", stored.vendor);
  copyInto(list, "sound-info-comment", stored.comment);
  copyInto(list, "sound-info-icon", stored.icon);
  const std::string* inputs = findProperty(list, "sound-info-num-inputs");
  if (inputs != nullptr && !inputs->empty()) parseNumber(*inputs, stored.inputs);
  const std::string* outputs = findProperty(list, "sound-info-num-outputs");
  if (outputs != nullptr && !outputs->empty()) parseNumber(*outputs, stored.outputs);
  for (std::size_t n = 1;; ++n) {
    const std::string* item = findProperty(list, fmt::format("sound-info-bank-path-1-item-{}", n));
    if (item == nullptr) break;
    if (n <= 3) stored.bankPath.push_back(*item);
  }
  for (std::size_t n = 1;; ++n) {
    const std::string* tag = findProperty(list, fmt::format("sound-info-attribute-{}", n));
    if (tag == nullptr) break;
    if (!tag->empty()) stored.tags.insert(*tag);
    const std::string* userSet = findProperty(list, fmt::format("sound-info-attribute-user-set-{}", n));
    if (userSet != nullptr) stored.setUserSetAttribute(*tag, *userSet);
  }
  for (std::size_t n = 1;; ++n) {
    const std::string* key = findProperty(list, fmt::format("sound-info-property-{}-key", n));
    const std::string* value = findProperty(list, fmt::format("sound-info-property-{}-value", n));
    if (key == nullptr || value == nullptr) break;
    if (key->empty()) continue;
    if (value->empty())
      stored.properties.erase(*key);
    else
      stored.properties.emplace(*key, *value);
  }
  info = std::move(stored);
}

}  // namespace VL::SOUND
