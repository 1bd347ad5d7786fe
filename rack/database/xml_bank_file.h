#pragma once

// The component preset bank files of earlier versions: an XML document
// ("component-repository" with "bank" and "preset" elements, the preset
// data in Base64) under the extension ".vaqc". They are read here only to
// convert them to the sound container's format: the converted file takes
// the old file's place, and the old file is kept beside it as a backup
// ("<name>.vaqc.xmlbank", numbered when taken) that is never read as a
// bank.
//
// Threads: the user-interface thread.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "rack/database/component_repository.h"

namespace VL::ORA::VLS {

struct XmlBankContent {
  uint32_t typeId = 0;
  // Banks and their presets in file order (formats 0 and 1); of presets of
  // one name in a bank the first is kept.
  std::vector<std::pair<std::string, std::vector<PresetModule>>> banks;
};

// A file larger than this is not one of ours.
constexpr uint64_t kXmlBankFileLimit = uint64_t(64) << 20;
// The root element of the document.
constexpr const char* kXmlBankRoot = "component-repository";
// The backup's extension.
constexpr const char* kXmlBankBackupExtension = ".xmlbank";

// Whether the file starts as an XML document (after a byte-order mark and
// blanks), not as a sound container file.
bool isXmlBankFile(const std::filesystem::path& path);
// Reads the document; false when it is too large, does not parse or has
// another root.
bool readXmlBankFile(const std::filesystem::path& path, XmlBankContent& content);
// Adds the banks and presets to the repository in memory. With `strict`,
// false at the first preset that cannot be stored; otherwise such presets
// are left out.
bool fillRepository(ComponentRepository& repository, const XmlBankContent& content, bool strict);
// Whether the repository holds the banks and presets in that order, each
// preset's payload byte for byte the one the content gives.
bool holdsContent(const ComponentRepository& repository, const XmlBankContent& content);
// The first free backup path: "<file>.xmlbank", then "<file>.2.xmlbank" ...
std::filesystem::path xmlBankBackupPath(const std::filesystem::path& path);
// Converts the file in place: the new file is written beside it, read back
// and compared with the content; only then is the old file renamed to its
// backup (returned in `backup`) and the new file renamed into place. False
// when any step fails: the old file is then as it was and no new file is
// left behind.
bool convertXmlBankFile(const std::filesystem::path& path, const XmlBankContent& content, uint32_t pack,
                        std::filesystem::path* backup = nullptr);

}  // namespace VL::ORA::VLS
