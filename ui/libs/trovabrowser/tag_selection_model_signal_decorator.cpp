#include "ui/libs/trovabrowser/tag_selection_model_signal_decorator.h"

#include "ui/libs/trovabrowser/tag_summary_proxy_list_model.h"

namespace trovabrowser {

using Decorator = TagSelectionModelSignalDecorator;
using Summary = TagSummaryProxyListModel;

TagSelectionModelSignalDecorator::TagSelectionModelSignalDecorator(QItemSelectionModel* selectionModel,
                                                                   TagSummaryProxyListModel* summary, QObject* parent)
    : QObject(parent), source_(selectionModel), selectionModel_(selectionModel), summary_(summary) {
  if (selectionModel) {
    connect(selectionModel, &QItemSelectionModel::selectionChanged, this, &Decorator::selectionChanged);
    connect(selectionModel, &QItemSelectionModel::modelChanged, this, &Decorator::modelChanged);
    connect(selectionModel, &QObject::destroyed, this, &Decorator::sourceDestroyed);
    itemModel_ = selectionModel->model();
    connectItemModel();
  }
  if (summary) {
    connect(this, &Decorator::tagSelectionChanged, summary, &Summary::tagSelectionChanged);
    connect(this, &Decorator::tagModelChanged, summary, &Summary::tagModelChanged);
    connect(this,
            qOverload<QItemSelectionModel*, const QModelIndex&, const QModelIndex&, const QVector<int>&>(
                &Decorator::tagModelDataChanged),
            summary, &Summary::tagModelDataChanged);
    connect(this, &Decorator::tagModelRowsRemoved, summary, &Summary::tagModelRowsRemoved);
    connect(this, &Decorator::tagModelRowsInserted, summary, &Summary::tagModelRowsInserted);
    connect(this, &Decorator::tagModelReset, summary, &Summary::tagModelReset);
  }
}

void TagSelectionModelSignalDecorator::connectItemModel() {
  QAbstractItemModel* model = itemModel_;
  if (!model) return;
  itemModelConnections_[0] =
      connect(model, &QAbstractItemModel::dataChanged, this,
              qOverload<const QModelIndex&, const QModelIndex&, const QVector<int>&>(&Decorator::modelDataChanged));
  itemModelConnections_[1] = connect(model, &QAbstractItemModel::rowsRemoved, this, &Decorator::modelRowsRemoved);
  itemModelConnections_[2] = connect(model, &QAbstractItemModel::rowsInserted, this, &Decorator::modelRowsInserted);
  itemModelConnections_[3] = connect(model, &QAbstractItemModel::modelReset, this, &Decorator::modelReset);
}

void TagSelectionModelSignalDecorator::disconnectItemModel() {
  // A handle of a model already destroyed disconnects nothing.
  for (QMetaObject::Connection& connection : itemModelConnections_) {
    disconnect(connection);
    connection = QMetaObject::Connection();
  }
}

void TagSelectionModelSignalDecorator::selectionChanged(const QItemSelection& selected,
                                                        const QItemSelection& deselected) {
  emit tagSelectionChanged(source_, selected, deselected);
}

void TagSelectionModelSignalDecorator::modelChanged(QAbstractItemModel* model) {
  disconnectItemModel();
  itemModel_ = model;
  connectItemModel();
  emit tagModelChanged(source_, model);
}

void TagSelectionModelSignalDecorator::modelDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                                        const QVector<int>& roles) {
  emit tagModelDataChanged(source_, topLeft, bottomRight, roles);
}

void TagSelectionModelSignalDecorator::modelDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
  emit tagModelDataChanged(source_, topLeft, bottomRight, QVector<int>());
}

void TagSelectionModelSignalDecorator::modelRowsRemoved(const QModelIndex&, int first, int last) {
  emit tagModelRowsRemoved(source_, first, last);
}

void TagSelectionModelSignalDecorator::modelRowsInserted(const QModelIndex&, int first, int last) {
  emit tagModelRowsInserted(source_, first, last);
}

void TagSelectionModelSignalDecorator::modelReset() { emit tagModelReset(source_); }

}  // namespace trovabrowser
