// The colour-scheme module "/AmporaColorSchemes/": the scheme singletons
// and the logo documents under Qt Quick Test (data/schemes/tst_*.qml, run
// without a single warning), and what the module is made of: its directory
// file, its 163 compiled documents, the URLs that reach them and the
// directory import's types.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQuickTest>

#include <memory>
#include <string>
#include <vector>

#include "support/qt_test_main.h"
#include "support/quick_test_report.h"
#include "tests/ui/libs/shape_test_support.h"
#include "ui/editor/product_qml_modules.h"
#include "ui/libs/quick_shapes.h"
#include "ui/objects/quick/drawing_qml.h"
#include "ui/qml/ampora_qml_resources.h"
#include "ui/qml/compiled_qml_registry.h"

namespace {

using shape_test::MessageLog;

// As the product's start-up and the editor's engine set-up do.
void registerModules() {
  vl::ampora::gui::registerProductQmlModules();
  vl::quick::registerShapeItemTypes();
  vl::ampora::qt::registerDrawingQmlTypes();
  vl::ampora::qt::registerColorSchemeSingletons();
}

class QuickTestSetup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) { engine->addImportPath(QStringLiteral(":/imports")); }
};

TEST(ColorSchemes, PassTheirQuickTestsWithoutWarnings) {
  QuickTestSetup setup;
  ampora_test::expectQuickTestsPassWithoutWarnings("color_schemes", std::string(AMPORA_TEST_DATA_DIR) + "/schemes",
                                                   &setup);
}

// The six documents at the top of the tree and the 157 logo documents.
QStringList moduleDocuments() {
  QStringList paths;
  for (const char* name :
       {"ComponentColorSchemes", "LogoColorSchemes", "ColorStates", "KnobColorScheme", "LogoData", "RackComponentLogo"})
    paths << QStringLiteral("/AmporaColorSchemes/%1.qml").arg(QLatin1String(name));
  const QDir logos(QStringLiteral(":/AmporaColorSchemes/logos"));
  for (const QString& file : logos.entryList({QStringLiteral("*.qml")}, QDir::Files))
    paths << QStringLiteral("/AmporaColorSchemes/logos/") + file;
  return paths;
}

TEST(ColorSchemeModule, DirectoryFileHoldsTheTwoSingletons) {
  QFile qmldir(QStringLiteral(":/AmporaColorSchemes/qmldir"));
  ASSERT_TRUE(qmldir.open(QIODevice::ReadOnly));
  EXPECT_EQ(qmldir.readAll(), QByteArray("singleton ComponentColorSchemes ComponentColorSchemes.qml\n"
                                         "singleton LogoColorSchemes LogoColorSchemes.qml\n"));
}

TEST(ColorSchemeModule, RegistryHoldsEveryDocumentOfTheTree) {
  vl::ampora::qml::CompiledQmlRegistry* registry = vl::ampora::qml::compiledQmlRegistry();
  ASSERT_NE(registry, nullptr);
  const QStringList documents = moduleDocuments();
  EXPECT_EQ(documents.size(), 163);
  for (const QString& path : documents) EXPECT_NE(registry->find(path), nullptr) << path.toStdString();
  // The rest of the registry is the application's tree "/Ampora/".
  const QDir application(QStringLiteral(AMPORA_SOURCE_DIR "/ui/qml/Ampora"));
  int applicationDocuments = 0;
  for (QDirIterator it(application.path(), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
       it.hasNext(); it.next())
    ++applicationDocuments;
  EXPECT_EQ(registry->size(), std::size_t(163 + applicationDocuments));
  // The meshes and the directory file are resources only.
  EXPECT_EQ(registry->find(QStringLiteral("/AmporaColorSchemes/qmldir")), nullptr);
}

TEST(ColorSchemeModule, UrlFormsOfALogoDocument) {
  const auto lookup = [](const char* url) { return vl::ampora::qml::lookupCachedQmlUnit(QUrl(QLatin1String(url))); };
  const auto* unit = lookup("qrc:/AmporaColorSchemes/logos/AC30Logo.qml");
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(lookup("qrc:///AmporaColorSchemes/logos/AC30Logo.qml"), unit);
  EXPECT_EQ(lookup("file:///AmporaColorSchemes/logos/AC30Logo.qml"), nullptr);
  EXPECT_EQ(lookup(("file://" AMPORA_SOURCE_DIR "/ui/qml/AmporaColorSchemes/logos/AC30Logo.qml")), nullptr);
}

TEST(ColorSchemeModule, DirectoryImportGivesTheTypesAndSingletons) {
  MessageLog log;
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral(":/imports"));
  QQmlComponent component(&engine);
  component.setData(R"(
import QtQuick 2.12
import "qrc:/AmporaColorSchemes"
Item {
    property QtObject states: ColorStates { active: "red" }
    property QtObject knob: KnobColorScheme { refractionColor: "ffffff" }
    property QtObject part: LogoData { }
    property color background: ComponentColorSchemes.defaultTheme.autoFilter.backgroundColor
    property real ratio: LogoColorSchemes.defaultTheme.coldPlexi.scale
    RackComponentLogo { objectName: "logo"; displayName: "Probe" }
}
)",
                    QUrl(QStringLiteral("qrc:/test/DirectoryImport.qml")));
  std::unique_ptr<QObject> root(component.create());
  ASSERT_TRUE(root) << component.errorString().toStdString();
  EXPECT_EQ(root->property("background").value<QColor>(), QColor(QStringLiteral("#ffbd3b")));
  EXPECT_NEAR(root->property("ratio").toDouble(), 3.01284, 1e-9);
  EXPECT_EQ(root->property("part").value<QObject*>()->property("color").value<QColor>(), QColor(Qt::white));
  EXPECT_NE(root->findChild<QObject*>(QStringLiteral("logo")), nullptr);
  EXPECT_TRUE(log.messages(QtWarningMsg).isEmpty()) << log.messages(QtWarningMsg).join('\n').toStdString();
}

}  // namespace

int main(int argc, char** argv) {
  registerModules();
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::X11WhenAvailable,
                                 ampora_test::QuickRendering::Default);
}

#include "color_schemes_test.moc"
