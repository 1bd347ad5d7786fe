// The utilities module, the control library and the tag browser module as
// QML modules: their static plug-ins with the module URI lists, their
// registries (each answers only its own documents), and the types the
// control library's plug-in registers in its public and private modules.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeySequence>
#include <QMetaType>
#include <QPluginLoader>
#include <QUrl>

#include "qml_fixture.h"
#include "shape_test_support.h"
#include "ui/libs/controlsuite/control.h"
#include "ui/libs/controlsuite/control_suite_qml.h"
#include "ui/libs/controlsuite/item_slot.h"
#include "ui/libs/controlsuite/scroll_view.h"
#include "ui/libs/controlsuite/slider.h"
#include "ui/libs/controlsuite/text_area.h"
#include "ui/libs/controlsuite/value_holders.h"
#include "ui/libs/controlsuite/vcts_utilities.h"
#include "ui/libs/trovabrowser/trova_browser_qml.h"
#include "ui/libs/utilities/utilities_qml.h"
#include "ui/qml/compiled_qml_registry.h"

namespace {

namespace fs = std::filesystem;
using vl::ampora::qml::CompiledQmlRegistry;

// The ".qml" documents below `folder` of the source tree, as resource paths
// relative to `root`.
std::vector<QString> documents(const fs::path& root, const std::string& folder) {
  std::vector<QString> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root / folder))
    if (entry.is_regular_file() && entry.path().extension() == ".qml")
      paths.push_back(QString::fromStdString("/" + entry.path().lexically_relative(root).generic_string()));
  return paths;
}

struct Library {
  const char* name;
  fs::path root;
  std::string folder;
  CompiledQmlRegistry* (*registry)();
  int (*init)();
};

std::vector<Library> libraries() {
  const fs::path libs = fs::path(AMPORA_SOURCE_DIR) / "ui" / "libs";
  return {
      {"utilities", libs / "utilities", "imports/com/velorine/Utilities", &utilities::compiledQmlRegistry,
       &utilities::initUtilitiesQmlResources},
      {"control library", libs / "controlsuite", "imports/com/velorine/VelorineControlSuite",
       &velorine_control_suite::compiledQmlRegistry, &velorine_control_suite::initVelorineControlSuiteQmlResources},
      {"tag browser module", libs / "trovabrowser", "imports/com/velorine/TrovaBrowser",
       &trovabrowser::compiledQmlRegistry, &trovabrowser::initTrovaBrowserQmlResources},
  };
}

TEST(LibraryModules, EachRegistryHoldsExactlyItsLibrarysDocuments) {
  for (const Library& library : libraries()) {
    CompiledQmlRegistry* registry = library.registry();
    ASSERT_NE(registry, nullptr) << library.name;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(library.init(), 1);
    EXPECT_EQ(library.registry(), registry) << library.name;
    const std::vector<QString> paths = documents(library.root, library.folder);
    EXPECT_EQ(registry->size(), paths.size()) << library.name;
    for (const QString& path : paths) {
      EXPECT_NE(registry->find(path), nullptr) << path.toStdString();
      EXPECT_TRUE(QFile::exists(QStringLiteral(":") + path)) << path.toStdString();
    }
    const QString qmldir = QStringLiteral(":/") + QString::fromStdString(library.folder) + QStringLiteral("/qmldir");
    EXPECT_TRUE(QFile::exists(qmldir)) << library.name;
    EXPECT_EQ(registry->find(QUrl(QStringLiteral("qrc") + qmldir)), nullptr) << "qmldir is not a document";
  }
}

TEST(LibraryModules, EachHookAnswersOnlyItsOwnPaths) {
  const QUrl popup(QStringLiteral("qrc:/imports/com/velorine/VelorineControlSuite/VCTSToolTipPopup.qml"));
  const QUrl scaler(QStringLiteral("qrc:///imports/com/velorine/Utilities/OverlayScaler.qml"));
  EXPECT_NE(velorine_control_suite::lookupCachedQmlUnit(popup), nullptr);
  EXPECT_EQ(utilities::lookupCachedQmlUnit(popup), nullptr);
  EXPECT_EQ(vl::ampora::qml::lookupCachedQmlUnit(popup), nullptr);
  EXPECT_NE(utilities::lookupCachedQmlUnit(scaler), nullptr);
  EXPECT_EQ(velorine_control_suite::lookupCachedQmlUnit(scaler), nullptr);
  EXPECT_EQ(vl::ampora::qml::lookupCachedQmlUnit(scaler), nullptr);
  EXPECT_EQ(velorine_control_suite::lookupCachedQmlUnit(
                QUrl(QStringLiteral("file:///imports/com/velorine/VelorineControlSuite/VCTSToolTipPopup.qml"))),
            nullptr);
}

