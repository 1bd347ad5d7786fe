// The libraries' QML documents under Qt Quick Test: every tst_*.qml of
// data/quick runs in an engine that imports the product's modules from the
// resources, as the editor's engine does. The cases also get
// "AmporaTest" 1.0 with `TestItemModel`, a QStandardItemModel of one column
// whose `rows` property sets the number of rows (each row's display text
// is "row <n>"), the item model under the list and grid documents.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QObject>
#include <QQmlEngine>
#include <QStandardItemModel>
#include <QtQml>
#include <QtQuickTest>

#include "qml_fixture.h"

namespace {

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

TEST(QuickDocuments, PassTheirQuickTests) {
  QuickTestSetup setup;
  std::string name = "quick_documents";
  std::string input = "-input";
  std::string folder = std::string(AMPORA_TEST_DATA_DIR) + "/quick";
  std::vector<char*> argv = {name.data(), input.data(), folder.data(), nullptr};
  const int failures = quick_test_main_with_setup(3, argv.data(), name.c_str(), nullptr, &setup);
  EXPECT_EQ(failures, 0) << "see the Qt Quick Test report above";
}

}  // namespace

int main(int argc, char** argv) { return ampora_test::runLibraryQmlTests(argc, argv); }

#include "quick_documents_test.moc"
