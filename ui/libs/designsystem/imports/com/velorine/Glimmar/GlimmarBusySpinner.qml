import QtQuick 2.12
import com.velorine.Glimmar 1.0
import com.velorine.Glimmar.private 1.0 as P

// An arc that turns once per period while its length breathes: its start
// and its end run round along two mirrored eased curves, so the arc is
// longer than 150 degrees in the first half of each period and shorter in
// the second. It runs while it is visible. Sizes and speeds outside their
// enumerations count as the nearest ones.
Item {
    id: root

    enum Size {
        ExtraSmall,
        Small,
        Medium,
        Large
    }

    enum Speed {
        Fast,
        Medium,
        Slow
    }

    property int size: GlimmarBusySpinner.Size.Medium
    property int speed: GlimmarBusySpinner.Speed.Medium
    property alias color: ring.color
    readonly property bool running: rotationAnimation.running

    implicitWidth: (d.radius + d.thickness) * 2
    implicitHeight: (d.radius + d.thickness) * 2

    P.ShapeRing {
        id: ring

        objectName: "SpinnerRing"
        property real phase: 0

        x: root.width / 2
        y: x
        width: 0
        height: 0
        thickness: d.thickness
        radius: d.radius
        angle: 150 + ring.phase - ring.startAngle
        color: Glimmar.theme.surface04
    }

    NumberAnimation {
        id: rotationAnimation

        objectName: "RotationAnimation"
        target: ring
        property: "startAngle"
        from: 0
        to: 360
        duration: d.period
        loops: Animation.Infinite
        running: root.visible
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.3132, 0.114, 0.386, 0.1868, 0.5, 0.5, 0.614, 0.8132, 0.6868, 0.886, 1, 1]
    }

    NumberAnimation {
        id: phaseAnimation

        objectName: "PhaseAnimation"
        target: ring
        property: "phase"
        from: 0
        to: 360
        duration: d.period
        loops: Animation.Infinite
        running: root.visible
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.114, 0.3132, 0.1868, 0.386, 0.5, 0.5, 0.8132, 0.614, 0.886, 0.6868, 1, 1]
    }

    QtObject {
        id: d

        readonly property int sizeIndex: Math.max(0, Math.min(3, Math.floor(root.size)))
        readonly property int speedIndex: Math.max(0, Math.min(2, Math.floor(root.speed)))
        readonly property real thickness: GlimmarBusySpinnerConstants.thickness[sizeIndex]
        readonly property real radius: GlimmarBusySpinnerConstants.radius[sizeIndex]
        readonly property int period: GlimmarBusySpinnerConstants.period[speedIndex]

        // A running loop keeps the period it started with: start both
        // animations again, together, with the new one.
        onPeriodChanged: {
            if (rotationAnimation.running) {
                rotationAnimation.restart()
                phaseAnimation.restart()
            }
        }
    }
}
