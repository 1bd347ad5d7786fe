#include "ui/libs/quick/gradient_materials.h"

#include <QGenericMatrix>
#include <QVector2D>

#include <cmath>

#include "ui/libs/quick/gradient_shader_text.h"

namespace vl::quick::materials {

namespace {

using detail::ConicalGradientState;
using detail::LinearGradientState;
using detail::RadialGradientState;

// Common part of the three gradient shaders: six uniform locations and the
// fragment text built when the shader object is created.
template <typename State, int Opaque>
class GradientMaterialShader : public utility::QSimpleBlendingMaterialShader<State, Opaque> {
 public:
  const char* vertexShader() const override { return shapeVertexShader(); }
  const char* fragmentShader() const override { return fragment_.constData(); }
  QList<QByteArray> attributes() const override { return shapeAttributes(); }

 protected:
  void resolveNames(const char* const (&names)[6]) {
    for (int i = 0; i < 6; ++i) locations_[i] = this->program()->uniformLocation(names[i]);
  }
  void setColors(const State& state) {
    this->program()->setUniformValue(locations_[0], state.color);
    this->program()->setUniformValue(locations_[1], state.color2);
    this->program()->setUniformValue(locations_[2], state.dither);
  }
  int location(int i) const { return locations_[i]; }
  void setFragment(QByteArray text) { fragment_ = std::move(text); }

