import QtQuick 2.15
import VLQuick.Shapes 0.1

// The title bar's power key: the power symbol coloured by the title bar's
// power state; a click tells the title bar.
Item {
    id: root

    readonly property var titleBar: typeof qTitleBar !== "undefined" ? qTitleBar : null
    readonly property alias mesh: mesh

    readonly property string powerState: titleBar && titleBar.powerButtonState !== undefined
                                         ? String(titleBar.powerButtonState) : ""
    readonly property var stateColors: ({ "Off": "lightgrey", "On": "orange", "HighCPULoad": "darkred" })
    // The mesh's own colour, kept for states other than the three named.
    property color meshDefaultColor

    Component.onCompleted: {
        meshDefaultColor = mesh.color
        mesh.color = Qt.binding(function() {
            return Object.prototype.hasOwnProperty.call(stateColors, powerState) ? stateColors[powerState]
                                                                                  : meshDefaultColor
        })
    }

    FlatMesh {
        id: mesh

        objectName: "powerMesh"
        anchors.fill: parent
        source: "qrc:///Ampora/resources/power.obj"
    }

    MouseArea {
        anchors.fill: parent
        onClicked: {
            if (root.titleBar)
                root.titleBar.clickPowerButton()
        }
    }
}
