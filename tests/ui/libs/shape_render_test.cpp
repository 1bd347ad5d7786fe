// Shapes drawn for real: windows on the X server (Xvfb) with the OpenGL scene
// graph on Mesa llvmpipe, grabbed to images (also written as PNG files under
// the build folder's "test-output"). Checks the gradients, the blend modes,
// the opacity variants and the fallbacks by their pixels.

#include <QSGGeometryNode>

#include <gtest/gtest.h>

#include "shape_test_support.h"
#include "support/qt_test_main.h"
#include "ui/libs/quick/materials.h"

namespace {

namespace m = vl::quick::materials;
using shape_test::colorDistance;
using shape_test::MessageLog;
using shape_test::Scene;

class ShapeRender : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!shape_test::openGlWindowsAvailable()) GTEST_SKIP() << "needs the X server and the OpenGL scene graph";
  }
};

QByteArray scene(const char* body) {
  return QByteArray("import QtQuick 2.15\nimport VLQuick.Shapes 0.1\nItem {\n") + body + "\n}\n";
}

TEST_F(ShapeRender, LinearGradientMiddleColumnIsTheMixOfItsColours) {
  Scene s(scene("GradientRectangle { anchors.fill: parent; color: \"#ff0000\"; gradientColor: \"#0000ff\";"
                " gradient: \"linear\" }"),
          200, 100);
  ASSERT_TRUE(s.ok()) << s.error().toStdString();
  const QImage image = s.grab(QStringLiteral("linear_gradient"));
  for (int y : {0, 50, 99}) {
    SCOPED_TRACE(y);
    // Pixel centre 100.5 of 200 maps to t = 0.5025.
    const QColor middle = image.pixelColor(100, y);
    EXPECT_LE(colorDistance(middle, QColor(126, 0, 128)), 2) << middle.name().toStdString();
    EXPECT_LE(colorDistance(image.pixelColor(0, y), QColor(255, 0, 0)), 2);
    EXPECT_LE(colorDistance(image.pixelColor(199, y), QColor(0, 0, 255)), 2);
  }
}

TEST_F(ShapeRender, BlendModesAndOpacityVariants) {
  struct Case {
    const char* name;
    const char* shape;
    QColor expected;
  };
  const Case cases[] = {
      // Blending on (alpha 254): the colour multiplies the red below.
      {"multiply_blended", "color: Qt.rgba(128/255, 128/255, 128/255, 254/255); blendMode: \"multiply\"",
       QColor(128, 0, 0)},
      // Opaque with opacity 1: no Blending flag, so plain grey.
      {"multiply_opaque", "color: Qt.rgba(128/255, 128/255, 128/255, 1); blendMode: \"multiplicative\"",
       QColor(128, 128, 128)},
      {"additive", "color: \"#0000ff\"; blendMode: \"add\"; opacity: 0.999", QColor(255, 0, 255)},
      {"screen", "color: \"#808080\"; blendMode: \"screen\"; opacity: 0.999", QColor(255, 128, 128)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s(scene((std::string("Rectangle { anchors.fill: parent; color: \"#ff0000\" }\n"
                               "GradientRectangle { anchors.fill: parent; ") +
                   c.shape + " }")
                      .c_str()),
            64, 64);
    ASSERT_TRUE(s.ok()) << s.error().toStdString();
    const QColor pixel = s.grab(QString::fromLatin1(c.name)).pixelColor(32, 32);
    EXPECT_LE(colorDistance(pixel, c.expected), 2) << pixel.name().toStdString();
  }

  // Opacity 0.5 over black halves every channel, flat and gradient alike.
  for (const char* fill : {"", "gradient: \"radial\"; gradientColor: \"#ff8040\";"}) {
    SCOPED_TRACE(fill);
    Scene s(scene((std::string("GradientRectangle { anchors.fill: parent; opacity: 0.5; color: \"#ff8040\"; ") + fill +
                   " }")
                      .c_str()),
            64, 64);
    ASSERT_TRUE(s.ok());
    const QImage image = s.grab(QStringLiteral("half_opacity"));
    for (QPoint p : {QPoint(1, 1), QPoint(32, 32), QPoint(62, 5)}) {
      EXPECT_LE(colorDistance(image.pixelColor(p), QColor(128, 64, 32)), 2) << image.pixelColor(p).name().toStdString();
    }
  }
}

TEST_F(ShapeRender, EqualRadialRadiiGiveAHardEdge) {
  Scene s(scene("Circle { anchors.fill: parent; color: \"#ff0000\"; gradientColor: \"#0000ff\";"
                " gradient: \"radial\"; gradientInnerRadius: 0.5; gradientOuterRadius: 0.5 }"),
          100, 100);
  ASSERT_TRUE(s.ok());
  const QImage image = s.grab(QStringLiteral("radial_equal_radii"));
  // Radius 0.5 in gradient units is a quarter of the side from the centre.
  EXPECT_EQ(image.pixelColor(50, 50), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(50 + 20, 50), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(50 + 30, 50), QColor(0, 0, 255));
  EXPECT_EQ(image.pixelColor(50, 50 - 40), QColor(0, 0, 255));
  // Inside the circle nothing but the two colours (no NaN garbage).
  int others = 0;
  for (int y = 20; y < 80; ++y) {
    for (int x = 20; x < 80; ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c != QColor(255, 0, 0) && c != QColor(0, 0, 255)) ++others;
    }
  }
  EXPECT_EQ(others, 0);
}

