// What the controls draw and where: knob sizes, centring and the indicator's
// turn, the scales' segments and marks, buttons and selectors stepping
// through their values, slider thumbs, value texts and the level meter's
// colour; and a window of representative controls grabbed to PNG.

#include <gtest/gtest.h>

#include <cmath>

#include <QColor>
#include <QGuiApplication>

#include "controls_fixture.h"

namespace {

using controls_test::MessageLog;
using controls_test::Scene;

class ControlGeometry : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(log.problems(), QString()); }
  MessageLog log;
};

TEST_F(ControlGeometry, KnobSizesCentreAndIndicatorTurn) {
  Scene scene(R"(
    QtObject { id: p; property real normalizedValue: 0.75 }
    KnobFlat { objectName: "m"; size: "M" }
    KnobFlat { objectName: "unknown"; size: "XL" }
    KnobFlat { objectName: "s"; centerX: 100; centerY: 50; param: p }
    KnobS { objectName: "ks" }
    KnobL { objectName: "kl" }
  )");
  ASSERT_TRUE(scene.ok()) << scene.error().toStdString();
  EXPECT_DOUBLE_EQ(scene.item("m")->width(), 49);
  EXPECT_DOUBLE_EQ(scene.item("m")->height(), 49);
  EXPECT_DOUBLE_EQ(scene.item("unknown")->width(), 0);
  EXPECT_DOUBLE_EQ(scene.item("s")->x(), 84.5);
  EXPECT_DOUBLE_EQ(scene.item("s")->y(), 34.5);
  EXPECT_DOUBLE_EQ(scene.item("ks")->width(), 31);
  EXPECT_DOUBLE_EQ(scene.item("kl")->width(), 67);
  QQuickItem* indicator = nullptr;
  for (QQuickItem* item : scene.itemsNamed(QStringLiteral("indicator")))
    if (item->parentItem() == scene.item("s")) indicator = item;
  ASSERT_NE(indicator, nullptr);
  EXPECT_NEAR(indicator->rotation(), -22.5, 1e-9);
}

TEST_F(ControlGeometry, LineScaleSegmentsMeetOnTheirCircle) {
  Scene scene(R"(KnobLineScale { objectName: "scale"; x: 100; y: 100; width: 49; height: 49 })");
  ASSERT_TRUE(scene.ok()) << scene.error().toStdString();
  const QList<QQuickItem*> segments = scene.itemsNamed(QStringLiteral("segment"));
  ASSERT_EQ(segments.size(), 33);
  const double length = (24.5 + 5.5 + 0.75) * 2 * M_PI * 270 / 360 / 33;
  EXPECT_NEAR(length, 4.39, 0.005);
  for (int i = 0; i < segments.size(); ++i) {
    SCOPED_TRACE(i);
    QQuickItem* s = segments[i];
    EXPECT_NEAR(s->width(), length, 1e-6);
    EXPECT_NEAR(s->rotation(), 270.0 / 33 * (i + 0.5) - 135, 1e-6);
    const double cx = s->x() + s->width() / 2 - 24.5;
    const double cy = s->y() + s->height() / 2 - 24.5;
    EXPECT_NEAR(std::hypot(cx, cy), 30, 1e-6);
  }
}

