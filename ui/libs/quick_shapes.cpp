#include "ui/libs/quick_shapes.h"

#include <atomic>

namespace vl::quick {

namespace {

std::atomic<bool> g_shapesRegistered{false};
std::atomic<bool> g_cursorHelperRegistered{false};

}  // namespace

void registerShapeItemTypes() {
  // The shape items are not written yet; the registration is recorded so
  // that the start-up order stays the same once they are.
  g_shapesRegistered.store(true, std::memory_order_release);
}

void registerMouseCursorHelper() { g_cursorHelperRegistered.store(true, std::memory_order_release); }

int registeredShapeItemTypeCount() { return 0; }

bool shapeItemTypesRegistered() { return g_shapesRegistered.load(std::memory_order_acquire); }

bool mouseCursorHelperRegistered() { return g_cursorHelperRegistered.load(std::memory_order_acquire); }

}  // namespace vl::quick
