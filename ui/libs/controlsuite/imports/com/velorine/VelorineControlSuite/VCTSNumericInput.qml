import QtQuick 2.12
import QtQuick.Templates 2.12 as T

// The base of the library's numeric inputs: an integer value stepped by
// the two indicators, optionally editable as text. Its implicit size makes
// room for the content and both indicators.
T.SpinBox {
    id: root

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding
                            + (up.indicator ? up.indicator.implicitWidth : 0)
                            + (down.indicator ? down.indicator.implicitWidth : 0))
    implicitHeight: Math.max(implicitContentHeight + topPadding + bottomPadding,
                             implicitBackgroundHeight,
                             up.indicator ? up.indicator.implicitHeight : 0,
                             down.indicator ? down.indicator.implicitHeight : 0)
}
