#pragma once

// The editor's program-wide constants: the settings values that redirect its
// documents to development source folders, and the category and collection
// names the menus and the browser use. The view sizes, the library reset,
// the user impulse-response folder and the About texts belong to the
// application shell's view models (ui/objects/shell/shell_settings.h).
//
// Settings values: "AmporaSourceRootPath" and
// "AudioComponentsSourceRootPath" under the product's user key
// ("Software\Velorine\Ampora 6").

#include "rack/database/components_database.h"

namespace vl::ampora::gui {

constexpr const char* kAmporaSourceRootValue = "AmporaSourceRootPath";
constexpr const char* kAudioComponentsSourceRootValue = "AudioComponentsSourceRootPath";

// The component category of the legacy components (the rack menu's submenu).
using VL::ORA::DB::kLegacyCategoryName;
// The identifier of the curated preset collection among the browser's user
// spaces.
constexpr const char* kSoundDesignCollection = "soundDesign";

}  // namespace vl::ampora::gui
