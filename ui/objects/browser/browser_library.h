#pragma once

// What the browser's requests compute on the preset library (the attribute
// database through the preset manager): the tag-level lists, the tag trees
// of a set of presets, the rack and component preset queries with their
// text search over tag names, the component tiles and which of them are
// pinned, the conversion of result lists into browser rows, the file date
// and size texts, and the standard user spaces with their tag paths.
// Threads: the user-interface thread (inside the browser controller's
// requests); every database call is atomic under the database's lock.

#include <QString>
#include <QVariant>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "presets/manager/attribute_database_query.h"
#include "presets/manager/browser_manager.h"
#include "presets/manager/preset_attribute_keys.h"
#include "ui/browser/browser_types.h"

namespace vl::ampora::qt::browser_library {

using VL::DB::QueryTerm;
using VL::PM::MGR::TagPath;

// --- Tag levels ---------------------------------------------------------------

// The root-level tag paths of a kind, sorted byte-wise; empty for a kind
// without a root-level list.
std::vector<std::string> rootTagPaths(int32_t kind);
// The tag paths one level below the path's text, sorted byte-wise.
std::vector<std::string> childTagPaths(const std::string& text);
// False for the reserved roots "UserSpace" and "curated" (exact case).
bool isBrowsableRootTag(const Tag& node);

// --- Tag trees -----------------------------------------------------------------

// One entry per tag path text: the text as identifier, the deepest level's
// name as name.
std::vector<Tag> tagEntries(const std::vector<std::string>& texts);
// The tree (up to three levels below the kind) of the tags carried, a sorted
// set of tag path texts. A root is listed only when one of its children is
// carried; reserved roots never are.
TagTree tagTreeOfTags(const std::set<std::string>& carried, int32_t kind);
// The tags the items carry, as tag path texts of the kind.
std::set<std::string> carriedTags(const std::vector<int32_t>& items, int32_t kind);
// The either-of term of the paths' tag terms (the empty term for none; one
// path gives its own tag term).
QueryTerm anyTagQuery(const std::vector<TagPath>& paths);
// The paths grouped by their first-level path, each entry named by the
// path's second-level name, in the paths' order.
std::map<std::string, std::vector<Tag>> secondLevelGroups(const std::vector<TagPath>& paths);
// The either-of term of "__COMPONENTS_TABLE_ID" equal to each id, ascending.
QueryTerm anyComponentTypeQuery(const std::set<int32_t>& typeIds);

// --- Queries -------------------------------------------------------------------

// A query as the controller runs it.
struct BrowserQuery {
  QueryTerm base;
  // Within a group any tag; every group must match.
  std::vector<std::vector<TagPath>> tagGroups;
  int32_t kind = VL::PM::MGR::kRackPresetKind;
  int32_t sort = VL::PM::MGR::NameAscending;
  std::string orderingName;
};

QueryTerm rackQuery(const QString& searchText, bool userSavedOnly, const UserSpaceIdentifiers& userSpaces);
QueryTerm componentQuery(const QString& searchText, bool userSavedOnly);
// The either-of term of the kind's tags whose leaf contains the search
// text (letter case ignored); false when the text is empty or no tag does.
bool tagTextQuery(int32_t kind, const QString& searchText, bool rootLevel, bool secondLevel, QueryTerm& out);
BrowserQuery buildRackQueryRecord(const OraQuery& request);
BrowserQuery buildComponentQueryRecord(const ComponentQuery& request);
// The base term AND every tag group's either-of term.
QueryTerm fullQueryTerm(const BrowserQuery& query);
// The items that match, unsorted.
std::vector<int32_t> queryItems(const QueryTerm& term);

TagTree rackTagTree(const OraTopLevelFilter& filter);
TagTree componentTagTree(const ComponentTopLevelFilter& filter);
// The tiles of the component browser: categories at the top, component
// names below. `categoryTiles` are the "CP://" category + tab + component
// name paths of every component offered (the legacy category only while
// legacy components are shown).
TagTree componentTopLevelTags(const ComponentTopLevelFilter& filter, const std::vector<std::string>& categoryTiles,
                              bool showLegacy);
// The identifiers of the second-level tiles whose names are pinned (exact).
std::set<QVariant, VariantLess> pinnedComponentTiles(const TagTree& tree, const std::set<std::string>& pinnedNames);

// The result list as browser rows; component presets whose type is not
// available are left out.
std::vector<QueryResult> toQueryResults(const VL::PM::MGR::PresetResultList& list);
// A preset's identifier: its "URL" text.
QVariant presetIdentifier(int32_t item);
// The item of an identifier; -1 when none.
int32_t findPresetItem(const QVariant& identifier);

// The file's last change in local time in Qt's text date format; its size
// in the default locale's traditional data-size format with one decimal.
// Empty texts when the file cannot be read.
QString fileDateText(const std::filesystem::path& path);
QString fileSizeText(const std::filesystem::path& path);

// --- User spaces ----------------------------------------------------------------

// "standard1" "Fuchsia" ... "standard8" "Orange".
const std::vector<BrowserUserSpace>& standardUserSpaces();
// The sound-design space that stands for the curated factory list.
BrowserUserSpace curatedUserSpace();
constexpr const char* kSoundDesignSpace = "soundDesign";
// "UserSpace" / identifier under the kind; the curated factory path for
// "soundDesign".
TagPath userSpaceTagPath(int32_t kind, const QVariant& identifier);
// "RP://" "curated" / "factory".
TagPath curatedFactoryTagPath();
std::string userSpaceTagPathString(const QVariant& identifier);
UserSpaceIdentifiers currentUserSpacesOfPreset(int32_t item);

// The filter order of the rack browser's categories.
const std::vector<QVariant>& standardFilterOrder();

}  // namespace vl::ampora::qt::browser_library
