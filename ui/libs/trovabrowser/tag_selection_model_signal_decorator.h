#pragma once

// One source of a tag summary (tag_summary_proxy_list_model.h): forwards
// the signals of a selection model and of its item model to the summary,
// with the selection model added as first argument, so that the summary
// knows which of its sources spoke. When the selection model gets another
// item model, the decorator moves its connections to the new one.
//
// The decorator does not own the selection model or the item model; it
// holds them in guarded pointers. When the selection model is destroyed the
// decorator emits `sourceDestroyed`, so that the summary drops the source
// instead of keeping a dangling pointer.
// Thread: the user-interface thread.

#include <QAbstractItemModel>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVector>

namespace trovabrowser {

class TagSummaryProxyListModel;

class TagSelectionModelSignalDecorator : public QObject {
  Q_OBJECT

 public:
  TagSelectionModelSignalDecorator(QItemSelectionModel* selectionModel, TagSummaryProxyListModel* summary,
                                   QObject* parent = nullptr);

  // Null once the selection model is gone.
  QItemSelectionModel* selectionModel() const { return selectionModel_; }
  // The selection model's address, kept as the source's identity after it
  // is gone (only compared, never used).
  QItemSelectionModel* source() const { return source_; }
  QAbstractItemModel* itemModel() const { return itemModel_; }

 signals:
  void tagSelectionChanged(QItemSelectionModel* selectionModel, const QItemSelection& selected,
                           const QItemSelection& deselected);
  void tagModelChanged(QItemSelectionModel* selectionModel, QAbstractItemModel* itemModel);
  void tagModelDataChanged(QItemSelectionModel* selectionModel, const QModelIndex& topLeft,
                           const QModelIndex& bottomRight, const QVector<int>& roles);
  void tagModelDataChanged(QItemSelectionModel* selectionModel, const QModelIndex& topLeft,
                           const QModelIndex& bottomRight);
  void tagModelRowsRemoved(QItemSelectionModel* selectionModel, int first, int last);
  void tagModelRowsInserted(QItemSelectionModel* selectionModel, int first, int last);
  void tagModelReset(QItemSelectionModel* selectionModel);
  // The selection model is being destroyed (`selectionModel` is its last
  // address, no longer to be used).
  void sourceDestroyed(QObject* selectionModel);

 public slots:
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
  void modelChanged(QAbstractItemModel* model);
  void modelDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);
  void modelDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
  void modelRowsRemoved(const QModelIndex& parent, int first, int last);
  void modelRowsInserted(const QModelIndex& parent, int first, int last);
  void modelReset();

 private:
  void connectItemModel();
  void disconnectItemModel();

  QItemSelectionModel* const source_;
  QPointer<QItemSelectionModel> selectionModel_;
  TagSummaryProxyListModel* summary_;
  QPointer<QAbstractItemModel> itemModel_;
  QMetaObject::Connection itemModelConnections_[4];
};

}  // namespace trovabrowser
