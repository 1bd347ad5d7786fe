#include "ui/libs/controlsuite/selection_behaviour.h"

#include <algorithm>

#include <QItemSelection>
#include <QMetaType>

namespace velorine_control_suite {

namespace {

// Model-index order: row, column, internal id, then model.
bool indexLess(const QModelIndex& a, const QModelIndex& b) {
  if (a.row() != b.row()) return a.row() < b.row();
  if (a.column() != b.column()) return a.column() < b.column();
  if (a.internalId() != b.internalId()) return a.internalId() < b.internalId();
  return std::less<const QAbstractItemModel*>()(a.model(), b.model());
}

bool persistentLess(const QPersistentModelIndex& a, const QPersistentModelIndex& b) {
  return indexLess(QModelIndex(a), QModelIndex(b));
}

Qt::KeyboardModifiers keyboardModifiers(int modifiers) { return Qt::KeyboardModifiers(modifiers); }

}  // namespace

SelectionBehaviour::SelectionBehaviour(QObject* parent) : QObject(parent) {
  // `count` is declared with this name; a behaviour made before the
  // plug-in registered the alias must still answer it.
  if (QMetaType::type("qsizetype_compat") == QMetaType::UnknownType) qRegisterMetaType<int>("qsizetype_compat");
}

bool SelectionBehaviour::mousePress(int row, int button, int modifiers) {
  if (!isReady()) return false;
  return onMousePress(row, Qt::MouseButton(button), keyboardModifiers(modifiers));
}

bool SelectionBehaviour::mouseRelease(int row, int button, int modifiers) {
  if (!isReady()) return false;
  return onMouseRelease(row, Qt::MouseButton(button), keyboardModifiers(modifiers));
}

int SelectionBehaviour::keyDownPress(int modifiers) { return isReady() ? onKeyDown(keyboardModifiers(modifiers)) : -1; }

int SelectionBehaviour::keyUpPress(int modifiers) { return isReady() ? onKeyUp(keyboardModifiers(modifiers)) : -1; }

int SelectionBehaviour::keyRightPress(int modifiers) {
  return isReady() ? onKeyRight(keyboardModifiers(modifiers)) : -1;
}

int SelectionBehaviour::keyLeftPress(int modifiers) { return isReady() ? onKeyLeft(keyboardModifiers(modifiers)) : -1; }

DefaultSelectionBehaviourBase::DefaultSelectionBehaviourBase(QObject* parent) : SelectionBehaviour(parent) {}

void DefaultSelectionBehaviourBase::setModel(QItemSelectionModel* model) {
  if (model == selectionModel_) return;
  if (selectionModel_) disconnect(selectionModel_, nullptr, this, nullptr);
  selectionModel_ = model;
  if (model) {
    // One handler per selection change: the indexes are kept first, then
    // the state is announced, so whoever reacts finds both in step.
    connect(model, &QItemSelectionModel::selectionChanged, this, &DefaultSelectionBehaviourBase::maintainIndexes);
    connect(model, &QItemSelectionModel::modelChanged, this, &DefaultSelectionBehaviourBase::updateDataModel);
    connect(model, &QObject::destroyed, this, &DefaultSelectionBehaviourBase::selectionModelDestroyed);
  }
  rebuildIndexes();
  updateState();
  updateDataModel();
  emit modelChanged();
}

void DefaultSelectionBehaviourBase::selectionModelDestroyed() {
  // The guarded reference reads null already: forget the indexes and
  // announce the empty state, as for a model set to none.
  selected_.clear();
  updateState();
  updateDataModel();
  emit modelChanged();
}

void DefaultSelectionBehaviourBase::setMode(Mode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  emit modeChanged();
}

qsizetype_compat DefaultSelectionBehaviourBase::count() const {
  return selectionModel_ ? selectionModel_->selectedIndexes().size() : 0;
}

void DefaultSelectionBehaviourBase::updateState() {
  QItemSelectionModel* model = selectionModel_;
  if (model) {
    hasSelection_ = model->hasSelection();
    const int count = this->count();
    // Announced on every selection change: delegates bind their `selected`
    // flag to it and read isSelected again.
    emit hasSelectionChanged();
    if (count != count_) {
      count_ = count;
      emit countChanged();
    }
    return;
  }
  // Without a selection model the state reads empty.
  if (hasSelection_) {
    hasSelection_ = false;
    emit hasSelectionChanged();
  }
  if (count_ != 0) {
    count_ = 0;
    emit countChanged();
  }
}

void DefaultSelectionBehaviourBase::updateDataModel() {
  QAbstractItemModel* model = selectionModel_ ? selectionModel_->model() : nullptr;
  if (model == dataModel_) return;
  if (dataModel_) disconnect(dataModel_, nullptr, this, nullptr);
  dataModel_ = model;
  connectDataModel();
  // Indexes of another model mean nothing for this one.
  rebuildIndexes();
  updateState();
  emit dataModelChanged();
}

void DefaultSelectionBehaviourBase::connectDataModel() {
  QAbstractItemModel* model = dataModel_;
  if (!model) return;
  // The selection model clears itself on a reset without announcing it.
  connect(model, &QAbstractItemModel::modelReset, this, [this] {
    rebuildIndexes();
    updateState();
  });
  connect(model, &QAbstractItemModel::layoutChanged, this, &DefaultSelectionBehaviourBase::sortIndexes);
  connect(model, &QAbstractItemModel::rowsMoved, this, &DefaultSelectionBehaviourBase::sortIndexes);
}

void DefaultSelectionBehaviourBase::rebuildIndexes() {
  selected_.clear();
  QItemSelectionModel* model = selectionModel_;
  if (!model || !model->hasSelection()) return;
  const QModelIndexList indexes = model->selectedIndexes();
  selected_.reserve(indexes.size());
  for (const QModelIndex& index : indexes) selected_.append(QPersistentModelIndex(index));
  sortIndexes();
}

void DefaultSelectionBehaviourBase::maintainIndexes(const QItemSelection& selected, const QItemSelection& deselected) {
  for (const QModelIndex& index : deselected.indexes()) {
    auto it = std::find(selected_.begin(), selected_.end(), index);
    if (it != selected_.end()) selected_.erase(it);
  }
  for (const QModelIndex& index : selected.indexes()) selected_.append(QPersistentModelIndex(index));
  sortIndexes();
  updateState();
}

void DefaultSelectionBehaviourBase::sortIndexes() {
  // Rows removed from the model leave invalid persistent indexes behind.
  selected_.erase(std::remove_if(selected_.begin(), selected_.end(),
                                 [](const QPersistentModelIndex& index) { return !index.isValid(); }),
                  selected_.end());
  std::sort(selected_.begin(), selected_.end(), persistentLess);
}

bool DefaultSelectionBehaviourBase::isReady() const { return selectionModel_ && selectionModel_->model(); }

bool DefaultSelectionBehaviourBase::isSelected(int index) const {
  if (!isReady()) return false;
  const QModelIndex x = rowIndex(index);
  return x.isValid() && selectionModel_->isSelected(x);
}

void DefaultSelectionBehaviourBase::selectAll() {
  if (!isReady() || mode_ != MultiSelection) return;
  const int n = rowCount();
  if (n <= 0) return;
  selectionModel_->setCurrentIndex(rowIndex(0), QItemSelectionModel::ClearAndSelect);
  selectRows(rowIndex(0), rowIndex(n - 1), QItemSelectionModel::Select);
}

void DefaultSelectionBehaviourBase::deselectAll() {
  // A selection model without an item model holds nothing (and warns on
  // any selection command).
  if (isReady()) selectionModel_->clear();
}

QModelIndex DefaultSelectionBehaviourBase::rowIndex(int row, int column) const {
  QAbstractItemModel* model = dataModel_;
  if (!model || row < 0 || column < 0) return {};
  return model->index(row, column);
}

int DefaultSelectionBehaviourBase::rowCount() const {
  QAbstractItemModel* model = dataModel_;
  return model ? model->rowCount() : 0;
}

QModelIndex DefaultSelectionBehaviourBase::anchor() const {
  const QModelIndex current = selectionModel_->currentIndex();
  if (current.isValid()) return current;
  for (const QPersistentModelIndex& index : selected_)
    if (index.isValid()) return index;
  return {};
}

int DefaultSelectionBehaviourBase::entryOf(const QModelIndex& index) const {
  auto it = std::lower_bound(selected_.begin(), selected_.end(), index,
                             [](const QPersistentModelIndex& a, const QModelIndex& b) { return indexLess(a, b); });
  if (it == selected_.end() || QModelIndex(*it) != index) return -1;
  return int(it - selected_.begin());
}

DefaultSelectionBehaviourBase::Run DefaultSelectionBehaviourBase::runOf(const QModelIndex& index) const {
  const int entry = entryOf(index);
  if (entry < 0) return {index, index};
  int first = entry;
  while (first > 0 && selected_[first - 1].row() == selected_[first].row() - 1) --first;
  int last = entry;
  while (last + 1 < selected_.size() && selected_[last + 1].row() == selected_[last].row() + 1) ++last;
  const int column = index.column();
  const QModelIndex start = dataModel_ ? dataModel_->index(selected_[first].row(), column, index.parent()) : index;
  const QModelIndex end = dataModel_ ? dataModel_->index(selected_[last].row(), column, index.parent()) : index;
  return {start.isValid() ? start : index, end.isValid() ? end : index};
}

void DefaultSelectionBehaviourBase::selectRows(const QModelIndex& a, const QModelIndex& b,
                                               QItemSelectionModel::SelectionFlags command) {
  if (!a.isValid() || !b.isValid()) return;
  // The range is normalised: a may lie below b.
  const bool aFirst = !indexLess(b, a);
  selectionModel_->select(QItemSelection(aFirst ? a : b, aFirst ? b : a), command);
}

bool DefaultSelectionBehaviourBase::onMousePress(int row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  if (button != Qt::LeftButton) return false;
  const QModelIndex x = rowIndex(row);
  if (!x.isValid()) return false;
  const bool wasSelected = selectionModel_->isSelected(x);
  pressSelected_ = false;

  if ((modifiers & Qt::ControlModifier) && !wasSelected) {
    if (mode_ == SingleSelection) selectionModel_->clear();
    const QModelIndex a = anchor();
    if (!a.isValid()) {
      selectionModel_->setCurrentIndex(x, QItemSelectionModel::Select);
    } else {
      const Run run = runOf(a);
      if (run.start.row() - 1 <= row && row <= run.end.row() + 1)
        selectionModel_->select(x, QItemSelectionModel::Select);  // x touches the anchor's run
      else
        selectionModel_->setCurrentIndex(x, QItemSelectionModel::Select);  // x becomes the new anchor
    }
    pressSelected_ = true;
    return true;
  }

  if (!(modifiers & Qt::ShiftModifier) || mode_ != MultiSelection) return false;

  if (!selectionModel_->hasSelection()) {
    selectionModel_->setCurrentIndex(rowIndex(0), QItemSelectionModel::ClearAndSelect);
    selectRows(rowIndex(0), x, QItemSelectionModel::Select);
    return true;
  }

  const QModelIndex p = anchor();
  if (!p.isValid()) return false;
  QModelIndex lo = p;
  QModelIndex hi = p;
  if (wasSelected) {
    lo = indexLess(x, p) ? x : p;
    hi = indexLess(x, p) ? p : x;
  }
  const QModelIndex t = runOf(lo).start;
  const QModelIndex u = runOf(hi).end;
  if (indexLess(t, p)) selectRows(t, rowIndex(p.row() - 1, t.column()), QItemSelectionModel::Deselect);
  if (indexLess(p, u)) selectRows(rowIndex(p.row() + 1, u.column()), u, QItemSelectionModel::Deselect);
  selectRows(p, x, QItemSelectionModel::Select);
  return true;
}

bool DefaultSelectionBehaviourBase::onMouseRelease(int row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  const QModelIndex x = rowIndex(row);
  if (!x.isValid()) return false;
  const bool selected = selectionModel_->isSelected(x);

  if ((modifiers & Qt::ControlModifier) && selected && !pressSelected_) {
    // A Control-click on a row that was selected already deselects it; the
    // current index moves off it first when it lies in the anchor's run.
    const QModelIndex a = anchor();
    if (a.isValid()) {
      const Run run = runOf(a);
      if (run.start.row() <= row && row <= run.end.row()) {
        const int entry = entryOf(x);
        const QModelIndex next = entry >= 0 && entry + 1 < selected_.size()
                                     ? rowIndex(selected_[entry + 1].row(), x.column())
                                     : QModelIndex();
        if (next.isValid()) {
          selectionModel_->setCurrentIndex(next, QItemSelectionModel::Select);
        } else if (entry <= 0) {
          selectionModel_->clearCurrentIndex();
        } else {
          const QModelIndex start = runOf(selected_[entry - 1]).start;
          if (start.isValid())
            selectionModel_->setCurrentIndex(start, QItemSelectionModel::Select);
          else
            selectionModel_->clearCurrentIndex();
        }
      }
    }
    selectionModel_->select(x, QItemSelectionModel::Deselect);
    return false;
  }

  if (button == Qt::RightButton && selected) {
    selectionModel_->setCurrentIndex(x, QItemSelectionModel::NoUpdate);
    return false;
  }

  if ((modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) && mode_ == MultiSelection && button == Qt::LeftButton)
    return false;  // the press did the work

  selectionModel_->setCurrentIndex(x, QItemSelectionModel::ClearAndSelect);
  return true;
}

int DefaultSelectionBehaviourBase::onKeyDown(Qt::KeyboardModifiers) { return -1; }
int DefaultSelectionBehaviourBase::onKeyUp(Qt::KeyboardModifiers) { return -1; }
int DefaultSelectionBehaviourBase::onKeyRight(Qt::KeyboardModifiers) { return -1; }
int DefaultSelectionBehaviourBase::onKeyLeft(Qt::KeyboardModifiers) { return -1; }

int DefaultSelectionBehaviourBase::moveForward(Qt::KeyboardModifiers modifiers, int n) {
  if (!isReady()) return -1;
  const int r = rowCount();
  if (!selectionModel_->hasSelection()) {
    if (r <= 0) return -1;
    const QModelIndex x = rowIndex(0);
    selectionModel_->setCurrentIndex(x, QItemSelectionModel::ClearAndSelect);
    return x.row();
  }
  const QModelIndex c = anchor();
  if (!c.isValid()) return -1;
  const Run run = runOf(c);
  const QModelIndex s = run.start;
  const QModelIndex e = run.end;

  if ((modifiers & Qt::ShiftModifier) && mode_ == MultiSelection) {
    if (c.row() == s.row()) {
      // The end of the run moves down.
      if (e.row() + n >= r) return e.row();
      const QModelIndex x = rowIndex(e.row() + n);
      selectRows(e, x, QItemSelectionModel::Select);
      return runOf(x).end.row();
    }
    // The start of the run moves down.
    if (s.row() + n - 1 < e.row()) {
      selectRows(s, rowIndex(s.row() + n - 1, s.column()), QItemSelectionModel::Deselect);
      return runOf(c).start.row();
    }
    const QModelIndex x = rowIndex(std::min(s.row() + n, r - 1));
    selectRows(e, x, QItemSelectionModel::Select);
    selectionModel_->setCurrentIndex(x, QItemSelectionModel::Select);
    return c.row();
  }

  const QModelIndex m = c.row() == e.row() ? s : e;
  const int t = m.row() + n <= r - 1 ? m.row() + n : m.row();
  const QModelIndex target = rowIndex(t, m.column());
  if (!target.isValid()) return -1;
  selectionModel_->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
  return t;
}

int DefaultSelectionBehaviourBase::moveBackward(Qt::KeyboardModifiers modifiers, int n) {
  if (!isReady()) return -1;
  const int r = rowCount();
  if (!selectionModel_->hasSelection()) {
    if (r <= 0) return -1;
    const QModelIndex x = rowIndex(r - 1);
    selectionModel_->setCurrentIndex(x, QItemSelectionModel::ClearAndSelect);
    return x.row();
  }
  const QModelIndex c = anchor();
  if (!c.isValid()) return -1;
  const Run run = runOf(c);
  const QModelIndex s = run.start;
  const QModelIndex e = run.end;

  if ((modifiers & Qt::ShiftModifier) && mode_ == MultiSelection) {
    if (c.row() == e.row()) {
      // The start of the run moves up.
      if (s.row() - n < 0) return c.row();
      const QModelIndex x = rowIndex(s.row() - n);
      selectRows(x, s, QItemSelectionModel::Select);
      return runOf(x).start.row();
    }
    // The end of the run moves up.
    if (e.row() - n + 1 > s.row()) {
      selectRows(rowIndex(e.row() - n + 1, e.column()), e, QItemSelectionModel::Deselect);
      return runOf(c).end.row();
    }
    const QModelIndex x = rowIndex(std::max(e.row() - n, 0));
    selectRows(x, s, QItemSelectionModel::Select);
    selectionModel_->setCurrentIndex(x, QItemSelectionModel::Select);
    return c.row();
  }

  const QModelIndex m = c.row() == e.row() ? s : e;
  const int t = m.row() - n >= 0 ? m.row() - n : m.row();
  const QModelIndex target = rowIndex(t, m.column());
  if (!target.isValid()) return -1;
  selectionModel_->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
  return t;
}

ListSelectionBehaviour::ListSelectionBehaviour(QObject* parent) : DefaultSelectionBehaviourBase(parent) {}

void ListSelectionBehaviour::setOrientation(Orientation orientation) {
  if (orientation == orientation_) return;
  orientation_ = orientation;
  emit orientationChanged();
}

int ListSelectionBehaviour::onKeyDown(Qt::KeyboardModifiers modifiers) {
  return orientation_ == Vertical ? moveForward(modifiers, 1) : -1;
}

int ListSelectionBehaviour::onKeyUp(Qt::KeyboardModifiers modifiers) {
  return orientation_ == Vertical ? moveBackward(modifiers, 1) : -1;
}

int ListSelectionBehaviour::onKeyRight(Qt::KeyboardModifiers modifiers) {
  return orientation_ == Horizontal ? moveForward(modifiers, 1) : -1;
}

int ListSelectionBehaviour::onKeyLeft(Qt::KeyboardModifiers modifiers) {
  return orientation_ == Horizontal ? moveBackward(modifiers, 1) : -1;
}

GridSelectionBehaviour::GridSelectionBehaviour(QObject* parent) : DefaultSelectionBehaviourBase(parent) {}

void GridSelectionBehaviour::setFlow(Flow flow) {
  if (flow == flow_) return;
  flow_ = flow;
  emit flowChanged();
}

void GridSelectionBehaviour::setSelectionStride(int stride) {
  if (stride == selectionStride_) return;
  selectionStride_ = stride;
  emit selectionStrideChanged();
}

int GridSelectionBehaviour::onKeyDown(Qt::KeyboardModifiers modifiers) {
  if (flow_ == LeftToRight) return moveForward(modifiers, stride());
  return stride() == 1 ? -1 : moveForward(modifiers, 1);
}

int GridSelectionBehaviour::onKeyUp(Qt::KeyboardModifiers modifiers) {
  if (flow_ == LeftToRight) return moveBackward(modifiers, stride());
  return stride() == 1 ? -1 : moveBackward(modifiers, 1);
}

int GridSelectionBehaviour::onKeyRight(Qt::KeyboardModifiers modifiers) {
  if (flow_ == TopToBottom) return moveForward(modifiers, stride());
  return stride() == 1 ? -1 : moveForward(modifiers, 1);
}

int GridSelectionBehaviour::onKeyLeft(Qt::KeyboardModifiers modifiers) {
  if (flow_ == TopToBottom) return moveBackward(modifiers, stride());
  return stride() == 1 ? -1 : moveBackward(modifiers, 1);
}

}  // namespace velorine_control_suite
