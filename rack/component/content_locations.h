#pragma once

// Where the product keeps its files, and a few small path, text and XML
// helpers that the persistence code shares.
//
// Three base folders (platform/known_folders.h):
//   C  the common program-files folder: factory content installed with the
//      product (<install prefix>/share here);
//   L  the user's local application-data folder: per-user data the product
//      manages ($XDG_DATA_HOME here);
//   D  the user's documents folder with the maker's folder "Velorine": the
//      user's own presets.
// Every function returns a new path and creates nothing on disk. A base
// folder that cannot be named raises std::filesystem::filesystem_error
// "Could not retrieve known folder path".

#include <cstdint>
#include <filesystem>
#include <string>

namespace VL::GP {
class XmlNode;
}

namespace VL::ORA::COMP {

// The product name with its major version: the name of the product's
// folders (and of its settings key).
constexpr const char* kProductFolderName = "Ampora 6";
const std::string& productFolderName();

// C \ "Ampora 6" and its factory content.
std::filesystem::path productCommonFolderPath();
std::filesystem::path contentFolderPath();
std::filesystem::path factoryRackPresetsFolderPath();
std::filesystem::path factoryComponentPresetsFolderPath();
// C \ "Ampora 6" \ "Database" \ "aq6db".
std::filesystem::path factoryPresetDatabaseFolderPath();
// C \ "Ampora 6" \ "Controller Assignments" \ "Controller Assignments.shm".
std::filesystem::path factoryControllerAssignmentsFilePath();

// L \ "Ampora 6": the product's per-user data folder.
std::filesystem::path productLocalFolderPath();
// L \ "Ampora 6" \ "Database" and the user's preset database "aq6db" in it.
std::filesystem::path databaseFolderPath();
std::filesystem::path presetDatabaseFolderPath();
// L \ "Ampora 6" \ "Controller Assignments.shm".
std::filesystem::path controllerAssignmentsFilePath();

// D \ "User Content" \ "Ampora 6" and the user's preset folders in it.
std::filesystem::path userContentFolderPath();
std::filesystem::path rackPresetsFolderPath();
std::filesystem::path componentPresetsFolderPath();

// The extension without its dot, each character in lower case ("" when the
// path has none): "Take.WAV" gives "wav".
std::string extensionWithoutDot(const std::filesystem::path& path);
// The UTF-8 text as a path, returned as its UTF-16 string.
std::u16string toWidePath(const std::string& text);
// The path as UTF-8 with every '/' replaced by '\'.
std::string toBackslashSeparators(const std::filesystem::path& path);
// The first two UTF-16 units of the text: (first << 16) | second, the
// second 0 for a one-unit text, 0 for an empty text.
uint32_t packFirstTwoWideChars(const std::string& text);

// Walks the element children of `element` in document order and stops at
// the first named exactly `name`; `out` receives it. False when none (the
// search never looks below the children).
bool findXmlChildByName(const std::string& name, const VL::GP::XmlNode& element, VL::GP::XmlNode& out);
// Depth first: the element itself, then its first child's subtree, then its
// following siblings' subtrees; `out` receives the first element named
// exactly `name`.
bool findXmlElementDepthFirst(const std::string& name, const VL::GP::XmlNode& element, VL::GP::XmlNode& out);

}  // namespace VL::ORA::COMP
