import QtQuick 2.12
import com.velorine.Glimmar 1.0

// Lifts a rectangle above the page with three soft shadows, chosen by
// `elevation` (clamped into Level0 to Level3) and animated over 120 ms when
// it changes. Meant as the `layer.effect` of the rectangle, whose layer
// supplies `source`; the rectangle is drawn unchanged over its shadows.
Item {
    id: root

    // The layer's texture source; its `sourceItem` casts the shadow.
    property var source
    property int elevation: Glimmar.Elevation.Level0
    // The source is as wide (high) as its parent: no rounded shadow corner
    // shows at the sides (top and bottom).
    property bool fullWidth: false
    property bool fullHeight: false

    readonly property int level: Math.max(Glimmar.Elevation.Level0, Math.min(Glimmar.Elevation.Level3, elevation))
    // Per level, three shadows of [y offset, blur radius, spread radius].
    readonly property var shadows: [
        [[0, 0, 0], [0, 0, 0], [0, 0, 0]],
        [[2, 4, 1], [4, 5, 0], [1, 10, 0]],
        [[3, 5, -1], [6, 10, 0], [1, 18, 0]],
        [[5, 5, -3], [8, 10, 1], [3, 14, 2]]
    ]
    readonly property var shadowColors: [Qt.rgba(0, 0, 0, 0.20), Qt.rgba(0, 0, 0, 0.14), Qt.rgba(0, 0, 0, 0.12)]
    readonly property Item sourceItem: source && source.sourceItem ? source.sourceItem : null

    // Room for the largest shadow; drawn as one layer so that a translucent
    // source never lets its shadow show through.
    Item {
        x: -32
        y: -32
        width: root.width + 64
        height: root.height + 64
        layer.enabled: true

        Repeater {
            model: 3

            GlimmarBoxShadow {
                objectName: "shadow" + index
                offsetY: root.shadows[root.level][index][0]
                blurRadius: root.shadows[root.level][index][1]
                spreadRadius: root.shadows[root.level][index][2]
                color: root.shadowColors[index]
                fullWidth: root.fullWidth
                fullHeight: root.fullHeight
                source: root.sourceItem

                Behavior on offsetY { NumberAnimation { duration: 120 } }
                Behavior on blurRadius { NumberAnimation { duration: 120 } }
                Behavior on spreadRadius { NumberAnimation { duration: 120 } }
            }
        }

        ShaderEffect {
            property var source: root.source

            anchors.centerIn: parent
            width: root.sourceItem ? root.sourceItem.width : 0
            height: root.sourceItem ? root.sourceItem.height : 0
        }
    }
}
