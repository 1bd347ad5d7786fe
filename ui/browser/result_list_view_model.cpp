#include "ui/browser/result_list_view_model.h"

#include <QColor>

#include <algorithm>

namespace vl::ampora::qt {

// ---- context menu ----

QBrowserContextMenuViewModel::QBrowserContextMenuViewModel(QObject* parent) : QObject(parent) {
  registerBrowserMetaTypes();
  qRegisterMetaType<QBrowserContextMenuItem>("QBrowserContextMenuItem");
  userSpaces_ = new QBrowserUserSpacesViewModel(this);
  connect(userSpaces_, &QBrowserUserSpacesViewModel::selectionEditedDetails, this,
          &QBrowserContextMenuViewModel::userSpaceSelectionEdited);
}

QVariantList QBrowserContextMenuViewModel::otherItems() const {
  QVariantList list;
  for (const QBrowserContextMenuItem& item : items_) list.push_back(QVariant::fromValue(item));
  return list;
}

void QBrowserContextMenuViewModel::setOtherItems(std::vector<QBrowserContextMenuItem> items) {
  items_ = std::move(items);
  emit otherItemsChanged();
}

void QBrowserContextMenuViewModel::updateForSelection(const std::vector<QueryResult>& selected) {
  UserSpaceIdentifiers shared;
  if (!selected.empty()) {
    shared = selected.front().userSpaces;
    for (size_t i = 1; i < selected.size() && !shared.empty(); ++i) {
      const UserSpaceIdentifiers& next = selected[i].userSpaces;
      shared.erase(std::remove_if(shared.begin(), shared.end(),
                                  [&](const QVariant& id) {
                                    return std::none_of(next.begin(), next.end(),
                                                        [&](const QVariant& n) { return sameIdentifier(n, id); });
                                  }),
                   shared.end());
    }
  }
  userSpaces_->setSelection(shared);
  for (QBrowserContextMenuItem& item : items_) item.updateEnabled(selected);
  emit otherItemsChanged();
}

// ---- sort options ----

QBrowserResultsSortOptionsViewModel::QBrowserResultsSortOptionsViewModel(int32_t* sortType, QObject* parent,
                                                                         std::mutex* stateMutex)
    : QAbstractListModel(parent), sortType_(sortType), stateMutex_(stateMutex) {
  registerBrowserMetaTypes();
  buildOptions(false);
}

int32_t QBrowserResultsSortOptionsViewModel::sortType() const {
  if (sortType_ == nullptr) return 0;
  browser_state::StateLock lock(stateMutex_);
  return *sortType_;
}

void QBrowserResultsSortOptionsViewModel::setSortType(int32_t type) {
  if (sortType_ == nullptr) return;
  browser_state::StateLock lock(stateMutex_);
  *sortType_ = type;
}

void QBrowserResultsSortOptionsViewModel::buildOptions(bool withCustom) {
  options_ = {{ResultSortType::Curated, QStringLiteral("Curated")},
              {ResultSortType::Abc, QStringLiteral("Abc")},
              {ResultSortType::Zyx, QStringLiteral("Zyx")}};
  if (withCustom) options_.push_back({ResultSortType::Custom, QStringLiteral("Custom")});
}

int QBrowserResultsSortOptionsViewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(options_.size());
}

QVariant QBrowserResultsSortOptionsViewModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !hasIndex(index.row(), index.column(), index.parent())) return QVariant();
  return options_[static_cast<size_t>(index.row())].name;
}

QHash<int, QByteArray> QBrowserResultsSortOptionsViewModel::roleNames() const {
  return {{Qt::DisplayRole, QByteArrayLiteral("name")}};
}

int QBrowserResultsSortOptionsViewModel::sortIndex() const {
  const int32_t type = sortType();
  for (size_t row = 0; row < options_.size(); ++row)
    if (static_cast<int32_t>(options_[row].type) == type) return static_cast<int>(row);
  return 0;
}

void QBrowserResultsSortOptionsViewModel::sortIndexChanged(int row) {
  if (row < 0 || static_cast<size_t>(row) >= options_.size()) return;
  const int32_t current = sortType();
  if (current != static_cast<int32_t>(ResultSortType::Custom)) lastNonCustom_ = current;
  setSortType(static_cast<int32_t>(options_[static_cast<size_t>(row)].type));
  emit sortTypeChanged();
  emit orderVisibleChanged();
}

void QBrowserResultsSortOptionsViewModel::singleUserSpaceSelected(bool single) {
  beginResetModel();
  buildOptions(single);
  endResetModel();
  if (!single && sortType() == static_cast<int32_t>(ResultSortType::Custom)) {
    setSortType(lastNonCustom_);
    emit sortTypeChanged();
    emit orderVisibleChanged();
  }
}

// ---- result list ----

