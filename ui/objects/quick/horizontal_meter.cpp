#include "ui/objects/quick/horizontal_meter.h"

#include <QMatrix4x4>
#include <QOpenGLShaderProgram>
#include <QSGGeometry>
#include <QSGTransformNode>

#include <cmath>
#include <initializer_list>
#include <string>

namespace vl::ampora::qt {

namespace {

namespace materials = vl::quick::materials;

// The program texts: every line but the last padded with blanks to `width`
// characters and ended by a line feed.
std::string padded(std::initializer_list<const char*> lines, std::size_t width) {
  std::string text;
  std::size_t left = lines.size();
  for (const char* line : lines) {
    std::string row(line);
    if (--left == 0) {
      text += row;
      break;
    }
    if (row.size() < width) row.append(width - row.size(), ' ');
    text += row + '\n';
  }
  return text;
}

const std::string& vertexText() {
  static const std::string text =
      padded({"attribute highp vec4 aVertex;", "attribute highp vec2 aTexCoord;", "uniform   highp mat4 qt_Matrix;",
              "varying   highp vec2 texCoord;", "", "void main()", "{", "    gl_Position = qt_Matrix * aVertex;",
              "    texCoord    = aTexCoord;", "}"},
             39);
  return text;
}

// Black at alpha 0.8 where the fragment lies right of `value`, transparent
// elsewhere; premultiplied blending leaves the lit part in the bar colour
// and the unlit part at 20 % of it.
const std::string& translucentFragmentText() {
  static const std::string text =
      padded({"uniform lowp  float qt_Opacity;", "uniform lowp  float value;", "", "varying highp vec2  texCoord;", "",
              "void main ()", "{", "  highp float x = texCoord.x;", "", "  lowp float highlight  = step(x, value);", "",
              "  lowp float fullColorFactor = 0.8 - min(highlight, 0.8);", "  gl_FragColor.xyz = vec3(0.0);",
              "  gl_FragColor.w   = fullColorFactor * qt_Opacity;", "}"},
             59);
  return text;
}

const std::string& opaqueFragmentText() {
  static const std::string text =
      padded({"uniform lowp  float value   ;", "varying highp vec2  texCoord;", "", "void main ()", "{",
              "  highp float x = texCoord.x;", "", "  lowp float highlight  = step(x, value);", "",
              "  lowp float fullColorFactor = 0.8 - min(highlight, 0.8);", "  gl_FragColor.xyz = vec3(0.0);",
              "  gl_FragColor.w   = fullColorFactor;", "}"},
             58);
  return text;
}

using OverlayMaterial =
    materials::detail::QSGTaggedMaterial<HorizontalMeterMaterialState, HorizontalMeterMaterialShader<0>>;
using OpaqueOverlayMaterial =
    materials::detail::QSGTaggedMaterial<HorizontalMeterMaterialState, HorizontalMeterMaterialShader<1>>;

// The unit square as a four-vertex strip: (0, 0), (0, 1), (1, 0), (1, 1);
// texture coordinates equal to the positions, or all 0.
QSGGeometry* unitSquare(bool textured) {
  auto* geometry =
      new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 4, 0, QSGGeometry::UnsignedShortType);
  geometry->setDrawingMode(QSGGeometry::DrawTriangleStrip);
  QSGGeometry::TexturedPoint2D* v = geometry->vertexDataAsTexturedPoint2D();
  const float corners[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    const float t = textured ? 1.0f : 0.0f;
    v[i].set(corners[i][0], corners[i][1], corners[i][0] * t, corners[i][1] * t);
  }
  return geometry;
}

// The colour quad: the flat colour material ("alpha" blending) in its normal
// and opaque variants, both holding `color`.
QSGGeometryNode* colorQuad(const QColor& color) {
  auto* node = new QSGGeometryNode;
  QSGGeometry* geometry = unitSquare(false);
  geometry->setLineWidth(0);
  node->setGeometry(geometry);
  QSGMaterial* material = materials::createFlatColorMaterial(materials::Alpha, false);
  QSGMaterial* opaque = materials::createFlatColorMaterial(materials::Alpha, true);
  for (QSGMaterial* m : {material, opaque}) {
    materials::setFlatColorState(m, color);
    m->setFlag(QSGMaterial::Blending, color.alpha() != 255);
  }
  node->setMaterial(material);
  node->setOpaqueMaterial(opaque);
  node->setFlags(QSGNode::OwnedByParent | QSGNode::OwnsGeometry | QSGNode::OwnsMaterial | QSGNode::OwnsOpaqueMaterial);
  node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
  return node;
}

}  // namespace

