// The control library as the panels load it: one registry holding every
// document of both trees, found under any spelling of a "qrc" address and
// never for a file; a scene of every control the system instantiates loads
// and runs without a message; the colour schemes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QColor>
#include <QFile>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>

#include "controls_fixture.h"
#include "ui/controls/audio_components_common.h"

namespace {

namespace fs = std::filesystem;
namespace acc = vl::halvex::audiocomponentscommon;
using controls_test::MessageLog;
using controls_test::Scene;

std::vector<QString> documents() {
  const fs::path root = fs::path(AMPORA_SOURCE_DIR) / "ui" / "controls";
  std::vector<QString> paths;
  for (const char* folder : {"AudioComponentsCommon", "ColorSchemes"})
    for (const auto& entry : fs::recursive_directory_iterator(root / folder))
      if (entry.is_regular_file() && entry.path().extension() == ".qml")
        paths.push_back(QString::fromStdString("/" + entry.path().lexically_relative(root).generic_string()));
  return paths;
}

TEST(Packaging, TheRegistryHoldsEveryDocumentOfBothTrees) {
  EXPECT_EQ(acc::initAudioComponentsCommonResources(), 1);
  EXPECT_EQ(acc::initAudioComponentsCommonResources(), 1);
  const auto* registry = acc::compiledQmlRegistry();
  ASSERT_NE(registry, nullptr);
  const std::vector<QString> paths = documents();
  // 44 documents of the library and the colour schemes.
  EXPECT_EQ(paths.size(), 45u);
  EXPECT_EQ(registry->size(), paths.size());
  for (const QString& path : paths) {
    EXPECT_NE(registry->find(path), nullptr) << path.toStdString();
    EXPECT_TRUE(QFile::exists(QStringLiteral(":") + path)) << path.toStdString();
  }
  EXPECT_TRUE(QFile::exists(QStringLiteral(":/ColorSchemes/ColorSchemes/qmldir")));
  for (const char* asset :
       {"resources/knob_meshes/cap.obj", "resources/knob_meshes/scale.obj", "resources/knob_meshes/sliderArrows.obj",
        "resources/CMN_scaleMixA_S.obj", "resources/CMN_sweetSpot.obj", "resources/fonts/Roboto-Medium_4.ttf",
        "resources/fonts/Roboto-Regular.ttf", "resources/fonts/RobotoCondensed-Light_6.ttf",
        "resources/fonts/RobotoCondensed-Regular_4.ttf", "resources/fonts/Oswald-ExtraLight.ttf"})
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/AudioComponentsCommon/") + QLatin1String(asset))) << asset;
}

TEST(Packaging, QrcAddressesFindTheCompiledUnitAndFileAddressesNever) {
  const auto* unit = acc::compiledQmlRegistry()->find(QStringLiteral("/AudioComponentsCommon/Knob.qml"));
  ASSERT_NE(unit, nullptr);
  struct Case {
    const char* url;
    bool found;
  };
  const Case cases[] = {
      {"qrc:///AudioComponentsCommon/Knob.qml", true},
      {"qrc:///AudioComponentsCommon//Knob.qml", true},
      {"qrc:/AudioComponentsCommon/./Knob.qml", true},
      {"qrc:/AudioComponentsCommon/resources/../Knob.qml", true},
      {"qrc:///ColorSchemes/ColorSchemes/ColorSchemes.qml", true},
      {"file:///AudioComponentsCommon/Knob.qml", false},
      {"qrc:///AudioComponentsCommon/NoSuchControl.qml", false},
      {"qrc:///Ampora/main.qml", false},
  };
  for (const Case& c : cases) {
    const auto* found = acc::lookupCachedQmlUnit(QUrl(QString::fromLatin1(c.url)));
    EXPECT_EQ(found != nullptr, c.found) << c.url;
  }
  EXPECT_EQ(acc::lookupCachedQmlUnit(QUrl(QStringLiteral("qrc:///AudioComponentsCommon//Knob.qml"))),
            acc::lookupCachedQmlUnit(QUrl(QStringLiteral("qrc:/AudioComponentsCommon/Knob.qml"))));
}

// Every control the system instantiates (all but the three that need the
// modules it does not provide), with and without a parameter, shown and
// destroyed: no warning, no error.
TEST(Packaging, EveryControlLoadsAndRunsWithoutAMessage) {
  MessageLog log;
  {
    Scene scene(R"(
      property bool useStaticHierarchy: true
      property Item staticItem: staticLayer
      Item { id: staticLayer; anchors.fill: parent; layer.enabled: true }
      Background { width: 10; height: 10 }
      BarSlider { y: 10 }
      DraggableControl { width: 10; height: 10 }
      IndicatorKnobBase { x: 20 }
      Knob { x: 80; size: "M" }
      Knob { x: 140; size: "L"; style: "brushed"; isStaticScale: false; scaleFile: "qrc:///AudioComponentsCommon/KnobLineScale.qml" }
      Knob { x: 200; colorScheme: "hm2Orange"; frozen: true }
      Knob { x: 200; y: 60; colorScheme: "noSuchScheme"; greyedOut: true; scaleFile: "qrc:///AudioComponentsCommon/KnobScaleMixDual.qml" }
      KnobCircleLayer { width: 5; height: 5 }
      KnobFlat { y: 60 }
      KnobIndicator { width: 5; height: 5 }
      KnobL { y: 100 }
      KnobLineMarks { width: 20; height: 20 }
      KnobLineScale { width: 20; height: 20 }
      KnobM { x: 70; y: 100 }
      KnobRefract { width: 5; height: 5 }
      KnobS { x: 120; y: 100 }
      KnobScale { width: 20; height: 20 }
      KnobScaleLinesNumbers { width: 20; height: 20 }
      KnobScaleMix { width: 20; height: 20 }
      KnobScaleMixDual { width: 20; height: 20 }
      KnobScaleMixL { width: 20; height: 20 }
      KnobShadow { width: 5; height: 5 }
      LED { width: 5; height: 5 }
      LevelMeterHorizontal { y: 150; width: 100 }
      MenuSelector { y: 170; width: 60; height: 15 }
      ModulatableControl { width: 10; height: 10 }
      ModulatableControlWithLabel { width: 10; height: 10 }
      ModulationSlider { }
      MultiStateButton { x: 250; isHoverCircleVisible: true }
      PushButton { x: 250; y: 40; width: 20; height: 20 }
      PushButtonBase { x: 250; y: 70; width: 20; height: 20 }
      RadioButtonGroup { x: 150; y: 170 }
      Slider { x: 150; y: 150 }
      Slider { x: 280; y: 100; width: 10; height: 80; horizontalSlider: false }
      SliderTrack { width: 10; height: 2 }
      StaticItem { objectParent: parent }
      StereoLevelMeterHorizontal { y: 180 }
      TempoSync { x: 60; y: 120 }
      TextSlider { width: 30 }
      TextSliderWithUnits { width: 30 }
      VUScale { width: 20; height: 20 }
      VolumeSlider { width: 20; height: 5 }
    )",
                300, 200);
    ASSERT_TRUE(scene.ok()) << scene.error().toStdString();
    controls_test::spin(50);
    scene.grab(QStringLiteral("controls_every_control"));
  }
  controls_test::spin(10);
  EXPECT_EQ(log.problems(), QString());
}

