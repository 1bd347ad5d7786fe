#pragma once

// The sound-information record the program works with (`SoundInfoData`:
// hierarchical categories, modes, free attributes, properties, device type,
// tempo, colour, visibility and versions) and its conversion to and from the
// flatter stored form (`SoundInfo`: texts, numbers, one tag set and one
// property map).
//
// Categories, modes and the sampler kind become tags, the extra fields
// become properties under reserved keys; names that the category vocabulary
// of the sound's device type does not know are stored behind a backslash
// prefix with every backslash doubled ("\:" a category path level, "\." a
// mode, "\@" a reserved key). Tags and keys that the reader cannot place are
// kept unchanged among the free attributes or free pairs.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "presets/container/item_format.h"

namespace VL::SOUND {

struct SoundInfoData {
  using EntrySet = std::set<std::string>;
  using SubcategoryMap = std::map<std::string, EntrySet>;
  using CategoryMap = std::map<std::string, SubcategoryMap>;

  std::string soundName;
  std::string author;
  std::string vendor;
  std::string comment;
  std::vector<std::string> bankPath;
  std::set<std::string> attributes;
  CategoryMap categories;
  std::set<std::string> modes;
  std::map<std::string, std::string> properties;
  std::map<std::string, std::string> freePairs;
  uint32_t deviceTypeFlags = 0;
  // 5 to 9: the sampler kinds.
  int32_t soundType = 0;
  float tempo = 0.0f;  // beats per minute
  int32_t colour = 0;
  uint64_t visibility = 0;
  VersionRecord firstVersion;   // "verl"
  VersionRecord secondVersion;  // "verm"
  std::string icon;
  uint32_t majorVersion = 1;
  uint32_t minorVersion = 0;
  // 0 to 4, derived from the raw flags.
  uint32_t deviceTypeCategory = 0;
  uint32_t inputs = 0xFFFFFFFFu;
  uint32_t outputs = 0xFFFFFFFFu;
  uint32_t tempoTenths = 0;
  uint32_t cpuUsage = 0;
  uint32_t memoryUsage = 0;
  uint32_t loadTime = 0;

  void ensureSoundInfoGroup(const std::string& category);
  void ensureSoundInfoSubgroup(const std::string& category, const std::string& subcategory);
  void addSoundInfoGroupEntry(const std::string& category, const std::string& subcategory, const std::string& entry);
  void addSoundInfoMode(const std::string& mode) { modes.insert(mode); }
  void clearSoundInfoGroups() { categories.clear(); }
  void clearSoundInfoModes() { modes.clear(); }
};

// 1 for bit 0, else 2 for bit 1, 3 for bit 2, 4 for bit 3, else 0.
uint32_t deviceTypeCategoryOf(uint32_t flags);
// Stores the raw flags and recomputes the category.
void setDeviceTypeFlags(SoundInfoData& data, uint32_t flags);
// At most the first three entries, stopping before the first empty one.
void setBankPathFromList(SoundInfoData& data, const std::vector<std::string>& list);

// The sampler kind names of sound types 5 to 9; null for other types.
const char* samplerKindName(int32_t soundType);
// The kind a text names ("Samplaro" followed somewhere by "Multi", "Bank",
// "Instrument", "Group" or "Preset", tested in that order); 0 when none.
int32_t samplerKindOf(const std::string& text);

// Fills the stored form from the record (the stored user-set values are
// reset too: the record does not hold them).
void toStoredSoundInfo(SoundInfo& stored, const SoundInfoData& data);
SoundInfoData fromStoredSoundInfo(const SoundInfo& stored);

}  // namespace VL::SOUND
