#pragma once

// The records every browser view model shares, and the bundle of request
// functions (`BrowserBackends`) through which the browser reaches the preset
// library. The browser never touches the library itself: every query, tag
// tree, metadata read and edit leaves as a call of one of these functions,
// and every answer comes back through the callback passed with it.
//
// The contract the browser models rely on:
// - requests are made and answered on the user-interface thread only;
// - the two `runQuery` functions answer later, in the order issued; any other
//   request may answer before its call returns (the models treat every
//   answer as possibly late and never wait for one);
// - each request is answered exactly once (`renamePreset` and `editTag`
//   through exactly one of their two callbacks);
// - records and answers are passed by constant reference; whoever keeps one
//   copies it.
// A browser model that may go away while a request is out wraps its
// callbacks with a CallbackGuard (callback_guard.h).
//
// Identifiers (of presets, tags and user spaces) are opaque variants that
// the backend hands out and takes back; the browser only compares them
// (sameIdentifier), stores them and passes them back. An invalid variant
// means "none".

#include <QColor>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/nonnull_function.h"

namespace vl::ampora::qt {

// Variant equality (Qt's, which converts between types: the integer 7 and
// the text "7" are the same identifier).
inline bool sameIdentifier(const QVariant& a, const QVariant& b) { return a == b; }

// A hash consistent with sameIdentifier for the identifiers backends hand
// out (numbers and texts): a number, or a text that reads as a whole number,
// hashes as that number; any other value by its text form. Computed without
// allocating for numbers and texts.
size_t identifierHash(const QVariant& v);

// The positions of identifiers in a list, for finding many identifiers among
// many without comparing every pair.
class IdentifierIndex {
 public:
  explicit IdentifierIndex(const std::vector<QVariant>& identifiers);
  // The position of the first equal identifier; -1 when there is none.
  int find(const QVariant& identifier) const;
  bool contains(const QVariant& identifier) const { return find(identifier) >= 0; }

 private:
  const std::vector<QVariant>& identifiers_;
  std::unordered_multimap<size_t, int> positions_;
};

// A total order of variants for ordered maps of identifiers: invalid
// variants first, then numbers (by value), then every other value by its
// text form, ties broken by type. Qt 5's own operator< is deprecated and not
// a strict weak order across types.
struct VariantLess {
  bool operator()(const QVariant& a, const QVariant& b) const;
};

struct QueryResult {
  using Identifier = QVariant;
  Identifier identifier;
  // The preset's position number (0-based) as the backend reports it.
  std::optional<int32_t> order;
  QString name;
  // Only presets the user saved can be deleted.
  bool userSaved = false;
  std::vector<QVariant> userSpaces;
};

struct Tag {
  using Identifier = QVariant;
  Identifier identifier;
  QString name;
  bool operator==(const Tag& other) const { return identifier == other.identifier && name == other.name; }
  bool operator!=(const Tag& other) const { return !(*this == other); }
};

struct UserSpace {
  using Identifier = QVariant;
};

using QueryResultIdentifiers = std::vector<QueryResult::Identifier>;
using TagIdentifiers = std::vector<Tag::Identifier>;
using UserSpaceIdentifiers = std::vector<UserSpace::Identifier>;

// A tree of tags: each key's ordered child list. The top level is stored under
// a variant holding the empty text.
class TagTree {
 public:
  using Children = std::vector<Tag>;

  // The child list of one identifier; empty when it is not a key.
  const Children& children(const Tag::Identifier& identifier) const;
  // The concatenation of the child lists of the identifiers, in their order;
  // identifiers that are not keys add nothing, duplicates are kept.
  Children children(const TagIdentifiers& identifiers) const;
  const Children& topLevel() const { return children(topLevelKey()); }

  void setChildren(const Tag::Identifier& identifier, const Children& children);
  void setTopLevel(const Children& children) { setChildren(topLevelKey(), children); }

  bool empty() const { return tree_.empty(); }
  const std::map<QVariant, Children, VariantLess>& entries() const { return tree_; }

  static QVariant topLevelKey() { return QVariant(QString()); }

  // Same keys in the same order, every child list equal element by element.
  bool operator==(const TagTree& other) const;
  bool operator!=(const TagTree& other) const { return !(*this == other); }

 private:
  std::map<QVariant, Children, VariantLess> tree_;
};

// A user space as QML reads it (`name`, `color`; a write assigns only a
// different value).
struct BrowserUserSpace {
  Q_GADGET
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QColor color MEMBER color)

 public:
  UserSpace::Identifier identifier;
  QString name;
  QColor color;

  bool operator==(const BrowserUserSpace& other) const {
    return identifier == other.identifier && name == other.name && color == other.color;
  }
  bool operator!=(const BrowserUserSpace& other) const { return !(*this == other); }
};

struct PresetMetadata {
  QueryResult::Identifier identifier;
  TagTree tags;
  QString author;
  QString comment;
  QString dateModified;
  QString fileSize;
  QString name;
  QString vendor;
  // False for factory content.
  bool writeable = false;
  QString requiredPack;
  QString componentPackID;
  QString presetPackID;
};

