#pragma once

// Constant vocabularies of parameters and components: the names of the bits
// of a parameter's flag word, the attribute names of its remote range, the
// parameter ids earlier versions saved for what one parameter holds today,
// and the clipboard format name of copied rack components. Built while the
// module loads, never changed.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace VL::ORA {

// Bit -> name for the 14 bits of the flag word that have a meaning: 1
// "binary", 2 "gate", 4 "auto_save", 64 "automatable", 128 "meta_param",
// 256 "modulatable", 2048 "controllable", 4096 "vst3_bypass", 8192
// "undoable"; 8, 16, 32, 512 and 1024 have the empty name.
const std::map<int32_t, std::string>& parameterFlagNames();

// Attribute names of a parameter's remote range in its "base-parameters"
// element.
constexpr const char* kRemoteMinKey = "remote-min";
constexpr const char* kRemoteMaxKey = "remote-max";

// Ids of switches that earlier versions of a component saved for what one
// parameter (the target) holds today: a saved switch that is on sets the
// target to its entry's value.
struct LegacyParameterIds {
  struct Entry {
    const char* id;
    float value;
  };
  const char* targetId;
  const Entry* entries;
  size_t count;
};

// The step rate of the two step sequencers ("Step Sequencer", "Analog
// Sequencer"), target "nl" ("Tempo"): "4" 0, "8" 1/3, "16" 2/3, "32" 1.
const LegacyParameterIds& stepSequencerLegacyIds();
// The channel mode of the "Devavivaz" amplifier, target "M" ("Mode"): "Cl"
// 3, "Rw" 2, "Vn" 1, "Md" 0.
const LegacyParameterIds& devavivazLegacyIds();

// The format name of the component clipboard (its data travels under its
// own MIME type).
constexpr const char* kComponentClipboardFormatName = "velorine.Ampora.Rack.Components";

}  // namespace VL::ORA
