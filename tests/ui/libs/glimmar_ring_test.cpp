// The design system's ring: its properties (whole-pixel thickness, dropped
// NaN and infinite writes, signals only on change), what it hands to its
// material (angles brought into range, one colour until an end colour is
// written), and rings drawn for real on the OpenGL scene graph under Xvfb,
// grabbed to PNG files under the build folder's "test-output".

#include "ui/libs/designsystem/shape_ring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <QSignalSpy>

#include "qml_fixture.h"
#include "shape_test_support.h"
#include "support/qt_test_main.h"

namespace {

using glimmar::ShapeRing;
using shape_test::colorDistance;
using shape_test::Scene;

constexpr double kPi = 3.14159265358979;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ShapeRing, DefaultsAndWholePixelThickness) {
  ShapeRing ring;
  EXPECT_EQ(ring.angle(), 120);
  EXPECT_EQ(ring.radius(), 10);
  EXPECT_EQ(ring.startAngle(), 0);
  EXPECT_EQ(ring.thickness(), 4);
  EXPECT_FALSE(ring.color().isValid());
  EXPECT_FALSE(ring.endColor().isValid());
  EXPECT_TRUE(ring.flags() & QQuickItem::ItemHasContents);

  QSignalSpy thickness(&ring, &ShapeRing::thicknessChanged);
  ring.setThickness(2.7);
  EXPECT_EQ(ring.thickness(), 2);
  EXPECT_EQ(thickness.count(), 1);
  ring.setThickness(2.7);
  ring.setThickness(2.2);
  EXPECT_EQ(thickness.count(), 1) << "2.7 over 2 is no change";
  ring.setThickness(-2.7);
  EXPECT_EQ(ring.thickness(), -2) << "truncated toward zero";
  ring.setThickness(1e30);
  EXPECT_EQ(ring.thickness(), std::numeric_limits<int>::max());
}

TEST(ShapeRing, NaNAndInfiniteWritesAreDropped) {
  struct Case {
    const char* property;
    double value;
  };
  const Case cases[] = {{"angle", kNaN},      {"angle", kInf},      {"radius", kNaN},    {"radius", -kInf},
                        {"startAngle", kNaN}, {"startAngle", kInf}, {"thickness", kNaN}, {"thickness", kInf}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.property) + " " + std::to_string(c.value));
    ShapeRing ring;
    const QVariant before = ring.property(c.property);
    QSignalSpy changes(&ring, (std::string("2") + c.property + "Changed()").c_str());
    ring.setProperty(c.property, c.value);
    EXPECT_EQ(ring.property(c.property), before);
    EXPECT_EQ(changes.count(), 0);
  }
}

TEST(ShapeRing, SignalsOnlyOnChange) {
  ShapeRing ring;
  QSignalSpy angle(&ring, &ShapeRing::angleChanged);
  QSignalSpy color(&ring, &ShapeRing::colorChanged);
  QSignalSpy endColor(&ring, &ShapeRing::endColorChanged);
  QSignalSpy radius(&ring, &ShapeRing::radiusChanged);
  QSignalSpy start(&ring, &ShapeRing::startAngleChanged);
  for (int i = 0; i < 2; ++i) {
    ring.setAngle(90);
    ring.setColor(Qt::red);
    ring.setEndColor(Qt::blue);
    ring.setRadius(21);
    ring.setStartAngle(-90);
  }
  for (QSignalSpy* spy : {&angle, &color, &endColor, &radius, &start}) EXPECT_EQ(spy->count(), 1);
}

TEST(ShapeRing, MaterialValuesBringAnglesIntoRange) {
  struct Case {
    double start;
    double angle;
    double expectedStart;  // degrees
    double expectedAngle;  // degrees
  };
  const Case cases[] = {
      {0, 120, 0, 120}, {-90, 360, 270, 360}, {450, 400, 90, 360},      {-800, 90, 280, 90},
      {360, 0, 0, 0},   {-360, -30, 0, -30},  {719.5, 1e9, 359.5, 360},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.angle));
    ShapeRing ring;
    ring.setStartAngle(c.start);
    ring.setAngle(c.angle);
    const ShapeRing::Uniforms u = ring.uniforms();
    EXPECT_NEAR(u.startAngle, c.expectedStart * kPi / 180, 1e-5);
    EXPECT_GE(u.startAngle, 0);
    EXPECT_LT(u.startAngle, 2 * kPi);
    EXPECT_NEAR(u.angle, c.expectedAngle * kPi / 180, 1e-5);
  }
}

