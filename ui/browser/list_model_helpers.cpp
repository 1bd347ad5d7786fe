#include "ui/browser/list_model_helpers.h"

#include "ui/browser/browser_types.h"

namespace vl::ampora::qt {

QBrowserSelectionModel::QBrowserSelectionModel(QAbstractItemModel* model, QObject* parent)
    : QItemSelectionModel(model, parent) {
  registerBrowserMetaTypes();
  connectEditSignals();
}

void QBrowserSelectionModel::connectEditSignals() {
  editConnection_ =
      connect(this, &QItemSelectionModel::selectionChanged, this,
              [this](const QItemSelection&, const QItemSelection&) { emit selectionEdited(selectedRows(0)); });
  detailsConnection_ = connect(this, &QItemSelectionModel::selectionChanged, this,
                               [this](const QItemSelection& selected, const QItemSelection& deselected) {
                                 emit selectionEditedDetails(selected, deselected);
                               });
}

void QBrowserSelectionModel::applyWithoutEditSignals(const std::function<void()>& f) {
  disconnect(editConnection_);
  disconnect(detailsConnection_);
  f();
  connectEditSignals();
}

void selectRowsSilently(QBrowserSelectionModel* selectionModel, const std::vector<int>& rows) {
  if (selectionModel == nullptr) return;
  QAbstractItemModel* model = selectionModel->model();
  QModelIndexList indexes;
  if (model != nullptr) {
    indexes.reserve(static_cast<int>(rows.size()));
    for (int row : rows)
      if (row >= 0 && row < model->rowCount()) indexes.push_back(model->index(row, 0));
  }
  selectionModel->applyWithoutEditSignals([&] {
    selectionModel->clearSelection();
    // One selection change for all rows: contiguous runs become one range,
    // so restoring a long selection costs one signal, not one per row.
    QItemSelection selection;
    for (const QModelIndex& index : indexes) selection.select(index, index);
    if (!selection.isEmpty()) selectionModel->select(selection, QItemSelectionModel::Select);
  });
}

namespace list_model_helpers {

bool isPresentationRole(int role) {
  switch (role) {
    case Qt::DecorationRole:
    case Qt::ToolTipRole:
    case Qt::StatusTipRole:
    case Qt::WhatsThisRole:
    case Qt::FontRole:
    case Qt::TextAlignmentRole:
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::CheckStateRole:
    case Qt::AccessibleTextRole:
    case Qt::AccessibleDescriptionRole:
    case Qt::SizeHintRole:
    case Qt::InitialSortOrderRole:
      return true;
    default:
      return false;
  }
}

ListModel::ListModel(Functions functions, QObject* parent)
    : QAbstractListModel(parent), functions_(std::move(functions)) {
  selectionModel_ = new QBrowserSelectionModel(this, this);
}

int ListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return functions_.rowCount ? functions_.rowCount(parent) : 0;
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
  if (!functions_.data || !hasIndex(index.row(), index.column(), index.parent())) return QVariant();
  return functions_.data(index, role);
}

QHash<int, QByteArray> ListModel::roleNames() const {
  if (functions_.roleNames) return functions_.roleNames();
  return {{Qt::DisplayRole, QByteArrayLiteral("display")}};
}

}  // namespace list_model_helpers

QItemModelInfo::QItemModelInfo(QAbstractItemModel* model, QObject* parent) : QObject(parent), model_(model) {
  connectModel();
}

QItemModelInfo::~QItemModelInfo() {
  if (model_) disconnect(model_, nullptr, this, nullptr);
}

void QItemModelInfo::connectModel() {
  if (!model_) return;
  connect(model_, &QAbstractItemModel::modelReset, this, &QItemModelInfo::rowCountChanged);
  connect(model_, &QAbstractItemModel::rowsInserted, this, &QItemModelInfo::rowCountChanged);
  connect(model_, &QAbstractItemModel::rowsRemoved, this, &QItemModelInfo::rowCountChanged);
}

void QItemModelInfo::setModel(QAbstractItemModel* model) {
  if (model_ == model) return;
  if (model_) disconnect(model_, nullptr, this, nullptr);
  model_ = model;
  connectModel();
  emit modelChanged();
  emit rowCountChanged();
}

int QItemModelInfo::rowCount() const { return model_ ? model_->rowCount(QModelIndex()) : 0; }

}  // namespace vl::ampora::qt
