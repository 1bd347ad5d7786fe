#include "rack/component/cmajor_host.h"

#include <atomic>

namespace VL::ORA::COMP {

namespace {

std::atomic<bool> g_started{false};

}  // namespace

void startCmajorHost() { g_started.store(true, std::memory_order_release); }

bool cmajorHostStarted() { return g_started.load(std::memory_order_acquire); }

bool prepareBuiltInCmajorPatch(const std::string& productName) {
  // There is no performer library to load yet.
  (void)productName;
  return false;
}

}  // namespace VL::ORA::COMP