template <int N>
const char* HorizontalMeterMaterialShader<N>::vertexShader() const {
  return vertexText().c_str();
}

template <int N>
const char* HorizontalMeterMaterialShader<N>::fragmentShader() const {
  return N == 0 ? translucentFragmentText().c_str() : opaqueFragmentText().c_str();
}

template <int N>
QList<QByteArray> HorizontalMeterMaterialShader<N>::attributes() const {
  return {QByteArrayLiteral("aVertex"), QByteArrayLiteral("aTexCoord")};
}

template <int N>
void HorizontalMeterMaterialShader<N>::resolveUniforms() {
  valueLocation_ = this->program()->uniformLocation("value");
}

template <int N>
void HorizontalMeterMaterialShader<N>::updateState(const HorizontalMeterMaterialState* newState,
                                                   const HorizontalMeterMaterialState*) {
  this->program()->setUniformValue(valueLocation_, newState->value);
}

template class HorizontalMeterMaterialShader<0>;
template class HorizontalMeterMaterialShader<1>;

HorizontalMeterNode::HorizontalMeterNode() {
  auto* material = new OverlayMaterial;
  auto* opaque = new OpaqueOverlayMaterial;
  material->setFlag(QSGMaterial::Blending, true);
  opaque->setFlag(QSGMaterial::Blending, true);
  setMaterial(material);
  setOpaqueMaterial(opaque);
  markDirty(QSGNode::DirtyMaterial);
  setFlags(QSGNode::OwnsMaterial | QSGNode::OwnsOpaqueMaterial | QSGNode::OwnedByParent);
  setGeometry(unitSquare(true));
  setFlag(QSGNode::OwnsGeometry);
  markDirty(QSGNode::DirtyGeometry);
}

void HorizontalMeterNode::setValue(float value) {
  static_cast<OverlayMaterial*>(material())->state().value = value;
  static_cast<OpaqueOverlayMaterial*>(opaqueMaterial())->state().value = value;
  markDirty(QSGNode::DirtyMaterial);
}

float HorizontalMeterNode::value() const { return static_cast<const OverlayMaterial*>(material())->state().value; }

QHorizontalMeter::QHorizontalMeter(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents);
  const auto resized = [this] {
    sizeDirty_ = true;
    update();
  };
  connect(this, &QQuickItem::widthChanged, this, resized);
  connect(this, &QQuickItem::heightChanged, this, resized);
  connect(this, &QHorizontalMeter::valueChanged, this, [this] {
    valueDirty_ = true;
    update();
  });
  connect(this, &QHorizontalMeter::colorChanged, this, [this] {
    colorDirty_ = true;
    update();
  });
}

void QHorizontalMeter::setValue(float value) {
  if (std::isnan(value) || value == value_) return;
  value_ = value;
  emit valueChanged();
}

void QHorizontalMeter::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  emit colorChanged();
}

QSGNode* QHorizontalMeter::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
  auto* root = static_cast<QSGTransformNode*>(oldNode);
  if (!root || colorDirty_) {
    // The scene graph deletes the old tree when another root is returned.
    root = new QSGTransformNode;
    root->appendChildNode(colorQuad(color_));
    root->appendChildNode(new HorizontalMeterNode);
    colorDirty_ = false;
    sizeDirty_ = true;
    valueDirty_ = true;
  }
  if (sizeDirty_) {
    sizeDirty_ = false;
    QMatrix4x4 matrix;
    matrix.scale(float(width()), float(height()));
    root->setMatrix(matrix);
  }
  if (valueDirty_) {
    valueDirty_ = false;
    static_cast<HorizontalMeterNode*>(root->lastChild())->setValue(value_);
  }
  return root;
}

}  // namespace vl::ampora::qt
