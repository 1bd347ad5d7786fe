#pragma once

// Runs Qt Quick Test documents in an engine that imports the product's
// modules from the resources, as the editor's engine does. The cases also
// get "AmporaTest" 1.0 with `TestItemModel`, a QStandardItemModel of one
// column whose `rows` property sets the number of rows (each row's display
// text is "row <n>"), the item model under the list and grid documents.

#include <string>

#include <QObject>
#include <QQmlEngine>
#include <QStandardItemModel>
#include <QtQml>

namespace ampora_test {

class TestItemModel : public QStandardItemModel {
  Q_OBJECT
  Q_PROPERTY(int rows READ rowCount WRITE setRows NOTIFY rowsChanged)

 public:
  explicit TestItemModel(QObject* parent = nullptr) : QStandardItemModel(0, 1, parent) {}

  void setRows(int rows) {
    if (rows < 0 || rows == rowCount()) return;
    setRowCount(rows);
    for (int row = 0; row < rows; ++row) setData(index(row, 0), QStringLiteral("row %1").arg(row));
    emit rowsChanged();
  }

  // The model's index at (row, 0), for the selection model's methods.
  Q_INVOKABLE QModelIndex rowIndex(int row) const { return index(row, 0); }

 signals:
  void rowsChanged();
};

class QuickTestSetup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    engine->addImportPath(QStringLiteral(":/imports"));
    static const int registered = qmlRegisterType<TestItemModel>("AmporaTest", 1, 0, "TestItemModel");
    (void)registered;
  }
};

// Runs every tst_*.qml of `folder` (or the one document or folder the
// environment variable AMPORA_QUICK_TEST_INPUT names); returns the number
// of failures.
int runQuickTestDocuments(const std::string& name, const std::string& folder);

}  // namespace ampora_test
