#include "ui/libs/quick/materials.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <atomic>

namespace vl::quick::utility {

SavedBlendState applyBlendMode(int mode) {
  SavedBlendState saved;
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (!context) return saved;
  QOpenGLFunctions* gl = context->functions();
  GLboolean enabled = GL_FALSE;
  gl->glGetBooleanv(GL_BLEND, &enabled);
  GLint source = GL_ONE, destination = GL_ONE_MINUS_SRC_ALPHA;
  gl->glGetIntegerv(GL_BLEND_SRC_ALPHA, &source);
  gl->glGetIntegerv(GL_BLEND_DST_ALPHA, &destination);
  saved.enabled = enabled == GL_TRUE;
  saved.sourceFactor = source;
  saved.destinationFactor = destination;
  switch (mode) {
    case materials::Multiply:
      gl->glBlendFunc(GL_DST_COLOR, GL_ZERO);
      break;
    case materials::Additive:
      gl->glBlendFunc(GL_ONE, GL_ONE);
      break;
    case materials::Screen:
      gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
      break;
    default:
      gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      break;
  }
  return saved;
}

void restoreBlendState(const SavedBlendState& saved) {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (!context) return;
  QOpenGLFunctions* gl = context->functions();
  if (saved.enabled) {
    gl->glEnable(GL_BLEND);
  } else {
    gl->glDisable(GL_BLEND);
  }
  gl->glBlendFunc(GLenum(saved.sourceFactor), GLenum(saved.destinationFactor));
}

}  // namespace vl::quick::utility

namespace vl::quick::materials {

namespace {

std::atomic<uint64_t> g_createdMaterials{0};

const char* const kVertexShader =
    "attribute highp vec4 aVertex;\n"
    "attribute highp vec2 aTexCoord;\n"
    "uniform highp mat4 qt_Matrix;\n"
    "varying highp vec2 texCoord;\n"
    "void main() {\n"
    "    gl_Position = qt_Matrix * aVertex;\n"
    "    texCoord = aTexCoord;\n"
    "}";

const char* const kFlatColorTranslucent =
    "uniform lowp float qt_Opacity;\n"
    "uniform lowp vec4 color;\n"
    "void main() {\n"
    "    gl_FragColor = color * qt_Opacity;\n"
    "}";

const char* const kFlatColorOpaque =
    "uniform lowp vec4 color;\n"
    "void main() {\n"
    "    gl_FragColor = color;\n"
    "}";

using detail::FlatColorState;

template <int Opaque>
class FlatColorMaterialShader : public utility::QSimpleBlendingMaterialShader<FlatColorState, Opaque> {
 public:
  const char* vertexShader() const override { return kVertexShader; }
  const char* fragmentShader() const override { return Opaque ? kFlatColorOpaque : kFlatColorTranslucent; }
  QList<QByteArray> attributes() const override { return shapeAttributes(); }
  void resolveUniforms() override { colorLocation_ = this->program()->uniformLocation("color"); }
  void updateState(const FlatColorState* newState, const FlatColorState*) override {
    this->program()->setUniformValue(colorLocation_, newState->color);
  }

 private:
  int colorLocation_ = -1;
};

// One final shader class per variant; its creation function fixes the blend
// mode.
template <int Blend, int Opaque>
class FlatColorMaterial final : public FlatColorMaterialShader<Opaque> {
 public:
  static QSGMaterialShader* create() {
    auto* shader = new FlatColorMaterial;
    shader->setBlendMode(Blend);
    return shader;
  }
};

template <int Blend>
QSGMaterial* makeFlatColorMaterial(bool opaque) {
  if (opaque) return new detail::QSGTaggedMaterial<FlatColorState, FlatColorMaterial<Blend, 1>>();
  return new detail::QSGTaggedMaterial<FlatColorState, FlatColorMaterial<Blend, 0>>();
}

}  // namespace

int parseBlendMode(const QString& name) {
  if (name == QLatin1String("alpha")) return Alpha;
  if (name == QLatin1String("alphaNotPremultiplied")) return AlphaNotPremultiplied;
  if (name == QLatin1String("multiplicative")) return Multiply;
  if (name == QLatin1String("multiply")) return Multiply;
  if (name == QLatin1String("additive")) return Additive;
  if (name == QLatin1String("add")) return Additive;
  if (name == QLatin1String("screen")) return Screen;
  if (name == QLatin1String("orderedTransparency")) return OrderedTransparency;
  return OtherBlendMode;
}

uint64_t createdMaterialCount() { return g_createdMaterials.load(std::memory_order_relaxed); }

const char* shapeVertexShader() { return kVertexShader; }

QList<QByteArray> shapeAttributes() { return {QByteArrayLiteral("aVertex"), QByteArrayLiteral("aTexCoord")}; }

void detail::noteMaterialCreated() { g_createdMaterials.fetch_add(1, std::memory_order_relaxed); }

QSGMaterial* createFlatColorMaterial(int blendMode, bool opaque) {
  switch (blendMode) {
    case Alpha:
      return makeFlatColorMaterial<Alpha>(opaque);
    case Multiply:
      return makeFlatColorMaterial<Multiply>(opaque);
    case Additive:
      return makeFlatColorMaterial<Additive>(opaque);
    case Screen:
      return makeFlatColorMaterial<Screen>(opaque);
    default:
      return makeFlatColorMaterial<OrderedTransparency>(opaque);
  }
}

void setFlatColorState(QSGMaterial* material, const QColor& color) {
  if (!material) return;
  static_cast<detail::QSGMaterialState<FlatColorState>*>(material)->state().color = color;
}

}  // namespace vl::quick::materials
