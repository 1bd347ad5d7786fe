import QtQuick 2.15

// The editor's main document. The rack, browser and panels are loaded into
// this root item; until they are, it shows the product's name on the
// editor's background and a strip with the title bar's live values: the
// four level meters (input left and right, output left and right), the
// master volume's position and the power button's state.
Item {
    id: root
    objectName: "qmlMain"
    width: editor && editor.dimensions ? editor.dimensions.width : 1110
    height: editor && editor.dimensions ? editor.dimensions.height : 780

    readonly property var titleBar: typeof qTitleBar !== "undefined" ? qTitleBar : null
    readonly property var masterVolume: titleBar && titleBar.parameters ? titleBar.parameters["MV"] : null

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

    // The four meters: an 8 px track each, lit from the bottom by its level.
    Repeater {
        model: root.titleBar ? [root.titleBar.leftInputLevelMeter, root.titleBar.rightInputLevelMeter,
                                root.titleBar.leftOutputLevelMeter, root.titleBar.rightOutputLevelMeter] : []
        delegate: Rectangle {
            objectName: "meter" + index
            x: 16 + index * 12 + (index >= 2 ? 8 : 0)
            y: 4
            width: 8
            height: 40
            color: "#202020"
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: Math.round(parent.height * Math.max(0, Math.min(1, modelData ? modelData.value : 0)))
                color: "#40e040"
            }
        }
    }

    // The master volume: a 300 px track filled to its normalised value.
    Rectangle {
        id: volumeTrack
        objectName: "masterVolumeTrack"
        x: 100
        y: 16
        width: 300
        height: 16
        color: "#3a3a3a"
        Rectangle {
            objectName: "masterVolumeBar"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: Math.round(parent.width * Math.max(0, Math.min(1, root.masterVolume ? root.masterVolume.normalizedValue : 0)))
            color: "#e8e2d0"
        }
    }

    Text {
        id: powerState
        objectName: "powerState"
        anchors.verticalCenter: header.verticalCenter
        x: 420
        text: root.titleBar ? root.titleBar.powerButtonState : ""
        color: "#141619"
        font.pixelSize: 14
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

    // The rack frame: the rack header and, below it, the rack view in a
    // 768-wide column at the window's right edge.
    Item {
        id: rackFrame

        objectName: "rackFrame"
        anchors.top: header.bottom
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: editor && editor.dimensions ? editor.dimensions.rackWidth : 768

        Loader {
            id: rackHeaderLoader

            objectName: "rackHeaderLoader"
            anchors.top: parent.top
            anchors.topMargin: 16
            anchors.left: parent.left
            anchors.right: parent.right
            height: 32
            source: "rack/RackHeader.qml"
        }

        Loader {
            id: rackLoader

            objectName: "rackLoader"
            anchors.top: rackHeaderLoader.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            focus: true
            source: "rack/Rack.qml"
        }

        Connections {
            target: rackHeaderLoader.item
            ignoreUnknownSignals: true
            function onScrollToTop() { if (rackLoader.item) rackLoader.item.scrollToTop() }
            function onScrollToBottom() { if (rackLoader.item) rackLoader.item.scrollToBottom() }
        }
        Connections {
            target: rackLoader.item
            ignoreUnknownSignals: true
            function onAcquireFocus() { rackLoader.forceActiveFocus() }
        }
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        anchors.horizontalCenter: parent.left
        anchors.horizontalCenterOffset: (parent.width - rackFrame.width) / 2
        text: "Ampora 6"
        color: "#e8e2d0"
        font.pixelSize: 56
        font.bold: true
    }
}
