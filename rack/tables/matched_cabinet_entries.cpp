#include "rack/tables/matched_cabinet_entries.h"

#include <array>

namespace VL::ORA::TABLES {

namespace {

struct EntryInfo {
  const char* name;
  int32_t sampleRate;
  int32_t length;
  float levelDb;
  int32_t loadId;
};

// By id.
constexpr EntryInfo kInfo[kMatchedCabinetCount] = {
    {"Vorovoraro (AQ3)", 44100, 2048, 0.0f, 16},
    {"Devavivaz (AQ3)", 44100, 2048, 0.0f, 15},
    {"Rezu 800 (AQ3)", 44100, 2048, -5.0f, 12},
    {"Plex (AQ3)", 44100, 2048, 0.0f, 10},
    {"Zedazi (AQ3)", 44100, 2048, 0.0f, 11},
    {"Rovo Doror (AQ3)", 44100, 2048, 0.0f, 14},
    {"Rerur Izovavi (AQ3)", 44100, 2048, -2.0f, 0},
    {"VE Dor (AQ3)", 44100, 2048, 5.0f, 2},
    {"Sparkle Reverb (AQ3)", 44100, 2048, -3.0f, 4},
    {"Ravirire (AQ3)", 44100, 2048, 0.0f, 9},
    {"Zidi Duz (AQ3)", 44100, 2048, -6.0f, 8},
    {"Bass Vuz (AQ3)", 44100, 2048, 0.0f, 18},
    {"Ruz Ozez", 96000, 4096, 0.0f, 10},
    {"Vorovoraro", 96000, 4096, 0.0f, 16},
    {"Devavivaz", 96000, 4096, 0.0f, 15},
    {"Rezu 800", 96000, 4096, -5.0f, 12},
    {"Plex", 96000, 4096, 0.0f, 10},
    {"Zedazi", 96000, 4096, 0.0f, 11},
    {"Rovo Doror", 96000, 4096, 0.0f, 14},
    {"Rerur Izovavi", 96000, 4096, -2.0f, 0},
    {"VE Dor", 96000, 4096, 5.0f, 2},
    {"Sparkle Reverb", 96000, 4096, -3.0f, 4},
    {"Ravirire", 96000, 4096, 0.0f, 9},
    {"Zidi Duz", 96000, 4096, -6.0f, 8},
    {"Jump", 96000, 4096, 0.0f, 12},
    {"Vazo Zivo", 96000, 4096, 7.0f, 10},
    {"Torchvex", 48000, 2048, 0.0f, 15},
    {"Rex 51", 96000, 4096, -15.0f, 12},
    {"Zez Iroz+", 96000, 4096, -17.0f, 12},
};

std::array<MatchedCabinetEntry, kMatchedCabinetCount> buildEntries() {
  std::array<MatchedCabinetEntry, kMatchedCabinetCount> entries{};
  size_t offset = 0;
  for (int32_t id = 0; id < kMatchedCabinetCount; ++id) {
    const EntryInfo& info = kInfo[id];
    MatchedCabinetEntry& e = entries[size_t(id)];
    e.id = id;
    e.sampleRate = info.sampleRate;
    e.length = info.length;
    e.responseA = matchedCabinetImpulseData + offset;
    e.responseB = matchedCabinetImpulseData + offset + size_t(info.length);
    offset += 2 * size_t(info.length);
    e.levelDb = info.levelDb;
    e.cabinetLoadId = info.loadId;
    e.cabinetLoad = VL::DSP::speakerLoadRecords[info.loadId];
  }
  return entries;
}

const std::array<MatchedCabinetEntry, kMatchedCabinetCount>& entries() {
  static const std::array<MatchedCabinetEntry, kMatchedCabinetCount> built = buildEntries();
  return built;
}

}  // namespace

const int32_t kMatchedCabinetOrder[kMatchedCabinetCount] = {24, 13, 14, 12, 25, 15, 16, 17, 20, 22, 19, 21, 23, 18, 27,
                                                            28, 26, 11, 0,  1,  2,  3,  4,  7,  9,  6,  8,  10, 5};

const MatchedCabinetEntry* matchedCabinetEntry(int32_t id) noexcept {
  if (id < 0 || id >= kMatchedCabinetCount) return nullptr;
  return &entries()[size_t(id)];
}

const std::map<int32_t, std::string>& matchedCabinetNames() {
  static const std::map<int32_t, std::string> names = [] {
    std::map<int32_t, std::string> m;
    for (int32_t id = 0; id < kMatchedCabinetCount; ++id) m.emplace(id, kInfo[id].name);
    return m;
  }();
  return names;
}

bool MatchedCabinetRegistry::registerEntry(const MatchedCabinetEntry* entry) {
  if (entry == nullptr || isRegistered(entry->id)) return false;
  entries_.push_back(entry);
  return true;
}

const MatchedCabinetEntry* MatchedCabinetRegistry::find(int32_t id) const noexcept {
  for (const MatchedCabinetEntry* e : entries_)
    if (e->id == id) return e;
  return nullptr;
}

const MatchedCabinetEntry* MatchedCabinetRegistry::findOrFirst(int32_t id) const noexcept {
  const MatchedCabinetEntry* e = find(id);
  return e != nullptr ? e : first();
}

void registerMatchedCabinets(MatchedCabinetRegistry& registry) {
  for (int32_t id : kMatchedCabinetOrder) registry.registerEntry(matchedCabinetEntry(id));
}

const MatchedCabinetRegistry& matchedCabinets() {
  static const MatchedCabinetRegistry registry = [] {
    MatchedCabinetRegistry r;
    registerMatchedCabinets(r);
    return r;
  }();
  return registry;
}

}  // namespace VL::ORA::TABLES
