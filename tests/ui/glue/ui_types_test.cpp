// The interface types as the editor's documents use them: the enumerations
// of QComponentUI by both of their names, a property of type QComponentUI
// holding the VE Dor's panel, QComponentUI refused as a creatable type, the
// plotter base in its own module, the short meta-type names as second
// names of the full ones, and a second registration that records nothing.

#include <gtest/gtest.h>

#include <QMetaType>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include <memory>

#include "support/qt_test_main.h"
#include "tests/ui/objects/panel_fixture.h"
#include "ui/glue/ui_types.h"
#include "ui/libs/qml_registrations.h"
#include "ui/browser/component_preset_load_data.h"
#include "ui/objects/panel/level_meter.h"
#include "ui/objects/rack/rack_header.h"
#include "ui/objects/rack/rack_model.h"
#include "ui/panels/panel_maker.h"

namespace {

using ampora_test::PanelTest;
using vl::ampora::qt::QComponentUI;

void registerAll() {
  vl::ampora::qt::registerUiMetaTypes();
  vl::ampora::qt::registerUiQmlTypes();
  vl::ampora::qt::registerUiUncreatableTypes();
}

TEST(UiTypes, ShortMetaTypeNamesShareTheFullNamesIdsAndASecondRunRecordsNothing) {
  registerAll();
  const size_t records = vl::quick::QmlRegistrations::instance().typeCount();
  EXPECT_EQ(records, 25u) << "the item-model interface, the plotter base, the four drawing items, QComponentUI, QRack, "
                             "QRackHeader, the shell's four view models and the browser's twelve types";
  const int last = vl::ampora::qt::registerUiQmlTypes();
  registerAll();
  EXPECT_EQ(vl::quick::QmlRegistrations::instance().typeCount(), records);
  EXPECT_GE(last, 0);
  EXPECT_EQ(vl::ampora::qt::registerUiQmlTypes(), last);

  const struct {
    const char* shortName;
    const char* fullName;
    int id;
  } names[] = {
      {"QComponentUI*", "vl::ampora::qt::QComponentUI*", qMetaTypeId<QComponentUI*>()},
      {"qt::QComponentUI*", "vl::ampora::qt::QComponentUI*", qMetaTypeId<QComponentUI*>()},
      {"QComponentUI::ViewMode", "vl::ampora::qt::QComponentUI::ViewMode", qMetaTypeId<QComponentUI::ViewMode>()},
      {"QComponentPresetLoadData", "vl::ampora::qt::QComponentPresetLoadData",
       qMetaTypeId<vl::ampora::qt::QComponentPresetLoadData>()},
      {"QLevelMeter*", "vl::ampora::qt::QLevelMeter*", qMetaTypeId<vl::ampora::qt::QLevelMeter*>()},
      {"QLevelIndicators*", "vl::ampora::qt::QLevelIndicators*", qMetaTypeId<vl::ampora::qt::QLevelIndicators*>()},
      {"IndexedQComponentUIs", "vl::ampora::qt::IndexedQComponentUIs",
       qMetaTypeId<vl::ampora::qt::IndexedQComponentUIs>()},
      {"FixComponentsVisibility", "QRackHeader::FixComponentsVisibility",
       qMetaTypeId<vl::ampora::qt::QRackHeader::FixComponentsVisibility>()},
      {"FixComponentsActive", "QRackHeader::FixComponentsActive",
       qMetaTypeId<vl::ampora::qt::QRackHeader::FixComponentsActive>()},
      {"PresetInfo", "vl::ampora::qt::PresetInfo", qMetaTypeId<vl::ampora::qt::PresetInfo>()},
  };
  for (const auto& n : names) {
    SCOPED_TRACE(n.shortName);
    EXPECT_NE(n.id, QMetaType::UnknownType);
    EXPECT_EQ(QMetaType::type(n.shortName), n.id);
    EXPECT_EQ(QMetaType::type(n.fullName), n.id);
  }
}

constexpr const char* kPanelDocument = R"(
import QtQml 2.15
import com.velorine.ampora.Types 1.0
QtObject {
    property int small: QComponentUI.ViewMode.Small
    property int plainSmall: QComponentUI.Small
    property int after: QComponentUI.AcceptsInsertedComponentsAfter
    property int big: QComponentUI.ViewMode.Big
    property QComponentUI panel: thePanel
    property string volume: panel ? panel.parameters.Vol.valueStr : "none"
    property string document: panel ? panel.qmlPath : ""
}
)";

