// fuzz-deps: presets_manager
// Attribute definition files (".pmad") over untrusted bytes, read into an
// attribute database that lives in memory. The first byte holds the options
// (bit 0: read as the user file). Every title read is non-empty and a user
// file's titles become user sets; a user file that was read is written
// again and must read back to the same user sets with the same members.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/xml.h"
#include "presets/manager/attribute_database.h"
#include "presets/manager/attribute_database_query.h"
#include "presets/manager/attribute_definitions.h"
#include "tests/fuzz/fuzz_input.h"

using namespace VL::DB;

namespace {

// Attribute values may come back with their white space normalised by the
// parser; compare them that way.
std::string normalised(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return text;
}

std::map<std::string, std::vector<std::string>> userSets() {
  std::map<std::string, std::vector<std::string>> sets;
  for (const std::string& title : userSetTitles()) {
    std::vector<std::string> members = setMembers(findSet(title));
    for (std::string& m : members) m = normalised(m);
    sets[normalised(title)] = members;
  }
  return sets;
}

void openInMemory() {
  // Nothing can be created below /dev/null: the database works in memory.
  openAttributeDatabase("Ampora 6", "/dev/null/aq6db", false, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = VL::GP::isXmlInitialised() || VL::GP::initXml();
  (void)started;
  static int runs = 0;
  // A fresh database now and then, so that the Sets view does not grow
  // without end over a long run.
  if (runs++ % 256 == 0) {
    closeAttributeDatabase();
    openInMemory();
  }
  if (size < 1) return 0;
  const bool user = (data[0] & 1) != 0;
  forgetAttributeDefinitions();
  const bool read = loadDefinitionText(data + 1, size - 1, user);
  for (const std::string& title : definitionTitles()) FUZZ_CHECK(!title.empty());
  if (!user || !read) {
    FUZZ_CHECK(userSetTitles().empty());
    return 0;
  }
  for (const std::string& title : userSetTitles()) FUZZ_CHECK(definitionTitles().count(title) == 1);

  const auto before = userSets();
  const std::string text = userDefinitionsText();
  FUZZ_CHECK(!text.empty());
  forgetAttributeDefinitions();
  FUZZ_CHECK(loadDefinitionText(text.data(), text.size(), true) || before.empty());
  FUZZ_CHECK(userSets() == before);
  return 0;
}
