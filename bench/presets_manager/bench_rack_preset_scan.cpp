// Indexing a library of 10,000 rack preset files (8 tags each, in 50
// sub-folders) written through the product's own save path: the first scan
// into a new attribute database, a rescan of the unchanged library, and the
// registration of one file.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "presets/container/sound_library.h"
#include "presets/manager/attribute_database.h"
#include "presets/manager/attribute_definitions.h"
#include "presets/manager/browser_manager.h"
#include "platform/xml.h"
#include "support/rack_preset_library.h"

using namespace VL::PM::MGR;
namespace fs = std::filesystem;

namespace {

constexpr int kPresets = 10000;

struct ScanLibrary {
  fs::path root = fs::temp_directory_path() / ("ampora-bench-scan-" + std::to_string(::getpid()));
  fs::path presets = root / "Rack Presets";
  AQ4BrowserManager manager{(root / "Rack Presets").u8string(), (root / "Component Presets").u8string()};

  ScanLibrary() {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    if (!VL::SOUND::soundContainerLibraryStarted()) {
      VL::SOUND::SoundLibraryIdentity identity;
      identity.applicationCode = 1;
      identity.version = {6, 3, 0, 0};
      identity.versionFlag = 1;
      VL::SOUND::startSoundContainerLibrary(*VL::SOUND::soundItemFactory(), identity);
    }
    fs::remove_all(root);
    ampora_test::RackPresetLibrary(presets).writeMany(kPresets, 50, 8);
  }
  void openNewDatabase() {
    VL::DB::closeAttributeDatabase();
    fs::remove_all(root / "Database");
    fs::create_directories(root / "Database");
    VL::DB::openAttributeDatabase("Ampora 6", root / "Database" / "aq6db", false, false);
    for (const std::string& title : tagLevelTitles()) VL::DB::ensureUserSet(title);
  }
  ~ScanLibrary() {
    VL::DB::closeAttributeDatabase();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

ScanLibrary& library() {
  static ScanLibrary instance;
  return instance;
}

void BM_IndexTenThousandRackPresets(benchmark::State& state) {
  ScanLibrary& lib = library();
  int64_t calls = 0;
  bool changed = false;
  for (auto _ : state) {
    state.PauseTiming();
    lib.openNewDatabase();
    calls = 0;
    state.ResumeTiming();
    changed = lib.manager.scanPresetFolder(lib.presets, kUserPackId, [&calls](const ScanProgress&) { ++calls; });
  }
  state.counters["progress_calls"] = static_cast<double>(calls);
  state.counters["changed"] = changed ? 1 : 0;
}
BENCHMARK(BM_IndexTenThousandRackPresets)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RescanUnchangedLibrary(benchmark::State& state) {
  ScanLibrary& lib = library();
  lib.openNewDatabase();
  lib.manager.scanPresetFolder(lib.presets, kUserPackId, nullptr);
  bool changed = true;
  for (auto _ : state) changed = lib.manager.scanPresetFolder(lib.presets, kUserPackId, nullptr);
  state.counters["changed"] = changed ? 1 : 0;
}
BENCHMARK(BM_RescanUnchangedLibrary)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AddOnePresetFile(benchmark::State& state) {
  ScanLibrary& lib = library();
  lib.openNewDatabase();
  const fs::path file = lib.presets / "Folder 3" / "Preset 3.vaqr";
  for (auto _ : state) {
    state.PauseTiming();
    lib.manager.removeAllPresetEntries();
    state.ResumeTiming();
    benchmark::DoNotOptimize(lib.manager.addPresetFileToDatabase(file, kUserPackId, true, false, false, false, true));
  }
}
BENCHMARK(BM_AddOnePresetFile)->Unit(benchmark::kMicrosecond);

}  // namespace