TEST_F(PanelTest, DocumentsNameThePanelEnumsAndHoldTheVeDorPanel) {
  registerAll();
  vl::ampora::qt::installComponentPanelMaker();
  VL::ORA::COMP::AC30* amp = addVeDor();
  auto* panel = dynamic_cast<QComponentUI*>(amp->panel());
  ASSERT_NE(panel, nullptr);

  QQmlEngine engine;
  engine.rootContext()->setContextProperty("thePanel", panel);
  QQmlComponent component(&engine);
  component.setData(kPanelDocument, QUrl());
  std::unique_ptr<QObject> root(component.create());
  ASSERT_TRUE(root) << component.errorString().toStdString();
  EXPECT_EQ(root->property("small").toInt(), 0);
  EXPECT_EQ(root->property("plainSmall").toInt(), 0);
  EXPECT_EQ(root->property("after").toInt(), 3);
  EXPECT_EQ(root->property("big").toInt(), 2);
  EXPECT_EQ(root->property("panel").value<QObject*>(), panel);
  EXPECT_EQ(root->property("volume").toString(), "0.00");
  EXPECT_EQ(root->property("document").toString(), "qrc:///Ampora/rack/components/AC30.qml");
}

TEST(UiTypes, DocumentsNameTheRackEnumsAndCannotCreateTheRackObjects) {
  registerAll();
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(R"(
import QtQml 2.15
import com.velorine.ampora.Types 1.0
QtObject {
    property int none: QRack.InsertDirection.None
    property int plainNone: QRack.None
    property int replace: QRack.Replace
    property int masterFx: QRackHeader.MasterFX
    property int count: QRackHeader.NumberOfFixComponents
}
)",
                    QUrl());
  std::unique_ptr<QObject> root(component.create());
  ASSERT_TRUE(root) << component.errorString().toStdString();
  EXPECT_EQ(root->property("none").toInt(), -1);
  EXPECT_EQ(root->property("plainNone").toInt(), -1);
  EXPECT_EQ(root->property("replace").toInt(), 3);
  EXPECT_EQ(root->property("masterFx").toInt(), 5);
  EXPECT_EQ(root->property("count").toInt(), 7);

  const struct {
    const char* document;
    const char* reason;
  } refusals[] = {
      {"import com.velorine.ampora.Types 1.0\nQRack {}\n", "Provides the InsertDirection enum"},
      {"import com.velorine.ampora.Types 1.0\nQRackHeader {}\n", "Provides the FixComponent enum"},
  };
  for (const auto& r : refusals) {
    QQmlComponent refused(&engine);
    refused.setData(r.document, QUrl());
    std::unique_ptr<QObject> none(refused.create());
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(refused.errorString().contains(r.reason)) << refused.errorString().toStdString();
  }
}

TEST(UiTypes, QComponentUiCannotBeCreatedAndThePlotterBaseCan) {
  registerAll();
  QQmlEngine engine;
  QQmlComponent refused(&engine);
  refused.setData("import com.velorine.ampora.Types 1.0\nQComponentUI {}\n", QUrl());
  std::unique_ptr<QObject> none(refused.create());
  EXPECT_EQ(none, nullptr);
  EXPECT_TRUE(refused.errorString().contains("Provides the AcceptsInsertedComponents and ViewMode enums"))
      << refused.errorString().toStdString();

  QQmlComponent plotter(&engine);
  plotter.setData("import VLQuick.QAbstractPlotter 0.1\nQAbstractPlotter { width: 10 }\n", QUrl());
  std::unique_ptr<QObject> made(plotter.create());
  ASSERT_NE(made, nullptr) << plotter.errorString().toStdString();
  EXPECT_STREQ(made->metaObject()->className(), "vl::quick::QAbstractPlotter");
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                 ampora_test::QuickRendering::Software);
}
