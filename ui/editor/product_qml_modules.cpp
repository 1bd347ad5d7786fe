#include "ui/editor/product_qml_modules.h"

#include <atomic>

namespace vl::ampora::gui {

namespace {

std::atomic<bool> g_registered{false};

}  // namespace

void registerProductQmlModules() {
  if (g_registered.exchange(true, std::memory_order_acq_rel)) return;
  // The product's QML types are registered here as the editor's classes
  // are written.
}

bool productQmlModulesRegistered() { return g_registered.load(std::memory_order_acquire); }

}  // namespace vl::ampora::gui
