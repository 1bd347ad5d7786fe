#include "ui/qml/compiled_qml_registry.h"

namespace vl::ampora::qml {

void registerCompiledQmlDocuments() {
  // No compiled units are built into the module yet, so there is nothing to
  // answer the engine's lookups with and no registry is installed.
}

}  // namespace vl::ampora::qml
