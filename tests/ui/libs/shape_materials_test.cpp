// The shape library's materials: the generated gradient shader texts, the
// name parsers, state comparison, one material type per variant, every
// program compiling and linking on the OpenGL driver (Mesa llvmpipe under
// Xvfb), and the blend state a blending shader leaves behind.

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QRgba64>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "shape_test_support.h"
#include "support/qt_test_main.h"
#include "ui/libs/quick/gradient_materials.h"
#include "ui/libs/quick/gradient_shader_text.h"
#include "ui/libs/quick/materials.h"

namespace {

namespace m = vl::quick::materials;
using shape_test::MessageLog;

// Reaches the protected steps the scene graph runs on a shader.
struct ShaderAccess : QSGMaterialShader {
  using QSGMaterialShader::compile;
  using QSGMaterialShader::fragmentShader;
  using QSGMaterialShader::initialize;
};
QByteArray fragmentText(QSGMaterialShader* shader) { return QByteArray((shader->*&ShaderAccess::fragmentShader)()); }
void compileAndInitialize(QSGMaterialShader* shader) {
  (shader->*&ShaderAccess::compile)();
  shader->program()->bind();
  (shader->*&ShaderAccess::initialize)();
}

using Create = QSGMaterial* (*)(int, int, bool);
const Create kGradientKinds[3] = {&m::createLinearGradientMaterial, &m::createRadialGradientMaterial,
                                  &m::createConicalGradientMaterial};
const int kBlendModes[5] = {1, 3, 4, 5, 6};

// Every material variant: 10 flat colour and 120 gradient ones.
std::vector<std::unique_ptr<QSGMaterial>> everyVariant() {
  std::vector<std::unique_ptr<QSGMaterial>> out;
  for (int blend : kBlendModes) {
    for (bool opaque : {false, true}) out.emplace_back(m::createFlatColorMaterial(blend, opaque));
  }
  for (Create create : kGradientKinds) {
    for (int mapping = 0; mapping < 4; ++mapping) {
      for (int blend : kBlendModes) {
        for (bool opaque : {false, true}) out.emplace_back(create(mapping, blend, opaque));
      }
    }
  }
  return out;
}

// A current OpenGL context on an offscreen surface.
class GlContext {
 public:
  GlContext() {
    surface_.create();
    if (context_.create()) current_ = context_.makeCurrent(&surface_);
  }
  ~GlContext() {
    if (current_) context_.doneCurrent();
  }
  bool ok() const { return current_; }
  QOpenGLFunctions* gl() { return context_.functions(); }

 private:
  QOffscreenSurface surface_;
  QOpenGLContext context_;
  bool current_ = false;
};

TEST(GradientShaderText, FilledNumbersMarkersAndMappingFragments) {
  using TextFn = QByteArray (*)(int, bool);
  const TextFn kinds[3] = {&m::linearGradientFragmentShader, &m::radialGradientFragmentShader,
                           &m::conicalGradientFragmentShader};
  for (int kind = 0; kind < 3; ++kind) {
    for (int mapping : {0, 1, 2, 3, 7, -1}) {
      for (bool opaque : {false, true}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind << " mapping " << mapping << " opaque " << opaque);
        const QByteArray text = kinds[kind](mapping, opaque);
        EXPECT_FALSE(text.contains('%')) << text.constData();
        EXPECT_TRUE(text.contains("uniform lowp float qt_Opacity;"));
        if (kind == 2) {
          EXPECT_TRUE(text.contains("3.14159"));
          EXPECT_TRUE(text.contains("6.28319"));
          EXPECT_TRUE(text.contains("0.31831"));
        } else {
          // Linear and radial get no number from the builder except the
          // sine mapping's pi.
          EXPECT_EQ(text.contains("3.14159"), mapping == 2);
        }
        EXPECT_EQ(text.contains("arg * 3.14159"), mapping == 2);
        // Any mapping but 0, 1 and 2 is smoothstep.
        EXPECT_EQ(text.contains("smoothstep(0.0, 1.0, arg)"), mapping != 0 && mapping != 1 && mapping != 2);
        // The translucent variant scales by the opacity, the opaque one
        // declares it but leaves it unused.
        EXPECT_EQ(text.contains("color.a) * opacity;"), !opaque);
      }
      EXPECT_NE(kinds[kind](0, false), kinds[kind](1, false));
      EXPECT_NE(kinds[kind](0, false), kinds[kind](0, true));
      EXPECT_EQ(kinds[kind](7, true), kinds[kind](3, true));
    }
  }
  EXPECT_EQ(m::reshapeFunction(0, QStringLiteral("f"), QStringLiteral("lowp")),
            QStringLiteral("lowp float f(lowp float arg) {\n    return arg;\n}\n"));
}

