#include "presets/manager/attribute_definitions.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/debug_log.h"
#include "platform/file_types.h"
#include "platform/xml.h"
#include "presets/manager/attribute_database.h"
#include "presets/manager/attribute_database_names.h"
#include "presets/manager/attribute_database_query.h"

namespace fs = std::filesystem;
using VL::GP::Document;
using VL::GP::XmlNode;

namespace VL::DB {

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;
Guard lockRegistries() { return Guard(VL::PM::MGR::attributeDatabaseMutex()); }

std::set<std::string> g_definitionTitles;
std::set<std::string> g_userSets;
std::string g_saveError;

constexpr uint32_t kXmlTypeCode = 0x584D4C20u;  // 'XML '

void readSetDefinition(const XmlNode& element, bool userFile) {
  std::string deriveFrom, name, applyTo;
  const bool derives = element.getAttribute("derive-from", deriveFrom);
  element.getAttribute("name", name);
  element.getAttribute("apply-to", applyTo);
  const std::string title = !deriveFrom.empty() ? deriveFrom : !name.empty() ? name : applyTo;
  if (title.empty()) return;

  XmlNode child = element;
  if (!derives && child.firstChildElement()) {
    std::vector<std::string> members;
    do {
      if (!child.hasName("attribute")) continue;
      std::string member, platform;
      child.getAttribute("name", member);
      if (member.empty()) continue;
      if (child.getAttribute("platform", platform) && platform != "Windows") continue;
      members.push_back(member);
    } while (child.nextSiblingElement());
    replaceSetMembers(findOrAddSet(title), members);
  }
  g_definitionTitles.insert(title);
  if (userFile) g_userSets.insert(title);
}

bool readDocument(const Document& document, bool userFile) {
  XmlNode root;
  if (!document.getRootElement(root) || !root.hasName(kDefinitionRootName)) return false;
  const int32_t version = root.getAttributeText("version").toInt();
  if (version <= 100 || version > kDefinitionVersionWritten) return false;
  XmlNode child = root;
  if (!child.firstChildElement()) return false;
  do {
    if (!child.hasName("attributes")) continue;
    XmlNode entry = child;
    if (!entry.firstChildElement()) continue;
    do {
      if (entry.hasName("sets")) {
        XmlNode set = entry;
        if (!set.firstChildElement()) continue;
        do {
          if (set.hasName("set")) readSetDefinition(set, userFile);
        } while (set.nextSiblingElement());
      } else if (entry.hasName("set")) {
        readSetDefinition(entry, userFile);
      }
    } while (entry.nextSiblingElement());
  } while (child.nextSiblingElement());
  return true;
}

bool buildUserDocument(Document& document) {
  if (!document.create(kDefinitionRootName)) return false;
  XmlNode root = document.rootElement();
  root.setAttribute("version", VL::GP::XmlValue::fromInt(kDefinitionVersionWritten));
  XmlNode attributes = root.appendChildElement("attributes");
  XmlNode sets = attributes.appendChildElement("sets");
  if (sets.isNull()) return false;
  for (const std::string& title : g_userSets) {
    XmlNode set = sets.appendChildElement("set");
    set.setAttribute("name", title);
    for (const std::string& member : setMembers(findOrAddSet(title)))
      set.appendChildElement("attribute").setAttribute("name", member);
  }
  return true;
}

}  // namespace

void registerAttributeFileTypes() {
  VL::GP::registerFileType("VL Attribute Definitions File", "VL Attribute Definitions Files", "pmad", kXmlTypeCode);
  VL::GP::registerFileType("VL Database Dump File", "VL Database Dump Files", "pmdb", kXmlTypeCode);
  VL::GP::registerFileType("VL Database Cache File", "VL Database Cache Files", "cache", kXmlTypeCode);
  VL::GP::registerFileType("PemroseSound Pack", "PemroseSound Packs", "pmsp", 0x566C5350u);  // 'VlSP'
}

bool loadDefinitionText(const void* data, std::size_t size, bool userFile) {
  if (size > kMaxDefinitionFileBytes) return false;
  Document document;
  if (!document.readFromMemory(data, size)) return false;
  auto guard = lockRegistries();
  return readDocument(document, userFile);
}

bool loadDefinitionFile(const fs::path& path, bool userFile) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  const auto size = fs::file_size(path, ec);
  if (ec || size > kMaxDefinitionFileBytes) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return loadDefinitionText(bytes.data(), bytes.size(), userFile);
}

void loadAttributeDefinitions() {
  const fs::path folder = userDefinitionsFolder();
  if (folder.empty()) return;
  loadDefinitionFile(folder / kUserDefinitionsFileName, true);
  loadDefinitionFile(folder / kDebugDefinitionsFileName, false);
}

std::string userDefinitionsText() {
  auto guard = lockRegistries();
  Document document;
  return buildUserDocument(document) ? document.toString() : std::string();
}

bool saveUserDefinitions() {
  auto guard = lockRegistries();
  const fs::path folder = userDefinitionsFolder();
  const fs::path file = folder / kUserDefinitionsFileName;
  Document document;
  if (!folder.empty() && buildUserDocument(document) && document.writeFile(file)) {
    g_saveError.clear();
    return true;
  }
  g_saveError = "The tag sets were not saved: " + file.string() + " could not be written.";
  VL::GP::debugLog("database", g_saveError);
  return false;
}

std::string userDefinitionsSaveError() {
  auto guard = lockRegistries();
  return g_saveError;
}

bool createUserSet(const std::string& title) {
  auto guard = lockRegistries();
  if (g_definitionTitles.count(title) || g_userSets.count(title)) return false;
  g_definitionTitles.insert(title);
  g_userSets.insert(title);
  saveUserDefinitions();
  return true;
}

bool ensureUserSet(const std::string& title) { return createUserSet(title); }

bool removeUserSetMember(const std::string& title, const std::string& text) {
  auto guard = lockRegistries();
  if (!g_userSets.count(title)) return false;
  const int32_t row = findOrAddSet(title);
  for (const std::string& member : setMembers(row)) {
    if (member != text) continue;
    removeSetMember(row, text);
    saveUserDefinitions();
    return true;
  }
  return false;
}

bool deleteUserSet(const std::string& title) {
  auto guard = lockRegistries();
  if (!g_userSets.count(title)) return false;
  g_userSets.erase(title);
  g_definitionTitles.erase(title);
  replaceSetMembers(findOrAddSet(title), {});
  saveUserDefinitions();
  return true;
}

std::set<std::string> definitionTitles() {
  auto guard = lockRegistries();
  return g_definitionTitles;
}

std::set<std::string> userSetTitles() {
  auto guard = lockRegistries();
  return g_userSets;
}

void forgetAttributeDefinitions() {
  auto guard = lockRegistries();
  g_definitionTitles.clear();
  g_userSets.clear();
  g_saveError.clear();
}

}  // namespace VL::DB
