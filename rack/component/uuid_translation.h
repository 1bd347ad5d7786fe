#pragma once

// Component identifiers in saved modulation connections, re-mapped when
// components are copied: a copy gets a new identifier of its own, and the
// connections that named the original must name the copy.
//
// The connections travel as "modulation-connection" elements of a
// "modulationdb" element; their "source-uuid" and "target-uuid" hold the
// components' identifiers in Base64 (as the component's own "uuid").

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace VL::GP {
class XmlNode;
}

namespace VL::ORA::COMP {

using UuidTranslation = std::map<std::array<uint8_t, 16>, std::array<uint8_t, 16>>;

// A connection's uuid attribute: exactly 16 decoded bytes name a
// component; anything else names none (false).
bool uuidFromConnectionText(const std::string& text, std::array<uint8_t, 16>& uuid);

// Replaces, in every "modulation-connection" below `root`, a "source-uuid"
// or "target-uuid" that the translation holds by its copy's identifier; the
// others stay as they are.
void translateConnectionIds(VL::GP::XmlNode root, const UuidTranslation& translation);

}  // namespace VL::ORA::COMP
