#pragma once

// Attribute definition files (".pmad"): small XML files that define named
// sets of attributes (tags). The user's own sets live in "User.pmad" of the
// user definitions folder, rewritten whole (and atomically) whenever they
// change; "Debug.pmad" beside it is read only. Set members live in the Sets
// view of the attribute database; the files mirror them.
//
//   <pemrose2-attribute-definition version="110">
//     <attributes>
//       <sets>
//         <set name="Favourites"><attribute name="Clean"/></set>
//       </sets>
//     </attributes>
//   </pemrose2-attribute-definition>
//
// A file is read only when its root is "pemrose2-attribute-definition" with
// a "version" above 100 and at most 110 and at least one child element.
// Only a set's title, its members and whether it came from the user file
// matter here; the other attributes and "tree" elements are accepted and
// have no effect. The registries are guarded by the database's mutex.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

namespace VL::DB {

constexpr const char* kDefinitionRootName = "pemrose2-attribute-definition";
constexpr int32_t kDefinitionVersionWritten = 110;
constexpr const char* kUserDefinitionsFileName = "User.pmad";
constexpr const char* kDebugDefinitionsFileName = "Debug.pmad";
// A definition file longer than this counts as absent.
constexpr std::size_t kMaxDefinitionFileBytes = 16u << 20;

// Registers "pmad", "pmdb", "cache" (type 'XML ') and "pmsp" ('VlSP') in the
// registration window that the caller opened.
void registerAttributeFileTypes();

// Reads "User.pmad" (as the user file), then "Debug.pmad", from the user
// definitions folder, each when it is a regular file.
void loadAttributeDefinitions();
// Reads one file; true when its root, version and a child were accepted.
bool loadDefinitionFile(const std::filesystem::path& path, bool userFile);
// The same on the file's bytes.
bool loadDefinitionText(const void* data, std::size_t size, bool userFile);

// Rewrites "User.pmad" with every user set in title order. False when the
// file could not be written: the old file is kept and the reason is left in
// userDefinitionsSaveError().
bool saveUserDefinitions();
// The document that saveUserDefinitions writes, as text.
std::string userDefinitionsText();
std::string userDefinitionsSaveError();

// False when the title is defined already (by a file or as a user set);
// otherwise registers it as a user set and saves the user file.
bool createUserSet(const std::string& title);
bool ensureUserSet(const std::string& title);
// For a user set whose members hold the text: removes it and saves.
bool removeUserSetMember(const std::string& title, const std::string& text);
// For a user set: forgets it, empties its Sets row (the row stays for a set
// of that title made later) and saves.
bool deleteUserSet(const std::string& title);

std::set<std::string> definitionTitles();
std::set<std::string> userSetTitles();
// Empties both registries (the database's close does it).
void forgetAttributeDefinitions();

}  // namespace VL::DB
