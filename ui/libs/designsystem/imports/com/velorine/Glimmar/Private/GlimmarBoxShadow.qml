import QtQuick 2.12
import QtGraphicalEffects 1.12

// One soft shadow of a box: the source's rectangle grown by `spreadRadius`
// on every side, centred on the parent, moved by the offsets and softened
// over `blurRadius`; the source's own `radius`, when it has one, rounds it.
// In pixels.
RectangularGlow {
    id: root

    property int offsetX: 0
    property int offsetY: 0
    property int blurRadius: 0
    property int spreadRadius: 0
    // The item casting the shadow.
    property Item source: null
    // The source is as wide (high) as its parent: widen (heighten) the
    // shadow by its rounded corners so that none shows at the sides.
    property bool fullWidth: false
    property bool fullHeight: false

    readonly property real sourceRadius: source && typeof source.radius === "number" ? source.radius : 0

    implicitWidth: source ? source.width : (parent ? parent.width : 0)
    implicitHeight: source ? source.height : (parent ? parent.height : 0)
    width: implicitWidth + 2 * spreadRadius + (fullWidth ? 2 * cornerRadius : 0)
    height: implicitHeight + 2 * spreadRadius + (fullHeight ? 2 * cornerRadius : 0)
    x: ((parent ? parent.width : 0) - width) / 2 + offsetX
    y: ((parent ? parent.height : 0) - height) / 2 + offsetY
    glowRadius: blurRadius / 2
    spread: 0.05
    cornerRadius: blurRadius + sourceRadius
}