TEST_F(ControlGeometry, UnitAndDivisionMarksAndCustomAngles) {
  Scene scene(R"(
    KnobScaleLinesNumbers { objectName: "plain"; width: 49; height: 49 }
    KnobScaleLinesNumbers {
      objectName: "custom"; width: 49; height: 49
      scaleParameters: QtObject {
        property var unitMarks: ["A", "B", "C"]
        property var customUnitsAngles: [0, 40, 100]
      }
    }
    KnobScaleLinesNumbers {
      objectName: "mismatch"; width: 49; height: 49
      scaleParameters: QtObject { property var customUnitsAngles: [0, 100] }
    }
  )");
  ASSERT_TRUE(scene.ok()) << scene.error().toStdString();
  const QVariantList units = scene.read("plain", "unitAngles").toList();
  ASSERT_EQ(units.size(), 3);
  EXPECT_DOUBLE_EQ(units[0].toDouble(), -135);
  EXPECT_DOUBLE_EQ(units[1].toDouble(), 0);
  EXPECT_DOUBLE_EQ(units[2].toDouble(), 135);
  const QVariantList divisions = scene.read("plain", "divisionAngles").toList();
  ASSERT_EQ(divisions.size(), 8);
  for (int i = 1; i < divisions.size(); ++i)
    if (i != 4) {
      EXPECT_NEAR(divisions[i].toDouble() - divisions[i - 1].toDouble(), 27, 1e-9) << i;
    }
  EXPECT_DOUBLE_EQ(divisions[0].toDouble(), -108);
  EXPECT_EQ(scene.read("plain", "segments").toInt(), 11);

  EXPECT_NEAR(scene.read("custom", "unitAngles").toList()[1].toDouble(), -27, 1e-9);
  EXPECT_TRUE(scene.read("custom", "useCustomAngles").toBool());
  // A list of another length than the labels is ignored.
  EXPECT_FALSE(scene.read("mismatch", "useCustomAngles").toBool());
  EXPECT_DOUBLE_EQ(scene.read("mismatch", "unitAngles").toList()[1].toDouble(), 0);
  // The built-in parameters put every label at the top; a parameters
  // object without the factor spreads them.
  EXPECT_DOUBLE_EQ(scene.read("plain", "textAngleFactor").toDouble(), 0);
  EXPECT_DOUBLE_EQ(scene.read("custom", "textAngleFactor").toDouble(), 1);
}

// A parameters object of impossible values draws a bounded scale and no
// warning.
TEST_F(ControlGeometry, ScalesSurviveBadParameters) {
  Scene scene(R"(
    KnobLineScale {
      objectName: "line"; width: 49; height: 49
      scaleParameters: QtObject { property real segments: 1e12; property real offset: NaN }
    }
    KnobScaleLinesNumbers {
      width: 49; height: 49
      scaleParameters: QtObject { property real units: -3; property real divisions: Infinity }
    }
    VUScale { width: 49; height: 49; scaleParameters: QtObject { property real flatScale: 1 } }
    KnobScale { width: 0; height: 0; scaleParameters: null }
  )");
  ASSERT_TRUE(scene.ok()) << scene.error().toStdString();
  EXPECT_EQ(scene.itemsNamed(QStringLiteral("segment")).size(), 1024);
  EXPECT_DOUBLE_EQ(scene.read("line", "offset").toDouble(), 5.5);
}

TEST_F(ControlGeometry, PushButtonTogglesOnPressInsideATouch) {
  Scene scene(R"(
    QtObject {
      id: p; objectName: "p"
      property real value: 1
      property bool touched: false
      property var seen: []
      property int defaults: 0
      onValueChanged: seen.push(touched)
      function setToDefaultValue() { ++defaults }
      function setToPresetValue() {}
    }
    PushButton { objectName: "button"; x: 20; y: 20; width: 30; height: 30; param: p
                 property int presses: 0; onPressed: ++presses }
  )");
  ASSERT_TRUE(scene.ok()) << scene.error().toStdString();
  QObject* p = scene.find("p");
  QQuickItem* button = scene.item("button");
  const QPointF at = scene.centreOf(button);
  scene.press(at);
  EXPECT_EQ(p->property("value").toDouble(), 0);
  EXPECT_FALSE(p->property("touched").toBool());
  EXPECT_EQ(p->property("seen").toList(), QVariantList{true});
  scene.release(at);
  EXPECT_EQ(button->state(), QStringLiteral("off"));
  scene.press(at, Qt::ControlModifier);
  scene.release(at);
  EXPECT_EQ(p->property("value").toDouble(), 0) << "Ctrl resets without toggling";
  EXPECT_EQ(p->property("defaults").toInt(), 1);
  EXPECT_EQ(button->property("presses").toInt(), 2);
  scene.press(at);
  scene.release(at);
  EXPECT_EQ(p->property("value").toDouble(), 1);
  EXPECT_EQ(button->state(), QStringLiteral("on"));
}

