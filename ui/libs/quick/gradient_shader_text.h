#pragma once

// Fragment shader texts of the gradient materials. Each gradient kind has
// one template with numbered markers; three small GLSL functions are filled
// in when a shader object is created: "rand" (dithering noise), the mapping
// curve (named "reshape") and the opacity function (named "applyOpacity").
// Texts are built only when a shader object is created (render thread),
// never per frame; the literals are constant and shared read-only.

#include <QByteArray>
#include <QString>

namespace vl::quick::materials {

// The random fragment: "rand", four values in 0 to 1 per position.
QString randFunction(const QString& precision);
// The mapping curve 0 (linear), 1 (cubic) or 2 (sine); any other value gives
// smoothstep.
QString reshapeFunction(int mapping, const QString& name, const QString& precision);
// The opacity function: premultiplies the straight colour; the translucent
// one (opaque false) then scales all four channels by the opacity.
QString applyOpacityFunction(bool opaque, const QString& name, const QString& precision);

// Complete fragment shaders (8-bit ASCII) for a mapping and opacity variant.
QByteArray linearGradientFragmentShader(int mapping, bool opaque);
QByteArray radialGradientFragmentShader(int mapping, bool opaque);
QByteArray conicalGradientFragmentShader(int mapping, bool opaque);

}  // namespace vl::quick::materials