 private:
  int locations_[6] = {-1, -1, -1, -1, -1, -1};
  QByteArray fragment_;
};

template <int Opaque>
class LinearGradientMaterialShader : public GradientMaterialShader<LinearGradientState, Opaque> {
 public:
  void resolveUniforms() override {
    this->resolveNames({"color", "color2", "dither", "rotationMatrix", "scale", "pivotPoint"});
  }
  void updateState(const LinearGradientState* s, const LinearGradientState*) override {
    this->setColors(*s);
    // First column (c, -s), second column (s, c): rotationMatrix * (u, v)
    // = (c u + s v, -s u + c v). QGenericMatrix takes values row by row.
    const float c = std::cos(s->angle), sn = std::sin(s->angle);
    const float rowMajor[4] = {c, sn, -sn, c};
    this->program()->setUniformValue(this->location(3), QMatrix2x2(rowMajor));
    this->program()->setUniformValue(this->location(4), s->scale);
    this->program()->setUniformValue(this->location(5), QVector2D(s->pivotX, s->pivotY));
  }
};

template <int Opaque>
class RadialGradientMaterialShader : public GradientMaterialShader<RadialGradientState, Opaque> {
 public:
  void resolveUniforms() override {
    this->resolveNames({"color", "color2", "dither", "innerRadius", "outerRadius", "pivotPoint"});
  }
  void updateState(const RadialGradientState* s, const RadialGradientState*) override {
    this->setColors(*s);
    this->program()->setUniformValue(this->location(3), s->innerRadius);
    this->program()->setUniformValue(this->location(4), s->outerRadius);
    this->program()->setUniformValue(this->location(5), QVector2D(s->pivotX, s->pivotY));
  }
};

template <int Opaque>
class ConicalGradientMaterialShader : public GradientMaterialShader<ConicalGradientState, Opaque> {
 public:
  void resolveUniforms() override {
    this->resolveNames({"color", "color2", "dither", "angle", "curve", "numberOfCones"});
  }
  void updateState(const ConicalGradientState* s, const ConicalGradientState*) override {
    this->setColors(*s);
    this->program()->setUniformValue(this->location(3), s->angle);
    this->program()->setUniformValue(this->location(4), s->curve);
    this->program()->setUniformValue(this->location(5), s->numberOfCones);
  }
};

// The final shader classes, one per (mapping, blend mode, opacity) variant.
template <int Mapping, int Blend, int Opaque>
class LinearGradientMaterial final : public LinearGradientMaterialShader<Opaque> {
 public:
  static QSGMaterialShader* create() {
    auto* shader = new LinearGradientMaterial;
    shader->setBlendMode(Blend);
    shader->setFragment(linearGradientFragmentShader(Mapping, Opaque != 0));
    return shader;
  }
};

template <int Mapping, int Blend, int Opaque>
class RadialGradientMaterial final : public RadialGradientMaterialShader<Opaque> {
 public:
  static QSGMaterialShader* create() {
    auto* shader = new RadialGradientMaterial;
    shader->setBlendMode(Blend);
    shader->setFragment(radialGradientFragmentShader(Mapping, Opaque != 0));
    return shader;
  }
};

template <int Mapping, int Blend, int Opaque>
class ConicalGradientMaterial final : public ConicalGradientMaterialShader<Opaque> {
 public:
  static QSGMaterialShader* create() {
    auto* shader = new ConicalGradientMaterial;
    shader->setBlendMode(Blend);
    shader->setFragment(conicalGradientFragmentShader(Mapping, Opaque != 0));
    return shader;
  }
};

template <typename State, template <int, int, int> class Shader, int Mapping, int Blend>
QSGMaterial* makeVariant(bool opaque) {
  if (opaque) return new detail::QSGTaggedMaterial<State, Shader<Mapping, Blend, 1>>();
  return new detail::QSGTaggedMaterial<State, Shader<Mapping, Blend, 0>>();
}

template <typename State, template <int, int, int> class Shader, int Mapping>
QSGMaterial* makeWithBlend(int blendMode, bool opaque) {
  switch (blendMode) {
    case Alpha:
      return makeVariant<State, Shader, Mapping, Alpha>(opaque);
    case Multiply:
      return makeVariant<State, Shader, Mapping, Multiply>(opaque);
    case Additive:
      return makeVariant<State, Shader, Mapping, Additive>(opaque);
    case Screen:
      return makeVariant<State, Shader, Mapping, Screen>(opaque);
    default:
      return makeVariant<State, Shader, Mapping, OrderedTransparency>(opaque);
  }
}

template <typename State, template <int, int, int> class Shader>
QSGMaterial* makeGradient(int mapping, int blendMode, bool opaque) {
  switch (mapping) {
    case LinearMapping:
      return makeWithBlend<State, Shader, LinearMapping>(blendMode, opaque);
    case CubicMapping:
      return makeWithBlend<State, Shader, CubicMapping>(blendMode, opaque);
    case SineMapping:
      return makeWithBlend<State, Shader, SineMapping>(blendMode, opaque);
    default:
      return makeWithBlend<State, Shader, SmoothstepMapping>(blendMode, opaque);
  }
}

template <typename State>
State* stateOf(QSGMaterial* material) {
  return material ? &static_cast<detail::QSGMaterialState<State>*>(material)->state() : nullptr;
}

}  // namespace

int parseGradientKind(const QString& name) {
  if (name == QLatin1String("none")) return NoGradient;
  if (name == QLatin1String("linear")) return LinearGradient;
  if (name == QLatin1String("radial")) return RadialGradient;
  if (name == QLatin1String("conical")) return ConicalGradient;
  return OtherGradient;
}

int parseGradientMapping(const QString& name) {
  if (name == QLatin1String("linear")) return LinearMapping;
  if (name == QLatin1String("cubic")) return CubicMapping;
  if (name == QLatin1String("sine")) return SineMapping;
  if (name == QLatin1String("smoothstep")) return SmoothstepMapping;
  return OtherMapping;
}

QSGMaterial* createLinearGradientMaterial(int mapping, int blendMode, bool opaque) {
  return makeGradient<LinearGradientState, LinearGradientMaterial>(mapping, blendMode, opaque);
}

QSGMaterial* createRadialGradientMaterial(int mapping, int blendMode, bool opaque) {
  return makeGradient<RadialGradientState, RadialGradientMaterial>(mapping, blendMode, opaque);
}

QSGMaterial* createConicalGradientMaterial(int mapping, int blendMode, bool opaque) {
  return makeGradient<ConicalGradientState, ConicalGradientMaterial>(mapping, blendMode, opaque);
}

void setLinearGradientState(QSGMaterial* material, const QColor& color, const QColor& color2, float dither, float angle,
                            float scale, QPointF p) {
  LinearGradientState* s = stateOf<LinearGradientState>(material);
  if (!s) return;
  s->color = color;
  s->color2 = color2;
  s->dither = dither;
  s->angle = angle;
  s->scale = scale;
  s->pivotX = float(2.0 * p.x() - 0.5);
  s->pivotY = float(2.0 * p.y() - 0.5);
}

void setRadialGradientState(QSGMaterial* material, const QColor& color, const QColor& color2, float dither,
                            float innerRadius, float outerRadius, QPointF p) {
  RadialGradientState* s = stateOf<RadialGradientState>(material);
  if (!s) return;
  s->color = color;
  s->color2 = color2;
  s->dither = dither;
  s->innerRadius = innerRadius;
  s->outerRadius = outerRadius;
  s->pivotX = float(p.x());
  s->pivotY = float(p.y());
}

void setConicalGradientState(QSGMaterial* material, const QColor& color, const QColor& color2, float dither,
                             float angle, float curve, float numberOfCones) {
  ConicalGradientState* s = stateOf<ConicalGradientState>(material);
  if (!s) return;
  s->color = color;
  s->color2 = color2;
  s->dither = dither;
  s->angle = angle;
  s->curve = curve;
  s->numberOfCones = numberOfCones;
}

}  // namespace vl::quick::materials