QBrowserResultListViewModel::QBrowserResultListViewModel(ResultListUserState* state, QObject* parent,
                                                         std::mutex* stateMutex)
    : QAbstractListModel(parent), state_(state), stateMutex_(stateMutex) {
  registerBrowserMetaTypes();
  selectionModel_ = new QBrowserSelectionModel(this, this);
  contextMenu_ = new QBrowserContextMenuViewModel(this);

  connect(selectionModel_, &QBrowserSelectionModel::selectionEdited, this, [this](const QModelIndexList&) {
    storeSelection();
    updateContextMenu();
  });
  connect(contextMenu_, &QBrowserContextMenuViewModel::userSpaceSelectionEdited, this,
          [this](const UserSpaceIdentifiers& selected, const UserSpaceIdentifiers& deselected) {
            const QueryResultIdentifiers results = withState([](ResultListUserState& s) { return s.selectedResults; });
            emit userSpacesChanged(results, selected, deselected);
          });
  connect(selectionModel_, &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) {
            const QueryResult::Identifier id = identifierAt(current);
            withState([&](ResultListUserState& s) {
              s.currentResult = id;
              return 0;
            });
            updateContextMenu();
          });
}

int QBrowserResultListViewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(results_.size());
}

QVariant QBrowserResultListViewModel::data(const QModelIndex& index, int role) const {
  if (index.row() < 0 || index.column() < 0 || index.model() == nullptr ||
      static_cast<size_t>(index.row()) >= results_.size())
    return QVariant();
  const size_t row = static_cast<size_t>(index.row());
  const QueryResult& result = results_[row];
  switch (role) {
    case Qt::DisplayRole:
    case NameRole:
      return result.name;
    case OrderRole:
      if (!result.order) return QString();
      return QString::asprintf("%03lld", static_cast<long long>(*result.order) + 1);
    case UserSpacesRole: {
      QVariantList colours;
      for (unsigned position : userSpacePositions_[row])
        if (position < userSpaces_.size()) colours.push_back(QVariant::fromValue(userSpaces_[position].color));
      return colours;
    }
    case UserSavedRole:
      return result.userSaved;
    default:
      // Qt's typed presentation roles get no value (a "?" would be read as a
      // font or a size); any other role the text "?".
      if (list_model_helpers::isPresentationRole(role)) return QVariant();
      return QStringLiteral("?");
  }
}

QHash<int, QByteArray> QBrowserResultListViewModel::roleNames() const {
  return {{Qt::DisplayRole, QByteArrayLiteral("name")},
          {OrderRole, QByteArrayLiteral("order")},
          {NameRole, QByteArrayLiteral("name")},
          {UserSpacesRole, QByteArrayLiteral("userSpaces")},
          {UserSavedRole, QByteArrayLiteral("userSaved")}};
}

double QBrowserResultListViewModel::scrollPosition() const {
  return withState([](ResultListUserState& s) { return s.scrollPosition; });
}

void QBrowserResultListViewModel::setScrollPosition(double position) {
  withState([&](ResultListUserState& s) {
    s.scrollPosition = position;
    return 0;
  });
}

QueryResult::Identifier QBrowserResultListViewModel::identifierAt(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this || static_cast<size_t>(index.row()) >= results_.size())
    return QVariant();
  return results_[static_cast<size_t>(index.row())].identifier;
}

std::vector<QueryResult> QBrowserResultListViewModel::selectedQueryResults() const {
  std::vector<QueryResult> selected;
  for (const QModelIndex& index : selectionModel_->selectedRows(0))
    if (index.row() >= 0 && static_cast<size_t>(index.row()) < results_.size())
      selected.push_back(results_[static_cast<size_t>(index.row())]);
  return selected;
}

void QBrowserResultListViewModel::storeSelection() {
  QueryResultIdentifiers selected;
  for (const QModelIndex& index : selectionModel_->selectedRows(0)) selected.push_back(identifierAt(index));
  const QueryResult::Identifier current = identifierAt(selectionModel_->currentIndex());
  withState([&](ResultListUserState& s) {
    s.selectedResults = std::move(selected);
    s.currentResult = current;
    return 0;
  });
}

void QBrowserResultListViewModel::updateContextMenu() {
  const std::vector<QueryResult> selected = selectedQueryResults();
  if (!selected.empty()) contextMenu_->updateForSelection(selected);
}