TEST(ShapeRing, OneColourUntilTheEndColourIsWritten) {
  ShapeRing ring;
  ring.setSize(QSizeF(48, 30));
  ring.setRadius(21);
  ring.setThickness(3);
  ShapeRing::Uniforms u = ring.uniforms();
  EXPECT_EQ(u.color.rgb(), qRgb(0, 0, 0)) << "an invalid colour draws black";
  EXPECT_EQ(u.centerX, 24);
  EXPECT_EQ(u.centerY, 15);
  EXPECT_EQ(u.radius, 21);
  EXPECT_EQ(u.thickness, 3);

  ring.setColor(QColor(255, 0, 0, 128));
  u = ring.uniforms();
  EXPECT_EQ(u.endColor, u.color) << "no end colour written";
  ring.setEndColor(QColor(255, 0, 0, 128));
  ring.setColor(Qt::green);
  u = ring.uniforms();
  EXPECT_EQ(u.color, QColor(Qt::green));
  EXPECT_EQ(u.endColor, QColor(255, 0, 0, 128)) << "used from its first write on, even when equal to the colour";
}

class RingRender : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!shape_test::openGlWindowsAvailable()) GTEST_SKIP() << "needs the X server and the OpenGL scene graph";
  }

  // A 48 x 48 ring of radius 21 and thickness 3 (the large spinner's) over
  // a blue-grey ground.
  static QImage draw(const QString& name, const char* ring) {
    Scene s(QByteArray("import QtQuick 2.15\nimport com.velorine.Glimmar 1.0\nimport com.velorine.Glimmar.private 1.0\n"
                       "Item {\n"
                       "  Rectangle { anchors.fill: parent; color: '#204060' }\n"
                       "  ShapeRing { anchors.fill: parent; radius: 21; thickness: 3; ") +
                ring + " }\n}\n",
            48, 48);
    EXPECT_TRUE(s.ok()) << s.error().toStdString();
    return s.ok() ? s.grab(name) : QImage();
  }

  // The pixel on the middle of the band at `degrees` clockwise from 3 o'clock.
  static QColor band(const QImage& image, double degrees) {
    const double a = degrees * kPi / 180, r = 22.5;
    return image.pixelColor(int(std::floor(24 + r * std::cos(a))), int(std::floor(24 + r * std::sin(a))));
  }
};

const QColor kGround(0x20, 0x40, 0x60);

TEST_F(RingRender, FullRingHasAColouredBandAndATransparentCentre) {
  const QImage image = draw(QStringLiteral("ring_full"), "angle: 360; color: '#ff8000'");
  ASSERT_FALSE(image.isNull());
  for (double degrees : {0.0, 45.0, 100.0, 180.0, 269.0, 359.0})
    EXPECT_LE(colorDistance(band(image, degrees), QColor(255, 128, 0)), 3) << degrees;
  for (QPoint p : {QPoint(24, 24), QPoint(24 + 10, 24), QPoint(24, 24 + 18), QPoint(0, 0), QPoint(47, 47)})
    EXPECT_EQ(image.pixelColor(p), kGround) << p.x() << "," << p.y();
}

TEST_F(RingRender, SweepAndStartAreBroughtIntoRange) {
  EXPECT_EQ(draw(QStringLiteral("ring_angle_400"), "angle: 400; color: 'white'"),
            draw(QStringLiteral("ring_angle_360"), "angle: 360; color: 'white'"));
  const QImage wrapped = draw(QStringLiteral("ring_start_minus_90"), "startAngle: -90; angle: 90; color: 'white'");
  EXPECT_EQ(wrapped, draw(QStringLiteral("ring_start_270"), "startAngle: 270; angle: 90; color: 'white'"));
  // From 12 o'clock a quarter clockwise: the top-right quadrant only.
  EXPECT_EQ(band(wrapped, 315), QColor(Qt::white));
  EXPECT_EQ(band(wrapped, 45), kGround);
  EXPECT_EQ(band(wrapped, 225), kGround);
  EXPECT_EQ(band(wrapped, 135), kGround);
}

TEST_F(RingRender, ColourAlphaIsNotDrawn) {
  EXPECT_EQ(draw(QStringLiteral("ring_alpha_half"), "angle: 270; color: Qt.rgba(1, 0, 0, 0.5)"),
            draw(QStringLiteral("ring_alpha_one"), "angle: 270; color: Qt.rgba(1, 0, 0, 1)"));
  const QImage faded = draw(QStringLiteral("ring_opacity_half"), "angle: 360; color: 'red'; opacity: 0.5");
  EXPECT_LE(colorDistance(band(faded, 90), QColor(128 + 16, 32, 48)), 3) << "only the item's opacity fades it";
}

