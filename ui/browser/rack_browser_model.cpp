#include "ui/browser/rack_browser_model.h"

#include <QCoreApplication>

namespace vl::ampora::qt {

QRackBrowserModel::QRackBrowserModel(browser_state::RackUserState* state, RackBackend backend,
                                     UserSpaceOrderQuery customOrder, QObject* parent)
    : QObject(parent),
      searchText_(new UserEditableString(this)),
      filterByUserSaved_(new UserEditableBool(this)),
      userSpaceFilter_(new QBrowserUserSpacesViewModel(this)),
      filterStack_(new QBrowserFilterStackViewModel(&state->filterStack, this)),
      results_(&state->resultList, this),
      sortOptions_(&state->sortType, this),
      state_(state),
      backend_(std::move(backend)),
      customOrder_(std::move(customOrder)) {
  registerBrowserMetaTypes();
  sortOptions_.singleUserSpaceSelected(state_->userSpaces.size() == 1);

  connect(searchText_, &UserEditableString::valueEdited, this, [this](const QString& text) {
    state_->searchText = text;
    updateTagTree();
  });
  connect(filterByUserSaved_, &UserEditableBool::valueEdited, this, [this](bool value) {
    state_->filterByUserSaved = value;
    filterByUserSaved_->setValue(value);
    updateTagTree();
  });
  connect(userSpaceFilter_, &QBrowserUserSpacesViewModel::selectionEdited, this,
          [this](const QBrowserUserSpacesViewModel::SelectionState& selected) {
            state_->userSpaces = selected;
            updateTagTree();
            sortOptions_.singleUserSpaceSelected(state_->userSpaces.size() == 1);
          });
  connect(filterStack_, &QBrowserFilterStackViewModel::filterChanged, this,
          [this] { runRackQuery(BrowserUpdateReason::UserChange, QVariant()); });
  connect(&sortOptions_, &QBrowserResultsSortOptionsViewModel::sortTypeChanged, this,
          [this] { runRackQuery(BrowserUpdateReason::UserChange, QVariant()); });

  searchText_->setValue(state_->searchText);
  filterByUserSaved_->setValue(state_->filterByUserSaved);

  std::vector<QBrowserContextMenuItem> items;
  items.push_back(
      results_.deleteUserPresetsItem(QCoreApplication::translate("vl::ampora::qt::QRackBrowserModel", "Delete Preset"),
                                     [this](const QueryResultIdentifiers& ids) { emit deletePresetsFromDisk(ids); }));
  items.emplace_back(
      QCoreApplication::translate("QObject", "Show in Explorer"),
      [this] { emit showPresetOnDisk(results_.identifierAt(results_.selectionModel()->currentIndex())); },
      [](const std::vector<QueryResult>& selected) { return !selected.empty(); });
  results_.contextMenuViewModel()->setOtherItems(std::move(items));
}

void QRackBrowserModel::updateTagTree() {
  if (!backend_.requestTagTree) return;
  const OraTopLevelFilter filter{state_->searchText, state_->filterByUserSaved, state_->userSpaces};
  backend_.requestTagTree(filter, guard_.wrap([this](const TagTree& tree) {
    filterStack_->setTagTree(tree);
    runRackQuery(BrowserUpdateReason::UserChange, QVariant());
  }));
}

void QRackBrowserModel::runRackQuery(BrowserUpdateReason reason, const QueryResult::Identifier& presetToSelect) {
  if (!backend_.runQuery) return;
  OraQuery query;
  query.searchText = state_->searchText;
  query.userSavedOnly = state_->filterByUserSaved;
  query.userSpaces = state_->userSpaces;
  query.tagGroups = filterStack_->tagGroups();
  query.sortType = state_->sortType;
  backend_.runQuery(query, guard_.wrap([this, reason, presetToSelect](const std::vector<QueryResult>& answer) {
    results_.setResults(answer, reason);
    if (presetToSelect.isValid()) results_.setCurrentResult(presetToSelect);
  }));
}

void QRackBrowserModel::setUserSpaces(const std::vector<BrowserUserSpace>& userSpaces) {
  userSpaces_ = userSpaces;
  userSpaceFilter_->setUserSpaces(userSpaces_, state_->userSpaces);
  results_.setUserSpaces(userSpaces_);
  results_.contextMenuViewModel()->userSpacesViewModel()->setUserSpaces(userSpaces_, {});
}

void QRackBrowserModel::loadPreset(const QModelIndex& index) {
  emit loadPresetWithIdentifier(results_.identifierAt(index));
}

void QRackBrowserModel::selectedResultsMoved(const QModelIndex& drop) {
  // Without a selected user space there is no custom order to change.
  if (state_->userSpaces.empty() || !customOrder_) return;
  const UserSpace::Identifier space = state_->userSpaces.front();
  const QPersistentModelIndex dropRow(drop);
  customOrder_(space, guard_.wrap([this, space, dropRow](const std::vector<QueryResult>& all) {
    QueryResultIdentifiers order;
    order.reserve(all.size());
    for (const QueryResult& result : all) order.push_back(result.identifier);
    results_.moveSelectedResults(space, dropRow, order);
    runRackQuery(BrowserUpdateReason::UserChange, QVariant());
  }));
}

}  // namespace vl::ampora::qt
