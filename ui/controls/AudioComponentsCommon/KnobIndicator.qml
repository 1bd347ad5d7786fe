// The knob's indicator: a line (or a dot) pointing right from the centre,
// the whole item turned by the normalized value over `angleRange` degrees,
// so that with 270 degrees 0 points to the lower left, 0.5 up and 1 to the
// lower right.
import QtQuick 2.15
import VLQuick.Shapes 0.1

Item {
    id: root

    enum IndicatorType {
        Rectangle,
        Circle
    }

    property real normalizedValue: 0
    property real indicEdgeDist: 9
    property real indicCenterDist: 5
    property real indicatorHeight: 2
    property color indicatorColor: "#FFFFFFFF"
    property real angleRange: 270
    property int indicatorType: 0

    readonly property real safeValue: isFinite(normalizedValue) ? normalizedValue : 0
    readonly property real safeRange: isFinite(angleRange) ? angleRange : 270

    objectName: "indicator"
    rotation: safeValue * safeRange - safeRange / 2 - 90

    GradientRectangle {
        visible: root.indicatorType !== 1
        x: root.width / 2 + root.indicCenterDist
        y: (root.height - height) / 2
        width: Math.max(0, root.width / 2 - root.indicEdgeDist - root.indicCenterDist)
        height: root.indicatorHeight
        color: root.indicatorColor
    }

    Circle {
        visible: root.indicatorType === 1
        x: root.width / 2 + root.indicCenterDist
        y: (root.height - height) / 2
        width: root.indicatorHeight
        height: root.indicatorHeight
        color: root.indicatorColor
    }
}