TEST_F(ControlGeometry, MultiStateButtonWrapsAndMarksItsState) {
  Scene scene(R"(
    QtObject { id: p; objectName: "p"; property real value: 2; property bool touched: false
               function setToDefaultValue() { value = 0 } function setToPresetValue() {} }
    MultiStateButton { objectName: "three"; x: 10; y: 10; param: p }
    MultiStateButton { objectName: "four"; x: 60; y: 10; numberOfStates: 4; isHoverCircleVisible: true }
  )");
  ASSERT_TRUE(scene.ok()) << scene.error().toStdString();
  const QPointF at = scene.centreOf(scene.item("three"));
  scene.press(at);
  scene.release(at);
  EXPECT_EQ(scene.find("p")->property("value").toDouble(), 0);
  scene.press(at);
  scene.release(at);
  EXPECT_EQ(scene.find("p")->property("value").toDouble(), 1);

  QList<QQuickItem*> bars;
  for (QQuickItem* bar : scene.itemsNamed(QStringLiteral("hoverBar")))
    if (bar->parentItem()->parentItem() == scene.item("four")) bars << bar;
  ASSERT_EQ(bars.size(), 8);
  for (int j = 0; j < bars.size(); ++j) {
    EXPECT_NEAR(bars[j]->rotation(), j * 11.25, 1e-9);
    EXPECT_NEAR(bars[j]->childItems().at(0)->width(), 3.125, 1e-9);
  }
}

TEST_F(ControlGeometry, SelectorArrowsWrapAroundTheRange) {
  Scene scene(R"(
    QtObject { id: p; objectName: "p"; property int value: 4; property string valueStr: "v" + value
               property int minimumValue: 1; property int maximumValue: 4; property bool touched: false }
    MenuSelector { objectName: "selector"; x: 10; y: 10; width: 80; height: 15; param: p }
    MenuSelector { objectName: "rangeless"; x: 10; y: 40; width: 80; height: 15 }
  )");
  ASSERT_TRUE(scene.ok()) << scene.error().toStdString();
  QQuickItem* selector = scene.item("selector");
  const QPointF next = selector->mapToScene(QPointF(80 - 6, 7));
  const QPointF previous = selector->mapToScene(QPointF(6, 7));
  scene.press(next);
  EXPECT_TRUE(scene.find("p")->property("touched").toBool());
  scene.release(next);
  EXPECT_FALSE(scene.find("p")->property("touched").toBool());
  EXPECT_EQ(scene.find("p")->property("value").toInt(), 1);
  scene.press(previous);
  scene.release(previous);
  EXPECT_EQ(scene.find("p")->property("value").toInt(), 4);
  // Without a range the arrows do nothing.
  const QPointF rangeless = scene.item("rangeless")->mapToScene(QPointF(80 - 6, 7));
  scene.press(rangeless);
  scene.release(rangeless);
}

