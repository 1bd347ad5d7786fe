#pragma once

// The rack browser's tag filters:
// - QBrowserFilterStackViewModel: one accordion per top-level tag of the
//   tag tree, in the category order (listed categories first, in the filter
//   order, the rest by name); the open accordions and the picks of each live
//   in the user state (FilterStackUserState); `tagGroups` gives the query one
//   group of tag identifiers per accordion;
// - QBrowserAccordionViewModel: a cascade of tag clouds; the first shows the
//   tags below the accordion's category, each further one the tags below
//   those selected in the cloud above it;
// - QBrowserTagCloudViewModel: one cloud, a list of tags with a selection
//   (the accordions show tags of equal name once; the component browser and
//   the info panel use one row per tag and `setTags`).
// Selections the models set themselves are made with the selection models'
// edit signals suppressed: only the user's own clicks lead to
// selectionEdited, tagEdited and filterChanged. Picks are stored by name, so
// a saved selection applies to whatever tree is shown later.
// Threads: the user-interface thread only; the user state is touched under
// the state mutex when one is given (never while emitting).

#include <QItemSelectionModel>
#include <QObject>
#include <QString>

#include <mutex>
#include <vector>

#include "ui/browser/browser_types.h"
#include "ui/browser/list_model_helpers.h"
#include "ui/browser/state/browser_state.h"

namespace vl::ampora::qt {

using browser_state::FilterStackUserState;

class QBrowserTagCloudViewModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QAbstractItemModel* tags READ tags CONSTANT)
  Q_PROPERTY(QItemSelectionModel* selectionModel READ selectionModel CONSTANT)

 public:
  struct CloudTag {
    TagIdentifiers identifiers;
    QString name;
  };

  explicit QBrowserTagCloudViewModel(std::vector<CloudTag> tags, QObject* parent = nullptr);
  explicit QBrowserTagCloudViewModel(QObject* parent = nullptr);

  QAbstractItemModel* tags() const { return model_; }
  QItemSelectionModel* selectionModel() const { return model_->selectionModel(); }
  QBrowserSelectionModel* browserSelectionModel() const { return model_->browserSelectionModel(); }
  const std::vector<CloudTag>& cloudTags() const { return tags_; }

  // Replaces the rows with one row per tag, keeping rows (and their
  // selection) whose names did not change.
  void setTags(const std::vector<Tag>& tags);
  // The names of the selected rows, in the order the selection lists them.
  std::vector<QString> selectedTagNames() const;
  // The identifiers of every row of the selection, in its order.
  TagIdentifiers identifiersOf(const QItemSelection& selection) const;
  // One row per distinct name (exact text), with the identifiers of all tags
  // of that name in the order met; rows sorted by name (UTF-16 code units).
  static std::vector<CloudTag> groupTagsByName(const std::vector<Tag>& tags);

 signals:
  void tagEdited(const TagIdentifiers& selected, const TagIdentifiers& deselected);

 private:
  void insertRows(size_t at, std::vector<CloudTag>::const_iterator first, std::vector<CloudTag>::const_iterator last);
  void removeRows(size_t first, size_t last);

  std::vector<CloudTag> tags_;
  list_model_helpers::ListModel* model_;
};

class QBrowserAccordionViewModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString name READ name NOTIFY nameChanged)
  Q_PROPERTY(QAbstractItemModel* tagClouds READ tagClouds CONSTANT)

 public:
  explicit QBrowserAccordionViewModel(QObject* parent = nullptr);
  ~QBrowserAccordionViewModel() override;

  QString name() const { return name_; }
  const Tag::Identifier& identifier() const { return identifier_; }
  QAbstractItemModel* tagClouds() const { return clouds_.model.data(); }
  const std::vector<QBrowserTagCloudViewModel*>& clouds() const { return *clouds_.items; }
  const browser_state::SelectionState& state() const { return state_; }

  // Gives the accordion its top-level tag and tree and builds its clouds from
  // level 0 with the starting state (always, whatever the state).
  void setTag(const Tag& tag, const TagTree& tree, const browser_state::SelectionState& start);
  // Replaces the clouds from the level on by clouds for the state; nothing
  // when the state equals the current one.
  void rebuildClouds(unsigned level, const browser_state::SelectionState& state);
  // The identifiers selected in the deepest cloud that has a selection.
  TagIdentifiers selectedTagIdentifiers() const;
  // Selects the first row named text in the cloud at level through the
  // selection model's ordinary select (a user edit); false when there is no
  // such cloud or row.
  bool selectTag(int level, const QString& text, QItemSelectionModel::SelectionFlags flags);

 signals:
  void nameChanged();
  void selectionEdited(const browser_state::SelectionState& state);
  void selectionEditedDetails(const TagIdentifiers& selected, const TagIdentifiers& deselected);

 private:
  void buildClouds(unsigned level, const browser_state::SelectionState& state);
  void cloudEdited(unsigned level);

  Tag::Identifier identifier_;
  QString name_;
  TagTree tree_;
  browser_state::SelectionState state_;
  list_model_helpers::ListModelWithItems<QBrowserTagCloudViewModel*> clouds_;
};

class QBrowserFilterStackViewModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QAbstractItemModel* accordions READ accordions NOTIFY accordionsChanged)

 public:
  explicit QBrowserFilterStackViewModel(FilterStackUserState* state, QObject* parent = nullptr,
                                        std::mutex* stateMutex = nullptr);
  ~QBrowserFilterStackViewModel() override;

  QAbstractItemModel* accordions() const { return accordions_.model.data(); }
  list_model_helpers::ListModel* accordionListModel() const { return accordions_.model.data(); }
  const std::vector<QBrowserAccordionViewModel*>& accordionList() const { return *accordions_.items; }

  // Takes effect at the next rebuild.
  void setFilterOrder(std::vector<Tag::Identifier> order) { filterOrder_ = std::move(order); }
  // Rebuilds every accordion from the user state, unless the tree equals the
  // one last applied.
  void setTagTree(const TagTree& tree);
  // One group per accordion, in display order.
  std::vector<TagIdentifiers> tagGroups() const;
  // The first accordion named text; null when none is.
  QBrowserAccordionViewModel* findAccordion(const QString& text) const;

  // The category order: listed identifiers first, in the order's order, then
  // the rest by name (UTF-16 code units).
  static std::vector<Tag> sortedTopLevel(const std::vector<Tag>& tags, const std::vector<Tag::Identifier>& order);

 signals:
  void filterChanged();
  void accordionsChanged();

 private:
  void deleteAccordions(list_model_helpers::ListModelWithItems<QBrowserAccordionViewModel*>& holder);

  list_model_helpers::ListModelWithItems<QBrowserAccordionViewModel*> accordions_;
  TagTree tree_;
  std::vector<Tag> topLevel_;
  std::vector<Tag::Identifier> filterOrder_;
  FilterStackUserState* state_;
  std::mutex* stateMutex_;
};

}  // namespace vl::ampora::qt
