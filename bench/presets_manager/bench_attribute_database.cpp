// The attribute database over a generated library of 10,000 presets, each
// with 15 properties and 8 tags: opening the file, a commit after changing
// 100 presets, interning 100,000 texts, a tag query sorted by name and a
// text search.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "presets/manager/attribute_database.h"
#include "presets/manager/attribute_database_items.h"
#include "presets/manager/attribute_database_query.h"

using namespace VL::DB;
namespace fs = std::filesystem;

namespace {

constexpr int kPresets = 10000;

const char* const kWords[] = {"Rock", "Jazz",   "Blues",   "Metal", "Funk",   "Clean",   "Crunch",
                              "Lead", "Bass",   "Ambient", "Live",  "Studio", "Vintage", "Modern",
                              "Warm", "Bright", "Dark",    "Fuzz",  "Chorus", "Delay"};

// A temporary folder, removed at the end of the run.
struct Folder {
  fs::path path = fs::temp_directory_path() / ("ampora-bench-attrdb-" + std::to_string(::getpid()));
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// The library's file, made once per run.
const fs::path& libraryFile() {
  static const Folder library;
  static const fs::path file = [] {
    const fs::path& folder = library.path;
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path path = folder / "aq6db";
    openAttributeDatabase("Ampora 6", path, false, false);
    std::mt19937 random(6);
    const auto word = [&] { return std::string(kWords[random() % 20]); };
    const int32_t url = propertyKeyId("URL");
    const int32_t keys[] = {propertyKeyId("Name"),    propertyKeyId("Vendor"),    propertyKeyId("Author"),
                            propertyKeyId("Bank"),    propertyKeyId("Color"),     propertyKeyId("Date Modified"),
                            propertyKeyId("Rating"),  propertyKeyId("Comment"),   propertyKeyId("Inputs"),
                            propertyKeyId("Outputs"), propertyKeyId("Use Count"), propertyKeyId("Flag"),
                            propertyKeyId("Styles"),  propertyKeyId("Genre")};
    for (int i = 0; i < kPresets; ++i) {
      const std::string n = std::to_string(i);
      const int32_t item = itemForIdentifier(stringValueId(url, "AQ6://RackPreset/User/Bank/Preset " + n, true));
      const std::string first = word();
      const std::string second = word();
      setItemProperty(item, keys[0], first + " " + second + " " + n);
      setItemProperty(item, keys[1], "Vendor " + std::to_string(i % 10));
      setItemProperty(item, keys[2], "Author " + std::to_string(i % 50));
      setItemProperty(item, keys[3], "Bank " + std::to_string(i % 100));
      setItemProperty(item, keys[4], static_cast<int32_t>(i % 8));
      setItemProperty(item, keys[5], DateTime{212000000000000000LL + int64_t(i) * 1000000});
      setItemProperty(item, keys[6], static_cast<int32_t>(i % 6));
      const std::string third = word();
      const std::string fourth = word();
      setItemProperty(item, keys[7], "A sound for " + third + " and " + fourth + ", number " + n);
      setItemProperty(item, keys[8], 2);
      setItemProperty(item, keys[9], 2);
      setItemProperty(item, keys[10], static_cast<int32_t>(random() % 100));
      setItemProperty(item, keys[11], static_cast<int32_t>(i % 2));
      const std::string style = word();
      setItemProperty(item, keys[12], SharedStringList{style, word()});
      setItemProperty(item, keys[13], word());
      for (int t = 0; t < 8; ++t) addItemAttribute(item, "Tag " + std::to_string((i * 7 + t * 13) % 200));
    }
    commitAttributeDatabase();
    closeAttributeDatabase();
    return path;
  }();
  return file;
}

void BM_OpenLibrary(benchmark::State& state) {
  const fs::path& file = libraryFile();
  for (auto _ : state) {
    openAttributeDatabase("Ampora 6", file, false, false);
    state.PauseTiming();
    closeAttributeDatabase();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenLibrary)->Unit(benchmark::kMillisecond);

void BM_CommitAfterChanging100Presets(benchmark::State& state) {
  openAttributeDatabase("Ampora 6", libraryFile(), false, false);
  const int32_t name = propertyKeyId("Name");
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++round;
    for (int i = 0; i < 100; ++i)
      setItemProperty((round * 997 + i * 37) % kPresets, name, "Renamed " + std::to_string(round * 100 + i));
    state.ResumeTiming();
    benchmark::DoNotOptimize(commitAttributeDatabase());
  }
  closeAttributeDatabase();
}
BENCHMARK(BM_CommitAfterChanging100Presets)->Unit(benchmark::kMillisecond);

void BM_Intern100000Texts(benchmark::State& state) {
  // In memory: nothing can be created below /dev/null.
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    openAttributeDatabase("Ampora 6", "/dev/null/aq6db", false, false);
    const int32_t key = propertyKeyId("Comment");
    const std::string prefix = "text " + std::to_string(++round) + " ";
    state.ResumeTiming();
    for (int i = 0; i < 100000; ++i) benchmark::DoNotOptimize(stringValueId(key, prefix + std::to_string(i), true));
    state.PauseTiming();
    closeAttributeDatabase();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Intern100000Texts)->Unit(benchmark::kMillisecond);

// A tag query sorted by name; arg 1 forgets the caches before each run
// (the first query after a change), arg 0 keeps them (browsing).
void BM_TagQueryByName(benchmark::State& state) {
  openAttributeDatabase("Ampora 6", libraryFile(), false, false);
  const SortedQuery query = attachSortKeys(makeTagQuery("Tag 42"),
                                           SharedList<SortKey>{makeSortKey(propertyKeyId("Name"), PropertyValue(), 0)});
  Query::SimpleCallback callback;
  for (auto _ : state) {
    if (state.range(0)) {
      state.PauseTiming();
      clearQueryCaches();
      clearProcessQueryTables();
      state.ResumeTiming();
    }
    runQuery(query, callback);
    benchmark::DoNotOptimize(callback.result()->count());
  }
  state.counters["hits"] = static_cast<double>(callback.result()->count());
  closeAttributeDatabase();
}
BENCHMARK(BM_TagQueryByName)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A free-text search over every text and tag (the text cache emptied before
// each run).
void BM_AnyTextSearch(benchmark::State& state) {
  openAttributeDatabase("Ampora 6", libraryFile(), false, false);
  QueryTerm term;
  term.kind = AnyText;
  term.text = "unk";
  const SortedQuery query{term, {}};
  Query::SimpleCallback callback;
  for (auto _ : state) {
    state.PauseTiming();
    clearQueryCaches();
    state.ResumeTiming();
    runQuery(query, callback);
    benchmark::DoNotOptimize(callback.result()->count());
  }
  state.counters["hits"] = static_cast<double>(callback.result()->count());
  closeAttributeDatabase();
}
BENCHMARK(BM_AnyTextSearch)->Unit(benchmark::kMillisecond);

}  // namespace
