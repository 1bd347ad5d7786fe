#pragma once

// QRackBrowserModel: the rack preset browser. It joins the search field, the
// saved-only switch, the user-space filter, the tag filter stack and the
// sort options into one rack preset query, sends it through the rack
// backend and hands the answer to the result list. It carries the user's
// preset actions on the results (load, delete from disk, show on disk,
// reorder within a user space) out as signals. Every choice is written into
// the rack part of the browser's user state at once.
// Threads: the user-interface thread only.

#include <QModelIndex>
#include <QObject>

#include <functional>
#include <vector>

#include "ui/browser/browser_types.h"
#include "ui/browser/callback_guard.h"
#include "ui/browser/filter_stack_view_model.h"
#include "ui/browser/result_list_view_model.h"
#include "ui/browser/state/browser_state.h"
#include "ui/browser/string_edit.h"
#include "ui/browser/user_spaces_view_model.h"

namespace vl::ampora::qt {

// Lists every preset of one user space in its custom order, whatever the
// other filters say.
using UserSpaceOrderQuery = std::function<void(const UserSpace::Identifier&, Callback<std::vector<QueryResult>>)>;

class QRackBrowserModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(vl::ampora::qt::UserEditableString* searchText READ searchText CONSTANT)
  Q_PROPERTY(vl::ampora::qt::UserEditableBool* filterByUserSaved READ filterByUserSaved CONSTANT)
  Q_PROPERTY(vl::ampora::qt::QBrowserUserSpacesViewModel* userSpaceFilter READ userSpaceFilter CONSTANT)
  Q_PROPERTY(vl::ampora::qt::QBrowserFilterStackViewModel* filterStack READ filterStack CONSTANT)
  Q_PROPERTY(vl::ampora::qt::QBrowserResultsSortOptionsViewModel* resultsSortOptions READ resultsSortOptions CONSTANT)
  Q_PROPERTY(vl::ampora::qt::QBrowserResultListViewModel* results READ results CONSTANT)

 public:
  QRackBrowserModel(browser_state::RackUserState* state, RackBackend backend, UserSpaceOrderQuery customOrder,
                    QObject* parent = nullptr);

  UserEditableString* searchText() const { return searchText_; }
  UserEditableBool* filterByUserSaved() const { return filterByUserSaved_; }
  QBrowserUserSpacesViewModel* userSpaceFilter() const { return userSpaceFilter_; }
  QBrowserFilterStackViewModel* filterStack() const { return filterStack_; }
  QBrowserResultsSortOptionsViewModel* resultsSortOptions() { return &sortOptions_; }
  QBrowserResultListViewModel* results() { return &results_; }
  const std::vector<BrowserUserSpace>& userSpaces() const { return userSpaces_; }

  void setUserSpaces(const std::vector<BrowserUserSpace>& userSpaces);
  void runRackQuery(BrowserUpdateReason reason, const QueryResult::Identifier& presetToSelect);

  Q_INVOKABLE void loadPreset(const QModelIndex& index);
  Q_INVOKABLE void selectedResultsMoved(const QModelIndex& drop);

 signals:
  void loadPresetWithIdentifier(const vl::ampora::qt::QueryResult::Identifier& identifier);
  void deletePresetsFromDisk(const vl::ampora::qt::QueryResultIdentifiers& identifiers);
  void showPresetOnDisk(const vl::ampora::qt::QueryResult::Identifier& identifier);

 private:
  void updateTagTree();

  UserEditableString* searchText_;
  UserEditableBool* filterByUserSaved_;
  QBrowserUserSpacesViewModel* userSpaceFilter_;
  QBrowserFilterStackViewModel* filterStack_;
  QBrowserResultListViewModel results_;
  QBrowserResultsSortOptionsViewModel sortOptions_;
  browser_state::RackUserState* state_;
  RackBackend backend_;
  UserSpaceOrderQuery customOrder_;
  std::vector<BrowserUserSpace> userSpaces_;
  CallbackGuard guard_;
};

}  // namespace vl::ampora::qt
