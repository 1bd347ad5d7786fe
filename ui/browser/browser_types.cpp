#include "ui/browser/browser_types.h"

#include <QItemSelection>
#include <QModelIndexList>

#include <mutex>

namespace vl::ampora::qt {

namespace {

bool isNumber(const QVariant& v) {
  switch (v.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
      return true;
    default:
      return false;
  }
}

bool isFloating(const QVariant& v) { return v.userType() == QMetaType::Double || v.userType() == QMetaType::Float; }

int rank(const QVariant& v) {
  if (!v.isValid()) return 0;
  return isNumber(v) ? 1 : 2;
}

}  // namespace

bool VariantLess::operator()(const QVariant& a, const QVariant& b) const {
  const int ra = rank(a);
  const int rb = rank(b);
  if (ra != rb) return ra < rb;
  if (ra == 0) return false;
  if (ra == 1) {
    if (isFloating(a) || isFloating(b)) {
      const double x = a.toDouble();
      const double y = b.toDouble();
      if (x != y) return x < y;
    } else if (a.userType() == QMetaType::ULongLong || b.userType() == QMetaType::ULongLong) {
      // Compare as unsigned only when both are not negative.
      const bool an = a.userType() != QMetaType::ULongLong && a.toLongLong() < 0;
      const bool bn = b.userType() != QMetaType::ULongLong && b.toLongLong() < 0;
      if (an != bn) return an;
      if (an) {
        if (a.toLongLong() != b.toLongLong()) return a.toLongLong() < b.toLongLong();
      } else if (a.toULongLong() != b.toULongLong()) {
        return a.toULongLong() < b.toULongLong();
      }
    } else if (a.toLongLong() != b.toLongLong()) {
      return a.toLongLong() < b.toLongLong();
    }
    return a.userType() < b.userType();
  }
  const int c = QString::compare(a.toString(), b.toString());
  if (c != 0) return c < 0;
  return a.userType() < b.userType();
}

namespace {
const TagTree::Children kNoChildren;

size_t integerHash(qlonglong n) { return std::hash<qlonglong>()(n); }
}  // namespace

size_t identifierHash(const QVariant& v) {
  if (!v.isValid()) return 0;
  const int type = v.userType();
  if (type == QMetaType::QString) {
    const QString* text = static_cast<const QString*>(v.constData());
    // Only a text that starts like a number can read as one (most
    // identifiers are paths or names: skip the parse).
    const QChar c = text->isEmpty() ? QChar() : text->front();
    if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || c.isSpace()) {
      bool whole = false;
      const qlonglong n = text->toLongLong(&whole);
      if (whole) return integerHash(n);
    }
    return static_cast<size_t>(qHash(*text));
  }
  if (isNumber(v) && !isFloating(v)) return integerHash(v.toLongLong());
  if (isFloating(v)) {
    const double d = v.toDouble();
    const auto n = static_cast<qlonglong>(d);
    if (static_cast<double>(n) == d) return integerHash(n);
  }
  return static_cast<size_t>(qHash(v.toString()));
}

IdentifierIndex::IdentifierIndex(const std::vector<QVariant>& identifiers) : identifiers_(identifiers) {
  positions_.reserve(identifiers.size());
  for (size_t i = 0; i < identifiers.size(); ++i)
    positions_.emplace(identifierHash(identifiers[i]), static_cast<int>(i));
}

int IdentifierIndex::find(const QVariant& identifier) const {
  int first = -1;
  auto range = positions_.equal_range(identifierHash(identifier));
  for (auto it = range.first; it != range.second; ++it)
    if ((first < 0 || it->second < first) && sameIdentifier(identifiers_[static_cast<size_t>(it->second)], identifier))
      first = it->second;
  return first;
}

const TagTree::Children& TagTree::children(const Tag::Identifier& identifier) const {
  auto it = tree_.find(identifier);
  return it == tree_.end() ? kNoChildren : it->second;
}

TagTree::Children TagTree::children(const TagIdentifiers& identifiers) const {
  Children all;
  for (const Tag::Identifier& id : identifiers) {
    auto it = tree_.find(id);
    if (it != tree_.end()) all.insert(all.end(), it->second.begin(), it->second.end());
  }
  return all;
}

void TagTree::setChildren(const Tag::Identifier& identifier, const Children& children) { tree_[identifier] = children; }

bool TagTree::operator==(const TagTree& other) const {
  if (tree_.size() != other.tree_.size()) return false;
  auto a = tree_.begin();
  auto b = other.tree_.begin();
  for (; a != tree_.end(); ++a, ++b) {
    if (!(a->first == b->first)) return false;
    if (a->second != b->second) return false;
  }
  return true;
}

bool ComponentResponse::operator==(const ComponentResponse& other) const {
  if (tagTree != other.tagTree || pinnedTiles.size() != other.pinnedTiles.size()) return false;
  return std::equal(pinnedTiles.begin(), pinnedTiles.end(), other.pinnedTiles.begin(),
                    [](const QVariant& a, const QVariant& b) { return a == b; });
}

void registerBrowserMetaTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    qRegisterMetaType<QueryResult>("QueryResult");
    qRegisterMetaType<std::vector<QueryResult>>("std::vector<QueryResult>");
    qRegisterMetaType<Tag>("Tag");
    qRegisterMetaType<TagTree>("TagTree");
    qRegisterMetaType<BrowserUserSpace>("BrowserUserSpace");
    qRegisterMetaType<BrowserUserSpace>("vl::ampora::qt::BrowserUserSpace");
    // The display text of a user-space row (generic views and item-model
    // checks read the display role as text).
    QMetaType::registerConverter<BrowserUserSpace, QString>([](const BrowserUserSpace& s) { return s.name; });
    qRegisterMetaType<PresetMetadata>("PresetMetadata");
    qRegisterMetaType<StringEditError>("StringEditError");
    qRegisterMetaType<ResultSortType>("ResultSortType");
    qRegisterMetaType<BrowserUpdateReason>("BrowserUpdateReason");
    for (const char* name : {"QueryResultIdentifiers", "TagIdentifiers", "UserSpaceIdentifiers",
                             "QBrowserUserSpacesViewModel::SelectionState", "std::vector<QVariant>",
                             "vl::ampora::qt::QueryResultIdentifiers", "vl::ampora::qt::TagIdentifiers",
                             "vl::ampora::qt::UserSpaceIdentifiers"})
      qRegisterMetaType<std::vector<QVariant>>(name);
    for (const char* name : {"QueryResult::Identifier", "Tag::Identifier", "UserSpace::Identifier",
                             "vl::ampora::qt::QueryResult::Identifier", "vl::ampora::qt::Tag::Identifier",
                             "vl::ampora::qt::UserSpace::Identifier"})
      qRegisterMetaType<QVariant>(name);
    qRegisterMetaType<std::optional<StringEditError>>("Error");
    qRegisterMetaType<std::optional<StringEditError>>("QBrowserStringEditModel::Error");
    qRegisterMetaType<std::vector<std::vector<QString>>>("browser_state::SelectionState");
    qRegisterMetaType<std::string>("std::string");
    qRegisterMetaType<QItemSelection>();
    qRegisterMetaType<QModelIndexList>();
  });
}

}  // namespace vl::ampora::qt
