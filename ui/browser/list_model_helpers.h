#pragma once

// The browser's small list models and their selection:
// - list_model_helpers::ListModel: a list model whose row count, data and
//   role names come from function objects, and makeListModel, which builds
//   one over a vector of items it keeps alive;
// - QBrowserSelectionModel: an item selection model that tells the user's
//   edits of the selection (`selectionEdited`, `selectionEditedDetails`)
//   apart from the changes the view models make themselves inside
//   `applyWithoutEditSignals`;
// - selectRowsSilently: sets a selection without the edit signals;
// - QItemModelInfo: a model's row count as a property with a change signal.
// Threads: the user-interface thread only; nothing is locked.

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QItemSelectionModel>
#include <QMetaObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vl::ampora::qt {

class QBrowserSelectionModel : public QItemSelectionModel {
  Q_OBJECT

 public:
  explicit QBrowserSelectionModel(QAbstractItemModel* model, QObject* parent = nullptr);

  // Connects the own selectionChanged to the two edit signals (first
  // selectionEdited, then selectionEditedDetails).
  void connectEditSignals();
  // Runs f with the edit signals disconnected. Not reentrant.
  void applyWithoutEditSignals(const std::function<void()>& f);

 signals:
  // The selected rows (column 0) after a user's change of the selection.
  void selectionEdited(const QModelIndexList& selectedRows);
  void selectionEditedDetails(const QItemSelection& selected, const QItemSelection& deselected);

 private:
  QMetaObject::Connection editConnection_;
  QMetaObject::Connection detailsConnection_;
};

// Clears the selection (the current index stays) and selects the rows, with
// the edit signals suppressed. Rows outside the model are skipped.
void selectRowsSilently(QBrowserSelectionModel* selectionModel, const std::vector<int>& rows);

namespace list_model_helpers {

// Qt's item roles whose values must have a fixed type (tool tips, fonts,
// colours, size hints, check states, ...). The browser's lists answer them
// with an invalid variant instead of their item, so that views (and the
// model tester) never read an item as a font or a size; QML asks only the
// roles the model names.
bool isPresentationRole(int role);

class ListModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(QItemSelectionModel* selectionModel READ selectionModel CONSTANT)
  Q_PROPERTY(bool hasChanged READ hasChanged NOTIFY modelChanged)

 public:
  struct Functions {
    std::function<QVariant(const QModelIndex&, int)> data;
    std::function<int(const QModelIndex&)> rowCount;
    std::function<QHash<int, QByteArray>()> roleNames;
  };

  explicit ListModel(Functions functions, QObject* parent = nullptr);

  QBrowserSelectionModel* browserSelectionModel() const { return selectionModel_; }
  QItemSelectionModel* selectionModel() const { return selectionModel_; }
  // Always true: a QML binding that names it is evaluated again on every
  // modelChanged.
  bool hasChanged() const { return true; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // The owners change their items only between these pairs, then emit
  // modelChanged.
  void beginReset() { beginResetModel(); }
  void endReset() { endResetModel(); }
  void beginInsert(int first, int last) { beginInsertRows(QModelIndex(), first, last); }
  void endInsert() { endInsertRows(); }
  void beginRemove(int first, int last) { beginRemoveRows(QModelIndex(), first, last); }
  void endRemove() { endRemoveRows(); }

 signals:
  void modelChanged();

 private:
  Functions functions_;
  QBrowserSelectionModel* selectionModel_;
};

// The items behind a factory-built model and a guarded pointer to it. The
// items are on the heap, so the model's functions keep pointing at them when
// the holder moves. The model is a Qt child of the factory's parent; the
// holder does not delete it, so the owner keeps the holder for at least as
// long as the model is shown (or deletes the model first).
template <typename T>
struct ListModelWithItems {
  std::unique_ptr<std::vector<T>> items;
  QPointer<ListModel> model;

  ListModelWithItems() = default;
  ListModelWithItems(ListModelWithItems&&) noexcept = default;
  ListModelWithItems& operator=(ListModelWithItems&&) noexcept = default;
  ListModelWithItems(const ListModelWithItems&) = delete;
  ListModelWithItems& operator=(const ListModelWithItems&) = delete;
};

// A model over the items: one row per item, whose data for every role (but
// the presentation roles) is the item as a variant; the only role name is
// "display".
template <typename T>
ListModelWithItems<T> makeListModel(std::vector<T> items, QObject* parent) {
  ListModelWithItems<T> holder;
  holder.items = std::make_unique<std::vector<T>>(std::move(items));
  const std::vector<T>* rows = holder.items.get();
  ListModel::Functions functions;
  functions.rowCount = [rows](const QModelIndex&) { return static_cast<int>(rows->size()); };
  functions.data = [rows](const QModelIndex& index, int role) {
    if (isPresentationRole(role)) return QVariant();
    return QVariant::fromValue((*rows)[static_cast<size_t>(index.row())]);
  };
  holder.model = new ListModel(std::move(functions), parent);
  return holder;
}

}  // namespace list_model_helpers

class QItemModelInfo : public QObject {
  Q_OBJECT
  Q_PROPERTY(QAbstractItemModel* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(int rowCount READ rowCount NOTIFY rowCountChanged)

 public:
  explicit QItemModelInfo(QAbstractItemModel* model = nullptr, QObject* parent = nullptr);
  ~QItemModelInfo() override;

  QAbstractItemModel* model() const { return model_; }
  void setModel(QAbstractItemModel* model);
  int rowCount() const;

 signals:
  void modelChanged();
  void rowCountChanged();

 private:
  void connectModel();

  // Guarded, unlike the plain pointer QML documents expect: a model that goes
  // first then reads as none instead of leaving a dangling pointer.
  QPointer<QAbstractItemModel> model_;
};

}  // namespace vl::ampora::qt
