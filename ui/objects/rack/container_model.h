#pragma once

// QContainer: the list model of the panels of one component list (the
// rack's, or a container component's). It never reads the engine: the rack
// connector pushes the whole new row list (`updateModel`) and the model
// works out the fewest row signals that turn its rows into it: removals of
// the panels that went, a re-sort (one layout change plus a dataChanged per
// position whose entry changed) for panels that only moved, and insertions
// of the new panels at their places, announced together by one
// `componentsAdded(first, last)`. A row whose panel was deleted meanwhile is
// removed (with its row signals) before anything else.
//
// Role 256 ("qComponentUIRole") yields the row's panel as `QComponentUI*`.
// Threads: the user-interface thread.

#include <QAbstractListModel>
#include <QHash>
#include <QByteArray>

#include "ui/objects/rack/indexed_component_uis.h"

namespace vl::ampora::qt {

class QContainer : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int rowCount READ rowCountProperty NOTIFY rowCountChanged)

 public:
  static constexpr int kPanelRole = 256;

  explicit QContainer(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  int rowCountProperty() const { return rowCount(); }

  const IndexedQComponentUIs& rows() const { return rows_; }
  // The panel of a row; null outside the rows or for a deleted panel.
  QComponentUI* panelAt(int row) const;
  // Removes the rows whose panel was deleted (one row-removal pair each);
  // answers whether any went.
  bool dropDeletedPanels();

  Q_INVOKABLE void minimizeRack() { emit minimizeRackRequested(rows_); }
  Q_INVOKABLE void maximizeRack() { emit maximizeRackRequested(rows_); }

 public slots:
  // The rows whose panel is selected.
  virtual int getNumSelectedComponents();
  void updateModel(const vl::ampora::qt::IndexedQComponentUIs& list);

 signals:
  void maximizeRackRequested(vl::ampora::qt::IndexedQComponentUIs comps);
  void minimizeRackRequested(vl::ampora::qt::IndexedQComponentUIs comps);
  // Declared for QML; the container panels have their own.
  void modelUpdated();
  void rowCountChanged();
  void componentsAdded(int first, int last);

 protected:
  IndexedQComponentUIs rows_;
};

}  // namespace vl::ampora::qt
