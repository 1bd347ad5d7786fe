#include "ui/libs/trovabrowser/tag_summary_proxy_list_model.h"

#include <algorithm>

#include <QDebug>

#include "ui/libs/trovabrowser/tag_selection_model_signal_decorator.h"

namespace trovabrowser {

namespace {

using Summary = TagSummaryProxyListModel;

Summary* summaryOf(QQmlListProperty<QItemSelectionModel>* list) { return static_cast<Summary*>(list->object); }

void appendSource(QQmlListProperty<QItemSelectionModel>* list, QItemSelectionModel* selectionModel) {
  summaryOf(list)->appendModel(selectionModel);
}

int countSources(QQmlListProperty<QItemSelectionModel>* list) { return summaryOf(list)->modelCount(); }

QItemSelectionModel* sourceAt(QQmlListProperty<QItemSelectionModel>* list, int index) {
  return summaryOf(list)->modelAt(index);
}

void clearSources(QQmlListProperty<QItemSelectionModel>* list) { summaryOf(list)->clearModels(); }

}  // namespace

TagSummaryProxyListModel::TagSummaryProxyListModel(QObject* parent) : QAbstractListModel(parent) {}

TagSummaryProxyListModel::~TagSummaryProxyListModel() {
  for (TagSelectionModelSignalDecorator* decorator : decorators_) delete decorator;
}

int TagSummaryProxyListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(entries_.size());
}

QVariant TagSummaryProxyListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= int(entries_.size())) return {};
  if (role != Qt::DisplayRole && role != kNameRole) return {};
  return entries_[size_t(index.row())].name;
}

QHash<int, QByteArray> TagSummaryProxyListModel::roleNames() const { return {{kNameRole, "name"}}; }

QQmlListProperty<QItemSelectionModel> TagSummaryProxyListModel::models() {
  // The engine builds replace and remove-last from these four.
  return QQmlListProperty<QItemSelectionModel>(this, nullptr, &appendSource, &countSources, &sourceAt, &clearSources);
}

void TagSummaryProxyListModel::appendModel(QItemSelectionModel* selectionModel) {
  if (!selectionModel) {
    qWarning() << "TagSummaryProxyListModel: a null selection model is not a source; ignored";
    return;
  }
  if (positionOf(selectionModel) < modelCount()) {
    qWarning() << "TagSummaryProxyListModel: a selection model is a source once only; ignored";
    return;
  }
  auto* decorator = new TagSelectionModelSignalDecorator(selectionModel, this);
  connect(decorator, &TagSelectionModelSignalDecorator::sourceDestroyed, this, &Summary::sourceDestroyed);
  decorators_.push_back(decorator);
  addSource(selectionModel);
}

int TagSummaryProxyListModel::modelCount() const { return int(decorators_.size()); }

QItemSelectionModel* TagSummaryProxyListModel::modelAt(int index) const {
  if (index < 0 || index >= modelCount()) return nullptr;
  return decorators_[size_t(index)]->selectionModel();
}

void TagSummaryProxyListModel::clearModels() {
  beginResetModel();
  entries_.clear();
  for (TagSelectionModelSignalDecorator* decorator : decorators_) delete decorator;
  decorators_.clear();
  endResetModel();
}

void TagSummaryProxyListModel::setTagNameRoleIdentifier(const QByteArray& identifier) {
  // The role is resolved once; a later identifier changes nothing.
  if (tagNameRole_) return;
  tagNameRoleIdentifier_ = identifier;
  const std::vector<TagSelectionModelSignalDecorator*> decorators = decorators_;
  for (TagSelectionModelSignalDecorator* decorator : decorators)
    if (QItemSelectionModel* source = decorator->selectionModel()) addSource(source);
}

void TagSummaryProxyListModel::resolveTagNameRole(QItemSelectionModel* selectionModel) {
  if (tagNameRole_ || !selectionModel || !selectionModel->model() || tagNameRoleIdentifier_.isEmpty()) return;
  const QHash<int, QByteArray> names = selectionModel->model()->roleNames();
  int role = Qt::DisplayRole;
  for (auto it = names.cbegin(); it != names.cend(); ++it) {
    if (it.value() == tagNameRoleIdentifier_) {
      role = it.key();
      break;
    }
  }
  tagNameRole_ = role;
}

QString TagSummaryProxyListModel::nameAt(QItemSelectionModel* selectionModel, int row) const {
  const QAbstractItemModel* model = selectionModel ? selectionModel->model() : nullptr;
  if (!model || !tagNameRole_) return {};
  return model->data(model->index(row, 0), *tagNameRole_).toString();
}

void TagSummaryProxyListModel::addSource(QItemSelectionModel* selectionModel) {
  resolveTagNameRole(selectionModel);
  if (!tagNameRole_ || !selectionModel->model()) return;
  const QModelIndexList rows = selectionModel->selectedRows(0);
  if (rows.isEmpty()) return;
  const int first = int(entries_.size());
  beginInsertRows(QModelIndex(), first, first + rows.size() - 1);
  for (const QModelIndex& index : rows)
    entries_.push_back({selectionModel, nameAt(selectionModel, index.row()), index.row()});
  endInsertRows();
}

int TagSummaryProxyListModel::positionOf(const QItemSelectionModel* selectionModel) const {
  for (size_t i = 0; i < decorators_.size(); ++i)
    if (decorators_[i]->source() == selectionModel) return int(i);
  return int(decorators_.size());
}

