import QtQuick 2.15

// The editor's main document. The rack, browser and panels are loaded into
// this root item; until they are, it shows the product's name on the
// editor's background so that the window is never blank.
Item {
    id: root
    objectName: "qmlMain"
    width: 1000
    height: 700

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#2e3239" }
            GradientStop { position: 1.0; color: "#141619" }
        }
    }

    Rectangle {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 48
        color: "#c8a24a"
    }

    // The standalone application's audio status (which device plays, or
    // that there is none); empty in the plug-in.
    Text {
        id: audioStatus
        objectName: "audioStatus"
        anchors.verticalCenter: header.verticalCenter
        anchors.right: header.right
        anchors.rightMargin: 16
        text: typeof qAudioSettings !== "undefined" && qAudioSettings ? qAudioSettings.statusText : ""
        color: "#141619"
        font.pixelSize: 14
    }

    Text {
        anchors.centerIn: parent
        text: "Ampora 6"
        color: "#e8e2d0"
        font.pixelSize: 56
        font.bold: true
    }
}