TEST(LibraryModules, StaticPluginsCarryTheirModuleUris) {
  struct Expected {
    const char* className;
    const char* uri;
  };
  const Expected expected[] = {{"UtilitiesPlugin", "com.velorine.Utilities"},
                               {"VelorineControlSuitePlugin", "com.velorine.VelorineControlSuite"},
                               {"TrovaBrowserPlugin", "com.velorine.TrovaBrowser"}};
  for (const Expected& e : expected) {
    int found = 0;
    for (const QStaticPlugin& plugin : QPluginLoader::staticPlugins()) {
      const QJsonObject meta = plugin.metaData();
      if (meta.value(QStringLiteral("className")).toString() != QLatin1String(e.className)) continue;
      ++found;
      EXPECT_EQ(meta.value(QStringLiteral("IID")).toString(),
                QStringLiteral("org.qt-project.Qt.QQmlExtensionInterface/1.0"));
      EXPECT_EQ(meta.value(QStringLiteral("uri")).toArray(), QJsonArray({QString::fromLatin1(e.uri)}));
      QObject* instance = plugin.instance();
      EXPECT_NE(instance, nullptr);
      EXPECT_EQ(plugin.instance(), instance) << "one plug-in object per process";
    }
    EXPECT_EQ(found, 1) << e.className;
  }
}

class ControlSuiteModuleTest : public ampora_test::QmlEngineFixture {};

TEST_F(ControlSuiteModuleTest, PublicAndPrivateModulesRegisterTheirNativeTypes) {
  auto root = create(
      "import QtQuick 2.12\n"
      "import com.velorine.VelorineControlSuite 1.0\n"
      "import com.velorine.VelorineControlSuite.private 1.0 as P\n"
      "Item {\n"
      "  property var objects: [bool, control, slot, real, scroll, slider, text]\n"
      "  property int insidePosition: P.VCTSScrollView.ScrollBarInside\n"
      "  property int snapAlways: P.VCTSSlider.SnapAlways\n"
      "  VCTSBool { id: bool }\n"
      "  VCTSControl { id: control }\n"
      "  VCTSItemSlot { id: slot }\n"
      "  VCTSReal { id: real }\n"
      "  P.VCTSScrollView { id: scroll }\n"
      "  P.VCTSSlider { id: slider }\n"
      "  P.VCTSTextArea { id: text }\n"
      "}\n");
  ASSERT_NE(root, nullptr);
  const QVariantList objects = root->property("objects").toList();
  ASSERT_EQ(objects.size(), 7);
  EXPECT_NE(qobject_cast<velorine_control_suite::Bool*>(objects[0].value<QObject*>()), nullptr);
  EXPECT_NE(qobject_cast<velorine_control_suite::Control*>(objects[1].value<QObject*>()), nullptr);
  EXPECT_NE(qobject_cast<velorine_control_suite::ItemSlot*>(objects[2].value<QObject*>()), nullptr);
  EXPECT_NE(qobject_cast<velorine_control_suite::Real*>(objects[3].value<QObject*>()), nullptr);
  EXPECT_NE(qobject_cast<velorine_control_suite::ScrollView*>(objects[4].value<QObject*>()), nullptr);
  EXPECT_NE(qobject_cast<velorine_control_suite::Slider*>(objects[5].value<QObject*>()), nullptr);
  auto* text = qobject_cast<velorine_control_suite::TextArea*>(objects[6].value<QObject*>());
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->flags() & QQuickItem::ItemIsFocusScope);
  EXPECT_EQ(root->property("insidePosition").toInt(), 1);
  EXPECT_EQ(root->property("snapAlways").toInt(), 1);
  EXPECT_EQ(QMetaType::type("qsizetype_compat"), int(QMetaType::Int));
}

