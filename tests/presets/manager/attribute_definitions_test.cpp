// Attribute definition files: what a file defines, the user sets and the
// writing of "User.pmad".
#include "presets/manager/attribute_definitions.h"

#include <fstream>

#include "platform/file_types.h"
#include "platform/xml.h"
#include "presets/manager/attribute_database_store.h"
#include "tests/presets/manager/attribute_database_fixture.h"
#include "support/file_size_limit.h"

namespace {

namespace fs = std::filesystem;
using namespace VL::DB;
using ampora_test::AttributeDatabaseTest;

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text without the layout between elements.
std::string withoutLayout(const std::string& text) {
  std::string out;
  bool between = false;
  for (char c : text) {
    if (c == '>') between = true;
    if (c == '<') between = false;
    if (between && (c == '\n' || c == ' ' || c == '\t' || c == '\r')) continue;
    out += c;
  }
  return out;
}

using ampora_test::FileSizeLimit;

class AttributeDefinitionsTest : public AttributeDatabaseTest {
 public:
  void start() {
    bool isNew = false, hasWarning = false;
    initAttributeDatabase("Ampora 6", file(), folder(), folder(), isNew, hasWarning, false, false);
  }
  void write(const char* name, const std::string& text) { std::ofstream(folder() / name) << text; }
  static std::string document(const std::string& version, const std::string& body) {
    return "<pemrose2-attribute-definition version=\"" + version + "\"><attributes>" + body +
           "</attributes></pemrose2-attribute-definition>";
  }
  static std::vector<std::string> members(const std::string& title) { return setMembers(findSet(title)); }
};

TEST_F(AttributeDefinitionsTest, VersionsAndRoots) {
  start();
  struct Case {
    std::string text;
    bool read;
  };
  const std::string set = "<set name=\"S\"><attribute name=\"a\"/></set>";
  const std::vector<Case> cases = {
      {document("100", set), false},
      {document("111", set), false},
      {document("101", set), true},
      {document("110", set), true},
      {document("", set), false},
      {document("abc", set), false},
      {"<pemrose2-attribute-definition version=\"110\"/>", false},
      {"<other version=\"110\"><attributes>" + set + "</attributes></other>", false},
      {"<pemrose2-attribute-definition version=\"110\"><attributes>", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    forgetAttributeDefinitions();
    write("Debug.pmad", c.text);
    EXPECT_EQ(loadDefinitionFile(folder() / "Debug.pmad", false), c.read);
    EXPECT_EQ(definitionTitles().count("S"), c.read ? 1u : 0u);
  }
  EXPECT_FALSE(loadDefinitionFile(folder() / "missing.pmad", false));
  EXPECT_FALSE(loadDefinitionFile(folder(), false));
}

TEST_F(AttributeDefinitionsTest, TitlesAndMembersOfSets) {
  start();
  write("Debug.pmad",
        document("110",
                 "<set name=\"Platforms\">"
                 "<attribute name=\"plain\"/><attribute name=\"win\" platform=\"Windows\"/>"
                 "<attribute name=\"lower\" platform=\"windows\"/><attribute name=\"mac\" platform=\"Mac\"/>"
                 "<attribute name=\"\"/><other name=\"skipped\"/><attribute name=\"plain\"/></set>"
                 "<set name=\"Named\" derive-from=\"Derived\"><attribute name=\"never\"/></set>"
                 "<set derive-from=\"\" name=\"EmptyDerive\"><attribute name=\"never\"/></set>"
                 "<set apply-to=\"Applied\"><attribute name=\"x\"/></set>"
                 "<set><attribute name=\"untitled\"/></set>"
                 "<sets apply-to=\"ignored\"><set name=\"Nested\"><attribute name=\"n\"/></set>"
                 "<attribute name=\"stray\"/></sets>"
                 "<tree name=\"T\"><pair><first name=\"a\"/><second name=\"b\"/></pair></tree>"));
  ASSERT_TRUE(loadDefinitionFile(folder() / "Debug.pmad", false));
  EXPECT_EQ(definitionTitles(), (std::set<std::string>{"Platforms", "Derived", "EmptyDerive", "Applied", "Nested"}));
  EXPECT_TRUE(userSetTitles().empty());
  EXPECT_EQ(members("Platforms"), (std::vector<std::string>{"plain", "win"}));
  EXPECT_EQ(findSet("Derived"), -1);
  EXPECT_EQ(findSet("EmptyDerive"), -1);
  EXPECT_EQ(members("Applied"), (std::vector<std::string>{"x"}));
  EXPECT_EQ(members("Nested"), (std::vector<std::string>{"n"}));

  // A title that a file defines is not a user set's to take.
  EXPECT_FALSE(createUserSet("Platforms"));
  EXPECT_FALSE(deleteUserSet("Platforms"));
  EXPECT_FALSE(removeUserSetMember("Platforms", "plain"));
  EXPECT_EQ(members("Platforms"), (std::vector<std::string>{"plain", "win"}));
}

TEST_F(AttributeDefinitionsTest, UserSetsAreSavedAndReadBack) {
  start();
  // Without user sets the file still has its frame.
  ASSERT_TRUE(saveUserDefinitions());
  VL::GP::Document saved;
  ASSERT_TRUE(saved.readFile(folder() / "User.pmad"));
  VL::GP::XmlNode node = saved.rootElement();
  EXPECT_TRUE(node.hasName("pemrose2-attribute-definition"));
  EXPECT_EQ(node.getAttributeText("version").str(), "110");
  ASSERT_TRUE(node.firstChildElement());
  EXPECT_TRUE(node.hasName("attributes"));
  ASSERT_TRUE(node.firstChildElement());
  EXPECT_TRUE(node.hasName("sets"));
  EXPECT_FALSE(node.firstChildElement());

  ASSERT_TRUE(createUserSet("Zeta"));
  ASSERT_TRUE(createUserSet("Favourites"));
  EXPECT_FALSE(ensureUserSet("Favourites"));
  addSetMember(findOrAddSet("Favourites"), "Clean");
  addSetMember(findOrAddSet("Favourites"), "Crunch");
  ASSERT_TRUE(saveUserDefinitions());
  EXPECT_NE(withoutLayout(readText(folder() / "User.pmad"))
                .find("<pemrose2-attribute-definition version=\"110\"><attributes><sets>"
                      "<set name=\"Favourites\"><attribute name=\"Clean\"/><attribute name=\"Crunch\"/></set>"
                      "<set name=\"Zeta\"/></sets></attributes></pemrose2-attribute-definition>"),
            std::string::npos);
  EXPECT_TRUE(removeUserSetMember("Favourites", "Clean"));
  EXPECT_FALSE(removeUserSetMember("Favourites", "Clean"));
  EXPECT_FALSE(removeUserSetMember("Nobody", "Crunch"));

  // The next start reads the user file back; a set listed without members
  // keeps what the database holds.
  addSetMember(findOrAddSet("Zeta"), "kept");
  ASSERT_EQ(commitAttributeDatabase(), 0);
  const std::string text = readText(folder() / "User.pmad");
  closeAttributeDatabase();
  EXPECT_TRUE(userSetTitles().empty());
  start();
  loadAttributeDefinitions();
  EXPECT_EQ(userSetTitles(), (std::set<std::string>{"Favourites", "Zeta"}));
  EXPECT_EQ(members("Favourites"), (std::vector<std::string>{"Crunch"}));
  EXPECT_EQ(members("Zeta"), (std::vector<std::string>{"kept"}));
  EXPECT_NE(withoutLayout(text).find("<set name=\"Zeta\"/>"), std::string::npos) << text;

  // Deleting empties the set's row, which a set of that title made later
  // takes again.
  const int32_t row = findSet("Favourites");
  EXPECT_TRUE(deleteUserSet("Favourites"));
  EXPECT_FALSE(deleteUserSet("Favourites"));
  EXPECT_EQ(setMembers(row), (std::vector<std::string>{}));
  EXPECT_EQ(userSetTitles(), (std::set<std::string>{"Zeta"}));
  const int32_t sets = currentAttributeDatabase()->sets.size();
  EXPECT_TRUE(createUserSet("Favourites"));
  EXPECT_EQ(findSet("Favourites"), row);
  EXPECT_EQ(currentAttributeDatabase()->sets.size(), sets);
  EXPECT_EQ(readText(folder() / "User.pmad").find("Crunch"), std::string::npos);
}

TEST_F(AttributeDefinitionsTest, ADebugFileCannotBecomeUserSets) {
  start();
  write("User.pmad", document("110", "<sets><set name=\"Mine\"><attribute name=\"m\"/></set></sets>"));
  write("Debug.pmad", document("110", "<set name=\"Debugging\"><attribute name=\"d\"/></set>"));
  loadAttributeDefinitions();
  EXPECT_EQ(userSetTitles(), (std::set<std::string>{"Mine"}));
  EXPECT_EQ(definitionTitles(), (std::set<std::string>{"Mine", "Debugging"}));
  EXPECT_FALSE(createUserSet("Debugging"));
  EXPECT_FALSE(createUserSet("Mine"));
  ASSERT_TRUE(saveUserDefinitions());
  EXPECT_EQ(readText(folder() / "User.pmad").find("Debugging"), std::string::npos);
}

TEST_F(AttributeDefinitionsTest, AFailedSaveKeepsTheOldFileAndSaysSo) {
  start();
  ASSERT_TRUE(createUserSet("Old"));
  const std::string before = readText(folder() / "User.pmad");
  ASSERT_FALSE(before.empty());
  {
    FileSizeLimit limit(16);
    ASSERT_TRUE(limit.applied());
    EXPECT_TRUE(createUserSet("New"));
    EXPECT_FALSE(saveUserDefinitions());
  }
  EXPECT_EQ(readText(folder() / "User.pmad"), before);
  EXPECT_NE(userDefinitionsSaveError().find("User.pmad could not be written"), std::string::npos);
  // No temporary file is left beside it.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder()))
    if (entry.path().filename().string().rfind("User.pmad", 0) == 0) ++files;
  EXPECT_EQ(files, 1);
  EXPECT_TRUE(saveUserDefinitions());
  EXPECT_EQ(userDefinitionsSaveError(), "");
}

TEST_F(AttributeDefinitionsTest, TheDatabaseRegistersItsFileTypesWhileOpen) {
  VL::GP::initFileTypeRegistry();
  const std::size_t before = VL::GP::fileTypeCount();
  start();
  ASSERT_EQ(VL::GP::fileTypeCount(), before + 4);
  VL::GP::FileFilterGroup* group = VL::GP::findFileFilterGroup("VL Attribute Definitions File");
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->members().size(), 1u);
  const VL::GP::FileType* pmad = group->members().front();
  EXPECT_EQ(pmad->name(), "VL Attribute Definitions File");
  EXPECT_EQ(pmad->pluralName(), "VL Attribute Definitions Files");
  EXPECT_TRUE(pmad->matchesPath("User.PMAD"));
  EXPECT_EQ(pmad->typeCodes(), (std::vector<uint32_t>{0x584D4C20u}));
  closeAttributeDatabase();
  EXPECT_EQ(VL::GP::fileTypeCount(), before);
}

}  // namespace
