#include "ui/libs/quick/gradient_shader_text.h"

#include <QLatin1String>

namespace vl::quick::materials {

namespace {

// Numbers filled into the texts are written the way QString::arg writes a
// double (six significant digits): pi and 2 pi in single precision, 1/pi.
constexpr double kPi = double(3.14159265358979323846f);
constexpr double kTwoPi = double(6.28318530717958647692f);
constexpr double kOneOverPi = 0.31830987732601135;

const QLatin1String kRand(
    "%1 vec4 rand(%1 vec2 position) {\n"
    "    %1 vec4 p4 = fract(position.xyxy * vec4(443.897, 441.423, 437.195, 444.129));\n"
    "    p4 += dot(p4, p4.wzxy + 19.19);\n"
    "    return fract((p4.xxyz + p4.yzzw) * p4.zywx);\n"
    "}\n");

const QLatin1String kLinearMapping(
    "%1 float %2(%1 float arg) {\n"
    "    return arg;\n"
    "}\n");

// Cubic ease-in-out.
const QLatin1String kCubicMapping(
    "%1 float %2(%1 float arg) {\n"
    "    if (arg < 0.5) return 4.0 * arg * arg * arg;\n"
    "    %1 float f = 2.0 * arg - 2.0;\n"
    "    return 0.5 * f * f * f + 1.0;\n"
    "}\n");

const QLatin1String kSineMapping(
    "%1 float %2(%1 float arg) {\n"
    "    return 0.5 * (1.0 - cos(arg * %3));\n"
    "}\n");

const QLatin1String kSmoothstepMapping(
    "%1 float %2(%1 float arg) {\n"
    "    return smoothstep(0.0, 1.0, arg);\n"
    "}\n");

const QLatin1String kTranslucentOpacity(
    "%1 vec4 %2(%1 vec4 color, %1 float opacity) {\n"
    "    return vec4(color.rgb * color.a, color.a) * opacity;\n"
    "}\n");

const QLatin1String kOpaqueOpacity(
    "%1 vec4 %2(%1 vec4 color, %1 float opacity) {\n"
    "    return vec4(color.rgb * color.a, color.a);\n"
    "}\n");

const QLatin1String kLinearTemplate(
    "uniform lowp float qt_Opacity;\n"
    "uniform lowp mat2 rotationMatrix;\n"
    "uniform lowp float scale;\n"
    "uniform lowp vec4 color;\n"
    "uniform lowp vec4 color2;\n"
    "uniform lowp float dither;\n"
    "uniform lowp vec2 pivotPoint;\n"
    "varying highp vec2 texCoord;\n"
    "%1\n"
    "%2\n"
    "%3\n"
    "void main() {\n"
    "    highp vec2 textureCoordinate = texCoord - pivotPoint - 0.5;\n"
    "    highp vec2 rotated = rotationMatrix * textureCoordinate + 0.5;\n"
    "    lowp float gradientIndex = clamp((rotated.x - 0.5) * scale, -0.5, 0.5) + 0.5;\n"
    "    lowp vec4 noise = 1.0 - 2.0 * rand(texCoord);\n"
    "    lowp vec4 gradientColor = mix(color, color2, reshape(gradientIndex)) + dither * noise;\n"
    "    gl_FragColor = applyOpacity(gradientColor, qt_Opacity);\n"
    "}\n");

// Equal radii would divide by zero: the ramp then becomes a hard edge at
// that radius (the first colour inside, the second from the radius on).
const QLatin1String kRadialTemplate(
    "uniform lowp float qt_Opacity;\n"
    "uniform lowp float innerRadius;\n"
    "uniform lowp float outerRadius;\n"
    "uniform lowp vec4 color;\n"
    "uniform lowp vec4 color2;\n"
    "uniform lowp float dither;\n"
    "uniform lowp vec2 pivotPoint;\n"
    "varying highp vec2 texCoord;\n"
    "%1\n"
    "%2\n"
    "%3\n"
    "void main() {\n"
    "    highp float textureCoordinate = distance(texCoord, pivotPoint * 2.0) * 2.0;\n"
    "    highp float radiusSpan = outerRadius - innerRadius;\n"
    "    lowp float gradientIndex = radiusSpan == 0.0\n"
    "        ? step(innerRadius, textureCoordinate)\n"
    "        : clamp((textureCoordinate - innerRadius) / radiusSpan, 0.0, 1.0);\n"
    "    lowp vec4 noise = 1.0 - 2.0 * rand(texCoord);\n"
    "    lowp vec4 gradientColor = mix(color, color2, reshape(gradientIndex)) + dither * noise;\n"
    "    gl_FragColor = applyOpacity(gradientColor, qt_Opacity);\n"
    "}\n");

const QLatin1String kConicalTemplate(
    "uniform lowp float qt_Opacity;\n"
    "uniform lowp float angle;\n"
    "uniform lowp float curve;\n"
    "uniform lowp float numberOfCones;\n"
    "uniform lowp vec4 color;\n"
    "uniform lowp vec4 color2;\n"
    "uniform lowp float dither;\n"
    "varying highp vec2 texCoord;\n"
    "%1\n"
    "%2\n"
    "%3\n"
    "void main() {\n"
    "    lowp vec4 noise = 1.0 - 2.0 * rand(texCoord);\n"
    "    highp float coordAngle = atan((texCoord.y - 0.5) * 2.0, (texCoord.x - 0.5) * 2.0);\n"
    "    highp float rotatedAngle = coordAngle - angle;\n"
    "    highp float angleInUnityRange = abs((mod(rotatedAngle * numberOfCones + %4, %5) - %4) * %6);\n"
    "    lowp float curvedGradientAngle = pow(angleInUnityRange, curve);\n"
    "    lowp vec4 gradientColor = mix(color, color2, reshape(curvedGradientAngle)) + dither * noise;\n"
    "    gl_FragColor = applyOpacity(gradientColor, qt_Opacity);\n"
    "}\n");

const QString kPrecision = QStringLiteral("lowp");
const QString kReshape = QStringLiteral("reshape");
const QString kApplyOpacity = QStringLiteral("applyOpacity");

QString fillFunctions(QLatin1String templateText, int mapping, bool opaque) {
  return QString(templateText)
      .arg(randFunction(kPrecision))
      .arg(reshapeFunction(mapping, kReshape, kPrecision))
      .arg(applyOpacityFunction(opaque, kApplyOpacity, kPrecision));
}

}  // namespace

QString randFunction(const QString& precision) { return QString(kRand).arg(precision); }

QString reshapeFunction(int mapping, const QString& name, const QString& precision) {
  switch (mapping) {
    case 0:
      return QString(kLinearMapping).arg(precision).arg(name);
    case 1:
      return QString(kCubicMapping).arg(precision).arg(name);
    case 2:
      return QString(kSineMapping).arg(precision).arg(name).arg(kPi);
    default:
      return QString(kSmoothstepMapping).arg(precision).arg(name);
  }
}

QString applyOpacityFunction(bool opaque, const QString& name, const QString& precision) {
  return QString(opaque ? kOpaqueOpacity : kTranslucentOpacity).arg(precision).arg(name);
}

QByteArray linearGradientFragmentShader(int mapping, bool opaque) {
  return fillFunctions(kLinearTemplate, mapping, opaque).toLatin1();
}

QByteArray radialGradientFragmentShader(int mapping, bool opaque) {
  return fillFunctions(kRadialTemplate, mapping, opaque).toLatin1();
}

QByteArray conicalGradientFragmentShader(int mapping, bool opaque) {
  return fillFunctions(kConicalTemplate, mapping, opaque).arg(kPi).arg(kTwoPi).arg(kOneOverPi).toLatin1();
}

}  // namespace vl::quick::materials
