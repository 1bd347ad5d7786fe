#include "ui/objects/rack/container_model.h"

#include <QtDebug>

#include <algorithm>

namespace vl::ampora::qt {

namespace {

bool holdsPanel(const IndexedQComponentUIs& list, const QComponentUI* panel) {
  for (const IndexedQComponentUI& entry : list)
    if (entry.panel.data() == panel) return true;
  return false;
}

const IndexedQComponentUI* findPanel(const IndexedQComponentUIs& list, const QComponentUI* panel) {
  for (const IndexedQComponentUI& entry : list)
    if (entry.panel.data() == panel) return &entry;
  return nullptr;
}

}  // namespace

int QContainer::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant QContainer::data(const QModelIndex& index, int role) const {
  if (role != kPanelRole || index.row() < 0 || index.row() >= static_cast<int>(rows_.size())) return QVariant();
  QComponentUI* panel = rows_[size_t(index.row())].panel.data();
  if (panel == nullptr) return QVariant();
  return QVariant::fromValue<QComponentUI*>(panel);
}

QHash<int, QByteArray> QContainer::roleNames() const {
  QHash<int, QByteArray> names = QAbstractListModel::roleNames();
  names.insert(kPanelRole, QByteArrayLiteral("qComponentUIRole"));
  return names;
}

QComponentUI* QContainer::panelAt(int row) const {
  return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[size_t(row)].panel.data() : nullptr;
}

bool QContainer::dropDeletedPanels() {
  bool dropped = false;
  for (size_t i = 0; i < rows_.size();) {
    if (rows_[i].panel.isNull()) {
      beginRemoveRows(QModelIndex(), int(i), int(i));
      rows_.erase(rows_.begin() + std::ptrdiff_t(i));
      endRemoveRows();
      dropped = true;
    } else {
      ++i;
    }
  }
  if (dropped) emit rowCountChanged();
  return dropped;
}

int QContainer::getNumSelectedComponents() {
  int count = 0;
  for (const IndexedQComponentUI& row : rows_)
    if (row.panel && row.panel->selected()) ++count;
  return count;
}

void QContainer::updateModel(const IndexedQComponentUIs& given) {
  // Entries without a panel (a panel deleted while the list travelled) are
  // no rows; the copy is made only when there is one.
  const IndexedQComponentUIs* wanted = &given;
  IndexedQComponentUIs filtered;
  if (std::any_of(given.begin(), given.end(), [](const IndexedQComponentUI& e) { return e.panel.isNull(); })) {
    qWarning(
        "rack model: %d entries without a panel left out",
        int(std::count_if(given.begin(), given.end(), [](const IndexedQComponentUI& e) { return e.panel.isNull(); })));
    for (const IndexedQComponentUI& entry : given)
      if (!entry.panel.isNull()) filtered.push_back(entry);
    wanted = &filtered;
  }
  const IndexedQComponentUIs& list = *wanted;
  dropDeletedPanels();

  // 1. The rows whose panel is not in the list go, each with its own pair.
  for (size_t i = 0; i < rows_.size();) {
    if (!holdsPanel(list, rows_[i].panel.data())) {
      beginRemoveRows(QModelIndex(), int(i), int(i));
      rows_.erase(rows_.begin() + std::ptrdiff_t(i));
      endRemoveRows();
    } else {
      ++i;
    }
  }
  emit rowCountChanged();
  if (rows_ == list) return;

  // 2. Panels that stay take their new positions: one re-sort, then a
  // dataChanged for every row whose entry differs from before.
  const IndexedQComponentUIs before = rows_;
  bool reindexed = false;
  for (IndexedQComponentUI& row : rows_) {
    const IndexedQComponentUI* entry = findPanel(list, row.panel.data());
    if (entry != nullptr && entry->index != row.index) {
      row.index = entry->index;
      reindexed = true;
    }
  }
  if (reindexed) {
    emit layoutAboutToBeChanged();
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const IndexedQComponentUI& a, const IndexedQComponentUI& b) { return a.index < b.index; });
    // Persistent indices follow their panels (all at once: a swap would
    // otherwise move an index twice).
    if (!persistentIndexList().isEmpty()) {
      QModelIndexList from;
      QModelIndexList to;
      for (size_t was = 0; was < before.size(); ++was) {
        for (size_t now = 0; now < rows_.size(); ++now) {
          if (rows_[now].panel.data() == before[was].panel.data()) {
            if (now != was) {
              from << index(int(was));
              to << index(int(now));
            }
            break;
          }
        }
      }
      changePersistentIndexList(from, to);
    }
    emit layoutChanged();
  }
  for (size_t i = 0; i < rows_.size() && i < before.size(); ++i)
    if (rows_[i] != before[i]) emit dataChanged(index(int(i)), index(int(i)), {});
  if (rows_ == list) return;

  // 3. New panels go in behind the last row whose index is not above
  // theirs, in the list's order.
  int first = -1;
  int last = -1;
  const IndexedQComponentUIs present = rows_;
  for (const IndexedQComponentUI& entry : list) {
    if (holdsPanel(present, entry.panel.data())) continue;
    const auto at = std::upper_bound(rows_.begin(), rows_.end(), entry.index,
                                     [](int32_t value, const IndexedQComponentUI& row) { return value < row.index; });
    const int position = int(at - rows_.begin());
    beginInsertRows(QModelIndex(), position, position);
    rows_.insert(at, entry);
    endInsertRows();
    first = first < 0 ? position : std::min(first, position);
    last = std::max(last, position);
  }
  if (first < 0) return;
  emit rowCountChanged();
  emit componentsAdded(first, last);
}

}  // namespace vl::ampora::qt
