#pragma once

// The product's identity as the rest of the program reads it: the VST
// unique id 'Vl$A', the product name with its major version, the version,
// the maker's settings key and the product's year.

#include <cstdint>
#include <string>

#include "host/shell/vst/vst2_abi.h"
#include "rack/component/content_locations.h"

namespace VL::ORA::APP {

// 'Vl$A', first character in the most significant byte (0x566C2441).
constexpr int32_t kProductUniqueId = VL::VST2::fourCharCode('V', 'l', '$', 'A');
constexpr const char* kProductUniqueIdText = "Vl$A";
// The product name with its major version: Qt's application name, the
// settings key's last part, the folder name of the product's files.
constexpr const char* kProductName = VL::ORA::COMP::kProductFolderName;
constexpr const char* kProductYear = "2023";
constexpr const char* kMakerName = "Velorine";
// The maker's settings key; sub-keys are appended to it.
constexpr const char* kMakerRegistryKey = "Software\\Velorine\\";

constexpr uint32_t kProductVersionMajor = 6;
constexpr uint32_t kProductVersionMinor = 3;
constexpr uint32_t kProductVersionPatch = 0;
// The version as the About overlay shows it, before the plug-in format word.
constexpr const char* kProductVersionText = "6.3.0 (R0)";

// The plug-in's shape as the host sees it.
constexpr int32_t kProgramCount = 128;
constexpr int32_t kParameterCount = 512;
constexpr int32_t kInputCount = 4;   // stereo main input and stereo side-chain
constexpr int32_t kOutputCount = 2;  // stereo output

int32_t productUniqueId();
const std::string& productUniqueIdText();
const std::string& productName();
const std::string& productYear();
// The four characters of the id text as one number, first character in the
// most significant byte: the platform library's creator code.
uint32_t productCreatorCode();

}  // namespace VL::ORA::APP
