#include "rack/component/content_locations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/xml.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace VL::ORA::COMP;

TEST(ContentLocations, EveryPathLiesBelowItsRedirectedBaseFolder) {
  ampora_test::TempFolder folder("ampora-content-locations");
  const fs::path root = folder.path();
  ampora_test::ScopedEnvironment environment;
  environment.set("HOME", (root / "home").string());
  environment.set("XDG_CONFIG_HOME", (root / "config").string());
  environment.set("XDG_DATA_HOME", (root / "data").string());
  environment.set("XDG_DOCUMENTS_DIR", (root / "documents").string());
  environment.set("VL_INSTALL_PREFIX", (root / "install").string());
  const fs::path C = root / "install" / "share";
  const fs::path L = root / "data";
  const fs::path D = root / "documents" / "Velorine";

  struct Case {
    const char* name;
    std::function<fs::path()> path;
    fs::path expected;
  };
  const Case cases[] = {
      {"productCommonFolderPath", productCommonFolderPath, C / "Ampora 6"},
      {"contentFolderPath", contentFolderPath, C / "Ampora 6" / "Content"},
      {"factoryRackPresetsFolderPath", factoryRackPresetsFolderPath, C / "Ampora 6" / "Rack Presets"},
      {"factoryComponentPresetsFolderPath", factoryComponentPresetsFolderPath, C / "Ampora 6" / "Component Presets"},
      {"factoryPresetDatabaseFolderPath", factoryPresetDatabaseFolderPath, C / "Ampora 6" / "Database" / "aq6db"},
      {"factoryControllerAssignmentsFilePath", factoryControllerAssignmentsFilePath,
       C / "Ampora 6" / "Controller Assignments" / "Controller Assignments.shm"},
      {"databaseFolderPath", databaseFolderPath, L / "Ampora 6" / "Database"},
      {"presetDatabaseFolderPath", presetDatabaseFolderPath, L / "Ampora 6" / "Database" / "aq6db"},
      {"controllerAssignmentsFilePath", controllerAssignmentsFilePath, L / "Ampora 6" / "Controller Assignments.shm"},
      {"userContentFolderPath", userContentFolderPath, D / "User Content" / "Ampora 6"},
      {"rackPresetsFolderPath", rackPresetsFolderPath, D / "User Content" / "Ampora 6" / "Rack Presets"},
      {"componentPresetsFolderPath", componentPresetsFolderPath, D / "User Content" / "Ampora 6" / "Component Presets"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.path(), c.expected);
  }
  EXPECT_NE(factoryRackPresetsFolderPath(), rackPresetsFolderPath());
  EXPECT_FALSE(fs::exists(root / "data")) << "nothing is created";
}

TEST(ContentLocations, TheGeneratedCabinetResponsesAreFound) {
  // Run from the build tree, the content folder is the build's own, where
  // the generator wrote the cabinet component's responses; the 44.1 kHz
  // fixtures sit below a prefix of their own.
  ampora_test::ScopedEnvironment environment;
  environment.unset("VL_INSTALL_PREFIX");
  EXPECT_EQ(contentFolderPath(), fs::path(AMPORA_BINARY_DIR) / "share" / "Ampora 6" / "Content");
  for (const char* name : {"ACBox_A.aqir", "ACBox_room_B.aqir", "Torchvex_B.aqir", "DovovAdud100_room_A.aqir"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fs::is_regular_file(contentFolderPath() / "Rurudoz Azaruzu Rur" / name));
    environment.set("VL_INSTALL_PREFIX", AMPORA_IR_FIXTURE_PREFIX);
    EXPECT_TRUE(fs::is_regular_file(contentFolderPath() / "Rurudoz Azaruzu Rur" / name));
    environment.unset("VL_INSTALL_PREFIX");
  }
}

TEST(ContentLocations, PathAndTextConversions) {
  EXPECT_EQ(extensionWithoutDot("Take.WAV"), "wav");
  EXPECT_EQ(extensionWithoutDot("/a.b/Name"), "");
  EXPECT_EQ(extensionWithoutDot("Stimme.ÄIFF"), "äiff");
  EXPECT_EQ(toBackslashSeparators("/Users/me/Rack Presets/x.aqp"), "\\Users\\me\\Rack Presets\\x.aqp");
  EXPECT_EQ(toWidePath("Rack/Prés"), u"Rack/Prés");
  struct Pack {
    const char* text;
    uint32_t expected;
  };
  const Pack packs[] = {{"RP", 0x00520050u}, {"R", 0x00520000u}, {"", 0u}, {"RPX", 0x00520050u}, {"é", 0x00E90000u}};
  for (const Pack& p : packs) EXPECT_EQ(packFirstTwoWideChars(p.text), p.expected) << p.text;
}

TEST(ContentLocations, XmlLookupsByNameAndDepthFirst) {
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  VL::GP::Document document;
  ASSERT_TRUE(
      document.readFromString("<root><a><deep><target id=\"1\"/></deep></a><b><target id=\"2\"/></b><c/></root>"));
  const VL::GP::XmlNode root = document.rootElement();
  VL::GP::XmlNode found;
  std::string id;

  EXPECT_TRUE(findXmlChildByName("b", root, found));
  EXPECT_TRUE(found.hasName("b"));
  EXPECT_FALSE(findXmlChildByName("target", root, found)) << "grandchildren are not looked at";

  // The first in document order, several levels down.
  ASSERT_TRUE(findXmlElementDepthFirst("target", root, found));
  found.getAttribute("id", id);
  EXPECT_EQ(id, "1");
  EXPECT_TRUE(findXmlElementDepthFirst("root", root, found));
  EXPECT_EQ(found, root) << "the start element itself";
  // From the first child the search goes on through its later siblings.
  VL::GP::XmlNode a = root;
  ASSERT_TRUE(a.firstChildElement());
  VL::GP::XmlNode b;
  findXmlChildByName("b", root, b);
  ASSERT_TRUE(findXmlElementDepthFirst("target", b, found));
  found.getAttribute("id", id);
  EXPECT_EQ(id, "2");
  EXPECT_TRUE(findXmlElementDepthFirst("c", a, found));
  EXPECT_FALSE(findXmlElementDepthFirst("missing", root, found));
}

}  // namespace
