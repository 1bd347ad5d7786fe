#include "ui/editor/rodedor_effect_loader.h"

#include <mutex>

#include "app/shell.h"

namespace vl::ampora::gui {

namespace {

// The product folder name the shell's library search is asked for.
constexpr const char* kProductFolder = "Ampora 6";
// The "_x64" naming variant of the shell's library names.
constexpr int kArchitectureVariant = 1;

std::mutex g_mutex;
std::weak_ptr<RodedorEffectLoader> g_loader;

}  // namespace

RodedorEffectLoader::RodedorEffectLoader() {
  library_ = VL::UIA::loadPluginLibrary(kRodedorLibraryName, kProductFolder, kArchitectureVariant);
  if (!library_) throw std::runtime_error("Cannot load FX Library");
  auto load = reinterpret_cast<RodedorLoadFunction>(VL::UIA::pluginLibrarySymbol(library_, "load"));
  if (!load) {
    VL::UIA::unloadPluginLibrary(library_);
    library_ = nullptr;
    throw std::runtime_error("Cannot load FX Library");
  }
  entries_.reserve(kRodedorEffectCount);
  for (int index = 0; index < kRodedorEffectCount; ++index) {
    RodedorEffectEntry entry{};
    if (load(0, index, &entry) == 0) {
      entries_.clear();
      VL::UIA::unloadPluginLibrary(library_);
      library_ = nullptr;
      throw std::runtime_error("Cannot load FX from library");
    }
    entries_.push_back(entry);
  }
}

RodedorEffectLoader::~RodedorEffectLoader() { VL::UIA::unloadPluginLibrary(library_); }

std::shared_ptr<RodedorEffectLoader> getRodedorEffectLoader() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (auto existing = g_loader.lock()) return existing;
  auto loader = std::make_shared<RodedorEffectLoader>();
  g_loader = loader;
  return loader;
}

RodedorEffectEntry getRodedorEffectEntry(int index) {
  std::shared_ptr<RodedorEffectLoader> loader;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    loader = g_loader.lock();
  }
  if (!loader || index < 0 || index >= static_cast<int>(loader->entries().size())) return RodedorEffectEntry{};
  return loader->entries()[static_cast<size_t>(index)];
}

}  // namespace vl::ampora::gui
