#pragma once

// `TagSummaryProxyListModel`: a flat list of the tags that are selected in
// several tag lists at once (one source per tag cloud of a filter
// accordion). Each source is a selection model over a tag list; the
// summary holds one row per selected tag, ordered by the source's position
// in `models` and, within one source, by ascending row. A closed accordion
// shows these rows as pills; `deselect` takes a pill's tag out of its
// source's selection, and the summary follows that selection change.
//
// The names come from the sources' role named by `tagNameRoleIdentifier`
// (resolved once, against the first source that has an item model; a name
// that no role carries means the display role). Until the role is known
// the summary stays empty; setting the identifier fills it from every
// source already appended.
//
// Sources are not owned. A source destroyed while in the summary takes its
// rows with it (one removal); a null source or one appended twice is
// ignored with a warning.
// Thread: the user-interface thread.

#include <optional>
#include <vector>

#include <QAbstractListModel>
#include <QByteArray>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QQmlListProperty>
#include <QString>
#include <QVector>

namespace trovabrowser {

class TagSelectionModelSignalDecorator;

// One row of the summary.
struct TagSummaryEntry {
  QItemSelectionModel* source = nullptr;  // not owned; compared only
  QString name;
  int row = 0;  // the tag's row in the source's item model
};

class TagSummaryProxyListModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(QQmlListProperty<QItemSelectionModel> models READ models CONSTANT)
  Q_PROPERTY(QByteArray tagNameRoleIdentifier READ tagNameRoleIdentifier WRITE setTagNameRoleIdentifier)

 public:
  static constexpr int kNameRole = Qt::UserRole;  // 256, "name"

  explicit TagSummaryProxyListModel(QObject* parent = nullptr);
  ~TagSummaryProxyListModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QHash<int, QByteArray> roleNames() const override;

  QQmlListProperty<QItemSelectionModel> models();
  QByteArray tagNameRoleIdentifier() const { return tagNameRoleIdentifier_; }
  void setTagNameRoleIdentifier(const QByteArray& identifier);

  // The list operations of `models`, also for native callers.
  void appendModel(QItemSelectionModel* selectionModel);
  int modelCount() const;
  QItemSelectionModel* modelAt(int index) const;
  void clearModels();

  const std::vector<TagSummaryEntry>& entries() const { return entries_; }
  std::optional<int> tagNameRole() const { return tagNameRole_; }

  // Takes the tag of summary row `index` out of its source's selection;
  // nothing happens for an index outside the rows.
  Q_INVOKABLE void deselect(int index);

 public slots:
  void tagSelectionChanged(QItemSelectionModel* selectionModel, const QItemSelection& selected,
                           const QItemSelection& deselected);
  void tagModelChanged(QItemSelectionModel* selectionModel, QAbstractItemModel* model);
  void tagModelDataChanged(QItemSelectionModel* selectionModel, const QModelIndex& topLeft,
                           const QModelIndex& bottomRight, const QVector<int>& roles = QVector<int>());
  void tagModelRowsRemoved(QItemSelectionModel* selectionModel, int first, int last);
  void tagModelRowsInserted(QItemSelectionModel* selectionModel, int first, int last);
  void tagModelReset(QItemSelectionModel* selectionModel);

 private:
  void resolveTagNameRole(QItemSelectionModel* selectionModel);
  void addSource(QItemSelectionModel* selectionModel);
  void removeEntriesOf(QItemSelectionModel* selectionModel);
  void sourceDestroyed(QObject* selectionModel);
  QString nameAt(QItemSelectionModel* selectionModel, int row) const;
  // The source's place in `models`; the count of sources for one that is
  // not among them (it stands after all of them).
  int positionOf(const QItemSelectionModel* selectionModel) const;
  int entryOf(const QItemSelectionModel* selectionModel, int row) const;

  std::vector<TagSelectionModelSignalDecorator*> decorators_;
  std::vector<TagSummaryEntry> entries_;
  QByteArray tagNameRoleIdentifier_;
  std::optional<int> tagNameRole_;
};

}  // namespace trovabrowser
