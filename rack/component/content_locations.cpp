#include "rack/component/content_locations.h"

#include <vector>

#include "platform/known_folders.h"
#include "platform/text.h"
#include "platform/xml.h"

namespace VL::ORA::COMP {

namespace fs = std::filesystem;

const std::string& productFolderName() {
  static const std::string name = kProductFolderName;
  return name;
}

fs::path productCommonFolderPath() { return VL::GP::getCommonProgramFilesFolder() / kProductFolderName; }
fs::path contentFolderPath() { return productCommonFolderPath() / "Content"; }
fs::path factoryRackPresetsFolderPath() { return productCommonFolderPath() / "Rack Presets"; }
fs::path factoryComponentPresetsFolderPath() { return productCommonFolderPath() / "Component Presets"; }
fs::path factoryPresetDatabaseFolderPath() { return productCommonFolderPath() / "Database" / "aq6db"; }
fs::path factoryControllerAssignmentsFilePath() {
  return productCommonFolderPath() / "Controller Assignments" / "Controller Assignments.shm";
}

fs::path productLocalFolderPath() { return VL::GP::getLocalAppDataFolder() / kProductFolderName; }
fs::path databaseFolderPath() { return productLocalFolderPath() / "Database"; }
fs::path presetDatabaseFolderPath() { return databaseFolderPath() / "aq6db"; }
fs::path controllerAssignmentsFilePath() { return productLocalFolderPath() / "Controller Assignments.shm"; }

fs::path userContentFolderPath() { return VL::GP::getDocumentsMakerFolder() / "User Content" / kProductFolderName; }
fs::path rackPresetsFolderPath() { return userContentFolderPath() / "Rack Presets"; }
fs::path componentPresetsFolderPath() { return userContentFolderPath() / "Component Presets"; }

std::string extensionWithoutDot(const fs::path& path) {
  std::string extension = path.extension().string();
  if (extension.empty()) return extension;
  extension.erase(0, 1);
  // Character by character (the simple mapping); text that is not UTF-8
  // keeps its bytes.
  try {
    VL::GP::toLowerInPlace(extension);
  } catch (const std::exception&) {
  }
  return extension;
}

std::u16string toWidePath(const std::string& text) { return VL::GP::toWidePath(fs::path(text)); }

std::string toBackslashSeparators(const fs::path& path) {
  std::string text = path.string();
  for (char& c : text)
    if (c == '/') c = '\\';
  return text;
}

uint32_t packFirstTwoWideChars(const std::string& text) {
  const std::u16string units = VL::GP::utf8ToWide(text);
  if (units.empty()) return 0;
  const uint32_t second = units.size() > 1 ? uint32_t(units[1]) : 0u;
  return (uint32_t(units[0]) << 16) | second;
}

bool findXmlChildByName(const std::string& name, const VL::GP::XmlNode& element, VL::GP::XmlNode& out) {
  VL::GP::XmlNode child = element;
  if (!child.firstChildElement()) return false;
  do {
    if (child.hasName(name)) {
      out = child;
      return true;
    }
  } while (child.nextSiblingElement());
  return false;
}

bool findXmlElementDepthFirst(const std::string& name, const VL::GP::XmlNode& element, VL::GP::XmlNode& out) {
  if (element.isNull()) return false;
  // Pre-order with an explicit stack, so deep documents cannot exhaust the
  // thread's stack: a node's first child comes before its next sibling.
  std::vector<VL::GP::XmlNode> pending{element};
  while (!pending.empty()) {
    VL::GP::XmlNode node = pending.back();
    pending.pop_back();
    if (node.hasName(name)) {
      out = node;
      return true;
    }
    VL::GP::XmlNode sibling = node;
    if (sibling.nextSiblingElement()) pending.push_back(sibling);
    VL::GP::XmlNode child = node;
    if (child.firstChildElement()) pending.push_back(child);
  }
  return false;
}

}  // namespace VL::ORA::COMP
