#pragma once

// What the rack's clipboard (Rack::copyComponents, cutComponents,
// pasteComponents) asks of the modulation databases: collect the
// connections of the copied components into the payload's XML, remove them
// for a cut, and re-create them after a paste. The modulation layer
// implements it and hands it to the rack (Rack::setModulationClipboard);
// without one, the payload carries an empty "modulationdb" and a paste
// re-creates no connections.
//
// The connections travel as "modulation-connection" elements of a
// "modulationdb" element; their "source-uuid" and "target-uuid" hold the
// components' identifiers in Base64 (as the component's own "uuid"). Before
// pasteConnections runs, the rack has replaced every identifier of a copied
// component with the identifier of its copy (translateConnectionIds); the
// others stay, so a connection from a component that was not copied reaches
// the copy from the same component while it still exists.
//
// Threads: the user-interface thread, inside the clipboard's undo step.

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace VL::GP {
class XmlNode;
}

namespace VL::ORA::COMP {
class Component;
}

namespace VL::ORA::DB {

class ComponentContainer;

using ComponentUuid = std::array<uint8_t, 16>;
using UuidTranslation = std::map<ComponentUuid, ComponentUuid>;

class ModulationClipboard {
 public:
  virtual ~ModulationClipboard() = default;
  // Appends "modulationdb" to `root` with every connection (of the rack's
  // database or a container's) whose source or target is one of the
  // components.
  virtual void collectConnections(const std::vector<VL::ORA::COMP::Component*>& components, VL::GP::XmlNode& root) = 0;
  // A cut: removes those connections from the live databases as undo
  // commands.
  virtual void removeConnections(const std::vector<VL::ORA::COMP::Component*>& components) = 0;
  // Re-creates the connections of the "modulationdb" under `root` (the
  // identifiers already translated) in the modulation database of `list`,
  // each as an undo command.
  virtual void pasteConnections(const VL::GP::XmlNode& root, ComponentContainer& list,
                                const UuidTranslation& translation) = 0;
};

// Replaces, in every "modulation-connection" below `root`, a "source-uuid"
// or "target-uuid" that the translation holds by its copy's identifier.
void translateConnectionIds(VL::GP::XmlNode root, const UuidTranslation& translation);

}  // namespace VL::ORA::DB