void QBrowserResultListViewModel::setResults(std::vector<QueryResult> results, BrowserUpdateReason reason) {
  const double scroll = scrollPosition();
  beginResetModel();
  results_ = std::move(results);
  std::vector<QVariant> spaceIds;
  spaceIds.reserve(userSpaces_.size());
  for (const BrowserUserSpace& space : userSpaces_) spaceIds.push_back(space.identifier);
  const IdentifierIndex spaces(spaceIds);
  userSpacePositions_.assign(results_.size(), {});
  for (size_t row = 0; row < results_.size(); ++row) {
    std::vector<unsigned>& positions = userSpacePositions_[row];
    for (const QVariant& id : results_[row].userSpaces) {
      const int position = spaces.find(id);
      if (position >= 0) positions.push_back(static_cast<unsigned>(position));
    }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  }
  endResetModel();
  setScrollPosition(scroll);

  QueryResultIdentifiers selectedIds;
  QueryResult::Identifier currentId;
  withState([&](ResultListUserState& s) {
    selectedIds = s.selectedResults;
    currentId = s.currentResult;
    return 0;
  });
  std::vector<int> rows;
  int currentRow = -1;
  if (!selectedIds.empty() || currentId.isValid()) {
    const IdentifierIndex selected(selectedIds);
    const size_t currentHash = identifierHash(currentId);
    for (size_t row = 0; row < results_.size(); ++row) {
      const QVariant& id = results_[row].identifier;
      const size_t hash = identifierHash(id);
      if (selected.contains(id)) rows.push_back(static_cast<int>(row));
      if (currentRow < 0 && currentId.isValid() && hash == currentHash && sameIdentifier(id, currentId))
        currentRow = static_cast<int>(row);
    }
  }
  selectRowsSilently(selectionModel_, rows);
  if (currentRow >= 0) selectionModel_->setCurrentIndex(index(currentRow, 0), QItemSelectionModel::NoUpdate);
  updateContextMenu();

  if (reason == BrowserUpdateReason::Initial || reason == BrowserUpdateReason::Refresh)
    emit scrollPositionChanged();
  else if (reason == BrowserUpdateReason::UserChange)
    emit currentItemPositionChanged();
}

void QBrowserResultListViewModel::makeCurrent(int row) {
  selectionModel_->setCurrentIndex(index(row, 0), QItemSelectionModel::ClearAndSelect);
  emit currentItemPositionChanged();
}

void QBrowserResultListViewModel::setCurrentResult(const QueryResult::Identifier& identifier) {
  withState([&](ResultListUserState& s) {
    s.selectedResults = {identifier};
    s.currentResult = identifier;
    return 0;
  });
  for (size_t row = 0; row < results_.size(); ++row) {
    if (sameIdentifier(results_[row].identifier, identifier)) {
      if (selectionModel_->currentIndex().row() != static_cast<int>(row) || !selectionModel_->currentIndex().isValid())
        makeCurrent(static_cast<int>(row));
      return;
    }
  }
}

void QBrowserResultListViewModel::selectNextResult(int32_t fallback) {
  const QModelIndexList selected = selectionModel_->selection().indexes();
  if (!selected.isEmpty()) {
    const QModelIndex target = index(selected.first().row() + 1, 0);
    if (target.isValid()) {
      makeCurrent(target.row());
      return;
    }
  }
  if (results_.empty()) return;
  if (fallback == 1)
    makeCurrent(0);
  else if (fallback == 2)
    makeCurrent(static_cast<int>(results_.size()) - 1);
}

void QBrowserResultListViewModel::moveSelectedResults(const UserSpace::Identifier& userSpace, const QModelIndex& drop,
                                                      const QueryResultIdentifiers& order) {
  QueryResultIdentifiers moved;
  for (const QModelIndex& index : selectionModel_->selectedRows(0)) moved.push_back(identifierAt(index));
  const IdentifierIndex isMoved(moved);

  const bool after = drop.row() < 0;
  QueryResult::Identifier anchor;
  if (after)
    anchor = results_.empty() ? QVariant() : results_.back().identifier;
  else
    anchor = identifierAt(drop);

  size_t p = order.size();
  for (size_t i = 0; i < order.size(); ++i) {
    if (anchor.isValid() && sameIdentifier(order[i], anchor)) {
      p = i;
      break;
    }
  }
  // Past the end when the anchor is missing: the moved presets go to the end.
  if (after && p < order.size()) ++p;

  QueryResultIdentifiers reordered = order;
  const auto split = reordered.begin() + static_cast<std::ptrdiff_t>(p);
  std::stable_partition(reordered.begin(), split, [&](const QVariant& id) { return !isMoved.contains(id); });
  std::stable_partition(split, reordered.end(), [&](const QVariant& id) { return isMoved.contains(id); });
  emit reorderPresets(reordered, userSpace);
}

QBrowserContextMenuItem QBrowserResultListViewModel::deleteUserPresetsItem(
    QString text, std::function<void(const QueryResultIdentifiers&)> onDelete) const {
  return QBrowserContextMenuItem(
      std::move(text),
      [this, onDelete = std::move(onDelete)] {
        QueryResultIdentifiers ids;
        for (const QueryResult& result : selectedQueryResults())
          if (result.userSaved) ids.push_back(result.identifier);
        if (!ids.empty()) onDelete(ids);
      },
      [](const std::vector<QueryResult>& selected) {
        return std::any_of(selected.begin(), selected.end(), [](const QueryResult& r) { return r.userSaved; });
      });
}

}  // namespace vl::ampora::qt