TEST_F(ControlSuiteModuleTest, UtilitySingletonIsOnePerEngine) {
  auto root = create(
      "import QtQml 2.12\n"
      "import com.velorine.VelorineControlSuite 1.0\n"
      "QtObject {\n"
      "  property QtObject util: VCTSUtil\n"
      "  property string save: VCTSUtil.toNativeKeySequenceText('Ctrl+S')\n"
      "  property string none: VCTSUtil.toNativeKeySequenceText('')\n"
      "}\n");
  ASSERT_NE(root, nullptr);
  EXPECT_NE(qobject_cast<velorine_control_suite::Utilities*>(root->property("util").value<QObject*>()), nullptr);
  EXPECT_EQ(root->property("save").toString(),
            QKeySequence(QStringLiteral("Ctrl+S")).toString(QKeySequence::NativeText));
  EXPECT_FALSE(root->property("save").toString().isEmpty());
  EXPECT_EQ(root->property("none").toString(), QString());

  auto again = create(
      "import QtQml 2.12\nimport com.velorine.VelorineControlSuite 1.0\n"
      "QtObject { property QtObject util: VCTSUtil }\n");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->property("util"), root->property("util"));
  QQmlEngine other;
  other.addImportPath(QStringLiteral(":/imports"));
  QQmlComponent component(&other);
  component.setData(
      "import QtQml 2.12\nimport com.velorine.VelorineControlSuite 1.0\n"
      "QtObject { property QtObject util: VCTSUtil }\n",
      QUrl(QStringLiteral("qrc:/test/Other.qml")));
  std::unique_ptr<QObject> elsewhere(component.create());
  ASSERT_NE(elsewhere, nullptr) << component.errorString().toStdString();
  EXPECT_NE(elsewhere->property("util"), root->property("util"));
}

TEST_F(ControlSuiteModuleTest, UnknownTypesAndNonsenseWritesFailCleanly) {
  EXPECT_TRUE(errorsOf("import com.velorine.VelorineControlSuite 1.0\nVCTSNoSuchType {}\n").contains("VCTSNoSuchType"));
  EXPECT_FALSE(errorsOf("import com.velorine.VelorineControlSuite 2.0\nVCTSBool {}\n").isEmpty());
  auto root = create(
      "import QtQuick 2.12\n"
      "import com.velorine.VelorineControlSuite 1.0\n"
      "import com.velorine.VelorineControlSuite.private 1.0 as P\n"
      "Item {\n"
      "  P.VCTSSlider { from: 2; to: 2; value: NaN; stepSize: NaN }\n"
      "  P.VCTSScrollView { stepSizeY: Infinity; contentY: NaN; gestureStepThreshold: NaN }\n"
      "  VCTSControl { padding: NaN; background: null; contentItem: null }\n"
      "  VCTSItemSlot { item: null }\n"
      "}\n");
  ASSERT_NE(root, nullptr);
}

// Every document type of the module, in its qmldir order.
const char* const kDocumentTypes[] = {
    "VCTSLazyAccessible",
    "VCTSAccordion",
    "VCTSAccordionHeader",
    "VCTSButton",
    "VCTSButtonBase",
    "VCTSCheckBox",
    "VCTSComboBox",
    "VCTSComboBoxPopup",
    "VCTSControlStates",
    "VCTSDropIndicator",
    "VCTSGrid",
    "VCTSGridItem",
    "VCTSKeyModifierButton",
    "VCTSLabelEdit",
    "VCTSList",
    "VCTSListDragDelegate",
    "VCTSListDragOptions",
    "VCTSListItem",
    "VCTSMenu",
    "VCTSMenuItem",
    "VCTSMenuSeparator",
    "VCTSNavigationBar",
    "VCTSNavigationButton",
    "VCTSNumericInput",
    "VCTSPanel",
    "VCTSPopup",
    "VCTSRadioButton",
    "VCTSScrollBar",
    "VCTSScrollIndicator",
    "VCTSScrollView",
    "VCTSSlider",
    "VCTSSplitView",
    "VCTSTag",
    "VCTSTextArea",
    "VCTSTextField",
    "VCTSToolTipPopup",
};

