#pragma once

// The settings and constant texts of the editor's application shell: the
// view sizes and the stored default view size, the library reset request,
// the folder of the user's own impulse responses, the About overlay's
// version and credits texts, and which host the process runs as.
//
// Settings values: "DefaultViewSize" under the product's key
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
#include "rack/database/database.h"

namespace vl::ampora::qt {

constexpr const char* kDefaultViewSizeValue = "DefaultViewSize";
using VL::ORA::COMP::kUserContentSetting;
using VL::ORA::DB::kResetDatabaseSetting;

// True when the process is the standalone application (plug-in format 1);
// the plug-in always answers false.
bool isStandaloneApplication();

// The view sizes, in percent, ascending: the plug-in's and the standalone
// application's (whose window lies on the desktop and stays smaller).
constexpr std::array<int32_t, 9> kPluginViewSizes = {75, 100, 110, 120, 130, 140, 150, 175, 200};
constexpr std::array<int32_t, 4> kStandaloneViewSizes = {75, 100, 110, 120};
std::vector<int32_t> viewSizes(bool standalone);
// The size an editor opens with when nothing else names one.
constexpr int32_t kFallbackViewSize = 100;
// The view-size menu's last entry, after a separator.
constexpr const char* kSaveAsDefaultText = "Save As Default";

// The view size an editor opens with: the size the saved user-interface
// settings hold, or, when they hold none (0), "DefaultViewSize" of the
// product's key, 100 when that is absent or the key cannot be opened.
int32_t startupViewSize(int32_t savedViewSize);
// "Save As Default": stores the size as "DefaultViewSize" of the product's
// key. False when the settings could not be written.
bool saveDefaultViewSize(int32_t viewSize);
// The entries of a view-size menu: "75%" ... in ascending order.
QStringList viewSizeMenuTexts(bool standalone);

// The preferences' "reset library": stores "ResetDatabase" true and flushes
// the settings; the next start recreates the preset database and clears it.
// False when the settings could not be written.
bool requestLibraryReset();
// The folder of the user's own impulse responses ("UserContent") as stored
// (a native path), empty when absent; and its change.
QString userImpulseResponseFolder();
bool setUserImpulseResponseFolder(const QString& folder);
// The title of the folder dialog that chooses it.
constexpr const char* kUserImpulseResponseDialogTitle = "Set Mirrovan user IR library path";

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

}  // namespace vl::ampora::qt
