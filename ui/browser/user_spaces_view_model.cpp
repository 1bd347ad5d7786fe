#include "ui/browser/user_spaces_view_model.h"

namespace vl::ampora::qt {

QBrowserUserSpacesViewModel::QBrowserUserSpacesViewModel(QObject* parent) : QObject(parent) {
  registerBrowserMetaTypes();
  list_model_helpers::ListModel::Functions functions;
  functions.rowCount = [this](const QModelIndex&) { return static_cast<int>(userSpaces_.size()); };
  functions.data = [this](const QModelIndex& index, int role) {
    if (list_model_helpers::isPresentationRole(role)) return QVariant();
    return QVariant::fromValue(userSpaces_[static_cast<size_t>(index.row())]);
  };
  listModel_ = new list_model_helpers::ListModel(std::move(functions), this);
  QBrowserSelectionModel* selection = listModel_->browserSelectionModel();
  connect(selection, &QBrowserSelectionModel::selectionEdited, this,
          [this](const QModelIndexList& rows) { emit selectionEdited(identifiersOf(rows)); });
  connect(selection, &QBrowserSelectionModel::selectionEditedDetails, this,
          [this](const QItemSelection& selected, const QItemSelection& deselected) {
            emit selectionEditedDetails(identifiersOf(selected.indexes()), identifiersOf(deselected.indexes()));
          });
}

QBrowserUserSpacesViewModel::SelectionState QBrowserUserSpacesViewModel::identifiersOf(
    const QModelIndexList& indexes) const {
  SelectionState ids;
  ids.reserve(static_cast<size_t>(indexes.size()));
  for (const QModelIndex& index : indexes)
    if (index.row() >= 0 && static_cast<size_t>(index.row()) < userSpaces_.size())
      ids.push_back(userSpaces_[static_cast<size_t>(index.row())].identifier);
  return ids;
}

void QBrowserUserSpacesViewModel::setUserSpaces(const std::vector<BrowserUserSpace>& userSpaces,
                                                const SelectionState& selection) {
  if (userSpaces != userSpaces_) {
    listModel_->beginReset();
    userSpaces_ = userSpaces;
    listModel_->endReset();
    emit listModel_->modelChanged();
  }
  setSelection(selection);
}

void QBrowserUserSpacesViewModel::setSelection(const SelectionState& selection) {
  std::vector<int> rows;
  for (const UserSpace::Identifier& id : selection) {
    for (size_t row = 0; row < userSpaces_.size(); ++row) {
      if (sameIdentifier(userSpaces_[row].identifier, id)) {
        rows.push_back(static_cast<int>(row));
        break;
      }
    }
  }
  selectRowsSilently(listModel_->browserSelectionModel(), rows);
}

}  // namespace vl::ampora::qt