TEST_F(ControlSuiteModuleTest, QmldirListsEveryDocumentInOrder) {
  QFile file(QStringLiteral(":/imports/com/velorine/VelorineControlSuite/qmldir"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  QStringList expected = {
      QStringLiteral("module com.velorine.VelorineControlSuite"), QStringLiteral("plugin VelorineControlSuiteQt"),
      QStringLiteral("classname VelorineControlSuitePlugin"), QStringLiteral("depends QtQuick.Templates 2.12"),
      QStringLiteral("depends QtQuick.Layouts 1.12")};
  for (const char* type : kDocumentTypes) expected << QStringLiteral("%1 1.0 %1.qml").arg(QLatin1String(type));
  EXPECT_EQ(lines, expected);

  QFile views(QStringLiteral(":/imports/com/velorine/VelorineControlSuite/itemmodelviews/qmldir"));
  ASSERT_TRUE(views.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(views.readAll()).split('\n', Qt::SkipEmptyParts),
            QStringList({QStringLiteral("module com.velorine.VelorineControlSuite.itemmodelviews"),
                         QStringLiteral("VCTSDragArea 1.0 VCTSDragArea.qml"),
                         QStringLiteral("VCTSDragTarget 1.0 VCTSDragTarget.qml"),
                         QStringLiteral("VCTSDropArea 1.0 VCTSDropArea.qml")}));
  EXPECT_EQ(velorine_control_suite::compiledQmlRegistry()->size(), 39u);
}

TEST_F(ControlSuiteModuleTest, EveryDocumentTypeLoadsWithoutAWarning) {
  shape_test::MessageLog log;
  QByteArray qml =
      "import QtQuick 2.12\n"
      "import com.velorine.VelorineControlSuite 1.0\n"
      "Item {\n"
      "  width: 400; height: 400\n";
  for (const char* type : kDocumentTypes) qml += QByteArray("  ") + type + " {}\n";
  qml += "}\n";
  auto root = create<QQuickItem>(qml);
  ASSERT_NE(root, nullptr);
  showBrieflyAndDestroy(std::move(root));
  EXPECT_EQ(log.messages(QtWarningMsg), QStringList());
  EXPECT_EQ(log.messages(QtCriticalMsg), QStringList());
}

TEST_F(ControlSuiteModuleTest, DragAndDropDocumentsNeedTheirOwnImport) {
  EXPECT_TRUE(errorsOf("import QtQuick 2.12\nimport com.velorine.VelorineControlSuite 1.0\nItem { VCTSDragArea {} }\n")
                  .contains("VCTSDragArea"));
  auto root = create(
      "import QtQuick 2.12\n"
      "import com.velorine.VelorineControlSuite.itemmodelviews 1.0\n"
      "Item { VCTSDragArea {} VCTSDragTarget {} VCTSDropArea {} }\n");
  EXPECT_NE(root, nullptr);
}

TEST_F(ControlSuiteModuleTest, UncreatableTypesFailWithTheirReasons) {
  EXPECT_TRUE(
      errorsOf("import com.velorine.VelorineControlSuite 1.0\nVCTSWheelEvent {}\n").contains("Generated C++ Type"));
  EXPECT_TRUE(
      errorsOf("import com.velorine.VelorineControlSuite 1.0\nVCTSSelectionBehaviour {}\n").contains("Interface Type"));
  auto root = create(
      "import QtQuick 2.12\n"
      "import com.velorine.VelorineControlSuite 1.0\n"
      "import com.velorine.VelorineControlSuite.private 1.0 as P\n"
      "Item {\n"
      "  property VCTSSelectionBehaviour list: P.VCTSListSelectionBehaviour {}\n"
      "  property VCTSSelectionBehaviour grid: P.VCTSGridSelectionBehaviour {}\n"
      "  property int count: list.count\n"
      "  property int multi: VCTSSelectionBehaviour.MultiSelection\n"
      "  property int topToBottom: P.VCTSGridSelectionBehaviour.TopToBottom\n"
      "  property int horizontal: P.VCTSListSelectionBehaviour.Horizontal\n"
      "  property bool sliderIsDocument: slider.implicitWidth === 0 && typeof slider.implicitHandleWidth === 'number'\n"
      "  VCTSScrollArea {}\n"
      "  VCTSSlider { id: slider }\n"
      "}\n");
  ASSERT_NE(root, nullptr);
  EXPECT_NE(root->property("list").value<QObject*>(), nullptr);
  EXPECT_NE(root->property("grid").value<QObject*>(), nullptr);
  EXPECT_EQ(root->property("count").toInt(), 0);
  EXPECT_EQ(root->property("multi").toInt(), 1);
  EXPECT_EQ(root->property("topToBottom").toInt(), 1);
  EXPECT_EQ(root->property("horizontal").toInt(), 0);
}

}  // namespace

int main(int argc, char** argv) { return ampora_test::runLibraryQmlTests(argc, argv); }
