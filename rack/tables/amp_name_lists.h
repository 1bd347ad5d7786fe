#pragma once

// The amplifier models for which the cabinet component (type id 156000)
// holds cabinet and room responses, keyed by amplifier index 0 to 22:
// ampDisplayNames gives the name the user reads, ampFileNames the name
// that begins the names of the model's impulse-response files. Program-wide
// constants, built on first use and never changed; read without locks.
//
// Lookups outside 0..22 fail with std::out_of_range (std::map::at). Callers
// that take an index from outside (a preset, the panel, undo) check it with
// isAmpIndex first.

#include <cstdint>
#include <map>
#include <string>

namespace VL::ORA {

using AmpNameList = std::map<int32_t, std::string>;

constexpr int32_t kAmpCount = 23;
// The cabinet component's type id: the component id its response files
// carry.
constexpr uint32_t kCabinetComponentTypeId = 156000;
// The folder below the content folder that holds the cabinet component's
// response files.
constexpr const char* kCabinetImpulseFolderName = "Rurudoz Azaruzu Rur";

const AmpNameList& ampDisplayNames();
const AmpNameList& ampFileNames();

inline bool isAmpIndex(int32_t index) { return index >= 0 && index < kAmpCount; }

// The two response files of a model and variation (B when `variationB`):
// "{name}_{A|B}.aqir" and "{name}_room_{A|B}.aqir" with the ampFileNames
// entry. Throw std::out_of_range for an index outside 0..22.
std::string cabinetImpulseFileName(int32_t index, bool variationB);
std::string roomImpulseFileName(int32_t index, bool variationB);

}  // namespace VL::ORA
