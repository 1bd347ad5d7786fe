#include "rack/component/cmajor_host.h"

#include <atomic>

#include "rack/component/cmajor_engine_cache.h"

namespace VL::ORA::COMP {

namespace {

std::atomic<bool> g_started{false};
std::atomic<CmajorEntryPoints*> g_entryPoints{nullptr};

}  // namespace

void startCmajorHost() { g_started.store(true, std::memory_order_release); }

bool cmajorHostStarted() { return g_started.load(std::memory_order_acquire); }

bool prepareBuiltInCmajorPatch(const std::string& productName) {
  // There is no performer library to load yet.
  (void)productName;
  return false;
}

CmajorEntryPoints* cmajorEntryPoints() { return g_entryPoints.load(std::memory_order_acquire); }

void setCmajorEntryPoints(CmajorEntryPoints* entryPoints) {
  g_entryPoints.store(entryPoints, std::memory_order_release);
}

void forgetCmajorEntryPoints() {
  releaseAllCmajorEngines();
  g_entryPoints.store(nullptr, std::memory_order_release);
}

}  // namespace VL::ORA::COMP
