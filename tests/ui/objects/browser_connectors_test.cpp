// The browser connectors on a real preset library (files written by the
// product's own save path): loads and their error texts, saving with name
// checks, deleting component presets, the export of the curated factory
// list and the request to show a preset's folder.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QSignalSpy>
#include <QUrl>

#include <any>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "presets/manager/rack_repository.h"
#include "tests/ui/objects/browser_library_fixture.h"
#include "ui/browser/browser_model.h"
#include "ui/objects/browser/browser_connectors.h"
#include "ui/objects/browser/browser_library.h"

namespace {

using namespace browser_test;
namespace lib = vl::ampora::qt::browser_library;

// Records the addresses the desktop services were asked to open.
class UrlCatcher : public QObject {
  Q_OBJECT

 public slots:
  void open(const QUrl& url) { urls.push_back(url); }

 public:
  std::vector<QUrl> urls;
};

std::set<std::string> fileNames(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) names.insert(entry.path().filename().u8string());
  return names;
}

QVariant rackUrl(const std::string& name, uint32_t pack = MGR::kUserPackId) {
  return QString::fromStdString(MGR::rackPresetUrl(name, pack));
}

TEST(BrowserConnectorTexts, LoadErrorsNameTheFileOrSayWhatFailed) {
  const std::u16string path = u"/presets/Gone Lead.vaqr";
  const QStringList missing = loadErrorMessage(MGR::PresetLoadResult::error(0, path)).split('\n');
  // The file stands alone between blank lines, on the third line of the
  // text as written.
  ASSERT_EQ(missing.size(), 5);
  EXPECT_EQ(missing[0], "A file could not be found at its original location:");
  EXPECT_EQ(missing[2], "/presets/Gone Lead.vaqr");
  EXPECT_TRUE(missing[1].isEmpty() && missing[3].isEmpty());
  struct Case {
    int32_t kind;
    QString text;
  };
  for (const Case& c : {Case{1, "The following file is corrupted:\n/presets/Gone Lead.vaqr"},
                        Case{2, "An error occured loading the preset"}, Case{7, "An error occured loading the preset"}})
    EXPECT_EQ(loadErrorMessage(MGR::PresetLoadResult::error(c.kind, path)), c.text) << c.kind;
}

TEST(BrowserConnectorTexts, CuratedExportNamesStayInsideTheChosenFolder) {
  ampora_test::PrivateFolders folders("ampora-curated-names");
  const fs::path folder = folders.root();
  struct Case {
    std::string name;
    std::string file;
  };
  for (const Case& c : {Case{"../x", "___x.vaqr"}, Case{"a/b\\c", "a_b_c.vaqr"}, Case{"", "New Preset.vaqr"},
                        Case{"Lead:Solo?", "Lead_Solo_.vaqr"}}) {
    const fs::path path = curatedExportPath(folder, c.name);
    EXPECT_EQ(path.parent_path(), folder) << c.name;
    EXPECT_EQ(path.filename().u8string(), c.file) << c.name;
  }
}

class BrowserConnectorTest : public BrowserLibraryTest {
 protected:
  BrowserConnectorTest() : model_(holder_, backends()), connector_(&model_, &controller) {}

  std::any holder_ = browser_state::UserState();
  QBrowserModel model_;
  QBrowserConnector connector_;
};

TEST_F(BrowserConnectorTest, DeletingComponentPresetsNamesTheComponentOfEachDeletedPreset) {
  qRegisterMetaType<std::vector<int>>();
  addComponentPreset("Edge", "Drives", "Drive", 7002, {}, MGR::kUserPackId);
  addComponentPreset("Grit", "Drives", "Drive", 7002, {}, MGR::kUserPackId);
  const auto url = [](const std::string& name) {
    return QVariant(QString::fromStdString(MGR::componentPresetUrl("Drive", "Factory", name, MGR::kUserPackId)));
  };
  QSignalSpy changed(connector_.componentConnector(), &QComponentBrowserConnector::componentPresetsDatabaseChanged);
  connector_.componentConnector()->deletePresets({url("Edge"), QVariant("CP://nothing"), url("Grit")});
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).value<std::vector<int>>(), (std::vector<int>{7002, 7002}));
  EXPECT_EQ(lib::findPresetItem(url("Edge")), -1);
  EXPECT_EQ(lib::findPresetItem(url("Grit")), -1);

  connector_.componentConnector()->deletePresets({QVariant("CP://nothing"), QVariant()});
  EXPECT_EQ(changed.count(), 1) << "nothing deleted, nothing reported";
}

