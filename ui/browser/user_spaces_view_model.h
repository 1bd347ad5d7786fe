#pragma once

// QBrowserUserSpacesViewModel: the user's colour-coded collections of rack
// presets as a list with a selection. The rack browser shows it as the row of
// filter buttons, the result list's context menu as its check list. User
// edits of the selection are reported as lists of user-space identifiers;
// the owner sets the list and the selection without such reports.
// Threads: the user-interface thread only.

#include <QObject>

#include <vector>

#include "ui/browser/browser_types.h"
#include "ui/browser/list_model_helpers.h"

namespace vl::ampora::qt {

class QBrowserUserSpacesViewModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QAbstractItemModel* userSpaces READ userSpaces CONSTANT)
  Q_PROPERTY(QItemSelectionModel* selectionModel READ selectionModel CONSTANT)

 public:
  using SelectionState = std::vector<UserSpace::Identifier>;

  explicit QBrowserUserSpacesViewModel(QObject* parent = nullptr);

  QAbstractItemModel* userSpaces() const { return listModel_; }
  QItemSelectionModel* selectionModel() const { return listModel_->selectionModel(); }
  QBrowserSelectionModel* browserSelectionModel() const { return listModel_->browserSelectionModel(); }
  const std::vector<BrowserUserSpace>& userSpaceList() const { return userSpaces_; }

  // Replaces the list (resetting the model only when it differs), then
  // applies the selection without edit signals.
  void setUserSpaces(const std::vector<BrowserUserSpace>& userSpaces, const SelectionState& selection);
  // Selects the rows of the known identifiers, without edit signals.
  void setSelection(const SelectionState& selection);

 signals:
  void selectionEdited(const QBrowserUserSpacesViewModel::SelectionState& selected);
  void selectionEditedDetails(const QBrowserUserSpacesViewModel::SelectionState& selected,
                              const QBrowserUserSpacesViewModel::SelectionState& deselected);

 private:
  SelectionState identifiersOf(const QModelIndexList& indexes) const;

  std::vector<BrowserUserSpace> userSpaces_;
  list_model_helpers::ListModel* listModel_;
};

}  // namespace vl::ampora::qt
