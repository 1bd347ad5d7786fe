#pragma once

// A private preset library for the browser's tests: the attribute
// database, a preset manager whose user folder holds rack presets written
// by the product's own save path, and the browser controller bound to it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QVariant>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/shell/browser/browser_controller.h"
#include "presets/manager/attribute_database.h"
#include "presets/manager/attribute_database_items.h"
#include "presets/manager/attribute_database_names.h"
#include "presets/manager/attribute_definitions.h"
#include "presets/manager/browser_manager.h"
#include "support/private_folders.h"
#include "support/rack_preset_library.h"
#include "tests/host/shell/ampora_instrument_fixture.h"
#include "ui/browser/browser_types.h"
#include "ui/objects/browser/browser_backends.h"

namespace browser_test {

namespace DB = VL::DB;
namespace MGR = VL::PM::MGR;
namespace fs = std::filesystem;
using namespace vl::ampora::qt;

inline QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "browser_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return *app;
}

// The application object (unless there is one), the sound container library and a new attribute
// database in the world's folder.
inline void openWorld(const fs::path& root) {
  // A window test brings its own application object.
  if (QCoreApplication::instance() == nullptr) application();
  ampora_test::startSoundContainerLibrary();
  fs::create_directories(root / "db");
  DB::openAttributeDatabase("Ampora 6", root / "db" / "aq6db", false, false);
  for (const std::string& title : MGR::tagLevelTitles()) DB::ensureUserSet(title);
}

// A private world: the attribute database, a preset manager whose user
// folder holds rack presets written by the save path, and the browser
// controller bound to it.
class BrowserLibraryTest : public ::testing::Test {
 protected:
  BrowserLibraryTest() : world_("ampora-browser-library") {
    openWorld(world_.root());
    manager_ = std::make_unique<MGR::AQ4BrowserManager>((world_.root() / "user-rack").u8string(),
                                                        (world_.root() / "user-components").u8string());
    controller.setManager(manager_.get());
  }
  ~BrowserLibraryTest() override {
    controller.setManager(nullptr);
    manager_.reset();
    DB::closeAttributeDatabase();
  }

  fs::path userFolder() const { return world_.root() / "user-rack"; }
  // Writes the presets into a folder and registers them under the pack.
  void addRackPresets(const std::vector<ampora_test::RackPresetContent>& presets, uint32_t pack = MGR::kUserPackId) {
    const fs::path folder = pack == MGR::kUserPackId ? userFolder() : world_.root() / "factory";
    ampora_test::RackPresetLibrary library(folder);
    for (const auto& content : presets) ASSERT_FALSE(library.write(content).empty()) << content.name;
    manager_->scanPresetFolder(folder, pack, nullptr);
  }
  // A component preset entry tagged category / component / bank.
  int32_t addComponentPreset(const std::string& name, const std::string& category, const std::string& component,
                             uint32_t typeId, const std::vector<std::string>& extraTags = {},
                             uint32_t pack = MGR::kFactoryPackId) {
    const std::string url = MGR::componentPresetUrl(component, "Factory", name, pack);
    const int32_t item = DB::itemForIdentifier(DB::stringValueId(DB::propertyKeyId("URL"), url, false));
    DB::setItemProperty(item, DB::propertyKeyId("URL"), url);
    DB::setItemProperty(item, DB::propertyKeyId("Name"), name);
    DB::setItemProperty(item, DB::propertyKeyId(MGR::itemTypeKey), std::string(MGR::componentPresetScheme));
    DB::setItemProperty(item, DB::propertyKeyId(MGR::packIdKey), static_cast<int32_t>(pack));
    DB::setItemProperty(item, DB::propertyKeyId(MGR::componentTypeIdKey), static_cast<int32_t>(typeId));
    std::vector<std::string> tags = {"CP://" + category + "\t" + component + "\tFactory"};
    tags.insert(tags.end(), extraTags.begin(), extraTags.end());
    for (const std::string& text : tags) {
      const MGR::TagPath path = MGR::parseTagPath(text);
      manager_->defineTagPath(path, false, false, true);
      manager_->addTag(item, path, false, false, false);
    }
    return item;
  }
  static QVariant urlOf(const std::string& name) {
    return QString::fromStdString(MGR::rackPresetUrl(name, MGR::kUserPackId));
  }
  std::vector<QString> rackNames(const OraQuery& query) {
    std::vector<QString> names;
    backends().rack.runQuery(query, [&](const std::vector<QueryResult>& rows) {
      for (const QueryResult& row : rows) names.push_back(row.name);
    });
    return names;
  }
  BrowserBackends backends(bool soundDesign = false) {
    BrowserLibraryOptions options;
    options.soundDesignMode = [soundDesign] { return soundDesign; };
    return makeBrowserBackends(controller, nullptr, options);
  }
  static std::vector<QString> names(const std::vector<Tag>& tags) {
    std::vector<QString> out;
    for (const Tag& tag : tags) out.push_back(tag.name);
    return out;
  }

  ampora_test::PrivateFolders world_;
  std::unique_ptr<MGR::AQ4BrowserManager> manager_;
  VL::ORA::GUI::AQ4BrowserController controller;
};

// The instrument's own controller, whose rack database has an undo buffer.
class InstrumentBrowserTest : public ::testing::Test, public ampora_test::InstrumentRig {
 protected:
  InstrumentBrowserTest() : world_("ampora-browser-instrument") {
    openWorld(world_.root());
    start(88200);
  }
  ~InstrumentBrowserTest() override {
    host.reset();
    DB::closeAttributeDatabase();
  }
  ampora_test::PrivateFolders world_;
};

}  // namespace browser_test
