#pragma once

// QML registrations of the panel drawing foundation. Both functions may be
// called any number of times from any thread; the first call registers, and
// the registrations are taken back when the module's code goes (the
// libraries' registration record).

#include <utility>

namespace vl::ampora::qt {

// `HorizontalMeter` in "Ampora.QComponents" 1.0; `SmoothLinePath`,
// `VerticalLines` and `AQItemSlot` in "com.velorine.ampora.Types" 1.0; the
// meta-types "QVector<QPointF>" and "QVector<float>", with conversions from
// a QML array (of points, of numbers) so that documents can write them.
void registerDrawingQmlTypes();

// The colour-scheme module's singletons: "qrc:/AmporaColorSchemes/
// ComponentColorSchemes.qml" as `ComponentColorSchemes` of the module
// `ComponentColorSchemes` 1.0, and "qrc:/AmporaColorSchemes/
// LogoColorSchemes.qml" as `LogoColorSchemes` of `LogoColorSchemes` 1.0.
// Makes the tree "/AmporaColorSchemes/" available first. Documents also
// reach both through the directory import of "qrc:/AmporaColorSchemes";
// that import makes types of its own, so an engine that uses both forms has
// one instance per form. Answers the two type ids (component schemes, logo
// schemes), the same at every call.
std::pair<int, int> registerColorSchemeSingletons();

}  // namespace vl::ampora::qt
