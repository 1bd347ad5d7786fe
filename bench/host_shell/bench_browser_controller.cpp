// Cost of the rack-preset browser controller's host-facing steps over a
// large library (the attribute database in a temporary folder):
//
// BM_NextPreset / BM_PrevPreset: one step over 10,000 results, the position
//   found and the load run (the load itself stubbed: it only succeeds), as
//   one undo step and activation.
// BM_ProgramNames128: the names of 128 host programs over that list.
// BM_SuggestName20000: a name suggestion against 20,000 taken names.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "host/shell/browser/browser_controller.h"
#include "presets/manager/attribute_database.h"
#include "presets/manager/attribute_database_items.h"
#include "presets/manager/preset_attribute_keys.h"

namespace {

namespace DB = VL::DB;
namespace MGR = VL::PM::MGR;
using VL::ORA::GUI::AQ4BrowserController;

// A database of `count` rack presets "Preset <i>" in a temporary folder,
// and a controller listing them by name.
class Library {
 public:
  explicit Library(int count) {
    char pattern[] = "/tmp/ampora-bench-browser-XXXXXX";
    folder_ = mkdtemp(pattern);
    DB::openAttributeDatabase("Ampora 6", folder_ / "aq6db", false, false);
    const int32_t url = DB::propertyKeyId("URL");
    const int32_t name = DB::propertyKeyId("Name");
    const int32_t type = DB::propertyKeyId(MGR::itemTypeKey);
    for (int i = 0; i < count; ++i) {
      const std::string text = "Preset " + std::to_string(i);
      const int32_t item = DB::itemForIdentifier(DB::stringValueId(url, "RP://" + text, true));
      DB::setItemProperty(item, url, "RP://" + text);
      DB::setItemProperty(item, name, text);
      DB::setItemProperty(item, type, std::string(MGR::rackPresetScheme));
    }
    controller.setManager(&manager);
    controller.setPresetLoader([](int32_t) { return VL::ORA::GUI::LoadResult(); });
    VL::ORA::GUI::ResultRequest request;
    request.sort = MGR::NameAscending;
    controller.runQuery(request, nullptr);
  }
  ~Library() {
    DB::closeAttributeDatabase();
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }

  std::filesystem::path folder_;
  MGR::AQ4BrowserManager manager{"/nonexistent/rack", "/nonexistent/component"};
  AQ4BrowserController controller;
};

void stepThrough(benchmark::State& state, bool next) {
  Library library(10000);
  library.controller.loadNextPreset(0);
  for (auto _ : state) {
    const VL::ORA::GUI::LoadResult result =
        next ? library.controller.loadNextPreset(0) : library.controller.loadPrevPreset(0);
    benchmark::DoNotOptimize(result.failed);
  }
}

void BM_NextPreset(benchmark::State& state) { stepThrough(state, true); }
void BM_PrevPreset(benchmark::State& state) { stepThrough(state, false); }

void BM_ProgramNames128(benchmark::State& state) {
  Library library(10000);
  std::string name;
  for (auto _ : state)
    for (int32_t program = 0; program < 128; ++program)
      benchmark::DoNotOptimize(library.controller.programName(program, name));
}

void BM_SuggestName20000(benchmark::State& state) {
  Library library(20000);
  for (auto _ : state) benchmark::DoNotOptimize(library.controller.suggestPresetName("Preset 7"));
}

BENCHMARK(BM_NextPreset)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrevPreset)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProgramNames128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SuggestName20000)->Unit(benchmark::kMillisecond);

}  // namespace
