import QtQuick 2.15
import VLQuick.Shapes 0.1

// The title bar's power key: the power symbol coloured by the title bar's
// power state; a click tells the title bar.
Item {
    id: root

    readonly property var titleBar: typeof qTitleBar !== "undefined" ? qTitleBar : null
    readonly property alias mesh: mesh

    state: titleBar && titleBar.powerButtonState !== undefined ? titleBar.powerButtonState : ""
    states: [
        State {
            name: "Off"
            PropertyChanges { target: mesh; color: "lightgrey" }
        },
        State {
            name: "On"
            PropertyChanges { target: mesh; color: "orange" }
        },
        State {
            name: "HighCPULoad"
            PropertyChanges { target: mesh; color: "darkred" }
        }
    ]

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
