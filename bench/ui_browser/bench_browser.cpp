// The browser models' costs on the user-interface thread: refilling a long
// result list with a restored selection, applying a tag tree to the filter
// stack, and saving and restoring the whole user state (on the host's state
// thread).
#include <benchmark/benchmark.h>

#include "ui/browser/filter_stack_view_model.h"
#include "ui/browser/result_list_view_model.h"
#include "ui/browser/state/browser_state.h"

namespace {

using namespace vl::ampora::qt;

std::vector<QueryResult> manyResults(int count) {
  std::vector<QueryResult> rows;
  rows.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    rows.push_back(QueryResult{QString("preset-%1.vaqr").arg(i),
                               i,
                               QString("Preset %1").arg(i),
                               i % 3 == 0,
                               {QVariant(i % 9), QVariant((i + 4) % 9)}});
  return rows;
}

std::vector<BrowserUserSpace> nineSpaces() {
  std::vector<BrowserUserSpace> spaces;
  for (int i = 0; i < 9; ++i)
    spaces.push_back({QVariant(i), QString("Space %1").arg(i), QColor::fromHsv(i * 40, 200, 200)});
  return spaces;
}

// 10,000 rows, 100 of them selected in the state, refilled after an outside
// change.
void BM_SetResults10000With100Selected(benchmark::State& state) {
  browser_state::ResultListUserState listState;
  for (int i = 0; i < 100; ++i) listState.selectedResults.push_back(QString("preset-%1.vaqr").arg(i * 97));
  listState.currentResult = QString("preset-9409.vaqr");
  QBrowserResultListViewModel list(&listState);
  list.setUserSpaces(nineSpaces());
  const std::vector<QueryResult> rows = manyResults(10000);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<QueryResult> copy = rows;
    state.ResumeTiming();
    list.setResults(std::move(copy), BrowserUpdateReason::Refresh);
  }
  if (list.selectionModel()->selectedRows().size() != 100) state.SkipWithError("selection not restored");
}
BENCHMARK(BM_SetResults10000With100Selected)->Unit(benchmark::kMillisecond);

// Six categories of 50 tags: 300 tags, with saved picks in two accordions.
TagTree bigTree(int variant) {
  TagTree tree;
  std::vector<Tag> top;
  const char* categories[] = {"Input Sources", "FX Types", "Characters", "Amplifiers", "Genres", "Artists"};
  for (const char* c : categories) {
    top.push_back({QString(c), QString(c)});
    std::vector<Tag> children;
    for (int i = 0; i < 50; ++i)
      children.push_back({QString("%1/%2").arg(c).arg(i), QString("%1 tag %2").arg(c).arg((i * 7 + variant) % 50)});
    tree.setChildren(QString(c), children);
  }
  tree.setTopLevel(top);
  return tree;
}

void BM_FilterStackApply300TagTree(benchmark::State& state) {
  browser_state::FilterStackUserState filterState;
  filterState.expandedAccordions = {QString("Genres"), QString("Artists")};
  filterState.tagCloudSelections[QString("Genres")] = {{"Genres tag 3", "Genres tag 9"}};
  filterState.tagCloudSelections[QString("Artists")] = {{"Artists tag 1"}};
  QBrowserFilterStackViewModel stack(&filterState);
  stack.setFilterOrder({QString("Input Sources"), QString("FX Types"), QString("Characters"), QString("Amplifiers"),
                        QString("Genres"), QString("Artists")});
  const TagTree trees[] = {bigTree(0), bigTree(1)};
  int n = 0;
  for (auto _ : state) stack.setTagTree(trees[n++ & 1]);
  benchmark::DoNotOptimize(stack.tagGroups());
}
BENCHMARK(BM_FilterStackApply300TagTree)->Unit(benchmark::kMillisecond);

browser_state::UserState fullState() {
  browser_state::UserState s;
  s.rack.searchText = "crunch";
  for (int i = 0; i < 9; ++i) s.rack.userSpaces.push_back(i);
  for (int a = 0; a < 6; ++a) {
    s.rack.filterStack.expandedAccordions.push_back(QString("Category %1").arg(a));
    s.rack.filterStack.tagCloudSelections[QString("Category %1").arg(a)] = {
        {"One", "Two", "Three"}, {"Four"}, {"Five"}};
  }
  for (int i = 0; i < 100; ++i) s.rack.resultList.selectedResults.push_back(QString("preset-%1.vaqr").arg(i));
  s.rack.resultList.currentResult = QString("preset-7.vaqr");
  s.rack.lastLoadedPreset = QString("file:///presets/preset-7.vaqr");
  s.component.tagClouds = {{"Amps"}, {"Clean", "Lead"}};
  for (int i = 0; i < 20; ++i) s.component.resultList.selectedResults.push_back(i);
  return s;
}

void BM_SaveFullState(benchmark::State& state) {
  browser_state::SharedUserState shared;
  shared.record() = fullState();
  std::vector<uint8_t> chunk;
  for (auto _ : state) {
    shared.save(chunk);
    benchmark::DoNotOptimize(chunk.data());
  }
  state.counters["bytes"] = static_cast<double>(chunk.size());
}
BENCHMARK(BM_SaveFullState)->Unit(benchmark::kMicrosecond);

void BM_RestoreFullState(benchmark::State& state) {
  browser_state::SharedUserState shared;
  shared.record() = fullState();
  std::vector<uint8_t> chunk;
  shared.save(chunk);
  for (auto _ : state) benchmark::DoNotOptimize(shared.restore(chunk));
}
BENCHMARK(BM_RestoreFullState)->Unit(benchmark::kMicrosecond);

}  // namespace
