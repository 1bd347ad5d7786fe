#include "ui/qml/compiled_qml_registry.h"

#include <atomic>

namespace vl::ampora::qml {

namespace {

std::atomic<bool> g_registered{false};

}  // namespace

void registerCompiledQmlDocuments() {
  // No compiled units are built into the module yet: the registration is
  // recorded so that the start-up order stays the same once they are.
  g_registered.store(true, std::memory_order_release);
}

bool compiledQmlDocumentsRegistered() { return g_registered.load(std::memory_order_acquire); }

std::size_t compiledQmlDocumentCount() { return 0; }

}  // namespace vl::ampora::qml
