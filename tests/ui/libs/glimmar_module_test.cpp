// The design system as a QML module: its static plug-in and the types it
// registers once per process, its registry (exactly the tree's documents,
// the generated icon constants among them, answering only its own paths),
// its qmldir files, and every public document loading without a message.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QQmlComponent>
#include <QUrl>
#include <QtQml>

#include "qml_fixture.h"
#include "shape_test_support.h"
#include "ui/libs/controlsuite/control_suite_qml.h"
#include "ui/libs/designsystem/glimmar_qml.h"
#include "ui/libs/designsystem/settings.h"
#include "ui/libs/designsystem/shape_ring.h"
#include "ui/libs/designsystem/tool_tip.h"
#include "ui/qml/compiled_qml_registry.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = fs::path(AMPORA_SOURCE_DIR) / "ui" / "libs" / "designsystem";
const QString kGeneratedIcons = QStringLiteral("/imports/com/velorine/Glimmar/Themes/Constants/GlimmarIcons.qml");

// The ".qml" documents of the source tree as resource paths.
std::vector<QString> sourceDocuments() {
  std::vector<QString> paths;
  for (const auto& entry : fs::recursive_directory_iterator(kRoot / "imports"))
    if (entry.is_regular_file() && entry.path().extension() == ".qml")
      paths.push_back(QString::fromStdString("/" + entry.path().lexically_relative(kRoot).generic_string()));
  return paths;
}

