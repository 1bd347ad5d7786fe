import QtQuick 2.15
import QtQuick.Templates 2.15 as T

// The base of the library's split views. Handle delegates derive from the
// inline component `Handle`, which offers whether the handle is pressed or
// hovered.
T.SplitView {
    id: root

    component Handle: Item {
        readonly property bool pressed: T.SplitHandle.pressed
        readonly property bool hovered: T.SplitHandle.hovered
    }

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
}
