// The preset manager over 10,000 generated rack presets, a third of them
// factory presets with order numbers under the tag: a tag query listed with
// names in the curated order, and the curated sort of 10,000 entries alone.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <algorithm>
#include <random>
#include <string>

#include "presets/manager/attribute_database.h"
#include "presets/manager/attribute_database_names.h"
#include "presets/manager/browser_manager.h"

using namespace VL::PM::MGR;
namespace fs = std::filesystem;

namespace {

constexpr int kPresets = 10000;

struct Library {
  fs::path folder = fs::temp_directory_path() / ("ampora-bench-manager-" + std::to_string(::getpid()));
  AQ4BrowserManager manager{"rack", "component"};
  TagPath tag = parseTagPath("RP://Amplifiers\tClean");

  Library() {
    fs::remove_all(folder);
    fs::create_directories(folder);
    VL::DB::openAttributeDatabase("Ampora 6", folder / "aq6db", false, false);
    std::mt19937 random(6);
    const int32_t type = VL::DB::propertyKeyId(itemTypeKey);
    const int32_t pack = VL::DB::propertyKeyId(packIdKey);
    const int32_t name = VL::DB::propertyKeyId(nameAttribute);
    const int32_t url = VL::DB::propertyKeyId(urlAttribute);
    for (int i = 0; i < kPresets; ++i) {
      const bool factory = i % 3 == 0;
      const std::string presetName = "Preset " + std::to_string(random() % 100000) + " " + std::to_string(i);
      const std::string presetUrl = rackPresetUrl(presetName, factory ? kFactoryPackId : kUserPackId);
      const int32_t item = VL::DB::itemForIdentifier(VL::DB::stringValueId(url, presetUrl, true));
      VL::DB::setItemProperty(item, url, presetUrl);
      VL::DB::setItemProperty(item, name, presetName);
      VL::DB::setItemProperty(item, type, std::string(rackPresetScheme));
      VL::DB::setItemProperty(item, pack, static_cast<int32_t>(factory ? kFactoryPackId : kUserPackId));
      manager.addTag(item, tag, false, false, false, factory ? static_cast<int32_t>(random() % 5000) : -1);
    }
    VL::DB::commitAttributeDatabase();
  }
  ~Library() {
    VL::DB::closeAttributeDatabase();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

Library& library() {
  static Library instance;
  return instance;
}

void BM_TagQueryCuratedWithNames(benchmark::State& state) {
  Library& lib = library();
  for (auto _ : state) {
    PresetResultList list;
    lib.manager.queryTagPathItems(lib.tag, list, Curated);
    lib.manager.runBrowserQuery(list, AQ4BrowserManager::tagPathQuery(lib.tag, true), list.name, Curated);
    benchmark::DoNotOptimize(list.entries.data());
  }
}
BENCHMARK(BM_TagQueryCuratedWithNames)->Unit(benchmark::kMillisecond);

void BM_CuratedSortOfEntries(benchmark::State& state) {
  Library& lib = library();
  PresetResultList filled;
  lib.manager.runBrowserQuery(filled, AQ4BrowserManager::tagPathQuery(lib.tag, true), lib.tag.text(), Custom);
  std::mt19937 random(7);
  for (auto _ : state) {
    state.PauseTiming();
    PresetResultList list = filled;
    std::shuffle(list.entries.begin(), list.entries.end(), random);
    state.ResumeTiming();
    AQ4BrowserManager::sortCurated(list);
    benchmark::DoNotOptimize(list.entries.data());
  }
}
BENCHMARK(BM_CuratedSortOfEntries)->Unit(benchmark::kMillisecond);

}  // namespace
