#pragma once

// The built-in entries of the "Matched Cabinet" (type 88000): 29 cabinets,
// one per amplifier model and recording generation, each two impulse
// responses (microphones A and B) with their rate and length, a level and
// the loudspeaker load the cabinet hands to the amplifiers playing into it.
//
// Entries 0 to 11 are the earlier generation (44.1 kHz, 2,048 samples,
// names ending in " (AQ3)"), 12 to 28 the current one (96 kHz, 4,096
// samples; 26 at 48 kHz, 2,048 samples). The impulses are generated from
// our cabinet model into the build tree at build time and compiled in as
// constant data.
//
// The registry lists the entries in their registration order: the first
// registered entry (24, "Jump") is the fallback for an id that is not
// registered and the start value of the component's "Cabinet". The global
// registry is filled once, on first use (thread-safe), and read without
// locks afterwards; it refuses an id already registered.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dsp/coefficients/speaker_load_coefficients.h"

namespace VL::ORA::TABLES {

struct MatchedCabinetEntry {
  int32_t id;
  int32_t sampleRate;
  int32_t length;
  const float* responseA;
  const float* responseB;
  float levelDb;
  int32_t cabinetLoadId;
  VL::DSP::SpeakerLoadRecord cabinetLoad;
};

constexpr int32_t kMatchedCabinetCount = 29;
// The start-up order of the registry.
extern const int32_t kMatchedCabinetOrder[kMatchedCabinetCount];

// The entry of an id 0..28; null for any other id.
const MatchedCabinetEntry* matchedCabinetEntry(int32_t id) noexcept;
// Entry id -> display name, the 29 pairs.
const std::map<int32_t, std::string>& matchedCabinetNames();

class MatchedCabinetRegistry {
 public:
  // False for null and for an id already registered.
  bool registerEntry(const MatchedCabinetEntry* entry);
  // The entry of a registered id, else null.
  const MatchedCabinetEntry* find(int32_t id) const noexcept;
  // The entry of a registered id, else the first registered one (null while
  // empty).
  const MatchedCabinetEntry* findOrFirst(int32_t id) const noexcept;
  const MatchedCabinetEntry* first() const noexcept { return entries_.empty() ? nullptr : entries_.front(); }
  bool isRegistered(int32_t id) const noexcept { return find(id) != nullptr; }
  const std::vector<const MatchedCabinetEntry*>& entries() const noexcept { return entries_; }

 private:
  std::vector<const MatchedCabinetEntry*> entries_;
};

// Registers the 29 entries in the start-up order (ids already there are
// refused, so a second call changes nothing).
void registerMatchedCabinets(MatchedCabinetRegistry& registry);
// The program's registry, filled on first use.
const MatchedCabinetRegistry& matchedCabinets();

// The generated impulses: for every id 0..28 in turn, response A then B.
extern const float matchedCabinetImpulseData[];
extern const size_t matchedCabinetImpulseDataSize;

}  // namespace VL::ORA::TABLES
