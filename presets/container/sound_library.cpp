#include "presets/container/sound_library.h"

#include <fmt/format.h>

#include <mutex>

namespace VL::SOUND {

namespace {

std::mutex g_mutex;
bool g_started = false;
ItemFactory* g_factory = nullptr;

// Written only under g_mutex.
SoundLibraryIdentity& identityRecord() {
  static SoundLibraryIdentity identity;
  return identity;
}

}  // namespace

ItemFactory::~ItemFactory() = default;

RepositoryFactory::~RepositoryFactory() = default;

ItemFactory* soundItemFactory() {
  static RepositoryFactory factory;
  return &factory;
}

bool startSoundContainerLibrary(ItemFactory& factory, const SoundLibraryIdentity& identity) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_started) return false;
  identityRecord() = identity;
  g_factory = &factory;
  g_started = true;
  return true;
}

void stopSoundContainerLibrary() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_started = false;
  identityRecord() = SoundLibraryIdentity{};
}

bool soundContainerLibraryStarted() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_started;
}

SoundLibraryIdentity soundLibraryIdentity() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return identityRecord();
}

ItemFactory* currentItemFactory() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_factory;
}

// ---------------------------------------------------------------------------
// Flattening

std::string escapeMarkedName(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

namespace {

std::string marked(const char* marker, const std::string& name) { return marker + escapeMarkedName(name); }

}  // namespace

std::set<std::string> flattenSoundAttributes(const std::vector<std::vector<std::string>>& categoryPaths,
                                             const std::vector<std::string>& secondNames,
                                             const SoundKindVocabulary& vocabulary) {
  std::set<std::string> out;
  for (const std::vector<std::string>& path : categoryPaths) {
    if (path.empty()) continue;
    const std::string& level1 = path[0];
    const bool knownLevel1 = vocabulary.knowsCategory(level1);
    out.insert(knownLevel1 ? level1 : marked(pathMarker, level1));
    if (path.size() < 2) continue;
    const std::string& level2 = path[1];
    if (knownLevel1 && vocabulary.knowsSubCategory(level1, level2))
      out.insert(level2);
    else
      out.insert(marked(pathMarker, level1) + marked(pathMarker, level2));
    if (path.size() < 3) continue;
    out.insert(marked(pathMarker, level1) + marked(pathMarker, level2) + marked(pathMarker, path[2]));
  }
  for (const std::string& name : secondNames) out.insert(vocabulary.knowsName(name) ? name : marked(listMarker, name));
  return out;
}

std::map<std::string, std::string> flattenSoundProperties(const std::map<std::string, std::string>& firstList,
                                                          const std::map<std::string, std::string>& secondList,
                                                          const SoundTechnicalProperties& technical) {
  std::map<std::string, std::string> out;
  for (const auto& [key, value] : firstList) out[marked(emptyMarker, key)] = value;
  for (const auto& [key, value] : secondList) out[key] = value;
  out[marked(valueMarker, "devicetypeflags")] = fmt::format("{:X}", technical.deviceTypeFlags);
  out[marked(valueMarker, "soundtype")] = std::to_string(technical.soundType);
  out[marked(valueMarker, "tempo")] = fmt::format("{:X}", technical.tempo);
  out[marked(valueMarker, "color")] = technical.color;
  out[marked(valueMarker, "visib")] = technical.visib;
  out[marked(valueMarker, "verl")] = technical.verl;
  out[marked(valueMarker, "verm")] = technical.verm;
  return out;
}

bool foldSynthCategories(std::set<std::string>& categories) {
  if (categories.erase(synthCategory) == 0) return false;
  if (categories.erase(leadCategory) != 0)
    categories.insert(synthLeadCategory);
  else if (categories.erase(padCategory) != 0)
    categories.insert(synthPadCategory);
  else
    categories.insert(synthMiscCategory);
  return true;
}

}  // namespace VL::SOUND