TEST(ShapeNames, ParsersAreExactAndCaseSensitive) {
  struct Row {
    const char* text;
    int blend;
    int kind;
    int mapping;
  };
  const Row rows[] = {
      {"alpha", 1, 4, 4},          {"alphaNotPremultiplied", 2, 4, 4},
      {"multiplicative", 3, 4, 4}, {"multiply", 3, 4, 4},
      {"additive", 4, 4, 4},       {"add", 4, 4, 4},
      {"screen", 5, 4, 4},         {"orderedTransparency", 6, 4, 4},
      {"none", 7, 0, 4},           {"linear", 7, 1, 0},
      {"radial", 7, 2, 4},         {"conical", 7, 3, 4},
      {"cubic", 7, 4, 1},          {"sine", 7, 4, 2},
      {"smoothstep", 7, 4, 3},     {"Alpha", 7, 4, 4},
      {"Cubic", 7, 4, 4},          {"Linear", 7, 4, 4},
      {"Sine", 7, 4, 4},           {"", 7, 4, 4},
      {" alpha", 7, 4, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const QString text = QString::fromLatin1(row.text);
    EXPECT_EQ(m::parseBlendMode(text), row.blend);
    EXPECT_EQ(m::parseGradientKind(text), row.kind);
    EXPECT_EQ(m::parseGradientMapping(text), row.mapping);
  }
}

TEST(ShapeMaterials, CompareUsesEightBitColoursAndNaNGivesMinusOne) {
  std::unique_ptr<QSGMaterial> a(m::createFlatColorMaterial(1, false));
  std::unique_ptr<QSGMaterial> b(m::createFlatColorMaterial(1, false));
  // Equal in 8-bit ARGB, different in 16 bits.
  m::setFlatColorState(a.get(), QColor(QRgba64::fromRgba64(0x1200, 0x3400, 0x5600, 0xffff)));
  m::setFlatColorState(b.get(), QColor(QRgba64::fromRgba64(0x1201, 0x3405, 0x5607, 0xfffe)));
  EXPECT_EQ(a->compare(b.get()), 0);
  m::setFlatColorState(b.get(), QColor(0x13, 0x34, 0x56));
  EXPECT_EQ(a->compare(b.get()), -1);
  EXPECT_EQ(b->compare(a.get()), 1);

  std::unique_ptr<QSGMaterial> g(m::createRadialGradientMaterial(0, 1, false));
  std::unique_ptr<QSGMaterial> h(m::createRadialGradientMaterial(0, 1, false));
  m::setRadialGradientState(g.get(), Qt::red, Qt::blue, 0.0f, 0.2f, 0.8f, QPointF(0.25, 0.25));
  m::setRadialGradientState(h.get(), Qt::red, Qt::blue, 0.0f, 0.2f, 0.8f, QPointF(0.25, 0.25));
  EXPECT_EQ(g->compare(h.get()), 0);
  m::setRadialGradientState(h.get(), Qt::red, Qt::blue, 0.0f, 0.2f, 0.8f, QPointF(0.25, 0.5));
  EXPECT_EQ(g->compare(h.get()), -1);  // the pivot's y decides, last
  m::setRadialGradientState(h.get(), Qt::red, Qt::blue, std::nanf(""), 0.2f, 0.8f, QPointF(0.25, 0.25));
  EXPECT_EQ(g->compare(h.get()), -1);
  EXPECT_EQ(h->compare(g.get()), -1);
}

TEST(ShapeMaterials, OneTypePerVariantAndFallbacksShareTheirVariant) {
  std::set<QSGMaterialType*> types;
  for (const auto& material : everyVariant()) types.insert(material->type());
  EXPECT_EQ(types.size(), 130u);

  const auto typeOf = [](QSGMaterial* material) {
    std::unique_ptr<QSGMaterial> owned(material);
    return owned->type();
  };
  // Mode 2 and unknown values draw as 6; unknown mappings as smoothstep.
  EXPECT_EQ(typeOf(m::createFlatColorMaterial(2, false)), typeOf(m::createFlatColorMaterial(6, false)));
  EXPECT_EQ(typeOf(m::createFlatColorMaterial(7, true)), typeOf(m::createFlatColorMaterial(6, true)));
  EXPECT_EQ(typeOf(m::createConicalGradientMaterial(9, 2, false)),
            typeOf(m::createConicalGradientMaterial(3, 6, false)));
  EXPECT_NE(typeOf(m::createConicalGradientMaterial(0, 1, false)),
            typeOf(m::createConicalGradientMaterial(0, 1, true)));
}

TEST(ShapeMaterials, EveryProgramLinksAndBlendModesShareTheirText) {
  if (!shape_test::openGlWindowsAvailable()) GTEST_SKIP() << "needs the X server and OpenGL";
  GlContext context;
  ASSERT_TRUE(context.ok());
  MessageLog log;
  int linked = 0;
  for (const auto& material : everyVariant()) {
    std::unique_ptr<QSGMaterialShader> shader(material->createShader());
    compileAndInitialize(shader.get());
    EXPECT_TRUE(shader->program()->isLinked()) << fragmentText(shader.get()).constData();
    EXPECT_GE(shader->program()->uniformLocation("color"), 0);
    linked += shader->program()->isLinked();
  }
  EXPECT_EQ(linked, 130);
  EXPECT_TRUE(log.messages(QtCriticalMsg).isEmpty()) << log.messages(QtCriticalMsg).join('\n').toStdString();
  EXPECT_TRUE(log.messages(QtWarningMsg).isEmpty()) << log.messages(QtWarningMsg).join('\n').toStdString();

  // Variants differing only in blend mode carry the same fragment text.
  for (Create create : kGradientKinds) {
    for (int mapping = 0; mapping < 4; ++mapping) {
      for (bool opaque : {false, true}) {
        QByteArray first;
        for (int blend : kBlendModes) {
          std::unique_ptr<QSGMaterial> material(create(mapping, blend, opaque));
          std::unique_ptr<QSGMaterialShader> shader(material->createShader());
          const QByteArray text = fragmentText(shader.get());
          if (first.isEmpty()) first = text;
          EXPECT_EQ(text, first);
        }
      }
    }
  }
}

TEST(ShapeMaterials, BlendingShaderRestoresTheBlendStateItFound) {
  if (!shape_test::openGlWindowsAvailable()) GTEST_SKIP() << "needs the X server and OpenGL";
  GlContext context;
  ASSERT_TRUE(context.ok());
  QOpenGLFunctions* gl = context.gl();
  const auto read = [gl](GLenum name) {
    GLint value = 0;
    gl->glGetIntegerv(name, &value);
    return value;
  };

  for (bool blendOn : {true, false}) {
    SCOPED_TRACE(blendOn ? "GL_BLEND on" : "GL_BLEND off");
    if (blendOn) {
      gl->glEnable(GL_BLEND);
    } else {
      gl->glDisable(GL_BLEND);
    }
    // Colour and alpha factors that differ, to see which pair comes back.
    gl->glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ZERO);
    std::unique_ptr<QSGMaterial> material(m::createFlatColorMaterial(m::Multiply, false));
    std::unique_ptr<QSGMaterialShader> shader(material->createShader());
    shader->activate();
    EXPECT_EQ(read(GL_BLEND_SRC_RGB), GL_DST_COLOR);
    EXPECT_EQ(read(GL_BLEND_DST_RGB), GL_ZERO);
    shader->deactivate();
    EXPECT_EQ(gl->glIsEnabled(GL_BLEND) == GL_TRUE, blendOn);
    EXPECT_EQ(read(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(read(GL_BLEND_DST_RGB), GL_ZERO);
    EXPECT_EQ(read(GL_BLEND_SRC_ALPHA), GL_SRC_ALPHA);
    EXPECT_EQ(read(GL_BLEND_DST_ALPHA), GL_ZERO);
  }

  // Mode 1 leaves every factor alone.
  gl->glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ZERO);
  std::unique_ptr<QSGMaterial> alpha(m::createFlatColorMaterial(m::Alpha, false));
  std::unique_ptr<QSGMaterialShader> shader(alpha->createShader());
  shader->activate();
  shader->deactivate();
  EXPECT_EQ(read(GL_BLEND_SRC_RGB), GL_ONE);
  EXPECT_EQ(read(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
}

// A user's shader that forgot a uniform the base resolves: qt_Matrix when
// `HasMatrix` is false; its fragment shader never declares qt_Opacity.
template <int Opaque, bool HasMatrix>
class ForgetfulShader : public vl::quick::utility::QSimpleTaggedMaterialShader<m::detail::FlatColorState, Opaque> {
 public:
  static QSGMaterialShader* create() { return new ForgetfulShader; }
  const char* vertexShader() const override {
    return HasMatrix ? m::shapeVertexShader()
                     : "attribute highp vec4 aVertex;\nattribute highp vec2 aTexCoord;\n"
                       "void main() { gl_Position = aVertex; }";
  }
  const char* fragmentShader() const override { return "void main() { gl_FragColor = vec4(1.0); }"; }
  QList<QByteArray> attributes() const override { return m::shapeAttributes(); }
  void resolveUniforms() override {}
  void updateState(const m::detail::FlatColorState*, const m::detail::FlatColorState*) override {}
};

template <int Opaque, bool HasMatrix>
QSGMaterial* forgetfulMaterial() {
  return new m::detail::QSGTaggedMaterial<m::detail::FlatColorState, ForgetfulShader<Opaque, HasMatrix>>();
}

TEST(ShapeMaterials, AShaderWithoutTheSceneGraphUniformsIsReportedAndDrawsNothing) {
  if (!shape_test::openGlWindowsAvailable()) GTEST_SKIP() << "needs the X server and OpenGL";
  GlContext context;
  ASSERT_TRUE(context.ok());
  struct Case {
    QSGMaterial* material;
    const char* message;  // null: nothing is missing
  };
  const Case cases[] = {
      {forgetfulMaterial<0, false>(), "'uniform highp mat4 qt_Matrix;' in its vertex shader"},
      {forgetfulMaterial<0, true>(), "'uniform lowp float qt_Opacity' in its fragment shader"},
      // The opaque variant never looks for qt_Opacity.
      {forgetfulMaterial<1, true>(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message ? c.message : "complete");
    std::unique_ptr<QSGMaterial> material(c.material);
    MessageLog log;
    std::unique_ptr<QSGMaterialShader> shader(material->createShader());
    compileAndInitialize(shader.get());
    EXPECT_TRUE(shader->program()->isLinked());
    if (c.message) {
      EXPECT_TRUE(log.contains(QtCriticalMsg, QString::fromLatin1(c.message)))
          << log.messages(QtCriticalMsg).join('\n').toStdString();
      auto* base =
          static_cast<vl::quick::utility::QSimpleTaggedMaterialShader<m::detail::FlatColorState, 0>*>(shader.get());
      EXPECT_TRUE(base->drawsNothing());
    } else {
      EXPECT_TRUE(log.messages(QtCriticalMsg).isEmpty());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::X11WhenAvailable,
                                 ampora_test::QuickRendering::Default);
}
