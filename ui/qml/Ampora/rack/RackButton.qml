import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import VLQuick.Shapes 0.1
import ComponentColorSchemes 1.0
import com.velorine.Glimmar 1.0

// The round or square button of the rack header and of the frames' button
// column: an icon-font glyph or a flat mesh on a plain background. It never
// takes the keyboard focus and lets every key through, so the rack keeps
// its shortcuts after a click.
T.Button {
    id: root

    readonly property var headerScheme: {
        const theme = typeof editor !== "undefined" && editor && editor.currentTheme ? editor.currentTheme
                                                                                     : "defaultTheme"
        const scheme = ComponentColorSchemes[theme] || ComponentColorSchemes.defaultTheme
        return scheme.rackHeader
    }
    property alias containsMouse: hoverArea.containsMouse
    property alias backgroundColor: background.color
    property alias backgroundRadius: background.radius
    property alias backgroundVisible: background.visible
    property alias meshSource: mesh.source
    property alias iconName: label.text
    property color color: Glimmar.theme.surface08
    property color inactiveColor: Glimmar.theme.surface06
    property color disabledColor: Glimmar.theme.surface03
    property color hoverColor: Glimmar.theme.surface08
    property color bgColor: activeColor ? headerScheme.buttonActive : headerScheme.buttonOn
    property color inactiveBgColor: headerScheme.buttonInactive
    property bool contentMesh: false
    property int iconPixelSize: 24
    property bool momentary: false
    property bool activeColor: false
    property bool isDisabled: false
    property color meshColor: color
    property real contentMeshWidth: width
    property bool engaged: checked
    property color contentColor: {
        if (engaged && !momentary)
            return meshColor
        if (activeColor)
            return headerScheme.buttonActive
        if (containsMouse)
            return hoverColor
        if (isDisabled)
            return disabledColor
        return inactiveColor
    }

    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    padding: 0
    implicitWidth: 24
    implicitHeight: 24
    onActiveFocusChanged: if (activeFocus) focus = false
    // A quick second click counts as a click of its own (a toggle clicked
    // twice in a row switches twice).
    onDoubleClicked: clicked()
    Keys.onPressed: event.accepted = false
    Keys.onReleased: event.accepted = false

    background: Rectangle {
        id: background

        objectName: "background"
        x: root.containsMouse ? -1 : 0
        y: root.containsMouse ? -1 : 0
        width: root.width + (root.containsMouse ? 2 : 0)
        height: root.height + (root.containsMouse ? 2 : 0)
        radius: 3
        color: (root.engaged && !root.momentary) ? root.bgColor
                                                 : (root.containsMouse ? root.headerScheme.buttonInactiveHover
                                                                       : root.inactiveBgColor)
    }

    contentItem: Item {
        Text {
            id: label

            objectName: "label"
            anchors.centerIn: parent
            visible: !root.contentMesh
            text: "default text"
            color: root.contentColor
            font.family: Glimmar.icons.fontFamily
            font.pixelSize: root.iconPixelSize
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        FlatMesh {
            id: mesh

            objectName: "mesh"
            anchors.centerIn: parent
            visible: root.contentMesh
            width: root.contentMeshWidth
            height: root.contentMeshWidth
            color: root.contentColor
        }
    }

    // Follows the pointer only; presses and clicks go to the button.
    MouseArea {
        id: hoverArea

        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }
}
