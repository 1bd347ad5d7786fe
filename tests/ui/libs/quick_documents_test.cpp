// The libraries' QML documents under Qt Quick Test: every tst_*.qml of
// data/quick runs in an engine that imports the product's modules from the
// resources, as the editor's engine does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QObject>
#include <QQmlEngine>
#include <QtQuickTest>

#include "qml_fixture.h"

namespace {

class QuickTestSetup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) { engine->addImportPath(QStringLiteral(":/imports")); }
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