int TagSummaryProxyListModel::entryOf(const QItemSelectionModel* selectionModel, int row) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].source == selectionModel && entries_[i].row == row) return int(i);
  return -1;
}

void TagSummaryProxyListModel::tagSelectionChanged(QItemSelectionModel* selectionModel, const QItemSelection& selected,
                                                   const QItemSelection& deselected) {
  if (!tagNameRole_) return;
  for (const QModelIndex& index : deselected.indexes()) {
    if (index.column() != 0) continue;
    const int entry = entryOf(selectionModel, index.row());
    if (entry < 0) continue;
    beginRemoveRows(QModelIndex(), entry, entry);
    entries_.erase(entries_.begin() + entry);
    endRemoveRows();
  }
  const int position = positionOf(selectionModel);
  for (const QModelIndex& index : selected.indexes()) {
    if (index.column() != 0 || entryOf(selectionModel, index.row()) >= 0) continue;
    // After the entries of the sources before this one and this source's
    // entries of lower rows.
    size_t place = 0;
    while (place < entries_.size()) {
      const TagSummaryEntry& entry = entries_[place];
      const bool before =
          entry.source == selectionModel ? entry.row <= index.row() : positionOf(entry.source) < position;
      if (!before) break;
      ++place;
    }
    beginInsertRows(QModelIndex(), int(place), int(place));
    entries_.insert(entries_.begin() + long(place), {selectionModel, nameAt(selectionModel, index.row()), index.row()});
    endInsertRows();
  }
}

void TagSummaryProxyListModel::tagModelChanged(QItemSelectionModel* selectionModel, QAbstractItemModel*) {
  resolveTagNameRole(selectionModel);
  if (tagNameRole_) removeEntriesOf(selectionModel);
}

void TagSummaryProxyListModel::tagModelReset(QItemSelectionModel* selectionModel) {
  resolveTagNameRole(selectionModel);
  if (tagNameRole_) removeEntriesOf(selectionModel);
}

void TagSummaryProxyListModel::removeEntriesOf(QItemSelectionModel* selectionModel) {
  // A source's entries stand together; each run is one removal.
  for (;;) {
    const auto first = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const TagSummaryEntry& e) { return e.source == selectionModel; });
    if (first == entries_.end()) return;
    const auto end =
        std::find_if(first, entries_.end(), [&](const TagSummaryEntry& e) { return e.source != selectionModel; });
    const int row = int(first - entries_.begin());
    beginRemoveRows(QModelIndex(), row, row + int(end - first) - 1);
    entries_.erase(first, end);
    endRemoveRows();
  }
}

void TagSummaryProxyListModel::sourceDestroyed(QObject* selectionModel) {
  auto* source = static_cast<QItemSelectionModel*>(selectionModel);
  removeEntriesOf(source);
  const auto it = std::find_if(decorators_.begin(), decorators_.end(),
                               [&](TagSelectionModelSignalDecorator* d) { return d->source() == source; });
  if (it == decorators_.end()) return;
  TagSelectionModelSignalDecorator* decorator = *it;
  decorators_.erase(it);
  // Not during its own signal.
  decorator->deleteLater();
}

void TagSummaryProxyListModel::tagModelDataChanged(QItemSelectionModel* selectionModel, const QModelIndex& topLeft,
                                                   const QModelIndex& bottomRight, const QVector<int>& roles) {
  if (!tagNameRole_ || !roles.contains(*tagNameRole_)) return;
  int firstVisited = -1;
  int lastVisited = -1;
  for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
    const int entry = entryOf(selectionModel, row);
    if (entry < 0) continue;
    entries_[size_t(entry)].name = nameAt(selectionModel, row);
    firstVisited = firstVisited < 0 ? entry : std::min(firstVisited, entry);
    lastVisited = std::max(lastVisited, entry);
  }
  if (firstVisited >= 0) emit dataChanged(index(firstVisited), index(lastVisited), {kNameRole});
}

void TagSummaryProxyListModel::tagModelRowsRemoved(QItemSelectionModel* selectionModel, int first, int last) {
  if (last < first) return;
  for (int row = first; row <= last; ++row) {
    const int entry = entryOf(selectionModel, row);
    if (entry < 0) continue;
    beginRemoveRows(QModelIndex(), entry, entry);
    entries_.erase(entries_.begin() + entry);
    endRemoveRows();
  }
  const int removed = last - first + 1;
  for (TagSummaryEntry& entry : entries_)
    if (entry.source == selectionModel && entry.row > last) entry.row -= removed;
}

void TagSummaryProxyListModel::tagModelRowsInserted(QItemSelectionModel* selectionModel, int first, int last) {
  if (last < first) return;
  const int inserted = last - first + 1;
  for (TagSummaryEntry& entry : entries_)
    if (entry.source == selectionModel && entry.row >= first) entry.row += inserted;
}

void TagSummaryProxyListModel::deselect(int index) {
  if (index < 0 || index >= int(entries_.size())) return;
  const TagSummaryEntry& entry = entries_[size_t(index)];
  if (positionOf(entry.source) >= modelCount()) return;
  QItemSelectionModel* source = entry.source;
  if (!source->model()) return;
  source->select(source->model()->index(entry.row, 0), QItemSelectionModel::Deselect);
}

}  // namespace trovabrowser