struct MetadataQueriedOnDBChanged {
  QString dateModified;
  QString fileSize;
};

struct ComponentResponse {
  // Top level: the component categories; below each, its tiles.
  TagTree tagTree;
  std::set<Tag::Identifier, VariantLess> pinnedTiles;
  bool operator==(const ComponentResponse& other) const;
  bool operator!=(const ComponentResponse& other) const { return !(*this == other); }
};

// Why a name edit was refused; the values are stable.
enum class StringEditError : int32_t { Unavailable = 0, Invalid = 1, Empty = 2, TooLong = 3, Unknown = 4 };

enum class ResultSortType : int32_t { Curated = 0, Abc = 1, Zyx = 2, Custom = 3 };

// Why a browser section is filled again.
enum class BrowserUpdateReason : int32_t { Initial = 0, UserChange = 1, Refresh = 2 };

struct OraTopLevelFilter {
  QString searchText;
  bool userSavedOnly = false;
  UserSpaceIdentifiers userSpaces;  // empty: all
};

struct OraQuery {
  QString searchText;
  bool userSavedOnly = false;
  UserSpaceIdentifiers userSpaces;
  std::vector<TagIdentifiers> tagGroups;  // one per filter accordion
  int32_t sortType = 0;                   // a ResultSortType
};

struct ComponentTopLevelFilter {
  QString searchText;
  bool userSavedOnly = false;
  bool isSet() const { return userSavedOnly || !searchText.isEmpty(); }
};

struct ComponentQuery {
  QString searchText;
  bool userSavedOnly = false;
  Tag::Identifier tile;
};

template <typename T>
using Callback = vl::nonnull_function<void(const T&)>;

struct RackBackend {
  struct StandardUserSpacesRequest {};
  struct StandardFilterOrderRequest {};

  std::function<void(const StandardUserSpacesRequest&, Callback<std::vector<BrowserUserSpace>>)>
      requestStandardUserSpaces;
  std::function<void(const StandardFilterOrderRequest&, Callback<std::vector<QVariant>>)> requestStandardFilterOrder;
  std::function<void(const OraTopLevelFilter&, Callback<TagTree>)> requestTagTree;
  std::function<void(const OraQuery&, Callback<std::vector<QueryResult>>)> runQuery;
};

struct ComponentBackend {
  std::function<void(const ComponentTopLevelFilter&, Callback<ComponentResponse>)> requestTopLevel;
  std::function<void(const ComponentQuery&, Callback<std::vector<QueryResult>>)> runQuery;
  std::function<int32_t(const std::string& componentName)> componentIdForName;
};

struct PresetMetadataBackend {
  struct FullRackPresetTagTreeRequest {};
  struct RenamePresetRequest {
    QueryResult::Identifier identifier;
    QString newName;
  };
  struct TagEditRequest {
    Tag::Identifier parent;
    QString name;
  };

  std::function<void(const FullRackPresetTagTreeRequest&, Callback<TagTree>)> requestFullRackPresetTagTree;
  std::function<void(const QueryResultIdentifiers&, Callback<std::vector<PresetMetadata>>)> requestMetadata;
  std::function<void(const QueryResult::Identifier&, Callback<MetadataQueriedOnDBChanged>)> requestChangedMetadata;
  std::function<void(const RenamePresetRequest&, Callback<QueryResult::Identifier>, Callback<StringEditError>)>
      renamePreset;
  std::function<void(const RenamePresetRequest&, Callback<std::optional<StringEditError>>)> checkRename;
  std::function<void(const TagEditRequest&, Callback<Tag::Identifier>, Callback<std::optional<StringEditError>>)>
      editTag;
  std::function<void(const TagEditRequest&, Callback<std::optional<StringEditError>>)> checkTagEdit;
};

// The editor's request functions, all of them; the browser copies the parts
// it needs when it is built.
struct BrowserBackends {
  RackBackend rack;
  ComponentBackend component;
  PresetMetadataBackend metadata;
};

// Registers the records and identifier lists above under the names that
// signals and properties use (idempotent; the models call it when built).
void registerBrowserMetaTypes();

}  // namespace vl::ampora::qt

Q_DECLARE_METATYPE(vl::ampora::qt::QueryResult)
Q_DECLARE_METATYPE(vl::ampora::qt::Tag)
Q_DECLARE_METATYPE(vl::ampora::qt::TagTree)
Q_DECLARE_METATYPE(vl::ampora::qt::BrowserUserSpace)
Q_DECLARE_METATYPE(vl::ampora::qt::PresetMetadata)
Q_DECLARE_METATYPE(vl::ampora::qt::StringEditError)
Q_DECLARE_METATYPE(std::optional<vl::ampora::qt::StringEditError>)
Q_DECLARE_METATYPE(vl::ampora::qt::ResultSortType)
Q_DECLARE_METATYPE(vl::ampora::qt::BrowserUpdateReason)
