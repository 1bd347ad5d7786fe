// The browser's requests on a library of 10,000 rack presets written by the
// product's own save path (three tag groups each, a third of them in one
// user space) and 3,000 component preset entries: a rack query through the
// backend (search text, one tag group, one user space), a whole
// reloadBrowser of the browser model, and the component browser's
// top-level tree with a search text.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <any>
#include <filesystem>
#include <string>
#include <vector>

#include "host/shell/browser/browser_controller.h"
#include "platform/xml.h"
#include "presets/manager/attribute_database.h"
#include "presets/manager/attribute_database_items.h"
#include "presets/manager/attribute_definitions.h"
#include "presets/manager/browser_manager.h"
#include "support/rack_preset_library.h"
#include "ui/browser/browser_model.h"
#include "ui/objects/browser/browser_backends.h"
#include "ui/objects/browser/browser_library.h"

namespace {

namespace MGR = VL::PM::MGR;
namespace fs = std::filesystem;
using namespace vl::ampora::qt;

struct Library {
  fs::path root = fs::temp_directory_path() / ("ampora-bench-browser-" + std::to_string(::getpid()));
  MGR::AQ4BrowserManager manager{(root / "Rack Presets").u8string(), (root / "Component Presets").u8string()};
  VL::ORA::GUI::AQ4BrowserController controller;
  std::vector<std::string> tiles;

  Library() {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    ampora_test::startSoundContainerLibrary();
    fs::remove_all(root);
    fs::create_directories(root / "Database");
    VL::DB::openAttributeDatabase("Ampora 6", root / "Database" / "aq6db", false, false);
    for (const std::string& title : MGR::tagLevelTitles()) VL::DB::ensureUserSet(title);
    ampora_test::RackPresetLibrary(root / "Rack Presets").writeMany(10000, 50, 3);
    manager.scanPresetFolder(root / "Rack Presets", MGR::kUserPackId, nullptr);
    const MGR::TagPath space = browser_library::userSpaceTagPath(MGR::kRackPresetKind, QVariant("standard1"));
    manager.defineTagPath(space, false, false, true);
    const std::vector<int32_t> items = MGR::AQ4BrowserManager::itemsOfType(MGR::rackPresetScheme);
    for (size_t i = 0; i < items.size(); i += 3) manager.addTag(items[i], space, false, false, false);
    for (int c = 0; c < 300; ++c) {
      const std::string category = "Category " + std::to_string(c % 12);
      const std::string component = "Component " + std::to_string(c);
      tiles.push_back(std::string(MGR::componentPresetScheme) + category + "\t" + component);
      for (int p = 0; p < 10; ++p) {
        const std::string url =
            MGR::componentPresetUrl(component, "Factory", "P" + std::to_string(p), MGR::kFactoryPackId);
        const int32_t item = VL::DB::itemForIdentifier(VL::DB::stringValueId(VL::DB::propertyKeyId("URL"), url, false));
        VL::DB::setItemProperty(item, VL::DB::propertyKeyId("URL"), url);
        VL::DB::setItemProperty(item, VL::DB::propertyKeyId("Name"), "P" + std::to_string(p));
        VL::DB::setItemProperty(item, VL::DB::propertyKeyId(MGR::itemTypeKey), std::string(MGR::componentPresetScheme));
        const MGR::TagPath path = MGR::parseTagPath(tiles.back() + "\tFactory");
        manager.defineTagPath(path, false, false, true);
        manager.addTag(item, path, false, false, false);
      }
    }
    std::sort(tiles.begin(), tiles.end());
    controller.setManager(&manager);
  }
  ~Library() {
    controller.setManager(nullptr);
    VL::DB::closeAttributeDatabase();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

Library& library() {
  static Library instance;
  return instance;
}

void BM_RackQueryThroughTheBackend(benchmark::State& state) {
  const BrowserBackends backends = makeBrowserBackends(library().controller, nullptr);
  OraQuery query;
  query.searchText = "Preset 1";
  query.userSpaces = {QVariant("standard1")};
  query.tagGroups = {{QVariant("RP://Group 0\tKind 3"), QVariant("RP://Group 0\tKind 4")}};
  query.sortType = 1;
  size_t rows = 0;
  for (auto _ : state)
    backends.rack.runQuery(query, [&rows](const std::vector<QueryResult>& results) { rows = results.size(); });
  if (rows == 0) state.SkipWithError("the query found nothing");
  state.counters["rows"] = double(rows);
}
BENCHMARK(BM_RackQueryThroughTheBackend)->Unit(benchmark::kMillisecond);

void BM_ReloadBrowser(benchmark::State& state) {
  const BrowserBackends backends = makeBrowserBackends(library().controller, nullptr);
  std::any holder = browser_state::UserState();
  auto& user = *std::any_cast<browser_state::UserState>(&holder);
  user.rack.userSpaces = {QVariant("standard1")};
  user.rack.resultList.selectedResults = {QString::fromStdString(MGR::rackPresetUrl("Preset 300", MGR::kUserPackId))};
  QBrowserModel model(holder, backends);
  for (auto _ : state) model.reloadBrowser(user.rack.resultList.selectedResults.front());
  if (model.rackModel()->results()->rowCount() == 0) state.SkipWithError("no results");
  state.counters["rows"] = double(model.rackModel()->results()->rowCount());
}
BENCHMARK(BM_ReloadBrowser)->Unit(benchmark::kMillisecond);

void BM_ComponentTopLevelTree(benchmark::State& state) {
  Library& lib = library();
  size_t categories = 0;
  for (auto _ : state) {
    const TagTree tree = browser_library::componentTopLevelTags({"Component 1", false}, lib.tiles, false);
    categories = tree.topLevel().size();
  }
  if (categories == 0) state.SkipWithError("no tiles");
}
BENCHMARK(BM_ComponentTopLevelTree)->Unit(benchmark::kMillisecond);

}  // namespace