TEST_F(BrowserConnectorTest, ComponentLoadRequestsCarryNameBankAndTypeEvenForUnknownPresets) {
  addComponentPreset("Jet", "Modulation", "Flanger", 7001);
  QSignalSpy load(connector_.componentConnector(), &QComponentBrowserConnector::loadPreset);
  emit model_.componentModel()->loadPresetWithIdentifier(
      QString::fromStdString(MGR::componentPresetUrl("Flanger", "Factory", "Jet", MGR::kFactoryPackId)));
  emit model_.componentModel()->loadPresetWithIdentifier(QVariant("CP://nothing"));
  ASSERT_EQ(load.count(), 2);
  EXPECT_EQ(load.at(0), (QList<QVariant>{7001, "Jet", "Factory"}));
  EXPECT_EQ(load.at(1), (QList<QVariant>{0, "", ""}));
}

TEST_F(BrowserConnectorTest, ExportWritesCuratedPresetsWithTheirOrderAndNeverReplacesAFile) {
  addRackPresets({{"Lead:Solo", "", {"RP://curated\tfactory"}, {{"RP://curated\tfactory", 5}}, "", ""},
                  {"Plain", "", {"RP://Amps\tClean"}, {}, "", ""}},
                 MGR::kFactoryPackId);
  const fs::path target = world_.root() / "export";
  fs::create_directories(target);
  const std::set<std::string> outside = fileNames(world_.root());

  connector_.rackConnector()->exportCuratedFactoryPresets(target.u8string());
  EXPECT_EQ(fileNames(target), (std::set<std::string>{"Lead_Solo.vaqr"})) << "only the curated list, named safely";
  connector_.rackConnector()->exportCuratedFactoryPresets(target.u8string());
  EXPECT_EQ(fileNames(target), (std::set<std::string>{"Lead_Solo.vaqr", "Lead_Solo 1.vaqr"}));
  EXPECT_EQ(fileNames(world_.root()), outside);

  VL::ORA::VLS::RackRepository exported;
  uint32_t status = 0;
  ASSERT_EQ(exported.load(status, (target / "Lead_Solo.vaqr").u16string()), 0u);
  const auto& ordering = exported.metadata().presetOrdering;
  EXPECT_EQ(ordering.at("RP://curated\tfactory"), 5u);
  EXPECT_EQ(ordering.at("RP://curated"), 5u);
  EXPECT_EQ(exported.metadata().soundInfo.name, "Lead:Solo");
}

TEST_F(BrowserConnectorTest, DeletingRackPresetsRemovesTheirFilesAndSkipsUnknownOnes) {
  addRackPresets({{"Old", "", {}, {}, "", ""}, {"Keep", "", {}, {}, "", ""}});
  connector_.rackConnector()->deletePresets({QVariant("RP://nothing"), rackUrl("Old"), QVariant()});
  EXPECT_EQ(lib::findPresetItem(rackUrl("Old")), -1);
  EXPECT_NE(lib::findPresetItem(rackUrl("Keep")), -1);
  EXPECT_EQ(fileNames(userFolder()), std::set<std::string>{"Keep.vaqr"});
}

TEST_F(BrowserConnectorTest, NameSuggestionsStartFromNewPresetWithoutAnActivePreset) {
  addRackPresets({{"New Preset", "", {}, {}, "", ""}});
  struct Case {
    QString name;
    QRackHeader::PresetMetadataAction action;
    QString suggestion;
  };
  for (const Case& c : {Case{"", QRackHeader::Resave, "New Preset 1"}, Case{"", QRackHeader::New, "New Preset 1"},
                        Case{"[Edge]", QRackHeader::New, "Edge"}, Case{"a/b", QRackHeader::Resave, "a_b"}})
    EXPECT_EQ(connector_.rackConnector()->suggestPresetName(c.name, c.action), c.suggestion) << c.name.toStdString();
}

TEST_F(BrowserConnectorTest, ShowOnDiskAsksTheDesktopForThePresetsFolder) {
  addRackPresets({{"Crunch", "", {}, {}, "", ""}});
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler("file", &catcher, "open");
  emit model_.rackModel()->showPresetOnDisk(rackUrl("Crunch"));
  emit model_.rackModel()->showPresetOnDisk(QVariant("RP://nothing"));
  QDesktopServices::unsetUrlHandler("file");
  ASSERT_EQ(catcher.urls.size(), 1u) << "an unknown preset opens nothing";
  EXPECT_EQ(fs::u8path(catcher.urls.front().toLocalFile().toStdString()), userFolder());
}