TEST(Packaging, ColourSchemesGiveTheKnobsTheirColours) {
  MessageLog log;
  Scene scene(R"(
    KnobFlat { objectName: "white"; colorScheme: "white" }
    KnobFlat { objectName: "black"; colorScheme: "black" }
    KnobFlat { objectName: "orange"; colorScheme: "hm2Orange" }
    KnobFlat { objectName: "unknown"; colorScheme: "noSuchScheme" }
    KnobFlat { objectName: "member"; colorScheme: "objectName" }
    property QtObject schemes: ColorSchemes
  )");
  ASSERT_TRUE(scene.ok()) << scene.error().toStdString();
  const QObject* schemes = scene.root()->property("schemes").value<QObject*>();
  ASSERT_NE(schemes, nullptr);
  int count = 0;
  const QMetaObject* meta = schemes->metaObject();
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
    const QObject* scheme = meta->property(i).read(schemes).value<QObject*>();
    ASSERT_NE(scheme, nullptr) << meta->property(i).name();
    EXPECT_TRUE(scheme->property("indicatorColor").isValid()) << meta->property(i).name();
    EXPECT_EQ(scheme->property("refractionColor").toString().size(), 6) << meta->property(i).name();
    ++count;
  }
  EXPECT_EQ(count, 31);
  EXPECT_EQ(scene.read("white", "labelColor").value<QColor>(), QColor("#ffffff"));
  EXPECT_EQ(scene.read("black", "labelColor").value<QColor>(), QColor("#eeeeee"));
  EXPECT_EQ(scene.read("black", "indicatorColor").value<QColor>(), QColor("#eeeeee"));
  EXPECT_EQ(scene.read("white", "indicatorColor").value<QColor>(), QColor("#222222"));
  // Without a scheme's label colour, or without a scheme, the knob's own.
  for (const char* name : {"orange", "unknown", "member"})
    EXPECT_EQ(scene.read(name, "labelColor").value<QColor>(), QColor("#FF00FF00")) << name;
  EXPECT_EQ(scene.read("unknown", "indicatorColor").value<QColor>(), QColor("#FFFFFFFF"));
  EXPECT_EQ(scene.read("orange", "indicatorColor").value<QColor>(), QColor("#000000"));
  EXPECT_EQ(log.problems(), QString());
}

}  // namespace