QStringList lines(const QString& resource) {
  QFile file(resource);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

QObject* glimmarPluginInstance() {
  for (const QStaticPlugin& plugin : QPluginLoader::staticPlugins())
    if (plugin.metaData().value(QStringLiteral("className")).toString() == QLatin1String("GlimmarPlugin"))
      return plugin.instance();
  return nullptr;
}

TEST(GlimmarModule, RegistryHoldsExactlyTheTreesDocumentsAndAnswersOnlyThem) {
  vl::ampora::qml::CompiledQmlRegistry* registry = glimmar::compiledQmlRegistry();
  ASSERT_NE(registry, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(glimmar::initGlimmarQmlResources(), 1);
  EXPECT_EQ(glimmar::compiledQmlRegistry(), registry);

  std::vector<QString> paths = sourceDocuments();
  paths.push_back(kGeneratedIcons);
  EXPECT_EQ(registry->size(), paths.size());
  for (const QString& path : paths) {
    EXPECT_NE(registry->find(path), nullptr) << path.toStdString();
    EXPECT_TRUE(QFile::exists(QStringLiteral(":") + path)) << path.toStdString();
  }

  const QString theme = QStringLiteral("imports/com/velorine/Glimmar/Themes/GlimmarDarkTheme.qml");
  for (const QString& url : {QStringLiteral("qrc:/") + theme, QStringLiteral("qrc:///") + theme})
    EXPECT_NE(glimmar::lookupCachedQmlUnit(QUrl(url)), nullptr) << url.toStdString();
  EXPECT_EQ(glimmar::lookupCachedQmlUnit(QUrl(QStringLiteral("file:///") + theme)), nullptr);
  for (const char* qmldir :
       {"qrc:/imports/com/velorine/Glimmar/qmldir", "qrc:/imports/com/velorine/Glimmar/Themes/qmldir"})
    EXPECT_EQ(glimmar::lookupCachedQmlUnit(QUrl(QLatin1String(qmldir))), nullptr) << qmldir;
  EXPECT_EQ(glimmar::lookupCachedQmlUnit(QUrl(QStringLiteral("qrc:/glimmar/resources/fonts/Glimmicons.ttf"))), nullptr);

  // Each library's hook answers its own documents only.
  const QUrl label(QStringLiteral("qrc:/imports/com/velorine/Glimmar/GlimmarLabel.qml"));
  EXPECT_EQ(velorine_control_suite::lookupCachedQmlUnit(label), nullptr);
  EXPECT_EQ(vl::ampora::qml::lookupCachedQmlUnit(label), nullptr);
  EXPECT_EQ(glimmar::lookupCachedQmlUnit(
                QUrl(QStringLiteral("qrc:/imports/com/velorine/VelorineControlSuite/VCTSToolTipPopup.qml"))),
            nullptr);
}

TEST(GlimmarModule, QmldirFilesListTheDocumentsInOrder) {
  EXPECT_EQ(lines(QStringLiteral(":/imports/com/velorine/Glimmar/qmldir")),
            QStringList({
                "module com.velorine.Glimmar",
                "classname GlimmarPlugin",
                "plugin GlimmarQt",
                "depends com.velorine.VelorineControlSuite 1.0",
                "GlimmarAccordion 1.0 GlimmarAccordion.qml",
                "GlimmarAccordionHeaderMedium 1.0 GlimmarAccordionHeaderMedium.qml",
                "GlimmarAccordionHeaderSmall 1.0 GlimmarAccordionHeaderSmall.qml",
                "GlimmarBadge 1.0 GlimmarBadge.qml",
                "GlimmarBusySpinner 1.0 GlimmarBusySpinner.qml",
                "GlimmarButton 1.0 GlimmarButton.qml",
                "GlimmarButtonStyleSecondaryFilled 1.0 GlimmarButtonStyleSecondaryFilled.qml",
                "GlimmarButtonStyleSecondaryOutlined 1.0 GlimmarButtonStyleSecondaryOutlined.qml",
                "GlimmarButtonStyleSecondaryQuietAccent 1.0 GlimmarButtonStyleSecondaryQuietAccent.qml",
                "GlimmarButtonStyleSecondaryQuietNeutral 1.0 GlimmarButtonStyleSecondaryQuietNeutral.qml",
                "GlimmarCheckBox 1.0 GlimmarCheckBox.qml",
                "GlimmarColorIndicator 1.0 GlimmarColorIndicator.qml",
                "GlimmarColorIndicatorButton 1.0 GlimmarColorIndicatorButton.qml",
                "GlimmarColorIndicatorButtonGroup 1.0 GlimmarColorIndicatorButtonGroup.qml",
                "GlimmarColorIndicatorGroup 1.0 GlimmarColorIndicatorGroup.qml",
                "GlimmarComboBox 1.0 GlimmarComboBox.qml",
                "GlimmarComboBoxItem 1.0 GlimmarComboBoxItem.qml",
                "GlimmarComboBoxStyleFilled 1.0 GlimmarComboBoxStyleFilled.qml",
                "GlimmarComboBoxStyleOutlined 1.0 GlimmarComboBoxStyleOutlined.qml",
                "GlimmarElevationEffect 1.0 GlimmarElevationEffect.qml",
                "GlimmarGrid 1.0 GlimmarGrid.qml",
                "GlimmarGridItem 1.0 GlimmarGridItem.qml",
                "GlimmarIcon 1.0 GlimmarIcon.qml",
                "GlimmarIconLabel 1.0 GlimmarIconLabel.qml",
                "GlimmarLabel 1.0 GlimmarLabel.qml",
                "GlimmarLabelEdit 1.0 GlimmarLabelEdit.qml",
                "GlimmarList 1.0 GlimmarList.qml",
                "GlimmarListDragDelegate 1.0 GlimmarListDragDelegate.qml",
                "GlimmarListItem 1.0 GlimmarListItem.qml",
                "GlimmarMenu 1.0 GlimmarMenu.qml",
                "GlimmarMenuItem 1.0 GlimmarMenuItem.qml",
                "GlimmarMenuSeparator 1.0 GlimmarMenuSeparator.qml",
                "GlimmarNavigationBar 1.0 GlimmarNavigationBar.qml",
                "GlimmarNavigationButton 1.0 GlimmarNavigationButton.qml",
                "GlimmarNumericFloatInput 1.0 GlimmarNumericFloatInput.qml",
                "GlimmarNumericInput 1.0 GlimmarNumericInput.qml",
                "GlimmarPanel 1.0 GlimmarPanel.qml",
                "GlimmarParagraph 1.0 GlimmarParagraph.qml",
                "GlimmarPopup 1.0 GlimmarPopup.qml",
                "GlimmarRadioButton 1.0 GlimmarRadioButton.qml",
                "GlimmarRoundedPanel 1.0 GlimmarRoundedPanel.qml",
                "GlimmarScrollBar 1.0 GlimmarScrollBar.qml",
                "GlimmarScrollIndicator 1.0 GlimmarScrollIndicator.qml",
                "GlimmarScrollView 1.0 GlimmarScrollView.qml",
                "GlimmarSearchBar 1.0 GlimmarSearchBar.qml",
                "GlimmarSlider 1.0 GlimmarSlider.qml",
                "GlimmarSplitView 1.0 GlimmarSplitView.qml",
                "GlimmarStateContainer 1.0 GlimmarStateContainer.qml",
                "GlimmarTab 1.0 GlimmarTab.qml",
                "GlimmarTabBar 1.0 GlimmarTabBar.qml",
                "GlimmarTag 1.0 GlimmarTag.qml",
                "GlimmarTextArea 1.0 GlimmarTextArea.qml",
                "GlimmarTextField 1.0 GlimmarTextField.qml",
                "GlimmarTextFieldStyleFilled 1.0 GlimmarTextFieldStyleFilled.qml",
                "GlimmarTextFieldStyleOutlined 1.0 GlimmarTextFieldStyleOutlined.qml",
                "GlimmarTextListItem 1.0 GlimmarTextListItem.qml",
                "GlimmarToolTipPopup 1.0 GlimmarToolTipPopup.qml",
                "internal GlimmarAccordionHeaderPrivate GlimmarAccordionHeaderPrivate.qml",
                "internal GlimmarBoxShadow Private/GlimmarBoxShadow.qml",
                "internal GlimmarButtonStyle GlimmarButtonStyle.qml",
                "internal GlimmarComboBoxStyle Private/GlimmarComboBoxStyle.qml",
                "internal GlimmarFocusFrame Private/GlimmarFocusFrame.qml",
                "internal GlimmarIconLabel GlimmarIconLabel.qml",
                "internal GlimmarIconText Private/GlimmarIconText.qml",
                "internal GlimmarListDropIndicator Private/GlimmarListDropIndicator.qml",
                "internal GlimmarPlaceholderText GlimmarPlaceholderText.qml",
                "internal GlimmarSliderHandle Private/GlimmarSliderHandle.qml",
                "internal GlimmarSplitViewHandle Private/GlimmarSplitViewHandle.qml",
                "internal GlimmarText GlimmarText.qml",
                "internal GlimmarTextFieldBase Private/GlimmarTextFieldBase.qml",
                "internal GlimmarTextFieldStyle Private/GlimmarTextFieldStyle.qml",
                "singleton Glimmar 1.0 Glimmar.qml",
                "singleton GlimmarAccordionConstants 1.0 GlimmarAccordionConstants.qml",
                "singleton GlimmarBusySpinnerConstants 1.0 GlimmarBusySpinnerConstants.qml",
            }));
  EXPECT_EQ(lines(QStringLiteral(":/imports/com/velorine/Glimmar/Themes/qmldir")),
            QStringList({
                "module com.velorine.Glimmar.Themes",
                "GlimmarDarkTheme 1.0 GlimmarDarkTheme.qml",
                "GlimmarTheme 1.0 GlimmarTheme.qml",
                "GlimmarThemeBorderGroup 1.0 GlimmarThemeBorderGroup.qml",
                "GlimmarThemeContentGroup 1.0 GlimmarThemeContentGroup.qml",
                "GlimmarThemeLineworkGroup 1.0 GlimmarThemeLineworkGroup.qml",
                "GlimmarThemeScrollBarGroup 1.0 GlimmarThemeScrollBarGroup.qml",
                "GlimmarThemeStatesGroup 1.0 GlimmarThemeStatesGroup.qml",
                "GlimmarThemeTextFieldGroup 1.0 GlimmarThemeTextFieldGroup.qml",
                "GlimmarThemeToolTipGroup 1.0 GlimmarThemeToolTipGroup.qml",
                "GlimmarThemeWindowGroup 1.0 GlimmarThemeWindowGroup.qml",
                "singleton GlimmarDimensions 1.0 Constants/GlimmarDimensions.qml",
                "singleton GlimmarFonts 1.0 Constants/GlimmarFonts.qml",
                "singleton GlimmarIcons 1.0 Constants/GlimmarIcons.qml",
            }));
  // The Qt 6 documents are compiled in but no qmldir line names them.
  for (const QString& qmldir : {QStringLiteral(":/imports/com/velorine/Glimmar/qmldir"),
                                QStringLiteral(":/imports/com/velorine/Glimmar/Themes/qmldir")})
    for (const QString& line : lines(qmldir)) EXPECT_FALSE(line.contains(QLatin1String("Qt6"))) << line.toStdString();
  EXPECT_NE(glimmar::compiledQmlRegistry()->find(
                QStringLiteral("/imports/com/velorine/Glimmar/Qt6/Private/GlimmarBoxShadow.qml")),
            nullptr);
}

TEST(GlimmarModule, StaticPluginCarriesItsUri) {
  int found = 0;
  for (const QStaticPlugin& plugin : QPluginLoader::staticPlugins()) {
    const QJsonObject meta = plugin.metaData();
    if (meta.value(QStringLiteral("className")).toString() != QLatin1String("GlimmarPlugin")) continue;
    ++found;
    EXPECT_EQ(meta.value(QStringLiteral("IID")).toString(),
              QStringLiteral("org.qt-project.Qt.QQmlExtensionInterface/1.0"));
    EXPECT_EQ(meta.value(QStringLiteral("uri")).toArray(), QJsonArray({QStringLiteral("com.velorine.Glimmar")}));
  }
  EXPECT_EQ(found, 1);
}

class GlimmarModuleTest : public ampora_test::QmlEngineFixture {};

TEST_F(GlimmarModuleTest, ImportsInOneOrTwoEnginesShareOnePluginAndOneRegistration) {
  const QByteArray qml =
      "import QtQuick 2.12\n"
      "import com.velorine.Glimmar 1.0\n"
      "import com.velorine.Glimmar.private 1.0 as P\n"
      "Item {\n"
      "  property QtObject settings: GlimmarSettings {}\n"
      "  property QtObject ring: P.ShapeRing {}\n"
      "}\n";
  auto first = create(qml);
  ASSERT_NE(first, nullptr);
  QObject* plugin = glimmarPluginInstance();
  ASSERT_NE(plugin, nullptr);
  const int settingsType = qmlTypeId("com.velorine.Glimmar", 1, 0, "GlimmarSettings");
  const int ringType = qmlTypeId("com.velorine.Glimmar.private", 1, 0, "ShapeRing");
  EXPECT_GE(settingsType, 0);
  EXPECT_GE(ringType, 0);

  auto again = create(qml);
  ASSERT_NE(again, nullptr);
  QQmlEngine other;
  other.addImportPath(QStringLiteral(":/imports"));
  QQmlComponent component(&other);
  component.setData(qml, QUrl(QStringLiteral("qrc:/test/Other.qml")));
  std::unique_ptr<QObject> elsewhere(component.create());
  ASSERT_NE(elsewhere, nullptr) << component.errorString().toStdString();

  EXPECT_EQ(glimmarPluginInstance(), plugin) << "one plug-in object per process";
  EXPECT_EQ(qmlTypeId("com.velorine.Glimmar", 1, 0, "GlimmarSettings"), settingsType);
  EXPECT_EQ(qmlTypeId("com.velorine.Glimmar.private", 1, 0, "ShapeRing"), ringType);
  for (QObject* root : {first.get(), again.get(), elsewhere.get()}) {
    EXPECT_NE(qobject_cast<glimmar::Settings*>(root->property("settings").value<QObject*>()), nullptr);
    EXPECT_NE(qobject_cast<glimmar::ShapeRing*>(root->property("ring").value<QObject*>()), nullptr);
  }
}

TEST_F(GlimmarModuleTest, UncreatableAndUnknownTypesFailCleanly) {
  EXPECT_TRUE(errorsOf("import com.velorine.Glimmar 1.0\nGlimmarSettingsAttached {}\n").contains("Attached Type"));
  EXPECT_TRUE(
      errorsOf("import QtQuick 2.12\nimport com.velorine.Glimmar 1.0\nItem { ShapeRing {} }\n").contains("ShapeRing"))
      << "the ring is only in the private module";
  EXPECT_TRUE(errorsOf("import QtQuick 2.12\nimport com.velorine.Glimmar 1.0\nItem { GlimmarText {} }\n")
                  .contains("GlimmarText"))
      << "internal types are the module's own";
  EXPECT_FALSE(errorsOf("import com.velorine.Glimmar 2.0\nGlimmarSettings {}\n").isEmpty());
}

// Every public document type of the module, in its qmldir order.
const char* const kPublicTypes[] = {
    "GlimmarAccordion",
    "GlimmarAccordionHeaderMedium",
    "GlimmarAccordionHeaderSmall",
    "GlimmarBadge",
    "GlimmarBusySpinner",
    "GlimmarButton",
    "GlimmarButtonStyleSecondaryFilled",
    "GlimmarButtonStyleSecondaryOutlined",
    "GlimmarButtonStyleSecondaryQuietAccent",
    "GlimmarButtonStyleSecondaryQuietNeutral",
    "GlimmarCheckBox",
    "GlimmarColorIndicator",
    "GlimmarColorIndicatorButton",
    "GlimmarColorIndicatorButtonGroup",
    "GlimmarColorIndicatorGroup",
    "GlimmarComboBox",
    "GlimmarComboBoxItem",
    "GlimmarComboBoxStyleFilled",
    "GlimmarComboBoxStyleOutlined",
    "GlimmarElevationEffect",
    "GlimmarGrid",
    "GlimmarGridItem",
    "GlimmarIcon",
    "GlimmarIconLabel",
    "GlimmarLabel",
    "GlimmarLabelEdit",
    "GlimmarList",
    "GlimmarListDragDelegate",
    "GlimmarListItem",
    "GlimmarMenu",
    "GlimmarMenuItem",
    "GlimmarMenuSeparator",
    "GlimmarNavigationBar",
    "GlimmarNavigationButton",
    "GlimmarNumericFloatInput",
    "GlimmarNumericInput",
    "GlimmarPanel",
    "GlimmarParagraph",
    "GlimmarPopup",
    "GlimmarRadioButton",
    "GlimmarRoundedPanel",
    "GlimmarScrollBar",
    "GlimmarScrollIndicator",
    "GlimmarScrollView",
    "GlimmarSearchBar",
    "GlimmarSlider",
    "GlimmarSplitView",
    "GlimmarStateContainer",
    "GlimmarTab",
    "GlimmarTabBar",
    "GlimmarTag",
    "GlimmarTextArea",
    "GlimmarTextField",
    "GlimmarTextFieldStyleFilled",
    "GlimmarTextFieldStyleOutlined",
    "GlimmarTextListItem",
    "GlimmarToolTipPopup",
};

TEST_F(GlimmarModuleTest, EveryDocumentTypeLoadsWithoutAMessage) {
  shape_test::MessageLog log;
  QByteArray qml =
      "import QtQuick 2.12\n"
      "import com.velorine.Glimmar 1.0\n"
      "import com.velorine.Glimmar.Themes 1.0\n"
      "Item {\n"
      "  width: 400; height: 400\n"
      "  property var constants: [Glimmar, GlimmarDimensions, GlimmarFonts, GlimmarIcons]\n"
      "  GlimmarDarkTheme {}\n";
  for (const char* type : kPublicTypes) qml += QByteArray("  ") + type + " {}\n";
  qml += "}\n";
  auto root = create<QQuickItem>(qml);
  ASSERT_NE(root, nullptr);
  showBrieflyAndDestroy(std::move(root));
  EXPECT_EQ(log.messages(QtWarningMsg), QStringList());
  EXPECT_EQ(log.messages(QtCriticalMsg), QStringList());
}

}  // namespace

int main(int argc, char** argv) { return ampora_test::runLibraryQmlTests(argc, argv); }
