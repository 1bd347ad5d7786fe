#pragma once

// Scene-graph materials of the shape library: the material template that
// carries a plain state record, the shader bases that resolve the scene
// graph's matrix and opacity uniforms and switch the blend function, and the
// flat colour material.
//
// Threads: materials are created and their states written while the scene
// graph synchronises the items (GUI thread blocked); shaders are created,
// compiled, initialised and fed on the render thread. Nothing here locks: the
// per-type QSGMaterialType statics and the shader texts are constant.
//
// Every variant (blend mode, opacity handling and, for gradients, mapping) is
// its own material type and program, so shaders never branch on them and the
// renderer batches nodes of one type whose states compare equal.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QOpenGLShaderProgram>
#include <QSGMaterial>
#include <QSGMaterialShader>
#include <QString>
#include <QVector>

#include <QtGlobal>

// The Qt base of the shader template is deprecated in 5.15 but is the base
// the scene graph's simple materials share; only its declarations are used.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
#include <QSGSimpleMaterialShader>
QT_WARNING_POP

#include <cmath>
#include <cstdint>

namespace vl::quick::materials {

// How a fill combines with what lies below it.
enum BlendMode : int {
  Alpha = 1,                  // the renderer's premultiplied-alpha blending
  AlphaNotPremultiplied = 2,  // drawn as OrderedTransparency
  Multiply = 3,               // GL_DST_COLOR, GL_ZERO
  Additive = 4,               // GL_ONE, GL_ONE
  Screen = 5,                 // GL_ONE, GL_ONE_MINUS_SRC_COLOR
  OrderedTransparency = 6,    // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA
  OtherBlendMode = 7,         // any other name; owners draw it as Alpha
};

// The blend mode of a QML name (exact, case-sensitive); 7 for any other text.
int parseBlendMode(const QString& name);

// Number of tagged materials constructed in this process (diagnostics: a
// property animation must not create materials frame by frame).
uint64_t createdMaterialCount();

// The shared vertex shader of the shape materials and its attribute names,
// in attribute-index order ("aVertex", "aTexCoord").
const char* shapeVertexShader();
QList<QByteArray> shapeAttributes();

namespace detail {

void noteMaterialCreated();

// Field comparison of material states: -1, 0 or 1; the first differing field
// decides. Colours compare by their 8-bit ARGB value (unsigned), floats by
// value, and a NaN on either side gives -1.
inline int compareField(const QColor& a, const QColor& b) {
  const QRgb x = a.rgba(), y = b.rgba();
  return x < y ? -1 : (x > y ? 1 : 0);
}
inline int compareField(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return -1;
  return a < b ? -1 : (a > b ? 1 : 0);
}
template <typename T, typename... Rest>
int compareFields(const T& a, const T& b, const Rest&... rest) {
  const int c = compareField(a, b);
  if constexpr (sizeof...(Rest) == 0) {
    return c;
  } else {
    return c != 0 ? c : compareFields(rest...);
  }
}

// A QSGMaterial holding one state record: the material's whole state.
template <typename State>
class QSGMaterialState : public QSGMaterial {
 public:
  State& state() { return state_; }
  const State& state() const { return state_; }

 private:
  State state_{};
};

using ShaderFactory = QSGMaterialShader* (*)();

// The material handed to the scene graph: one instantiation per shader
// variant, so that its QSGMaterialType names the variant exactly. `Shader`
// provides `static QSGMaterialShader* create()`; `State` provides an
// `int compareState(const State&, const State&)` found by argument lookup.
template <typename State, typename Shader>
class QSGTaggedMaterial : public QSGMaterialState<State> {
 public:
  QSGTaggedMaterial() : factory_(&Shader::create) { noteMaterialCreated(); }

  QSGMaterialType* type() const override {
    static QSGMaterialType variantType;
    return &variantType;
  }
  QSGMaterialShader* createShader() const override { return factory_(); }
  // The scene graph passes only materials of the same type.
  int compare(const QSGMaterial* other) const override {
    return compareState(this->state(), static_cast<const QSGTaggedMaterial*>(other)->state());
  }

 private:
  ShaderFactory factory_;
};

// The flat colour state: one straight (not premultiplied) colour.
struct FlatColorState {
  QColor color;
};
inline int compareState(const FlatColorState& a, const FlatColorState& b) { return compareFields(a.color, b.color); }

}  // namespace detail

// A new flat colour material for the blend mode (1, 3, 4 or 5; any other
// value gives the 6 variant); `opaque` selects the variant without the
// opacity factor. The caller owns it.
QSGMaterial* createFlatColorMaterial(int blendMode, bool opaque);
// Writes the colour into a material made by createFlatColorMaterial.
void setFlatColorState(QSGMaterial* material, const QColor& color);

}  // namespace vl::quick::materials

namespace vl::quick::utility {

// Shader base of tagged materials. `Opaque` 0 scales the output by the
// inherited opacity (uniform "qt_Opacity"), 1 neither resolves nor sets it.
// `Tag` separates otherwise equal bases of different users (0 here).
//
// A program that lacks "qt_Matrix" (or "qt_Opacity" in the translucent
// variant), or that fails to link, is reported as a critical message and
// replaced by a program that draws nothing: a host's process must never end
// because of a shader.
template <typename State, int Opaque, int Tag = 0>
class QSimpleTaggedMaterialShader : public QSGSimpleMaterialShader<State> {
 public:
  using RenderState = QSGMaterialShader::RenderState;

