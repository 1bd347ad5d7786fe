#pragma once

// The list of query results and its surroundings, used by the rack and the
// component preset browsers:
// - QBrowserResultListViewModel: the rows of the last query with their
//   selection, the current result, the scroll position, the per-row
//   user-space colours and the drag-and-drop reordering of a user space's
//   custom order. Selection, current result and scroll position live in the
//   browser's user state (ResultListUserState), so they survive a refill and
//   a restart of the editor;
// - QBrowserResultsSortOptionsViewModel: the sort orders the rack browser
//   offers ("Custom" only while exactly one user space is selected);
// - QBrowserContextMenuViewModel and QBrowserContextMenuItem: the result
//   list's right-click menu, a check list of user spaces and a few commands.
// Threads: the user-interface thread only. When the user state is shared
// with the host's state thread, the models are given its mutex and touch the
// state only under it (never while emitting).

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <mutex>
#include <vector>

#include "ui/browser/browser_types.h"
#include "ui/browser/list_model_helpers.h"
#include "ui/browser/state/browser_state.h"
#include "ui/browser/user_spaces_view_model.h"

namespace vl::ampora::qt {

using browser_state::ResultListUserState;

class QBrowserContextMenuItem {
  Q_GADGET
  Q_PROPERTY(QString text READ text)
  Q_PROPERTY(bool enabled READ enabled)

 public:
  using Action = std::function<void()>;
  using EnabledPredicate = std::function<bool(const std::vector<QueryResult>&)>;

  QBrowserContextMenuItem() = default;
  QBrowserContextMenuItem(QString text, Action action, EnabledPredicate enabledPredicate)
      : text_(std::move(text)), action_(std::move(action)), enabledPredicate_(std::move(enabledPredicate)) {}

  QString text() const { return text_; }
  bool enabled() const { return enabled_; }
  // Calls the action when there is one; does not look at `enabled` (the view
  // disables the entry).
  Q_INVOKABLE void triggerAction() const {
    if (action_) action_();
  }

  // Entries without a predicate keep their flag.
  void updateEnabled(const std::vector<QueryResult>& selected) {
    if (enabledPredicate_) enabled_ = enabledPredicate_(selected);
  }

 private:
  QString text_;
  Action action_;
  EnabledPredicate enabledPredicate_;
  bool enabled_ = true;
};

class QBrowserContextMenuViewModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(vl::ampora::qt::QBrowserUserSpacesViewModel* userSpacesViewModel READ userSpacesViewModel CONSTANT)
  Q_PROPERTY(QVariantList otherItems READ otherItems NOTIFY otherItemsChanged)

 public:
  explicit QBrowserContextMenuViewModel(QObject* parent = nullptr);

  QBrowserUserSpacesViewModel* userSpacesViewModel() const { return userSpaces_; }
  QVariantList otherItems() const;
  const std::vector<QBrowserContextMenuItem>& items() const { return items_; }

  void setOtherItems(std::vector<QBrowserContextMenuItem> items);
  // Ticks the user spaces the selected results share and updates the
  // entries' enabled flags.
  void updateForSelection(const std::vector<QueryResult>& selected);

 signals:
  void userSpaceSelectionEdited(const QBrowserUserSpacesViewModel::SelectionState& selected,
                                const QBrowserUserSpacesViewModel::SelectionState& deselected);
  void otherItemsChanged();

 private:
  std::vector<QBrowserContextMenuItem> items_;
  QBrowserUserSpacesViewModel* userSpaces_;
};

class QBrowserResultsSortOptionsViewModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int sortIndex READ sortIndex NOTIFY sortTypeChanged)
  Q_PROPERTY(bool orderVisible READ orderVisible NOTIFY orderVisibleChanged)

 public:
  struct SortOption {
    ResultSortType type;
    QString name;
  };

  // The sort type is the rack browser state's, read and written in place
  // (under stateMutex when one is given).
  explicit QBrowserResultsSortOptionsViewModel(int32_t* sortType, QObject* parent = nullptr,
                                               std::mutex* stateMutex = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int sortIndex() const;
  bool orderVisible() const { return sortType() == static_cast<int32_t>(ResultSortType::Custom); }
  const std::vector<SortOption>& options() const { return options_; }
  int32_t lastNonCustomSortType() const { return lastNonCustom_; }

  // The user chose the option at the row (rows outside the list are ignored).
  Q_INVOKABLE void sortIndexChanged(int row);

 public slots:
  void singleUserSpaceSelected(bool single);

 signals:
  void sortTypeChanged();
  void orderVisibleChanged();

 private:
  int32_t sortType() const;
  void setSortType(int32_t type);
  void buildOptions(bool withCustom);

  std::vector<SortOption> options_;
  int32_t* sortType_;
  std::mutex* stateMutex_;
  int32_t lastNonCustom_ = 0;
};

class QBrowserResultListViewModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(double scrollPosition READ scrollPosition WRITE setScrollPosition NOTIFY scrollPositionChanged)
  Q_PROPERTY(vl::ampora::qt::QBrowserSelectionModel* selectionModel READ selectionModel CONSTANT)
  Q_PROPERTY(vl::ampora::qt::QBrowserContextMenuViewModel* contextMenuViewModel READ contextMenuViewModel CONSTANT)

 public:
  enum BrowserListModelRoles { OrderRole = Qt::UserRole + 1, NameRole, UserSpacesRole, UserSavedRole };
  Q_ENUM(BrowserListModelRoles)

  explicit QBrowserResultListViewModel(ResultListUserState* state, QObject* parent = nullptr,
                                       std::mutex* stateMutex = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  double scrollPosition() const;
  // Stores the view's offset; emits nothing.
  void setScrollPosition(double position);
  QBrowserSelectionModel* selectionModel() const { return selectionModel_; }
  QBrowserContextMenuViewModel* contextMenuViewModel() const { return contextMenu_; }
  const std::vector<QueryResult>& results() const { return results_; }

  void setResults(std::vector<QueryResult> results, BrowserUpdateReason reason);
  // Takes effect at the next setResults.
  void setUserSpaces(std::vector<BrowserUserSpace> userSpaces) { userSpaces_ = std::move(userSpaces); }
  QueryResult::Identifier identifierAt(const QModelIndex& index) const;
  std::vector<QueryResult> selectedQueryResults() const;
  void setCurrentResult(const QueryResult::Identifier& identifier);
  // 1: fall back to the first row, 2: to the last row, other: none.
  void selectNextResult(int32_t fallback);
  void moveSelectedResults(const UserSpace::Identifier& userSpace, const QModelIndex& drop,
                           const QueryResultIdentifiers& order);
  // The context-menu entry that deletes the selected user-saved presets:
  // enabled while one is selected; its action hands their identifiers (in
  // the selection's order) to onDelete, and does nothing for a selection of
  // factory presets only.
  QBrowserContextMenuItem deleteUserPresetsItem(QString text,
                                                std::function<void(const QueryResultIdentifiers&)> onDelete) const;

 signals:
  void userSpacesChanged(const QueryResultIdentifiers& results, const UserSpaceIdentifiers& selected,
                         const UserSpaceIdentifiers& deselected);
  void scrollPositionChanged();
  void currentItemPositionChanged();
  void reorderPresets(const QueryResultIdentifiers& order, const UserSpace::Identifier& userSpace);

 private:
  template <typename F>
  auto withState(F f) const {
    browser_state::StateLock lock(stateMutex_);
    return f(*state_);
  }
  void storeSelection();
  void updateContextMenu();
  void makeCurrent(int row);

  QBrowserSelectionModel* selectionModel_;
  QBrowserContextMenuViewModel* contextMenu_;
  std::vector<QueryResult> results_;
  std::vector<std::vector<unsigned>> userSpacePositions_;
  ResultListUserState* state_;
  std::mutex* stateMutex_;
  std::vector<BrowserUserSpace> userSpaces_;
};

}  // namespace vl::ampora::qt

Q_DECLARE_METATYPE(vl::ampora::qt::QBrowserContextMenuItem)
