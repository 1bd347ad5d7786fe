#pragma once

// QComponentBrowserModel: the component preset browser. The user picks
// component categories in a root-level cloud, then one tile (a component)
// among the tiles of the chosen categories; pinned tiles have a cloud of
// their own. The presets of the chosen tile are listed by name with the
// factory "INIT" preset first. Loading, deleting user presets and pinning
// leave as signals; every choice is written into the component part of the
// browser's user state at once.
// Threads: the user-interface thread only.

#include <QModelIndex>
#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "ui/browser/browser_types.h"
#include "ui/browser/callback_guard.h"
#include "ui/browser/component_preset_load_data.h"
#include "ui/browser/filter_stack_view_model.h"
#include "ui/browser/result_list_view_model.h"
#include "ui/browser/state/browser_state.h"
#include "ui/browser/string_edit.h"

namespace vl::ampora::qt {

class QComponentBrowserModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(vl::ampora::qt::UserEditableString* searchText READ searchText CONSTANT)
  Q_PROPERTY(vl::ampora::qt::UserEditableBool* filterByUserSaved READ filterByUserSaved CONSTANT)
  Q_PROPERTY(vl::ampora::qt::QBrowserTagCloudViewModel* rootLevelTagCloud READ rootLevelTagCloud CONSTANT)
  Q_PROPERTY(vl::ampora::qt::QBrowserTagCloudViewModel* pinnedTiles READ pinnedTiles CONSTANT)
  Q_PROPERTY(vl::ampora::qt::QBrowserTagCloudViewModel* unpinnedTiles READ unpinnedTiles CONSTANT)
  Q_PROPERTY(vl::ampora::qt::QBrowserResultListViewModel* results READ results CONSTANT)
  Q_PROPERTY(double tilesScrollPosition READ tilesScrollPosition WRITE setTilesScrollPosition NOTIFY
                 tilesScrollPositionChanged)
  Q_PROPERTY(bool resultsListVisible READ resultsListVisible NOTIFY resultsListVisibleChanged)

 public:
  using DragDataProvider = std::function<QComponentPresetLoadData(const QueryResult::Identifier&)>;

  QComponentBrowserModel(browser_state::ComponentUserState* state, ComponentBackend backend, QObject* parent = nullptr);

  UserEditableString* searchText() const { return searchText_; }
  UserEditableBool* filterByUserSaved() const { return filterByUserSaved_; }
  QBrowserTagCloudViewModel* rootLevelTagCloud() const { return rootCloud_; }
  QBrowserTagCloudViewModel* pinnedTiles() const { return pinnedCloud_; }
  QBrowserTagCloudViewModel* unpinnedTiles() const { return unpinnedCloud_; }
  QBrowserResultListViewModel* results() { return &results_; }
  double tilesScrollPosition() const { return state_->tilesScrollPosition; }
  // Stored only once the first initial answer was applied; emits nothing.
  void setTilesScrollPosition(double position);
  bool resultsListVisible() const { return state_->resultListVisible; }

  void applyComponentResponse(const ComponentResponse& response, BrowserUpdateReason reason);
  void setDragDataProvider(DragDataProvider provider) { dragData_ = std::move(provider); }

  Q_INVOKABLE void toggleResultsListVisible();
  Q_INVOKABLE int getComponentId(const QString& name) const;
  Q_INVOKABLE vl::ampora::qt::QComponentPresetLoadData toPresetDragData(const QModelIndex& index) const;
  Q_INVOKABLE void loadPreset(const QModelIndex& index);
  Q_INVOKABLE void pinTile(const QString& name, bool pinned);

  // Sorts by name ignoring case, then moves the first factory preset named
  // exactly "INIT" to the front.
  static void sortComponentResults(std::vector<QueryResult>& results);

 signals:
  void loadPresetWithIdentifier(const vl::ampora::qt::QueryResult::Identifier& identifier);
  void deletePresetFromDisk(const vl::ampora::qt::QueryResultIdentifiers& identifiers);
  void filterChanged(const vl::ampora::qt::Tag::Identifier& identifier);
  void tilePinned(const std::string& name, bool pinned);
  void tilesScrollPositionChanged();
  void resultsListVisibleChanged();

 private:
  void requestOwnTopLevel();
  void updateTiles(BrowserUpdateReason reason);
  void runComponentQuery(BrowserUpdateReason reason);
  // A user edit of one tile cloud: a selection there clears the other's.
  void tileCloudEdited(QBrowserTagCloudViewModel* other, const QModelIndexList& selected);
  void storeTileSelection();
  static void selectNames(QBrowserTagCloudViewModel* cloud, const std::vector<QString>& names);

  UserEditableString* searchText_;
  UserEditableBool* filterByUserSaved_;
  QBrowserTagCloudViewModel* rootCloud_;
  QBrowserTagCloudViewModel* pinnedCloud_;
  QBrowserTagCloudViewModel* unpinnedCloud_;
  QBrowserResultListViewModel results_;
  DragDataProvider dragData_;
  TagTree lastTree_;
  std::set<Tag::Identifier, VariantLess> lastPinned_;
  bool haveResponse_ = false;
  browser_state::ComponentUserState* state_;
  ComponentBackend backend_;
  bool tilesScrollWritable_ = false;
  CallbackGuard guard_;
};

}  // namespace vl::ampora::qt