TEST_F(RingRender, GradientOnlyOnceTheEndColourIsWritten) {
  const QImage single = draw(QStringLiteral("ring_one_colour"), "angle: 300; color: '#00ff00'");
  for (double degrees : {2.0, 150.0, 296.0}) EXPECT_EQ(band(single, degrees), QColor(0, 255, 0)) << degrees;
  const QImage gradient = draw(QStringLiteral("ring_gradient"), "angle: 300; color: '#00ff00'; endColor: '#0000ff'");
  EXPECT_LE(colorDistance(band(gradient, 2), QColor(0, 255, 0)), 6);
  EXPECT_LE(colorDistance(band(gradient, 150), QColor(0, 128, 128)), 6);
  EXPECT_LE(colorDistance(band(gradient, 296), QColor(0, 0, 255)), 6);
  EXPECT_EQ(band(gradient, 330), kGround) << "outside the sweep";
}

TEST_F(RingRender, ASweepOfZeroOrLessDrawsNothing) {
  for (const char* angle : {"angle: 0", "angle: -30", "angle: 0.0; endColor: 'white'"}) {
    const QImage image = draw(QStringLiteral("ring_no_sweep"), (std::string(angle) + "; color: 'white'").c_str());
    ASSERT_FALSE(image.isNull());
    int others = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) others += image.pixelColor(x, y) != kGround;
    EXPECT_EQ(others, 0) << angle;
  }
}

// Every named icon at its pixel size (24) on a sheet of 16 columns, and a
// raised popup: each icon cell shows ink, the popup casts a shadow below
// itself. Both are written as PNG files for a look by eye.
TEST_F(RingRender, IconsAndElevatedSurfacesDraw) {
  Scene s(QByteArray(
              "import QtQuick 2.15\nimport com.velorine.Glimmar 1.0\n"
              "Rectangle {\n"
              "  color: '#1F1F1F'\n"
              "  property var names: Object.keys(Glimmar.icons).filter(function (k) {\n"
              "    return typeof Glimmar.icons[k] === 'string' && Glimmar.icons[k].length === 1 })\n"
              "  Grid {\n"
              "    objectName: 'sheet'; columns: 16; x: 4; y: 4\n"
              "    Repeater { model: names\n"
              "      Item { width: 32; height: 32\n"
              "        GlimmarIcon { anchors.centerIn: parent; width: 24; height: 24; emphasis: Glimmar.Emphasis.High\n"
              "                      icon: Glimmar.icons[modelData] } } }\n"
              "  }\n"
              "  Rectangle { id: surface; objectName: 'surface'; x: 560; y: 40; width: 120; height: 80\n"
              "    color: Glimmar.theme.surface04; radius: 2; layer.enabled: true\n"
              "    layer.effect: GlimmarElevationEffect { elevation: Glimmar.Elevation.Level3 } }\n"
              "}\n"),
          720, 520);
  ASSERT_TRUE(s.ok()) << s.error().toStdString();
  QObject* root = s.root();
  const QStringList names = root->property("names").toStringList();
  EXPECT_EQ(names.size(), 235);
  const QImage image = s.grab(QStringLiteral("glimmar_icons_and_popup"));
  const QColor ground(0x1F, 0x1F, 0x1F);
  int blank = 0;
  for (int i = 0; i < names.size(); ++i) {
    const int x0 = 4 + (i % 16) * 32 + 4, y0 = 4 + (i / 16) * 32 + 4;
    int ink = 0;
    for (int y = y0; y < y0 + 24; ++y)
      for (int x = x0; x < x0 + 24; ++x) ink += colorDistance(image.pixelColor(x, y), ground) > 60;
    if (ink < 8) {
      ++blank;
      ADD_FAILURE() << names[i].toStdString() << " draws nothing";
    }
  }
  EXPECT_EQ(blank, 0);
  // Below the surface its shadow darkens the ground; far away nothing.
  EXPECT_EQ(image.pixelColor(620, 80), QColor(0x58, 0x58, 0x58));
  EXPECT_LT(image.pixelColor(620, 124).red(), ground.red() - 2);
  EXPECT_EQ(image.pixelColor(620, 200), ground);
}

}  // namespace

int main(int argc, char** argv) {
  ampora_test::registerLibraryQmlModules();
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::X11WhenAvailable,
                                 ampora_test::QuickRendering::Default);
}
