#pragma once

// The editor's program-wide constants: the settings values it reads and
// writes, the view sizes, the category and collection names the menus and
// the browser use, and the contributors from which the About overlay builds
// its credits text; with the few reads and writes of those values that the
// editor's view models make.
//
// Settings values: "DefaultViewSize", "AmporaSourceRootPath" and
// "AudioComponentsSourceRootPath" under the product's key
// ("Software\Velorine\Ampora 6"), and the program's settings "ResetDatabase"
// (kResetDatabaseSetting) and "UserContent" (kUserContentSetting).
//
// User-interface thread.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "rack/component/ir_catalogue.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"

namespace vl::ampora::gui {

constexpr const char* kDefaultViewSizeValue = "DefaultViewSize";
constexpr const char* kAmporaSourceRootValue = "AmporaSourceRootPath";
constexpr const char* kAudioComponentsSourceRootValue = "AudioComponentsSourceRootPath";
using VL::ORA::COMP::kUserContentSetting;
using VL::ORA::DB::kResetDatabaseSetting;

// The view sizes of the view-size menu, in percent, ascending.
constexpr std::array<int32_t, 9> viewSizes = {75, 100, 110, 120, 130, 140, 150, 175, 200};
// The size an editor opens with when nothing else names one.
constexpr int32_t kFallbackViewSize = 100;
// The view-size menu's last entry, after a separator.
constexpr const char* kSaveAsDefaultText = "Save As Default";

// The view size an editor opens with: the size the saved user-interface
// settings hold, or, when they hold none (0), "DefaultViewSize" of the
// product's key, 100 when that is absent.
int32_t startupViewSize(int32_t savedViewSize);
// "Save As Default": stores the size as "DefaultViewSize" of the product's
// key. False when the settings could not be written.
bool saveDefaultViewSize(int32_t viewSize);
// The entries of the view-size menu: "75%" to "200%".
QStringList viewSizeMenuTexts();

// The preferences' "reset library": stores "ResetDatabase" true and flushes
// the settings; the next start recreates the preset database and clears it.
bool requestLibraryReset();
// The folder of the user's own impulse responses ("UserContent"), empty when
// absent; and its change (an empty text stores an empty folder).
QString userImpulseResponseFolder();
bool setUserImpulseResponseFolder(const QString& folder);
// The title of the folder dialog that chooses it.
constexpr const char* kUserImpulseResponseDialogTitle = "Set Mirrovan user IR library path";

// The component category of the legacy components (the rack menu's submenu).
using VL::ORA::DB::kLegacyCategoryName;
// The identifier of the curated preset collection among the browser's user
// spaces.
constexpr const char* kSoundDesignCollection = "soundDesign";

// The credits: groups of two or more entries are names of people, teams and
// projects whose work is in the product; a group of fewer entries is a
// heading (or, empty, the end).
using CreditsGroups = std::vector<std::vector<std::string>>;
const CreditsGroups& creditsGroups();
// The credits text: each group of names in an order of its own, shuffled by
// an MT19937 generator seeded with one value of `drawSeed` per group, each
// name followed by ", "; a heading takes the place of the ", " before it, and
// the final group removes the last one.
std::string buildCreditsText(const CreditsGroups& groups, const std::function<uint32_t()>& drawSeed);
// The same with seeds from the system's random device: shuffled anew each
// time.
QString creditsText();

// The About overlay's version: "6.3.0 (R0)", a blank and the plug-in format
// word of the running process ("6.3.0 (R0) VST" in the plug-in).
QString aboutVersionText();

}  // namespace vl::ampora::gui