TEST_F(ShapeRender, UnknownGradientIsReportedAndDrawnFlat) {
  MessageLog log;
  Scene s(scene("GradientRectangle { anchors.fill: parent; color: \"#00ff00\"; gradientColor: \"#0000ff\";"
                " gradient: \"Linear\" }"),
          50, 50);
  ASSERT_TRUE(s.ok());
  const QImage image = s.grab(QStringLiteral("unknown_gradient"));
  EXPECT_EQ(image.pixelColor(2, 25), QColor(0, 255, 0));
  EXPECT_EQ(image.pixelColor(47, 25), QColor(0, 255, 0));
  EXPECT_TRUE(log.messages(QtDebugMsg).contains(QStringLiteral("FlatMesh: unknown gradient: \"Linear\"")));
}

TEST_F(ShapeRender, CircleAndConicalGradient) {
  Scene s(scene("Circle { anchors.fill: parent; color: \"#ffffff\"; gradientColor: \"#000000\";"
                " gradient: \"conical\" }"),
          100, 100);
  ASSERT_TRUE(s.ok());
  const QImage image = s.grab(QStringLiteral("conical_circle"));
  // Outside the circle: the window's black. t = 0 along +x, 1 along -x.
  EXPECT_EQ(image.pixelColor(2, 2), QColor(0, 0, 0));
  EXPECT_GE(image.pixelColor(90, 50).red(), 240);
  EXPECT_LE(image.pixelColor(10, 50).red(), 15);
  EXPECT_NEAR(image.pixelColor(50, 10).red(), 128, 8);
}

// An item whose material's shader lacks the matrix uniform.
class BrokenShaderItem : public QQuickItem {
 public:
  BrokenShaderItem() { setFlag(ItemHasContents, true); }

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
};

class NoMatrixShader : public vl::quick::utility::QSimpleTaggedMaterialShader<m::detail::FlatColorState, 0> {
 public:
  static QSGMaterialShader* create() { return new NoMatrixShader; }
  const char* vertexShader() const override {
    return "attribute highp vec4 aVertex;\nattribute highp vec2 aTexCoord;\n"
           "void main() { gl_Position = vec4(aVertex.xy * 0.01 - 1.0, 0.0, 1.0); }";
  }
  const char* fragmentShader() const override { return "void main() { gl_FragColor = vec4(1.0); }"; }
  QList<QByteArray> attributes() const override { return m::shapeAttributes(); }
  void resolveUniforms() override {}
  void updateState(const m::detail::FlatColorState*, const m::detail::FlatColorState*) override {}
};

QSGNode* BrokenShaderItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  if (old) return old;
  auto* node = new QSGGeometryNode;
  auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 4);
  geometry->setDrawingMode(QSGGeometry::DrawTriangleStrip);
  geometry->vertexDataAsTexturedPoint2D()[0].set(0, 0, 0, 0);
  geometry->vertexDataAsTexturedPoint2D()[1].set(0, 200, 0, 1);
  geometry->vertexDataAsTexturedPoint2D()[2].set(200, 0, 1, 0);
  geometry->vertexDataAsTexturedPoint2D()[3].set(200, 200, 1, 1);
  node->setGeometry(geometry);
  auto* material = new m::detail::QSGTaggedMaterial<m::detail::FlatColorState, NoMatrixShader>();
  material->setFlag(QSGMaterial::Blending, true);
  node->setMaterial(material);
  node->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
  return node;
}

TEST_F(ShapeRender, AShaderWithoutTheMatrixUniformDrawsNothingAndTheHostLivesOn) {
  qmlRegisterType<BrokenShaderItem>("ShapeRenderTest", 1, 0, "BrokenShaderItem");
  MessageLog log;
  Scene s(QByteArray("import QtQuick 2.15\nimport ShapeRenderTest 1.0\n"
                     "Item { BrokenShaderItem { anchors.fill: parent } }\n"),
          64, 64);
  ASSERT_TRUE(s.ok());
  const QImage image = s.grab(QStringLiteral("broken_shader"));
  int lit = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) lit += image.pixelColor(x, y) != QColor(0, 0, 0);
  }
  EXPECT_EQ(lit, 0);
  EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("'uniform highp mat4 qt_Matrix;'")));
}

}  // namespace

int main(int argc, char** argv) {
  vl::quick::registerShapeItemTypes();
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::X11WhenAvailable,
                                 ampora_test::QuickRendering::Default);
}
