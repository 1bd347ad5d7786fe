import QtQuick 2.15

// Records the keys its focused item receives.
Item {
    id: root
    width: 400
    height: 300

    property int lastKey: -1
    property string lastText: ""
    property int lastModifiers: 0
    property int presses: 0
    property int releases: 0

    Item {
        id: target
        objectName: "target"
        anchors.fill: parent
        focus: true
        Keys.onPressed: {
            root.lastKey = event.key
            root.lastText = event.text
            root.lastModifiers = event.modifiers
            root.presses += 1
            event.accepted = true
        }
        Keys.onReleased: {
            root.releases += 1
            event.accepted = true
        }
    }
}
