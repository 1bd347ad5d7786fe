#pragma once

// What the rack's clipboard (Rack::copyComponents, cutComponents,
// pasteComponents) asks of the modulation databases: collect the
// connections of the copied components into the payload's XML, remove them
// for a cut, and re-create them after a paste. The modulation layer
// implements it and hands it to the rack (Rack::setModulationClipboard);
// without one, the payload carries an empty "modulationdb" and a paste
// re-creates no connections.
//
// Before pasteConnections runs, the rack has replaced every identifier of a
// copied component with the identifier of its copy (translateConnectionIds,
// uuid_translation.h); the others stay, so a connection from a component
// that was not copied reaches the copy from the same component while it
// still exists.
//
// Threads: the user-interface thread, inside the clipboard's undo step.

#include <array>
#include <cstdint>
#include <vector>

#include "rack/component/uuid_translation.h"

namespace VL::GP {
class XmlNode;
}

namespace VL::ORA::COMP {
class Component;
}

namespace VL::ORA::DB {

class ComponentContainer;

using ComponentUuid = std::array<uint8_t, 16>;
using VL::ORA::COMP::translateConnectionIds;
using VL::ORA::COMP::UuidTranslation;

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
  virtual void pasteConnections(const VL::GP::XmlNode& root, ComponentContainer& list) = 0;
};

}  // namespace VL::ORA::DB
