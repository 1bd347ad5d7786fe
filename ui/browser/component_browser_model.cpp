#include "ui/browser/component_browser_model.h"

#include <QCoreApplication>

#include <algorithm>

namespace vl::ampora::qt {

namespace {

std::vector<QString> levelOf(const browser_state::SelectionState& state, size_t level) {
  return state.size() > level ? state[level] : std::vector<QString>{};
}

}  // namespace

QComponentBrowserModel::QComponentBrowserModel(browser_state::ComponentUserState* state, ComponentBackend backend,
                                               QObject* parent)
    : QObject(parent),
      searchText_(new UserEditableString(this)),
      filterByUserSaved_(new UserEditableBool(this)),
      rootCloud_(new QBrowserTagCloudViewModel(this)),
      pinnedCloud_(new QBrowserTagCloudViewModel(this)),
      unpinnedCloud_(new QBrowserTagCloudViewModel(this)),
      results_(&state->resultList, this),
      state_(state),
      backend_(std::move(backend)) {
  registerBrowserMetaTypes();
  qRegisterMetaType<QComponentPresetLoadData>();

  connect(rootCloud_->browserSelectionModel(), &QBrowserSelectionModel::selectionEdited, this, [this] {
    state_->tagClouds = {rootCloud_->selectedTagNames(), levelOf(state_->tagClouds, 1)};
    updateTiles(BrowserUpdateReason::UserChange);
  });
  connect(pinnedCloud_->browserSelectionModel(), &QBrowserSelectionModel::selectionEdited, this,
          [this](const QModelIndexList& selected) { tileCloudEdited(unpinnedCloud_, selected); });
  connect(unpinnedCloud_->browserSelectionModel(), &QBrowserSelectionModel::selectionEdited, this,
          [this](const QModelIndexList& selected) { tileCloudEdited(pinnedCloud_, selected); });
  connect(searchText_, &UserEditableString::valueEdited, this, [this](const QString& text) {
    state_->searchText = text;
    requestOwnTopLevel();
  });
  connect(filterByUserSaved_, &UserEditableBool::valueEdited, this, [this](bool value) {
    state_->filterByUserSaved = value;
    filterByUserSaved_->setValue(value);
    requestOwnTopLevel();
  });

  searchText_->setValue(state_->searchText);
  filterByUserSaved_->setValue(state_->filterByUserSaved);

  std::vector<QBrowserContextMenuItem> items;
  items.push_back(results_.deleteUserPresetsItem(
      QCoreApplication::translate("vl::ampora::qt::QComponentBrowserModel", "Delete Preset"),
      [this](const QueryResultIdentifiers& ids) { emit deletePresetFromDisk(ids); }));
  results_.contextMenuViewModel()->setOtherItems(std::move(items));
}

void QComponentBrowserModel::tileCloudEdited(QBrowserTagCloudViewModel* other, const QModelIndexList& selected) {
  // The other cloud's clear is an ordinary edit: its own handler runs first.
  if (!selected.isEmpty()) other->selectionModel()->clearSelection();
  storeTileSelection();
  runComponentQuery(BrowserUpdateReason::UserChange);
}

void QComponentBrowserModel::storeTileSelection() {
  std::vector<QString> tiles = pinnedCloud_->selectedTagNames();
  const std::vector<QString> unpinned = unpinnedCloud_->selectedTagNames();
  tiles.insert(tiles.end(), unpinned.begin(), unpinned.end());
  state_->tagClouds = {rootCloud_->selectedTagNames(), tiles};
}

void QComponentBrowserModel::setTilesScrollPosition(double position) {
  if (tilesScrollWritable_) state_->tilesScrollPosition = position;
}

void QComponentBrowserModel::requestOwnTopLevel() {
  if (!backend_.requestTopLevel) return;
  backend_.requestTopLevel(ComponentTopLevelFilter{state_->searchText, state_->filterByUserSaved},
                           guard_.wrap([this](const ComponentResponse& response) {
                             applyComponentResponse(response, BrowserUpdateReason::UserChange);
                           }));
}

void QComponentBrowserModel::selectNames(QBrowserTagCloudViewModel* cloud, const std::vector<QString>& names) {
  std::vector<int> rows;
  const auto& tags = cloud->cloudTags();
  for (const QString& name : names) {
    for (size_t row = 0; row < tags.size(); ++row) {
      if (tags[row].name == name) {
        rows.push_back(static_cast<int>(row));
        break;
      }
    }
  }
  selectRowsSilently(cloud->browserSelectionModel(), rows);
}

void QComponentBrowserModel::applyComponentResponse(const ComponentResponse& response, BrowserUpdateReason reason) {
  const bool same = haveResponse_ && response.tagTree == lastTree_ &&
                    response.pinnedTiles.size() == lastPinned_.size() &&
                    std::equal(response.pinnedTiles.begin(), response.pinnedTiles.end(), lastPinned_.begin(),
                               [](const QVariant& a, const QVariant& b) { return sameIdentifier(a, b); });
  if (same) {
    runComponentQuery(reason);
    return;
  }
  haveResponse_ = true;
  lastTree_ = response.tagTree;
  lastPinned_ = response.pinnedTiles;
  rootCloud_->setTags(lastTree_.topLevel());
  selectNames(rootCloud_, levelOf(state_->tagClouds, 0));
  updateTiles(reason);
  if (reason == BrowserUpdateReason::Initial) {
    emit tilesScrollPositionChanged();
    tilesScrollWritable_ = true;
  }
}

void QComponentBrowserModel::updateTiles(BrowserUpdateReason reason) {
  const TagIdentifiers chosen = rootCloud_->identifiersOf(rootCloud_->selectionModel()->selection());
  const IdentifierIndex chosenIndex(chosen);
  std::vector<Tag> tiles;
  for (const Tag& category : lastTree_.topLevel()) {
    if (!chosen.empty() && !chosenIndex.contains(category.identifier)) continue;
    const TagTree::Children& children = lastTree_.children(category.identifier);
    tiles.insert(tiles.end(), children.begin(), children.end());
  }
  std::sort(tiles.begin(), tiles.end(), [](const Tag& a, const Tag& b) { return a.name < b.name; });
  std::vector<Tag> pinned;
  std::vector<Tag> unpinned;
  for (const Tag& tile : tiles) {
    const bool isPinned = std::any_of(lastPinned_.begin(), lastPinned_.end(),
                                      [&](const QVariant& id) { return sameIdentifier(id, tile.identifier); });
    (isPinned ? pinned : unpinned).push_back(tile);
  }
  const std::vector<QString> names = levelOf(state_->tagClouds, 1);
  pinnedCloud_->setTags(pinned);
  selectNames(pinnedCloud_, names);
  unpinnedCloud_->setTags(unpinned);
  selectNames(unpinnedCloud_, names);
  runComponentQuery(reason);
}

void QComponentBrowserModel::sortComponentResults(std::vector<QueryResult>& results) {
  std::sort(results.begin(), results.end(),
            [](const QueryResult& a, const QueryResult& b) { return a.name.compare(b.name, Qt::CaseInsensitive) < 0; });
  const auto init = std::find_if(results.begin(), results.end(),
                                 [](const QueryResult& r) { return r.name == QLatin1String("INIT") && !r.userSaved; });
  if (init != results.end()) std::rotate(results.begin(), init, init + 1);
}

void QComponentBrowserModel::runComponentQuery(BrowserUpdateReason reason) {
  TagIdentifiers tiles = pinnedCloud_->identifiersOf(pinnedCloud_->selectionModel()->selection());
  const TagIdentifiers unpinned = unpinnedCloud_->identifiersOf(unpinnedCloud_->selectionModel()->selection());
  tiles.insert(tiles.end(), unpinned.begin(), unpinned.end());
  if (tiles.empty() || !backend_.runQuery) {
    results_.setResults({}, reason);
    return;
  }
  const ComponentQuery query{state_->searchText, state_->filterByUserSaved, tiles.front()};
  backend_.runQuery(query, guard_.wrap([this, reason](const std::vector<QueryResult>& answer) {
    std::vector<QueryResult> sorted = answer;
    sortComponentResults(sorted);
    results_.setResults(std::move(sorted), reason);
  }));
}

void QComponentBrowserModel::toggleResultsListVisible() {
  state_->resultListVisible = !state_->resultListVisible;
  emit resultsListVisibleChanged();
}

int QComponentBrowserModel::getComponentId(const QString& name) const {
  return backend_.componentIdForName ? backend_.componentIdForName(name.toStdString()) : 0;
}

QComponentPresetLoadData QComponentBrowserModel::toPresetDragData(const QModelIndex& index) const {
  if (!dragData_) return {};
  return dragData_(results_.identifierAt(index));
}

void QComponentBrowserModel::loadPreset(const QModelIndex& index) {
  emit loadPresetWithIdentifier(results_.identifierAt(index));
}

void QComponentBrowserModel::pinTile(const QString& name, bool pinned) { emit tilePinned(name.toStdString(), pinned); }

}  // namespace vl::ampora::qt
