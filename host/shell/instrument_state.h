#pragma once

// The instrument's state chunk, shared by the instrument and its tests.
//
// The host saves the whole plug-in state as one opaque chunk: a legacy
// sound stream whose preset part is the XML state document with the root
// "aq-instrument-chunk" (attributes "major-version" 6, "minor-version" 3,
// "micro-version" 0, "build-number" 0 and "time"; children
// "sound-database", "aq-rack", "realtimecontroldb" and "uidatabase"), whose
// sound-info part is the edit buffer's sound info and whose editor part is
// the browser's saved state.

#include <cstdint>
#include <string>

namespace VL::GP {
class XmlNode;
}

namespace VL::ORA::AUDIO {

constexpr const char* kStateRootName = "aq-instrument-chunk";
// 'user' as an unsigned decimal, the pack id of the host's state.
constexpr uint32_t kUserPackId = 0x75736572u;

}  // namespace VL::ORA::AUDIO