// Loading and saving need the instrument behind the controller.
TEST_F(InstrumentBrowserTest, ConnectorLoadsReportsMissingFilesAndSavesWithNameChecks) {
  VL::ORA::GUI::AQ4BrowserController& controller = *instrument->presetBrowser();
  MGR::AQ4BrowserManager& manager = instrument->presetManager();
  const fs::path folder = fs::u8path(manager.userRackPresetsFolder());
  ampora_test::RackPresetLibrary library(folder);
  const fs::path gone = library.write({"Gone", "", {}, {}, "", ""}, instrument);
  library.write({"Crunch", "", {}, {}, "", ""}, instrument);
  library.write({"Slashed", "", {}, {}, "", ""}, instrument);
  manager.scanPresetFolder(folder, MGR::kUserPackId, nullptr);
  // A library entry whose name holds a slash (as an older library could
  // carry).
  const int32_t slashed = lib::findPresetItem(rackUrl("Slashed"));
  ASSERT_NE(slashed, -1);
  DB::setItemProperty(slashed, DB::propertyKeyId(MGR::nameAttribute), std::string("a/b"));

  std::any holder = browser_state::UserState();
  QBrowserModel model(holder, makeBrowserBackends(controller, nullptr));
  QBrowserConnector connector(&model, &controller);
  QRackBrowserConnector& rack = *connector.rackConnector();
  QSignalSpy errors(&rack, &QRackBrowserConnector::presetFileLoadingError);
  QSignalSpy info(&rack, &QRackBrowserConnector::presetInfoChanged);

  QRackHeader header;
  connector.connectRackHeader(header);

  emit model.rackModel()->loadPresetWithIdentifier(rackUrl("Crunch"));
  EXPECT_EQ(errors.count(), 0) << errors.value(0).value(0).toString().toStdString();
  const int32_t crunch = lib::findPresetItem(rackUrl("Crunch"));
  EXPECT_EQ(controller.activePresetId(), crunch);
  ASSERT_EQ(info.count(), 1) << "the controller's active preset reaches the connector";
  EXPECT_EQ(header.presetName(), "Crunch");
  EXPECT_EQ(info.at(0).at(0).value<PresetInfo>().name, "Crunch");
  EXPECT_FALSE(info.at(0).at(0).value<PresetInfo>().isFactory);

  fs::remove(gone);
  emit model.rackModel()->loadPresetWithIdentifier(rackUrl("Gone"));
  ASSERT_EQ(errors.count(), 1);
  EXPECT_EQ(errors.at(0).at(0).toString().split('\n').value(2), QString::fromStdString(gone.u8string()));
  EXPECT_EQ(controller.activePresetId(), crunch) << "a failed load keeps the active preset";

  struct Case {
    QString name;
    QRackHeader::SavePresetError result;
  };
  for (const Case& c :
       {Case{"   ", QRackHeader::SavePresetError::NameEmpty}, Case{"a/b", QRackHeader::SavePresetError::PresetExists},
        Case{"x/y", QRackHeader::SavePresetError::NameInvalid}}) {
    const std::set<std::string> before = fileNames(folder);
    EXPECT_EQ(rack.savePresetAs(c.name, QRackHeader::New), c.result) << c.name.toStdString();
    EXPECT_EQ(fileNames(folder), before) << c.name.toStdString();
  }
  const std::set<std::string> before = fileNames(folder);
  EXPECT_EQ(rack.savePresetAs("  Fresh Tone ", QRackHeader::New), QRackHeader::SavePresetError::NoError);
  std::set<std::string> added;
  for (const std::string& name : fileNames(folder))
    if (before.count(name) == 0) added.insert(name);
  EXPECT_EQ(added, std::set<std::string>{"Fresh Tone.vaqr"});
  EXPECT_EQ(controller.activePresetId(), lib::findPresetItem(rackUrl("Fresh Tone")));
  EXPECT_EQ(header.presetName(), "Fresh Tone");
  EXPECT_EQ(header.saveNewPresetAs("Fresh Tone"), QRackHeader::SavePresetError::PresetExists) << "through the header";
  EXPECT_EQ(header.suggestedNewPresetName("[Crunch]"), "Crunch 1");
}

}  // namespace

#include "browser_connectors_test.moc"