TEST_F(ControlGeometry, SliderThumbsValueTextsAndMeter) {
  Scene scene(R"(
    QtObject { id: half; property real normalizedValue: 0.5; property string valueStr: "12 dB" }
    QtObject { id: three; property string valueStr: "1 2 3" }
    QtObject { id: single; property string valueStr: "Off" }
    QtObject { id: level; property real value: 0.5 }
    Slider { objectName: "h"; x: 10; y: 10; param: half }
    Slider { objectName: "v"; x: 150; y: 10; width: 10; height: 100; horizontalSlider: false }
    TextSliderWithUnits { objectName: "units"; x: 10; y: 60; width: 40; param: half }
    TextSliderWithUnits { objectName: "three"; x: 60; y: 60; width: 40; param: three }
    TextSliderWithUnits { objectName: "single"; x: 100; y: 60; width: 40; param: single }
    LevelMeterHorizontal { objectName: "meter"; x: 10; y: 120; width: 120; param: level }
  )");
  ASSERT_TRUE(scene.ok()) << scene.error().toStdString();
  auto thumbOf = [&](const char* name) { return scene.item(name)->property("thumb").value<QQuickItem*>(); };
  EXPECT_DOUBLE_EQ(thumbOf("h")->x(), 45);
  EXPECT_DOUBLE_EQ(thumbOf("v")->y(), 90);
  EXPECT_DOUBLE_EQ(thumbOf("v")->x(), 0);

  auto texts = [&](const char* name) {
    QString value, units;
    for (QQuickItem* item : scene.itemsNamed(QStringLiteral("valueText")))
      if (item->parentItem() == scene.item(name)) value = item->property("text").toString();
    for (QQuickItem* item : scene.itemsNamed(QStringLiteral("unitsText")))
      if (item->parentItem() == scene.item(name)) units = item->property("text").toString();
    return QStringList{value, units};
  };
  EXPECT_EQ(texts("units"), (QStringList{"12", "dB"}));
  EXPECT_EQ(texts("three"), (QStringList{"1", "2"}));
  EXPECT_EQ(texts("single"), (QStringList{"Off", ""}));

  EXPECT_DOUBLE_EQ(scene.read("meter", "value").toDouble(), 50);
  QQuickItem* bar = scene.item("valueBar");
  ASSERT_NE(bar, nullptr);
  const QColor colour = bar->property("color").value<QColor>();
  EXPECT_NEAR(colour.redF(), 0.5, 0.01);
  EXPECT_NEAR(colour.greenF(), 0.5, 0.01);
  EXPECT_NEAR(colour.blueF(), 0.0, 0.01);
}

// A panel-like window of representative controls, grabbed to PNG for a look
// by eye; the knob bodies must have drawn (not the background colour).
TEST_F(ControlGeometry, RepresentativeControlsDrawIntoAWindow) {
  Scene scene(R"(
    Background { anchors.fill: parent }
    QtObject { id: gain; property real normalizedValue: 0.3; property string name: "Gain"
               property string valueStr: "4.2 dB"; property bool touched: false }
    QtObject { id: tone; property real normalizedValue: 0.75; property string name: "Tone"
               property string valueStr: "75 %"; property bool touched: false }
    QtObject { id: on; property real value: 1; property string name: "Boost"; property string valueStr: "on" }
    QtObject { id: mode; property int value: 1; property string valueStr: "Mode " + value
               property int minimumValue: 0; property int maximumValue: 3; property bool touched: false }
    QtObject { id: level; property real value: 0.7 }
    Knob { objectName: "knob"; centerX: 50; centerY: 50; size: "L"; colorScheme: "black"; param: gain }
    Knob { centerX: 130; centerY: 50; size: "M"; colorScheme: "white"; param: tone
           scaleParameters: QtObject { property color scaleColor: "#333333"; property real scaleOffset: 3 } }
    KnobFlat { centerX: 200; centerY: 50; size: "M"; colorScheme: "skfRed"; param: gain }
    KnobM { x: 240; y: 26; param: tone }
    PushButton { x: 320; y: 35; width: 30; height: 30; param: on; pushButtonOnColor: "#e04030" }
    MultiStateButton { x: 380; y: 35; param: mode; textColor: "black" }
    Slider { x: 20; y: 130; width: 140; param: tone; labelColor: "black" }
    RadioButtonGroup { x: 200; y: 120; param: mode; textColor: "black"; labels: ["A", "B", "C"] }
    MenuSelector { x: 320; y: 125; width: 90; height: 15; param: mode; textColor: "black"; arrowColor: "black" }
    LevelMeterHorizontal { x: 20; y: 180; width: 200; param: level }
    LED { x: 260; y: 180; width: 12; height: 12; visualizationparam: level }
  )",
              440, 230);
  ASSERT_TRUE(scene.ok()) << scene.error().toStdString();
  controls_test::spin(50);
  const QImage image = scene.grab(QStringLiteral("controls_panel"));
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  const QColor background = image.pixelColor(440 - 5, 230 - 5);
  const QColor knobBody = image.pixelColor(50, 62);
  EXPECT_GT(std::abs(knobBody.lightness() - background.lightness()), 40)
      << "the black knob's body is drawn over the light background";
}

}  // namespace