  void updateState(const RenderState& state, QSGMaterial* newMaterial, QSGMaterial* oldMaterial) override {
    if (drawsNothing_) return;
    if (state.isMatrixDirty()) this->program()->setUniformValue(matrixLocation_, state.combinedMatrix());
    if (Opaque == 0 && state.isOpacityDirty()) this->program()->setUniformValue(opacityLocation_, state.opacity());
    using Material = materials::detail::QSGMaterialState<State>;
    const State* newState = &static_cast<Material*>(newMaterial)->state();
    const State* oldState = oldMaterial ? &static_cast<Material*>(oldMaterial)->state() : nullptr;
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    updateState(newState, oldState);
    QT_WARNING_POP
  }
  // Implemented by the derived shader: upload its own uniforms. `oldState` is
  // null when the scene graph had no previous material of this type.
  void updateState(const State* newState, const State* oldState) override = 0;

  // True when the program was replaced because it could not be used.
  bool drawsNothing() const { return drawsNothing_; }

 protected:
  // Runs after the scene graph linked the program, whichever way it was
  // compiled (the renderer rewrites the vertex shader of merged batches
  // itself), with the program bound.
  void initialize() override {
    QSGMaterialShader::initialize();
    QOpenGLShaderProgram* program = this->program();
    const char* missing = nullptr;
    const char* message = nullptr;
    if (!program->isLinked()) {
      message = "QSimpleTaggedMaterialShader: the shader program does not link%s; it draws nothing";
      missing = "";
    } else if (program->uniformLocation("qt_Matrix") < 0) {
      missing = "qt_Matrix";
      message = "QSimpleTaggedMaterialShader does not implement 'uniform highp mat4 %s;' in its vertex shader";
    } else if (Opaque == 0 && program->uniformLocation("qt_Opacity") < 0) {
      missing = "qt_Opacity";
      message = "QSimpleTaggedMaterialShader does not implement 'uniform lowp float %s' in its fragment shader";
    }
    if (message) {
      qCritical(message, missing);
      replaceWithEmptyProgram();
      return;
    }
    matrixLocation_ = program->uniformLocation("qt_Matrix");
    opacityLocation_ = Opaque == 0 ? program->uniformLocation("qt_Opacity") : -1;
    resolveUniforms();
  }

  // Implemented by the derived shader: look up its own uniform locations.
  void resolveUniforms() override = 0;
  // Implemented by the derived shader: the vertex attribute names in
  // attribute-index order.
  QList<QByteArray> attributes() const override = 0;

 private:
  // Relinks the program (the same program object, so the renderer's
  // attribute bindings stay) from shaders that place every vertex at one
  // point: the triangles have no area and produce no fragment, whatever the
  // blend state.
  void replaceWithEmptyProgram() {
    drawsNothing_ = true;
    QOpenGLShaderProgram* program = this->program();
    program->removeAllShaders();
    program->addShaderFromSourceCode(QOpenGLShader::Vertex,
                                     "attribute highp vec4 aVertex;\n"
                                     "void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n");
    program->addShaderFromSourceCode(QOpenGLShader::Fragment, "void main() { gl_FragColor = vec4(0.0); }\n");
    char const* const* names = this->attributeNames();
    for (int i = 0; names[i]; ++i) {
      if (*names[i]) program->bindAttributeLocation(names[i], i);
    }
    program->link();
    program->bind();
  }

  int matrixLocation_ = -1;
  int opacityLocation_ = -1;
  bool drawsNothing_ = false;
};

// Shader base that sets the OpenGL blend function of its blend mode while
// the renderer draws with it and restores the previous state afterwards.
// Blend mode 1 touches no OpenGL state. The function takes effect only where
// the renderer draws with blending on (the materials' Blending flag).
template <typename State, int Opaque>
class QSimpleBlendingMaterialShader : public QSimpleTaggedMaterialShader<State, Opaque> {
 public:
  void activate() override;
  void deactivate() override;
  int blendMode() const { return blendMode_; }

 protected:
  void setBlendMode(int mode) { blendMode_ = mode; }

 private:
  int blendMode_ = materials::Alpha;
  bool savedBlendEnabled_ = false;
  int savedSourceFactor_ = 0;
  int savedDestinationFactor_ = 0;
};

// OpenGL calls of the blending base, out of line so that this header does
// not pull in the OpenGL function tables.
struct SavedBlendState {
  bool enabled = false;
  int sourceFactor = 0;
  int destinationFactor = 0;
};
// Saves the blend state (GL_BLEND, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA)
// and sets the blend function of the mode (3 to 6).
SavedBlendState applyBlendMode(int mode);
// Restores GL_BLEND and sets both factor pairs to the saved alpha factors.
void restoreBlendState(const SavedBlendState& saved);

template <typename State, int Opaque>
void QSimpleBlendingMaterialShader<State, Opaque>::activate() {
  if (blendMode_ < materials::Multiply || blendMode_ > materials::OrderedTransparency) return;
  const SavedBlendState saved = applyBlendMode(blendMode_);
  savedBlendEnabled_ = saved.enabled;
  savedSourceFactor_ = saved.sourceFactor;
  savedDestinationFactor_ = saved.destinationFactor;
}

template <typename State, int Opaque>
void QSimpleBlendingMaterialShader<State, Opaque>::deactivate() {
  if (blendMode_ < materials::Multiply || blendMode_ > materials::OrderedTransparency) return;
  restoreBlendState({savedBlendEnabled_, savedSourceFactor_, savedDestinationFactor_});
}

}  // namespace vl::quick::utility
